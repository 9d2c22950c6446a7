/*
 * Holds the text of one sentence, checks its framing and checksum, cuts it into comma fields and
 * finds its type code. FindType first asks IsValid, then tries the stamp line, the custom
 * definitions and the table; GetType builds on it and reads field 1 to settle the PASHR kinds. The
 * verdict of IsValid is cached in m_bValidity, which SetText resets. Field and GetField look at
 * the text alone, so they also answer for a sentence that fails the checks.
 */
#include "input/Nmea.h"

#include "input/NmeaNumbers.h"
#include "options/Options.h"

#include <array>

namespace {

// Search order matters: proprietary names are tried before talker names.
constexpr std::array<NmeaTypeEntry, 15> kTypeTable{{
    {"ADCP", NMEA_PADCP},
    {"KVID", NMEA_PKVID},
    {"DPT", NMEA_DPT},
    {"GGA", NMEA_GGA},
    {"HDG", NMEA_HDG},
    {"HDT", NMEA_HDT},
    {"MTW", NMEA_MTW},
    {"VBW", NMEA_VBW},
    {"VTG", NMEA_VTG},
    {"XDR", NMEA_XDR},
    {"ASHR", NMEA_PASHR},
    {"", NMEA_PASHR_ATT},
    {"", NMEA_PASHR_AT2},
    {"", NMEA_RESERVED},
    {"PLAR", NMEA_PLAR},
}};

// Shared by all custom definitions, so the returned row does not tell which one matched;
// MatchesCustom does.
constexpr NmeaTypeEntry kCustomEntry{"", NMEA_CUSTOM};

constexpr size_t kMaxText = CNmea::MAX_LENGTH + 1;

bool EndsData(char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == '$' || c == '*';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const NmeaTypeEntry* FindName(std::string_view key)
{
    for (const NmeaTypeEntry& entry : kTypeTable)
        if (!entry.name.empty() && entry.name == key)
            return &entry;
    return nullptr;
}

} // namespace

CNmea::CNmea(std::string_view text, const std::vector<CustomNmea>* custom) : m_strText(text), m_pCustom(custom) {}

void CNmea::SetText(std::string_view text)
{
    m_strText.assign(text);
    m_bValidity = 0;
}

bool CNmea::IsValid()
{
    if (m_bValidity != 0)
        return m_bValidity == 2;
    const std::string_view t = m_strText;
    bool valid = !t.empty() && t.size() < kMaxText && t[0] == '$' && t.find('$', 1) == std::string_view::npos;
    const size_t star = valid ? t.find('*') : std::string_view::npos;
    if (star != std::string_view::npos) {
        // Two hexadecimal digits follow, then at most two characters (CR, LF).
        valid = star + 5 >= t.size() && star + 3 <= t.size();
        if (valid) {
            // The checksum is the XOR of the characters between "$" and "*": "$A*41" holds, as 'A'
            // is 65 and 4 * 16 + 1 = 65. The sign tests matter because "1G" would otherwise give
            // 16 - 1 = 15, which a sum can equal.
            const int high = HexDigit(t[star + 1]);
            const int low = HexDigit(t[star + 2]);
            BYTE sum = 0;
            for (size_t i = 1; i < star; ++i)
                sum ^= static_cast<BYTE>(t[i]);
            valid = high >= 0 && low >= 0 && sum == high * 16 + low;
        }
    }
    m_bValidity = valid ? 2 : 1;
    return valid;
}

// The result is a view into m_strText and must not be used after the next SetText. For
// "$GPHDT,123.4,T*hh" field 1 is "123.4" and field 3 is empty, just like a field present without
// text.
std::string_view CNmea::Field(int n) const
{
    if (n < 0)
        return {};
    std::string_view data = m_strText;
    if (!data.empty() && data[0] == '$')
        data.remove_prefix(1);
    size_t end = 0;
    while (end < data.size() && !EndsData(data[end]))
        ++end;
    data = data.substr(0, end);
    for (int i = 0; i < n; ++i) {
        const size_t comma = data.find(',');
        if (comma == std::string_view::npos)
            return {};
        data.remove_prefix(comma + 1);
    }
    return data.substr(0, data.find(','));
}

bool CNmea::GetField(int n, std::string& out) const
{
    out.assign(Field(n));
    return !out.empty();
}

bool CNmea::MatchesCustom(const CustomNmea& definition) const
{
    return !definition.m_strName.empty() && Field(0) == definition.m_strName;
}

const NmeaTypeEntry* CNmea::FindType()
{
    if (!IsValid())
        return nullptr;
    // The program's own stamp line must never be taken for a custom sentence.
    if (Field(0) == "PADCP")
        return &kTypeTable[0];
    // Custom definitions go before the table, so one may take over a name that the table also has.
    if (m_pCustom)
        for (const CustomNmea& definition : *m_pCustom)
            if (MatchesCustom(definition))
                return &kCustomEntry;
    const std::string_view t = m_strText;
    // "$PASHR" gives "ASHR" here. An unknown four-character name falls through to the talker test,
    // where "$GPGGA" gives "GGA".
    if (t.size() >= 6 && t[1] == 'P')
        if (const NmeaTypeEntry* entry = FindName(t.substr(2, 4)))
            return entry;
    if (t.size() >= 6)
        return FindName(t.substr(3, 3));
    return nullptr;
}

WORD CNmea::GetType()
{
    const NmeaTypeEntry* entry = FindType();
    if (!entry)
        return NMEA_UNKNOWN;
    if (entry->code != NMEA_PASHR)
        return entry->code;
    const std::string_view kind = Field(1);
    if (nmea::ReadDouble(kind))
        return NMEA_PASHR;
    if (kind == "ATT")
        return NMEA_PASHR_ATT;
    if (kind == "AT2")
        return NMEA_PASHR_AT2;
    return NMEA_UNKNOWN;
}

std::span<const NmeaTypeEntry> CNmea::TypeTable()
{
    return kTypeTable;
}
