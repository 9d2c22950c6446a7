// Arbitrary bytes as one received sentence: the checks, the type look-up and
// every parser always end, the validity follows the sentence rule (a '$'
// first and nowhere else, under 200 characters, and after a first '*' two
// to four characters, the first two the XOR of the characters between '$'
// and '*' in hexadecimal), the fields are the text between the commas, and
// every parser takes exactly what the NMEA field rules read from the
// sentence's own text: time, latitude and longitude of GGA, speed and
// courses of VTG, the headings of HDT and HDG, pitch, roll and heading of
// the attitude sentences, and every part of the time-stamp line. What a
// parser does not take keeps the value it had (a parser that clears first
// clears its flags).

#include "fuzz/FuzzChecks.h"
#include "fuzz/NmeaReading.h"
#include "input/Nmea.h"
#include "options/Options.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::Require;
namespace rule = nmeareading;

// What every output holds before a parser runs, so that a value it must
// not touch shows.
constexpr double kUntouched = -7777.25;

// A value taken (with its flag set), or the value and flag kept.
void RequireTaken(const std::optional<double>& expected, BYTE flag, double value, BYTE flagBefore,
                  double tolerance = 0.0)
{
    if (expected) {
        Require(flag == 1 && std::fabs(value - *expected) <= tolerance);
    } else {
        Require(flag == flagBefore && value == kUntouched);
    }
}

CPitchRollHdg Untouched(bool pitch, bool roll, bool heading)
{
    CPitchRollHdg a;
    a.m_dPitch = a.m_dRoll = a.m_dHeading = kUntouched;
    a.m_bPitchValid = pitch;
    a.m_bRollValid = roll;
    a.m_bHeadingValid = heading;
    return a;
}

// A parser that clears first: flags not taken end clear.
void CheckClearing(const rule::Attitude& expected, void (CNmea::*parse)(CPitchRollHdg&) const, const CNmea& nmea)
{
    CPitchRollHdg a = Untouched(true, true, true);
    (nmea.*parse)(a);
    RequireTaken(expected.pitch, a.m_bPitchValid, a.m_dPitch, 0);
    RequireTaken(expected.roll, a.m_bRollValid, a.m_dRoll, 0);
    RequireTaken(expected.heading, a.m_bHeadingValid, a.m_dHeading, 0);
}

// A parser that adds to the record: flags not taken stay as they were.
void CheckAdding(const rule::Attitude& expected, CPitchRollHdg a, const auto& parse)
{
    const CPitchRollHdg before = a;
    parse(a);
    RequireTaken(expected.pitch, a.m_bPitchValid, a.m_dPitch, before.m_bPitchValid);
    RequireTaken(expected.roll, a.m_bRollValid, a.m_dRoll, before.m_bRollValid);
    RequireTaken(expected.heading, a.m_bHeadingValid, a.m_dHeading, before.m_bHeadingValid);
}

void CheckGga(const CNmea& nmea, std::string_view text)
{
    const rule::Fix expected = rule::ReadGga(text);
    CPsn fix;
    fix.m_dTime = fix.m_dLatitude = fix.m_dLongitude = kUntouched;
    fix.m_bValid = 1;
    const bool parsed = nmea.ParseGga(fix);
    // Sums of fractions: the last bits of their rounding may differ.
    constexpr double tolerance = 1e-9;
    const std::optional<double>* steps[] = {&expected.time, &expected.latitude, &expected.longitude};
    const double* values[] = {&fix.m_dTime, &fix.m_dLatitude, &fix.m_dLongitude};
    for (int i = 0; i < 3; ++i) {
        if (*steps[i]) {
            Require(std::fabs(*values[i] - **steps[i]) <= tolerance);
        } else {
            // A step whose range end the rounding decides: the program may
            // have gone on; the steps after it are not judged.
            if (expected.undecided)
                return;
            Require(*values[i] == kUntouched);
        }
    }
    if (expected.undecided)
        return;
    Require(parsed == expected.valid && fix.m_bValid == (expected.valid ? 1 : 0));
}

