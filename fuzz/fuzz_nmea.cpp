// Arbitrary bytes as one received sentence: the checks, the type look-up and
// every parser always end, the validity follows the sentence rule (a '$'
// first and nowhere else, under 200 characters, and after a first '*' two
// to four characters, the first two the XOR of the characters between '$'
// and '*' in hexadecimal), and whatever a parser marks valid lies in the
// range that parser promises.

#include "input/Nmea.h"
#include "options/Options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckAttitude(const CPitchRollHdg& a)
{
    Require(!a.m_bPitchValid || (a.m_dPitch > -90.0 && a.m_dPitch <= 90.0));
    Require(!a.m_bRollValid || (a.m_dRoll > -90.0 && a.m_dRoll <= 90.0));
    Require(!a.m_bHeadingValid || (a.m_dHeading > -180.0 && a.m_dHeading < 360.0));
}

int Hex(char c)
{
    const char* const digits = "0123456789abcdef0123456789ABCDEF";
    for (int i = 0; i < 32; ++i)
        if (digits[i] == c)
            return i % 16;
    return -1;
}

bool IsValidByRule(std::string_view t)
{
    if (t.empty() || t.size() >= 200 || t[0] != '$')
        return false;
    std::size_t star = std::string_view::npos;
    BYTE sum = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] == '$')
            return false;
        if (t[i] == '*' && star == std::string_view::npos)
            star = i;
        if (star == std::string_view::npos)
            sum = static_cast<BYTE>(sum ^ static_cast<BYTE>(t[i]));
    }
    if (star == std::string_view::npos)
        return true;
    const std::size_t after = t.size() - star - 1; // the characters after '*'
    if (after < 2 || after > 4)
        return false;
    const int high = Hex(t[star + 1]);
    const int low = Hex(t[star + 2]);
    return high >= 0 && low >= 0 && high * 16 + low == sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<CustomNmea> custom = {{"PXYZ", 1, 2, 3}, {"PADCP", 1, 2, 3}, {"", 4, 5, 6}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CNmea nmea(text, &custom);
    nmea.SetImuFlagNormal(size % 2 == 0);

    const bool valid = nmea.IsValid();
    Require(valid == IsValidByRule(text));
    Require(nmea.IsValid() == valid);
    const WORD type = nmea.GetType();
    Require(type <= NMEA_CUSTOM);
    Require(type == NMEA_UNKNOWN || valid);
    const NmeaTypeEntry* entry = nmea.FindType();
    Require(type == NMEA_UNKNOWN ? !entry || entry->code == NMEA_PASHR : entry != nullptr);

    for (int n = 0; n < 40; ++n) {
        std::string field;
        const bool present = nmea.GetField(n, field);
        Require(present == !field.empty());
        Require(field.find_first_of(std::string_view(",\r\n*$\0", 6)) == std::string::npos);
    }

    CPsn fix;
    if (nmea.ParseGga(fix)) {
        Require(fix.m_bValid && fix.m_dTime >= 0.0 && fix.m_dTime < 86400.0);
        Require(fix.m_dLatitude >= -90.0 && fix.m_dLatitude <= 90.0);
        Require(fix.m_dLongitude >= -180.0 && fix.m_dLongitude <= 180.0);
    } else {
        Require(!fix.m_bValid);
    }

    CVel vel;
    nmea.ParseVtg(vel);
    Require(!vel.m_bValid || (vel.m_dSpeed >= 0.0 && vel.m_dSpeed <= 100.0 / 3.6 + 1e-9));
    Require(!vel.m_bCourse1Valid || (vel.m_dCourse1 > -180.0 && vel.m_dCourse1 < 360.0));
    Require(!vel.m_bCourse2Valid || (vel.m_dCourse2 > -180.0 && vel.m_dCourse2 < 360.0));

    CPitchRollHdg attitude;
    nmea.ParseHdt(attitude);
    CheckAttitude(attitude);
    nmea.ParseHdg(attitude);
    Require(!attitude.m_bHeadingValid || (attitude.m_dHeading >= 0.0 && attitude.m_dHeading < 360.0));
    nmea.ParsePkvid(attitude);
    CheckAttitude(attitude);
    nmea.ParsePashr(attitude);
    CheckAttitude(attitude);
    nmea.ParsePashrAtt(attitude);
    CheckAttitude(attitude);
    nmea.ParsePitchRoll(attitude);
    CheckAttitude(attitude);
    nmea.ParseCustom(attitude, static_cast<int>(size % 7) - 1, static_cast<int>(size % 5), static_cast<int>(size % 11));
    CheckAttitude(attitude);

    CAdcpTimeStamp stamp;
    nmea.ParsePadcp(stamp);
    if (stamp.m_bValid) {
        int year = 0, month = 0, day = 0;
        stamp.GetDate(year, month, day);
        Require(year >= 1901 && year <= 2999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
        Require(stamp.m_dwTimeOfDay < 8640000);
    }
    Require(!stamp.m_bOffsetValid || (stamp.m_dClockOffset > -43200.0 && stamp.m_dClockOffset < 43200.0));
    return 0;
}
