/*
 * Typed reads and writes of INI keys, carried as text to and from the file named by m_strFileName.
 * Reads other than ReadUInt fetch the text into m_szValue and convert it from there, so the buffer
 * holds just the latest value. The typed writes format their value and meet in WriteString, whose
 * WriteProfileString call goes to the file at once or, between BeginWrites and EndWrites, queues
 * the entry.
 */
#include "options/Conf.h"

#include "platform/Ini.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace {

// Blanks are not trimmed here and only ASCII letters are folded; text such as "ON" or "2" gives
// def.
bool ParseFlag(const char* text, bool def)
{
    std::string t(text);
    for (char& c : t)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (t == "TRUE" || t == "T" || t == "YES" || t == "Y" || t == "1" || t == "-1")
        return true;
    if (t == "FALSE" || t == "F" || t == "NO" || t == "N" || t == "0")
        return false;
    return def;
}

// atoi without its undefined overflow: leading blanks, a sign, digits.
int ParseInt(const char* text)
{
    // strtoll saturates rather than overflowing, so the clamps hold for digit strings of any
    // length: "3000000000" becomes 2147483647.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// atof in the "C" locale, so that a decimal point reads the same whatever
// the user's locale says.
double ParseDouble(const char* text)
{
    // Created on first use and kept; if that fails, parsing falls back to the current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

} // namespace

CConf::CConf()
{
    m_szValue[0] = '\0';
}

CConf::~CConf() = default;

BOOL CConf::SaveAs()
{
    return TRUE;
}

BOOL CConf::Load()
{
    return TRUE;
}

DWORD CConf::ReadProfileString(const std::string& section, const std::string& key, const std::string& def)
{
    return GetPrivateProfileString(section.c_str(), key.c_str(), def.c_str(), m_szValue, sizeof m_szValue,
                                   m_strFileName.c_str());
}

UINT CConf::ReadProfileInt(const std::string& section, const std::string& key, int def)
{
    return GetPrivateProfileInt(section.c_str(), key.c_str(), def, m_strFileName.c_str());
}

BOOL CConf::WriteProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    if (m_bGathering) {
        // Nothing is on disk yet: a read of this key before EndWrites still goes to the file, not
        // to the queue.
        m_gathered.push_back({section, key, value});
        return TRUE;
    }
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_strFileName.c_str());
}

void CConf::BeginWrites()
{
    m_bGathering = true;
    // Pairs do not nest: a second BeginWrites drops what was gathered since the first.
    m_gathered.clear();
}

BOOL CConf::EndWrites()
{
    m_bGathering = false;
    std::vector<PrivateProfileWrite> writes;
    // The swap empties m_gathered before the write, so a failed rewrite is not retried later. All
    // entries go to the path m_strFileName holds now, even if it changed while they were gathered.
    writes.swap(m_gathered);
    if (writes.empty())
        return TRUE;
    return WritePrivateProfileStrings(writes, m_strFileName.c_str());
}

BOOL CConf::ReadBOOL(const std::string& section, const std::string& key, BOOL def)
{
    ReadProfileString(section, key, def ? "TRUE" : "FALSE");
    // def serves twice: as text for a missing key above, and here for a key whose text is no known
    // flag.
    return ParseFlag(m_szValue, def != FALSE) ? TRUE : FALSE;
}

bool CConf::ReadBool(const std::string& section, const std::string& key, bool def)
{
    ReadProfileString(section, key, def ? "TRUE" : "FALSE");
    return ParseFlag(m_szValue, def);
}

int CConf::ReadInt(const std::string& section, const std::string& key, int def)
{
    ReadProfileString(section, key, std::to_string(def));
    return ParseInt(m_szValue);
}

UINT CConf::ReadUInt(const std::string& section, const std::string& key, UINT def)
{
    return ReadProfileInt(section, key, static_cast<int>(def));
}

double CConf::ReadDouble(const std::string& section, const std::string& key, double def)
{
    // The default goes in at full precision so that a missing key gives it
    // back unchanged.
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text - 1, def);
    *r.ptr = '\0';
    ReadProfileString(section, key, text);
    return ParseDouble(m_szValue);
}

std::string CConf::ReadString(const std::string& section, const std::string& key, const std::string& def)
{
    ReadProfileString(section, key, def);
    return m_szValue;
}

BOOL CConf::WriteBOOL(const std::string& section, const std::string& key, BOOL value)
{
    return WriteString(section, key, value ? "TRUE" : "FALSE");
}

BOOL CConf::WriteBool(const std::string& section, const std::string& key, bool value)
{
    return WriteString(section, key, value ? "TRUE" : "FALSE");
}

BOOL CConf::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

BOOL CConf::WriteUInt(const std::string& section, const std::string& key, UINT value)
{
    return WriteString(section, key, std::to_string(value));
}

BOOL CConf::WriteDouble(const std::string& section, const std::string& key, double value)
{
    // to_chars with a precision is printf's "%.6g" in the "C" locale.
    char text[64];
    // Six significant digits survive: 1234567.0 is stored as "1.23457e+06" and reads back as
    // 1234570.
    const auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 6);
    *r.ptr = '\0';
    return WriteString(section, key, text);
}

BOOL CConf::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Only the copy in m_szValue is cut, to 255 bytes; the full value is passed on.
    const size_t n = std::min(value.size(), sizeof m_szValue - 1);
    std::memcpy(m_szValue, value.data(), n);
    m_szValue[n] = '\0';
    return WriteProfileString(section, key, value);
}
