// Arbitrary bytes as one received sentence: the checks, the type look-up and
// every parser always end, and whatever a parser marks valid lies in the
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<CustomNmea> custom = {{"PXYZ", 1, 2, 3}, {"PADCP", 1, 2, 3}, {"", 4, 5, 6}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CNmea nmea(text, &custom);
    nmea.SetImuFlagNormal(size % 2 == 0);

    const bool valid = nmea.IsValid();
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
