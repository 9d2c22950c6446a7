// The application's strings, dialogs, main-frame menu and icon, registered
// on the program's module when a binary that links the application loads
// (the file is linked whole).

#include "app/Resource.h"
#include "core/Constants.h"
#include "options/OptionIds.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/MenuLayout.h"
#include "platform/ui/StdIds.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/app.inc"
};
static_assert(ResourceIdsUnique(kStrings), "a string id of the application is defined twice");

constexpr DialogItem kDialogs[] = {
#include "res/dialogs/app.inc"
};
static_assert(DialogIdsUnique(kDialogs), "a dialog id of the application is defined twice");

constexpr MenuEntry kMenus[] = {
#include "res/menus/app.inc"
};
static_assert(ResourceRunsUnique(kMenus, &MenuEntry::menuId), "a menu id of the application is defined twice");

#include "res/bitmaps/app_images.inc"

constexpr BitmapEntry kBitmaps[] = {
#include "res/bitmaps/app.inc"
};
static_assert(ResourceIdsUnique(kBitmaps), "a bitmap id of the application is defined twice");

bool Register(AFX_MODULE_STATE* module)
{
    // Every table, even when an earlier one clashed: each clash is a start error.
    const bool strings = RegisterStringTable(module, kStrings);
    const bool dialogs = RegisterDialogTemplates(module, kDialogs);
    const bool menus = RegisterMenuResources(module, kMenus);
    return RegisterBitmapResources(module, kBitmaps) && strings && dialogs && menus;
}

[[maybe_unused]] const bool g_registered = Register(AfxGetAppModuleState());

} // namespace