void CheckVtg(const CNmea& nmea, std::string_view text)
{
    const rule::Velocity expected = rule::ReadVtg(text);
    CVel v;
    v.m_dSpeed = v.m_dCourse1 = v.m_dCourse2 = kUntouched;
    v.m_bValid = v.m_bCourse1Valid = v.m_bCourse2Valid = 1;
    nmea.ParseVtg(v);
    RequireTaken(expected.speed, v.m_bValid, v.m_dSpeed, 0, 1e-12);
    RequireTaken(expected.course1, v.m_bCourse1Valid, v.m_dCourse1, 0);
    RequireTaken(expected.course2, v.m_bCourse2Valid, v.m_dCourse2, 0);
}

void CheckPadcp(const CNmea& nmea, std::string_view text)
{
    const rule::Stamp expected = rule::ReadPadcp(text);
    CAdcpTimeStamp stamp;
    stamp.m_lEnsembleNumber = 0x13579BDF;
    stamp.m_dwDate = 0xDEADBEEF;
    stamp.m_dwTimeOfDay = 0xFEEDF00D;
    stamp.m_dClockOffset = kUntouched;
    stamp.m_bValid = stamp.m_bOffsetValid = 1;
    nmea.ParsePadcp(stamp);
    Require(stamp.m_lEnsembleNumber == (expected.ensemble ? *expected.ensemble : 0x13579BDF));
    Require(stamp.m_dwDate == expected.date.value_or(0xDEADBEEF));
    Require(stamp.m_dwTimeOfDay == expected.hundredths.value_or(0xFEEDF00D));
    // A line without an offset leaves none valid, not that of an earlier line.
    RequireTaken(expected.offset, stamp.m_bOffsetValid, stamp.m_dClockOffset, 0);
    Require(stamp.m_bValid == (expected.valid ? 1 : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<CustomNmea> custom = {{"PXYZ", 1, 2, 3}, {"PADCP", 1, 2, 3}, {"", 4, 5, 6}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CNmea nmea(text, &custom);
    const bool imuNormal = size % 2 == 0;
    nmea.SetImuFlagNormal(imuNormal);

    const bool valid = nmea.IsValid();
    Require(valid == rule::IsValid(text));
    Require(nmea.IsValid() == valid);
    const WORD type = nmea.GetType();
    Require(type <= NMEA_CUSTOM);
    Require(type == NMEA_UNKNOWN || valid);
    const NmeaTypeEntry* entry = nmea.FindType();
    Require(type == NMEA_UNKNOWN ? !entry || entry->code == NMEA_PASHR : entry != nullptr);

    const rule::Fields fields(text);
    for (int n = 0; n < 40; ++n) {
        std::string field;
        const bool present = nmea.GetField(n, field);
        Require(field == fields[n] && present == !field.empty());
    }

    CheckGga(nmea, text);
    CheckVtg(nmea, text);
    CheckClearing(rule::ReadHdt(text), &CNmea::ParseHdt, nmea);
    CheckClearing(rule::ReadHdg(text), &CNmea::ParseHdg, nmea);
    CheckClearing(rule::ReadPkvid(text), &CNmea::ParsePkvid, nmea);
    CheckClearing(rule::ReadPashr(text, imuNormal), &CNmea::ParsePashr, nmea);
    CheckClearing(rule::ReadPashrAtt(text), &CNmea::ParsePashrAtt, nmea);

    // The adding parsers start from flags that the size chooses.
    const CPitchRollHdg before = Untouched(size & 1, size & 2, size & 4);
    CheckAdding(rule::ReadPlar(text), before, [&](CPitchRollHdg& a) { nmea.ParsePitchRoll(a); });
    const int pitchField = static_cast<int>(size % 7) - 1;
    const int rollField = static_cast<int>(size % 5);
    const int headingField = static_cast<int>(size % 11);
    CheckAdding(rule::ReadCustom(text, pitchField, rollField, headingField), before,
                [&](CPitchRollHdg& a) { nmea.ParseCustom(a, pitchField, rollField, headingField); });

    CheckPadcp(nmea, text);
    return 0;
}
