// The layouts of the option pages, registered on the program's module when a
// binary that links the pages loads (the file is linked whole).

#include "options/pages/PageIds.h"
#include "platform/ModuleState.h"
#include "platform/ui/DialogLayout.h"

namespace {

constexpr DialogItem kDialogs[] = {
#include "res/dialogs/options.inc"
};
static_assert(DialogIdsUnique(kDialogs), "a dialog id of the option pages is defined twice");

[[maybe_unused]] const bool g_registered = RegisterDialogTemplates(AfxGetAppModuleState(), kDialogs);

} // namespace
