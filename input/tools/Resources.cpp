// The layouts and status bitmaps of the instrument tools, registered on the
// program's module when a binary that links the tools loads (the file is
// linked whole). The main frame's status indicators show the same bitmaps.

#include "input/ToolIds.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogLayout.h"

namespace {

constexpr DialogItem kDialogs[] = {
#include "res/dialogs/tools.inc"
};
static_assert(DialogIdsUnique(kDialogs), "a dialog id of the instrument tools is defined twice");

#include "res/bitmaps/tools_images.inc"

constexpr BitmapEntry kBitmaps[] = {
#include "res/bitmaps/tools.inc"
};
static_assert(ResourceIdsUnique(kBitmaps), "a bitmap id of the instrument tools is defined twice");

bool Register(AFX_MODULE_STATE* module)
{
    // Both tables, even when the first clashed: each clash is a start error.
    const bool dialogs = RegisterDialogTemplates(module, kDialogs);
    return RegisterBitmapResources(module, kBitmaps) && dialogs;
}

[[maybe_unused]] const bool g_registered = Register(AfxGetAppModuleState());

} // namespace
