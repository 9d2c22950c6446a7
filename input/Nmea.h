#pragma once
// One NMEA 0183 sentence as received: its checks, its fields, its type, and
// the parsers of the sentences the program uses. Bad input is never an error
// here: a parser leaves the flag of each value it cannot take false.

#include "core/AdcpTimeStamp.h"
#include "core/NavInputs.h"
#include "platform/Types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CustomNmea;

// Sentence type codes (CNmea::GetType).
enum NmeaSentenceType : WORD {
    NMEA_UNKNOWN = 0,
    NMEA_PADCP = 1, // the program's own time-stamp line
    NMEA_PKVID = 2,
    NMEA_GGA = 3,
    NMEA_HDG = 4,
    NMEA_HDT = 5,
    NMEA_VTG = 6,
    NMEA_DPT = 7,
    NMEA_MTW = 8,
    NMEA_VBW = 9,
    NMEA_XDR = 10,
    NMEA_PASHR = 11,
    NMEA_PASHR_ATT = 12,
    NMEA_PASHR_AT2 = 13,
    NMEA_RESERVED = 14,
    NMEA_PLAR = 15,
    NMEA_CUSTOM = 16,
};

// One row of the sentence-type table: the name compared after "$P" (four
// characters) or after the two-character talker (three characters). Rows
// without a name only carry a code.
struct NmeaTypeEntry {
    std::string_view name;
    WORD code;
};

class CNmea {
public:
    static constexpr size_t MAX_LENGTH = 199;

    CNmea() = default;
    // `custom` is kept as a pointer: it must outlive the sentence.
    explicit CNmea(std::string_view text, const std::vector<CustomNmea>* custom = nullptr);

    void SetText(std::string_view text);
    const std::string& GetText() const { return m_strText; }
    void SetCustomList(const std::vector<CustomNmea>* custom) { m_pCustom = custom; }

    // PASHR's IMU status field must read 1 when set (the default), 0 when not.
    void SetImuFlagNormal(int normal) { m_nImuFlagNormal = normal; }
    int GetImuFlagNormal() const { return m_nImuFlagNormal; }

    // Starts with "$", shorter than 200 characters, no second "$", and a
    // correct checksum when it has one. The answer is kept until the text
    // changes.
    bool IsValid();

    // Field 0 is the address without "$"; field n the text after the n-th
    // comma. True when the field is not empty.
    bool GetField(int n, std::string& out) const;
    std::string_view Field(int n) const;

    // The table row of the sentence (a row of its own, without a name, for a
    // custom sentence), or null for an invalid or unknown one. GetType then
    // tells PASHR's three kinds apart.
    const NmeaTypeEntry* FindType();
    WORD GetType();
    // True when field 0 is the definition's sentence name.
    bool MatchesCustom(const CustomNmea& definition) const;

    // Position fix; true and valid on success, false with the flag cleared.
    bool ParseGga(CPsn& position) const;
    void ParseVtg(CVel& velocity) const;
    void ParseHdt(CPitchRollHdg& attitude) const;
    void ParseHdg(CPitchRollHdg& attitude) const;
    void ParsePkvid(CPitchRollHdg& attitude) const;
    void ParsePashr(CPitchRollHdg& attitude) const;
    // PASHR,ATT and PASHR,AT2.
    void ParsePashrAtt(CPitchRollHdg& attitude) const;
    // PLAR: adds to what the record holds.
    void ParsePitchRoll(CPitchRollHdg& attitude) const;
    // Adds to what the record holds; a field position of 0 or less is skipped.
    void ParseCustom(CPitchRollHdg& attitude, int pitchField, int rollField, int headingField) const;
    void ParsePadcp(CAdcpTimeStamp& stamp) const;

    // The sentence-type table in search order.
    static std::span<const NmeaTypeEntry> TypeTable();

private:
    std::string m_strText;
    int m_nImuFlagNormal = 1;
    BYTE m_bValidity = 0; // 0 unchecked, 1 invalid, 2 valid
    const std::vector<CustomNmea>* m_pCustom = nullptr;
};
