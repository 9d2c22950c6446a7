#include "platform/StringTable.h"

#include <algorithm>
#include <vector>

namespace {

struct StringEntry {
    UINT id;
    const char* text;
};

#define STRING_ENTRY(id, text) {id, text},
const StringEntry kStrings[] = {
#include "res/strings/core.inc"
#include "res/strings/options.inc"
#include "res/strings/input.inc"
#include "res/strings/app.inc"
#include "res/strings/display.inc"
#include "res/strings/ui.inc"
};
#undef STRING_ENTRY

const std::vector<StringEntry>& SortedStrings()
{
    static const std::vector<StringEntry> sorted = [] {
        std::vector<StringEntry> v(std::begin(kStrings), std::end(kStrings));
        std::stable_sort(v.begin(), v.end(), [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
        return v;
    }();
    return sorted;
}

} // namespace

bool LoadString(UINT id, std::string& text)
{
    const auto& v = SortedStrings();
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const StringEntry& e, UINT key) { return e.id < key; });
    if (it == v.end() || it->id != id)
        return false;
    text = it->text;
    return true;
}

std::string LoadStringText(UINT id)
{
    std::string text;
    LoadString(id, text);
    return text;
}
