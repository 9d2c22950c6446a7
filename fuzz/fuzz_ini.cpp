// Arbitrary bytes as an INI file: every read of the private-profile
// functions stays inside its buffers and ends; a key written (a new one, and
// the first key of a section found in the file) reads back as written, and
// every other entry of the file reads as before.

#include "fuzz/FuzzChecks.h"
#include "platform/Ini.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using fuzzcheck::Require;
using Entries = std::map<std::pair<std::string, std::string>, std::string>;

std::string ScratchFile()
{
    return "/tmp/ostrel-fuzz-ini-" + std::to_string(getpid()) + ".ini";
}

const char* const kSections[] = {"Settings", "Wnd State MainFrame", "", "a"};

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Every entry of the sections looked at, by section and key as a read
// compares them (without case).
Entries ReadEntries(const std::string& file)
{
    Entries entries;
    for (const char* section : kSections) {
        for (auto [key, value] : GetPrivateProfileEntries(file, section)) {
            // A CR that ends the file's last line joins the line end that a
            // write appends after it.
            while (!value.empty() && value.back() == '\r')
                value.pop_back();
            entries.emplace(std::make_pair(Lower(section), Lower(key)), value);
        }
    }
    return entries;
}

// Writes the value and checks it reads back, all else unchanged.
void WriteAndCheck(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value)
{
    Entries before = ReadEntries(file);
    if (!WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str()))
        return;
    Require(GetPrivateProfileValue(file, section, key) == value);
    char buffer[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
    Require(value.size() >= sizeof buffer || buffer == value);
    Entries after = ReadEntries(file);
    before.erase(std::make_pair(Lower(section), Lower(key)));
    after.erase(std::make_pair(Lower(section), Lower(key)));
    Require(before == after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = ScratchFile();
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    char buffer[256];
    for (const char* section : kSections) {
        for (const auto& [key, value] : GetPrivateProfileEntries(file, section)) {
            GetPrivateProfileString(section, key.c_str(), "", buffer, sizeof buffer, file.c_str());
            GetPrivateProfileInt(section, key.c_str(), 7, file.c_str());
            Require(GetPrivateProfileValue(file, section, key) == value);
        }
        GetPrivateProfileString(section, "", "def", buffer, 1, file.c_str());
    }

    // A value of the file's own letters, so that it varies with the input.
    std::string value = "v";
    for (std::size_t i = 0; i < size && i < 12; ++i)
        value.push_back(static_cast<char>('a' + data[i] % 26));
    WriteAndCheck(file, "Settings", "Key", value);
    for (const char* section : kSections) {
        const auto entries = GetPrivateProfileEntries(file, section);
        // A key with a zero byte cannot be named through the C interface.
        if (!entries.empty() && entries.front().first.find('\0') == std::string::npos)
            WriteAndCheck(file, section, entries.front().first, value + "2");
    }
    std::remove(file.c_str());
    return 0;
}
