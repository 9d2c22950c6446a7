// Arbitrary bytes as an INI file, read through the private-profile functions
// and held to a reader of the INI rules written apart from them
// (tests/support/ReferenceIni.h):
// - in the sections the file names and a few others, the entries listed, the
//   value of every key (also named in another letter case and with blanks
//   around), its copy into a buffer (cut at a whole character) and its
//   integer are what the reference reads from the bytes; a missing key gives
//   the default;
// - a key written (a new one, and the first key of a few sections found in
//   the file) reads back as written and every other entry and section as
//   before, by the reference reading the new file, and the functions read
//   the file written as the reference does.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzText.h"
#include "platform/Ini.h"
#include "tests/support/ReferenceIni.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzcheck::Require;
using fuzztext::SameText;
using testsupport::ReferenceIniEntries;
using testsupport::ReferenceIniReader;

const char* const kSections[] = {"Settings", "Wnd State MainFrame", "", "a"};

bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

std::string OtherCase(std::string s)
{
    for (char& c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            c = static_cast<char>(c ^ 0x20);
    return s;
}

// The sections looked at: the fixed ones and the first `count` the file names.
std::vector<std::string> SectionsOf(const ReferenceIniReader& ref, std::size_t count = 12)
{
    std::vector<std::string> sections(std::begin(kSections), std::end(kSections));
    const std::vector<std::string> named = ref.SectionNames();
    sections.insert(sections.end(), named.begin(), named.begin() + std::min(named.size(), count));
    return sections;
}

// One key read every way the functions offer, against the reference.
void CheckKey(const std::string& file, const ReferenceIniReader& ref, const std::string& section,
              const std::string& key, std::size_t small)
{
    const auto want = ref.Value(section, key);
    Require(GetPrivateProfileValue(file, section, key) == want);
    Require(GetPrivateProfileValue(file, OtherCase(section), " " + OtherCase(key) + "\t") == want);
    if (HasNul(section) || HasNul(key))
        return; // not to be named through the C interface
    for (const std::size_t size : {std::size_t{256}, small}) {
        char buffer[256];
        std::memset(buffer, '#', sizeof buffer);
        const DWORD n = GetPrivateProfileString(section.c_str(), key.c_str(), "def \t", buffer,
                                                static_cast<DWORD>(size), file.c_str());
        const std::string text = ref.BufferText(section, key, "def \t", size);
        Require(n == text.size() && std::string(buffer, n) == text && buffer[n] == '\0');
    }
    Require(GetPrivateProfileInt(section.c_str(), key.c_str(), -7, file.c_str()) == ref.Integer(section, key, -7));
}

void CheckReads(const std::string& file, const ReferenceIniReader& ref, std::size_t small)
{
    for (const std::string& section : SectionsOf(ref)) {
        const ReferenceIniEntries entries = ref.Entries(section);
        Require(GetPrivateProfileEntries(file, section) == entries);
        for (const auto& entry : entries)
            CheckKey(file, ref, section, entry.first, small);
        CheckKey(file, ref, section, "No Such Key", small);
    }
}

ReferenceIniEntries Without(ReferenceIniEntries entries, const std::string& key)
{
    std::erase_if(entries, [&](const auto& entry) { return SameText(entry.first, fuzztext::Trimmed(key)); });
    return entries;
}

// Writes the value: it reads back, all else stays as it read before.
void WriteAndCheck(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value)
{
    const ReferenceIniReader before = ReferenceIniReader::FromFile(file);
    Require(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    const ReferenceIniReader after = ReferenceIniReader::FromFile(file);
    Require(after.Value(section, key) == value);

    std::vector<std::string> names = before.SectionNames();
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& name) { return SameText(name, fuzztext::Trimmed(section)); });
    if (!known)
        names.push_back(fuzztext::Trimmed(section));
    Require(after.SectionNames() == names);
    for (const std::string& name : names) {
        if (SameText(name, fuzztext::Trimmed(section)))
            Require(Without(after.Entries(name), key) == Without(before.Entries(name), key));
        else
            Require(after.Entries(name) == before.Entries(name));
    }
    Require(GetPrivateProfileValue(file, section, key) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = fuzzfiles::Folder() + "fuzz.ini";
    // A new file each time: truncating one costs the file system a flush.
    std::remove(file.c_str());
    if (!fuzzfiles::WriteBytes(file, data, size))
        return 0;
    const std::size_t small = 1 + (size ? data[0] % 12 : 0);
    const ReferenceIniReader ref(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckReads(file, ref, small);

    // A value of the file's own letters, so that it varies with the input.
    std::string value = "v";
    for (std::size_t i = 0; i < size && i < 12; ++i)
        value.push_back(static_cast<char>('a' + data[i] % 26));
    WriteAndCheck(file, "Settings", "Key", value);
    // Each write replaces the file: a few are enough.
    for (const std::string& section : SectionsOf(ReferenceIniReader::FromFile(file), 1)) {
        const ReferenceIniEntries entries = ReferenceIniReader::FromFile(file).Entries(section);
        if (!entries.empty() && !HasNul(section) && !HasNul(entries.front().first))
            WriteAndCheck(file, section, entries.front().first, value + "2");
    }
    CheckReads(file, ReferenceIniReader::FromFile(file), small);
    return 0;
}
