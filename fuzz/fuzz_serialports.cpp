// Arbitrary bytes as the registry file, the OSTREL_SERIAL_PORTS variable and
// port names looked up through them (the first byte chooses whether there is
// a registry file, whether the variable is set and whether the ports present
// are listed; the text up to the first NUL is the variable, then, with a
// registry file, the text up to the next NUL that file, and each later
// NUL-separated piece a name):
// - the registry's entries are the "Serial Ports" entries a reader of the
//   INI rules written apart from the program's finds in the file, those
//   with an empty name or device passed over;
// - the variable is a ':'-separated list of name=device items; blanks
//   around both are dropped, an item without '=' or with an empty side is
//   passed over, a device may hold '=';
// - a name (blanks around it ignored, a leading "\\.\" ignored) that holds
//   '/' is its own device; else the first entry of its name in any letter
//   case gives it, the variable's entries before the registry's "Serial
//   Ports" entries; else COMn (n from 1, no leading zero) is /dev/ttyS(n-1);
//   else the name stands;
// - the ports present are the upper-case names of the entries and COM1 to
//   COM256, each once, whose device exists: COM ports first by number, the
//   others in text order.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzText.h"
#include "platform/SerialPort.h"
#include "tests/support/ReferenceIni.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using fuzzcheck::Require;
using fuzztext::SameText;
using fuzztext::Trimmed;
using Entries = std::vector<std::pair<std::string, std::string>>;

Entries RegistryEntries(std::string_view text)
{
    Entries entries = testsupport::ReferenceIniReader(text).Entries("Serial Ports");
    std::erase_if(entries, [](const auto& entry) { return entry.first.empty() || entry.second.empty(); });
    return entries;
}

Entries VariableEntries(std::string_view value)
{
    Entries entries;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(':', start);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view item = value.substr(start, end - start);
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos) {
            std::string name = Trimmed(item.substr(0, eq));
            std::string device = Trimmed(item.substr(eq + 1));
            if (!name.empty() && !device.empty())
                entries.emplace_back(std::move(name), std::move(device));
        }
        start = end + 1;
    }
    return entries;
}

// n of "COMn" (any case, n from 1 written without leading zeros), 0 for any
// other name, -1 for a COM name whose number is too large to be a port the
// rule speaks of.
long ComNumber(std::string_view name)
{
    if (name.size() < 4 || !SameText(name.substr(0, 3), "COM") || name[3] == '0')
        return 0;
    long n = 0;
    for (const char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
        if (n > 99999)
            return -1;
    }
    return n;
}

// The device of a name; `checked` is cleared for a COM number beyond the rule.
std::string Device(const Entries& entries, const std::string& portName, bool& checked)
{
    checked = true;
    std::string name = Trimmed(portName);
    if (name.rfind("\\\\.\\", 0) == 0)
        name.erase(0, 4);
    if (name.find('/') != std::string::npos)
        return name;
    for (const auto& [key, device] : entries)
        if (SameText(key, name))
            return device;
    const long n = ComNumber(name);
    if (n < 0)
        checked = false;
    if (n > 0)
        return "/dev/ttyS" + std::to_string(n - 1);
    return name;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = fuzztext::UpperAscii(c);
    return text;
}

void CheckPresentPorts(const Entries& entries)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](const std::string& name) {
        if (seen.insert(name).second)
            names.push_back(name);
    };
    for (const auto& entry : entries)
        add(Upper(entry.first));
    for (int n = 1; n <= 256; ++n)
        add("COM" + std::to_string(n));

    std::vector<std::string> present;
    bool orderKnown = true;
    for (const std::string& name : names) {
        bool checked = true;
        if (Exists(Device(entries, name, checked)))
            present.push_back(name);
        if (!checked || ComNumber(name) < 0)
            orderKnown = false;
    }
    std::stable_sort(present.begin(), present.end(), [](const std::string& a, const std::string& b) {
        const long na = ComNumber(a), nb = ComNumber(b);
        if ((na > 0) != (nb > 0))
            return na > 0;
        return na > 0 ? na < nb : a < b;
    });
    std::vector<std::string> listed = ListSerialPorts();
    if (!orderKnown) {
        std::sort(present.begin(), present.end());
        std::sort(listed.begin(), listed.end());
    }
    Require(listed == present);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string registry = [] {
        const std::string path = fuzzfiles::Folder() + "Registry.ini";
        setenv("OSTREL_REGISTRY_FILE", path.c_str(), 1);
        return path;
    }();
    if (size < 1)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The text up to the next NUL, and the rest after it.
    const auto piece = [&rest] {
        const std::size_t next = rest.find('\0');
        const std::string_view text = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        return text;
    };
    const std::string value(piece());
    std::remove(registry.c_str());
    Entries stored;
    if (data[0] & 3) {
        const std::string_view text = piece();
        if (!fuzzfiles::WriteBytes(registry, text.data(), text.size()))
            return 0;
        stored = RegistryEntries(text);
    }
    std::vector<std::string> lookups = {"COM1",  "com3",  "COM5",        "Gps",    "GPS",          "COM0",   "COM01",
                                        "COM12", "modem", "\\\\.\\COM4", " COM7 ", "/dev/ttyUSB0", "COM256", "COM257"};
    for (std::size_t i = 0; i < stored.size() && i < 8; ++i) {
        lookups.push_back(stored[i].first);
        lookups.push_back(Upper(stored[i].first));
    }
    for (int i = 0; i < 16 && !rest.empty(); ++i)
        lookups.emplace_back(piece());

    Entries entries;
    if (data[0] & 4) {
        unsetenv("OSTREL_SERIAL_PORTS");
    } else {
        setenv("OSTREL_SERIAL_PORTS", value.c_str(), 1);
        entries = VariableEntries(value);
        for (std::size_t i = 0; i < entries.size() && i < 8; ++i) {
            lookups.push_back(entries[i].first);
            lookups.push_back(Upper(entries[i].first));
        }
    }
    entries.insert(entries.end(), stored.begin(), stored.end());
    Require(SerialPortMapEntries() == entries);

    for (const std::string& name : lookups) {
        bool checked = true;
        const std::string expected = Device(entries, name, checked);
        if (checked)
            Require(SerialDevicePath(name) == expected);
    }
    // The list looks at every COM port; one input in two asks for it.
    if (data[0] & 8)
        CheckPresentPorts(entries);
    return 0;
}
