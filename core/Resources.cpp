// The strings of the data core, registered on the program's module when a
// binary that links the core loads (the file is linked whole).

#include "core/Constants.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/core.inc"
};
static_assert(ResourceIdsUnique(kStrings), "a string id of the core is defined twice");

[[maybe_unused]] const bool g_registered = RegisterStringTable(AfxGetAppModuleState(), kStrings);

} // namespace
