// The strings of the instrument and navigation input, registered on the
// program's module when a binary that links the input loads (the file is
// linked whole).

#include "input/EnsComIO.h"
#include "input/ToolIds.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/input.inc"
};
static_assert(ResourceIdsUnique(kStrings), "a string id of the input is defined twice");

[[maybe_unused]] const bool g_registered = RegisterStringTable(AfxGetAppModuleState(), kStrings);

} // namespace
