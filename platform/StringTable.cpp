/*
 * Adds string entries to a module's resources under their ids and reads them back through
 * AfxFindResource. The library's own table is added during static initialisation, as a side effect
 * of initialising a constant.
 */
#include "platform/StringTable.h"

#include "platform/LibraryStrings.h"
#include "platform/ModuleState.h"
#include "platform/ResourceIds.h"

namespace {

// The class library's own strings; each part of the program registers its
// own when it loads.
constexpr StringEntry kLibraryStrings[] = {
#include "platform/res/strings.inc"
};
static_assert(ResourceIdsUnique(kLibraryStrings), "a string id of the class library is defined twice");

[[maybe_unused]] const bool g_libraryStrings = RegisterStringTable(AfxGetLibraryModuleState(), kLibraryStrings);

} // namespace

bool RegisterStringTable(AFX_MODULE_STATE* module, std::span<const StringEntry> entries)
{
    bool unique = true;
    // AddResource stands before the `&& unique`, so an earlier clash does not keep later entries
    // from being added. With a null module nothing is added, and the result is false unless the
    // table is empty.
    for (const StringEntry& e : entries)
        unique = module && module->AddResource(ResourceKind::String, e.id, {e.text, 1}) && unique;
    return unique;
}

bool LoadString(UINT id, std::string& text)
{
    const auto item = AfxFindResource(ResourceKind::String, id);
    if (!item)
        return false;
    // The text is copied up to its first zero byte.
    text = static_cast<const char*>(item->data);
    return true;
}

std::string LoadStringText(UINT id)
{
    std::string text;
    LoadString(id, text);
    return text;
}
