// Arbitrary bytes as the per-user registry file and as the window-state file
// the frames restore from:
// - the "Serial Ports" entries are those a reader of the INI rules written
//   apart from the program's finds in the file;
// - a port name maps to itself when it holds '/', else to the value of the
//   first of those entries of its name (any case, empty entries passed
//   over), else COMn to /dev/ttyS(n-1), else to itself;
// - a frame placement and a splitter layout loaded from the file save and
//   load back the same, and a placement clamped to the work area has a size
//   and lies at least partly inside it.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "options/WndState.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "tests/support/ReferenceIni.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using fuzzcheck::Require;

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// COMn with n from 1 on, else 0.
int ComNumber(std::string_view name)
{
    if (name.size() < 4 || !SameName(name.substr(0, 3), "COM") || name[3] == '0')
        return 0;
    long n = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9' || n > 100000)
            return 0;
        n = n * 10 + (c - '0');
    }
    return static_cast<int>(n);
}

std::string ExpectedDevice(const std::vector<std::pair<std::string, std::string>>& entries, std::string name)
{
    if (name.rfind("\\\\.\\", 0) == 0)
        name.erase(0, 4);
    if (name.find('/') != std::string::npos)
        return name;
    for (const auto& [key, value] : entries)
        if (!Trimmed(key).empty() && !Trimmed(value).empty() && SameName(Trimmed(key), name))
            return Trimmed(value);
    if (const int n = ComNumber(name))
        return "/dev/ttyS" + std::to_string(n - 1);
    return name;
}

void CheckFrame(const std::string& file)
{
    CWndStateFrame store;
    store.m_strFileName = file;
    store.m_strSection = "Wnd State MainFrame";
    WINDOW_STATE_FRAME loaded;
    if (!store.Load(loaded))
        return;
    const RECT work{0, 0, 1920, 1080};
    const RECT r = ClampPlacementToWorkArea(loaded.placement.rcNormalPosition, work);
    Require(r.right > r.left && r.bottom > r.top);
    Require(r.left < work.right && r.right > work.left && r.top < work.bottom && r.bottom > work.top);
    Require(store.Save(loaded));
    CWndStateFrame again;
    again.m_strFileName = file;
    again.m_strSection = store.m_strSection;
    WINDOW_STATE_FRAME back;
    Require(again.Load(back) && back == loaded);
}

void CheckHider(const std::string& file)
{
    CWndStateHider store;
    store.m_strFileName = file;
    store.m_strSection = "Wnd State Hider";
    store.SetCounts(WINDOW_STATE_MAX_PANES, WINDOW_STATE_MAX_PANES);
    WINDOW_STATE_HIDER loaded;
    if (!store.Load(loaded))
        return;
    Require(store.Save(loaded));
    CWndStateHider again;
    again.m_strFileName = file;
    again.m_strSection = store.m_strSection;
    again.SetCounts(WINDOW_STATE_MAX_PANES, WINDOW_STATE_MAX_PANES);
    WINDOW_STATE_HIDER back;
    Require(again.Load(back) && back == loaded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string registry = [] {
        const std::string path = fuzzfiles::Folder() + "Registry.ini";
        setenv("OSTREL_REGISTRY_FILE", path.c_str(), 1);
        unsetenv("OSTREL_SERIAL_PORTS");
        return path;
    }();
    if (!fuzzfiles::WriteBytes(registry, data, size))
        return 0;
    const auto entries = testsupport::ReferenceIniReader(std::string_view(reinterpret_cast<const char*>(data), size))
                             .Entries("Serial Ports");
    Require(RegGetSectionEntries("Serial Ports") == entries);
    std::vector<std::string> names = {"COM1", "com12", "COM0", "modem", "\\\\.\\COM3", "/dev/ttyUSB0"};
    for (std::size_t i = 0; i < entries.size() && i < 8; ++i)
        names.push_back(Trimmed(entries[i].first));
    for (const std::string& name : names)
        Require(SerialDevicePath(name) == ExpectedDevice(entries, name));

    const std::string states = fuzzfiles::Folder() + "OstrelAutoConfig.INI";
    if (!fuzzfiles::WriteBytes(states, data, size))
        return 0;
    CheckFrame(states);
    CheckHider(states);
    return 0;
}
