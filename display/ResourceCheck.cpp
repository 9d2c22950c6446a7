// The program's layers register their resources on one module, so an id
// that two layers define would clash when the program starts. Above every
// layer, this file sees all their tables and refuses such an id while the
// program builds (each layer's own file checks its tables alone).

#include "app/Resource.h"
#include "core/Constants.h"
#include "display/Resource.h"
#include "display/views/ViewIds.h"
#include "input/EnsComIO.h"
#include "input/ToolIds.h"
#include "options/CommChannels.h"
#include "options/OptionIds.h"
#include "options/pages/PageIds.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/MenuLayout.h"
#include "platform/ui/StdIds.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/core.inc"
#include "res/strings/options.inc"
#include "res/strings/input.inc"
#include "res/strings/app.inc"
#include "res/strings/display.inc"
#include "res/strings/collect.inc"
};
static_assert(ResourceIdsUnique(kStrings), "two layers of the program define the same string id");

constexpr DialogItem kDialogs[] = {
#include "res/dialogs/options.inc"
#include "res/dialogs/tools.inc"
#include "res/dialogs/app.inc"
#include "res/dialogs/display.inc"
#include "res/dialogs/collect.inc"
#include "res/dialogs/tables.inc"
};
static_assert(DialogIdsUnique(kDialogs), "two layers of the program define the same dialog id");

constexpr MenuEntry kMenus[] = {
#include "res/menus/app.inc"
#include "res/menus/display.inc"
};
static_assert(ResourceRunsUnique(kMenus, &MenuEntry::menuId), "two layers of the program define the same menu id");

// Only the ids of the bitmaps: their images belong to the layers' files.
struct BitmapId {
    UINT id;
};
#define BITMAP_ENTRY(id, xpm) {id},
constexpr BitmapId kBitmaps[] = {
#include "res/bitmaps/tools.inc"
#include "res/bitmaps/app.inc"
#include "res/bitmaps/display.inc"
};
#undef BITMAP_ENTRY
static_assert(ResourceIdsUnique(kBitmaps), "two layers of the program define the same bitmap id");

} // namespace
