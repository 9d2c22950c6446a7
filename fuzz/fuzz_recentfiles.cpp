// Arbitrary bytes as the per-user registry file the File menu's recent-file
// list is read from:
// - the list holds the non-empty "File1".."File4" values of its section in
//   that order, each once, as a reader of the INI rules written apart from
//   the program's reads them from the file (the section of the program's
//   key "Software\Kv Instruments\Ostrel\Recent File List");
// - a display name is "&n " and the path, shortened only when longer than the
//   display length, to its first folder, "...", and whole trailing folders and
//   the whole file name of the path;
// - the list written is in the file's entries, and read back is the same
//   (for paths without NUL).

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Registry.h"
#include "platform/ui/RecentFileList.h"
#include "tests/support/ReferenceIni.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::Require;

constexpr int kSize = 4;
constexpr int kDisplayLength = 40;
const char* const kSection = "Recent File List";

const char* const kKeyPath = "Software\\Kv Instruments\\Ostrel\\Recent File List";

std::optional<std::string> Entry(const testsupport::ReferenceIniReader& registry, int number)
{
    return registry.Value(kKeyPath, "File" + std::to_string(number));
}

std::vector<std::string> ExpectedList(const testsupport::ReferenceIniReader& registry)
{
    std::vector<std::string> files;
    for (int i = 1; i <= kSize; ++i) {
        const std::string path = Entry(registry, i).value_or("");
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    return files;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void CheckDisplayName(const std::string& shown, int index, const std::string& path)
{
    const std::string prefix = "&" + std::to_string(index + 1) + " ";
    Require(shown.rfind(prefix, 0) == 0);
    const std::string name = shown.substr(prefix.size());
    if (name == path)
        return;
    // Shortened: only a path longer than the display length, never its file name.
    Require(static_cast<int>(path.size()) > kDisplayLength);
    // The first folder with its '/' (and the leading '/' of an absolute
    // path), taken from the path: a folder may itself be named "...".
    const std::size_t firstEnd = path.find('/', path.front() == '/' ? 1 : 0);
    Require(firstEnd != std::string::npos);
    const std::string head = path.substr(0, firstEnd + 1);
    Require(name.rfind(head + ".../", 0) == 0);
    const std::string tail = name.substr(head.size() + 4);
    Require(EndsWith(path, "/" + tail) && EndsWith(tail, path.substr(path.rfind('/') + 1)));
    Require(head.size() + 4 + tail.size() < path.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string registry = [] {
        const std::string path = fuzzfiles::Folder() + "Registry.ini";
        setenv("OSTREL_REGISTRY_FILE", path.c_str(), 1);
        // The program's key: its sections are "Software\Kv Instruments\Ostrel\...".
        SetRegistryKey("Kv Instruments", "Ostrel");
        return path;
    }();
    if (!fuzzfiles::WriteBytes(registry, data, size))
        return 0;
    CRecentFileList list(kSection, "File%d", kSize, kDisplayLength);
    list.ReadList();
    const std::vector<std::string> expected =
        ExpectedList(testsupport::ReferenceIniReader(std::string_view(reinterpret_cast<const char*>(data), size)));
    Require(list.GetCount() == static_cast<int>(expected.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        Require(list[i] == expected[static_cast<std::size_t>(i)]);
        CheckDisplayName(list.GetDisplayName(i), i, list[i]);
    }

    // A path holds no NUL; the file's text could not keep one.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i].find('\0') != std::string::npos)
            return 0;
    list.WriteList();
    const auto written = testsupport::ReferenceIniReader::FromFile(registry);
    for (int i = 0; i < list.GetCount(); ++i)
        Require(Entry(written, i + 1) == list[i]);
    CRecentFileList again(kSection, "File%d", kSize, kDisplayLength);
    again.ReadList();
    Require(again.GetCount() == list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        Require(again[i] == list[i]);
    return 0;
}
