// The strings of the option store (section and key names, messages),
// registered on the program's module when a binary that links the options
// loads (the file is linked whole).

#include "options/CommChannels.h"
#include "options/OptionIds.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"
#include "platform/StringTable.h"

namespace {

constexpr StringEntry kStrings[] = {
#include "res/strings/options.inc"
};
static_assert(ResourceIdsUnique(kStrings), "a string id of the options is defined twice");

[[maybe_unused]] const bool g_registered = RegisterStringTable(AfxGetAppModuleState(), kStrings);

} // namespace
