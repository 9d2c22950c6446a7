// The display's strings, bar and table layouts, document menu, keys and bar
// bitmaps, registered on the program's module when a binary that links the
// display loads (the file is linked whole).

#include "app/Resource.h"
#include "display/Resource.h"
#include "display/views/ViewIds.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/Input.h"
#include "platform/ui/MenuLayout.h"
#include "platform/ui/StdIds.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/display.inc"
#include "res/strings/collect.inc"
};
static_assert(ResourceIdsUnique(kStrings), "a string id of the display is defined twice");

constexpr DialogItem kDialogs[] = {
#include "res/dialogs/display.inc"
#include "res/dialogs/collect.inc"
#include "res/dialogs/tables.inc"
};
static_assert(DialogIdsUnique(kDialogs), "a dialog id of the display is defined twice");

constexpr MenuEntry kMenus[] = {
#include "res/menus/display.inc"
};
static_assert(ResourceRunsUnique(kMenus, &MenuEntry::menuId), "a menu id of the display is defined twice");

constexpr AccelEntry kAccelerators[] = {
#include "res/accelerators/display.inc"
};
static_assert(ResourceRunsUnique(kAccelerators, &AccelEntry::tableId),
    "an accelerator table of the display is defined twice");

#include "res/bitmaps/display_images.inc"

constexpr BitmapEntry kBitmaps[] = {
#include "res/bitmaps/display.inc"
};
static_assert(ResourceIdsUnique(kBitmaps), "a bitmap id of the display is defined twice");

bool Register(AFX_MODULE_STATE* module)
{
    // Every table, even when an earlier one clashed: each clash is a start error.
    const bool strings = RegisterStringTable(module, kStrings);
    const bool dialogs = RegisterDialogTemplates(module, kDialogs);
    const bool menus = RegisterMenuResources(module, kMenus);
    const bool keys = RegisterAcceleratorTables(module, kAccelerators);
    return RegisterBitmapResources(module, kBitmaps) && strings && dialogs && menus && keys;
}

[[maybe_unused]] const bool g_registered = Register(AfxGetAppModuleState());

} // namespace
