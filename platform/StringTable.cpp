#include "platform/StringTable.h"

#include "platform/ModuleState.h"

namespace {

#define STRING_ENTRY(id, text) {id, text},
const StringEntry kProgramStrings[] = {
#include "res/strings/core.inc"
#include "res/strings/options.inc"
#include "res/strings/input.inc"
#include "res/strings/app.inc"
#include "res/strings/display.inc"
#include "res/strings/collect.inc"
};
const StringEntry kLibraryStrings[] = {
#include "res/strings/ui.inc"
};
#undef STRING_ENTRY

void RegisterBuiltInStrings()
{
    static const bool registered = [] {
        RegisterStringTable(AfxGetAppModuleState(), kProgramStrings);
        RegisterStringTable(AfxGetLibraryModuleState(), kLibraryStrings);
        return true;
    }();
    (void)registered;
}

// At load, so that a clash is known before the program starts.
[[maybe_unused]] const bool g_builtInStrings = (RegisterBuiltInStrings(), true);

} // namespace

bool RegisterStringTable(AFX_MODULE_STATE* module, std::span<const StringEntry> entries)
{
    bool unique = true;
    for (const StringEntry& e : entries)
        unique = module && module->AddResource(ResourceKind::String, e.id, {e.text, 1}) && unique;
    return unique;
}

bool LoadString(UINT id, std::string& text)
{
    RegisterBuiltInStrings();
    const auto item = AfxFindResource(ResourceKind::String, id);
    if (!item)
        return false;
    text = static_cast<const char*>(item->data);
    return true;
}

std::string LoadStringText(UINT id)
{
    std::string text;
    LoadString(id, text);
    return text;
}
