// The parsers of the sentence types the program uses.

#include "core/EnsTime.h"
#include "input/Nmea.h"
#include "input/NmeaNumbers.h"

#include <optional>

namespace {

constexpr double KMH_TO_MS = 0.2777777777777778;
constexpr double MAX_SPEED_KMH = 100.0;

bool IsHeading(double degrees)
{
    // Both ends are excluded. A negative heading such as -90 passes and is stored as it is, not
    // turned into 270.
    return degrees > -180.0 && degrees < 360.0;
}

bool IsTilt(double degrees)
{
    return degrees > -90.0 && degrees <= 90.0;
}

void Clear(CPitchRollHdg& attitude)
{
    // Only the flags are reset; the numbers keep their old values and mean nothing until a flag is
    // set again.
    attitude.m_bPitchValid = 0;
    attitude.m_bRollValid = 0;
    attitude.m_bHeadingValid = 0;
}

void TakeHeading(std::string_view field, CPitchRollHdg& attitude)
{
    // A field that does not read or is out of range changes nothing, not even a flag that is
    // already set, so a parser that wants a fresh answer calls Clear first. TakePitch and TakeRoll
    // work the same way.
    if (const auto value = nmea::ReadDouble(field); value && IsHeading(*value)) {
        attitude.m_dHeading = *value;
        attitude.m_bHeadingValid = 1;
    }
}

void TakePitch(std::string_view field, CPitchRollHdg& attitude)
{
    if (const auto value = nmea::ReadDouble(field); value && IsTilt(*value)) {
        attitude.m_dPitch = *value;
        attitude.m_bPitchValid = 1;
    }
}

void TakeRoll(std::string_view field, CPitchRollHdg& attitude)
{
    if (const auto value = nmea::ReadDouble(field); value && IsTilt(*value)) {
        attitude.m_dRoll = *value;
        attitude.m_bRollValid = 1;
    }
}

// Degrees of a ddmm[.m...] or dddmm[.m...] field; nullopt unless the field
// is long enough and its degree and minute characters are digits.
std::optional<double> ReadAngle(std::string_view field, size_t degreeDigits, size_t minLength)
{
    if (field.size() < minLength)
        return std::nullopt;
    const auto degrees = nmea::ReadDigits(field, 0, degreeDigits);
    const auto minutes = nmea::ReadDigits(field, degreeDigits, 2);
    if (!degrees || !minutes)
        return std::nullopt;
    // "4807.038" with two degree digits gives 48 + (7 + 0.038) / 60 = 48.1173.
    return *degrees + (*minutes + nmea::ReadFraction(field)) / 60.0;
}

bool StartsWith(std::string_view field, char upper)
{
    return !field.empty() && (field[0] == upper || field[0] == upper - 'A' + 'a');
}

// A signed correction: the value (0 when it does not read), negative when
// its direction field begins with W.
double Correction(std::string_view value, std::string_view direction)
{
    // A direction other than W, an empty one included, adds the value.
    const double magnitude = nmea::ReadDouble(value).value_or(0.0);
    return StartsWith(direction, 'W') ? -magnitude : magnitude;
}

// An optional flag field: true when absent or when it reads as `expected`.
bool FlagIs(std::string_view field, int expected)
{
    if (field.empty())
        return true;
    const auto value = nmea::ReadInteger(field);
    return value && *value == expected;
}

} // namespace

bool CNmea::ParseGga(CPsn& position) const
{
    // Stays 0 until every check has passed. Time and latitude are stored on the way, so after a
    // failure they may be new while the longitude is old.
    position.m_bValid = 0;

    const std::string_view time = Field(1);
    if (time.size() < 6)
        return false;
    const auto hours = nmea::ReadDigits(time, 0, 2);
    const auto minutes = nmea::ReadDigits(time, 2, 2);
    const auto seconds = nmea::ReadDigits(time, 4, 2);
    if (!hours || !minutes || !seconds)
        return false;
    // "123519.25" gives 43200 + 2100 + 19 + 0.25 = 45319.25 seconds. "240000" gives 86400 and is
    // refused.
    const double timeOfDay = *hours * 3600.0 + *minutes * 60.0 + *seconds + nmea::ReadFraction(time);
    if (timeOfDay < 0.0 || timeOfDay >= 86400.0)
        return false;
    position.m_dTime = timeOfDay;

    const auto latitude = ReadAngle(Field(2), 2, 6);
    const std::string_view north = Field(3);
    if (!latitude || *latitude > 90.0 || north.empty())
        return false;
    position.m_dLatitude = north[0] == 'S' ? -*latitude : *latitude;

    const auto longitude = ReadAngle(Field(4), 3, 7);
    const std::string_view east = Field(5);
    if (!longitude || *longitude > 180.0 || east.empty())
        return false;
    position.m_dLongitude = east[0] == 'W' ? -*longitude : *longitude;

    // Quality 0 is the receiver's way of saying that it has no fix.
    const auto quality = nmea::ReadInteger(Field(6));
    if (!quality || *quality <= 0)
        return false;
    position.m_bValid = 1;
    return true;
}

void CNmea::ParseVtg(CVel& velocity) const
{
    // The three flags are cleared before the mode test and then set one by one, so a bad speed
    // does not cost the courses. A sentence without field 9 reads as an empty mode and is taken.
    velocity.m_bValid = 0;
    velocity.m_bCourse1Valid = 0;
    velocity.m_bCourse2Valid = 0;
    // Mode N: the receiver says the data are not valid.
    if (const std::string_view mode = Field(9); !mode.empty() && mode[0] == 'N')
        return;
    // Only the km/h field is used for the speed: 36 is stored as 10 m/s, and 100.5 is refused.
    if (const auto kmh = nmea::ReadDouble(Field(7)); kmh && *kmh >= 0.0 && *kmh <= MAX_SPEED_KMH) {
        velocity.m_dSpeed = *kmh * KMH_TO_MS;
        velocity.m_bValid = 1;
    }
    if (const auto course = nmea::ReadDouble(Field(1)); course && IsHeading(*course)) {
        velocity.m_dCourse1 = *course;
        velocity.m_bCourse1Valid = 1;
    }
    if (const auto course = nmea::ReadDouble(Field(3)); course && IsHeading(*course)) {
        velocity.m_dCourse2 = *course;
        velocity.m_bCourse2Valid = 1;
    }
}

void CNmea::ParseHdt(CPitchRollHdg& attitude) const
{
    Clear(attitude);
    TakeHeading(Field(1), attitude);
}

void CNmea::ParseHdg(CPitchRollHdg& attitude) const
{
    Clear(attitude);
    const auto sensor = nmea::ReadDouble(Field(1));
    if (!sensor)
        return;
    double heading = *sensor + Correction(Field(2), Field(3));
    // The first correction may take the heading below 0, but an excess over 360 waits for the
    // second: 358 plus 4 is 362, and 3 W brings it to 359.
    if (heading < 0.0)
        heading += 360.0;
    heading += Correction(Field(4), Field(5));
    if (heading < 0.0)
        heading += 360.0;
    else if (heading >= 360.0)
        heading -= 360.0;
    // One turn at most is taken off, so a sensor value of 800 without corrections becomes 440 and
    // is refused.
    if (heading >= 0.0 && heading < 360.0) {
        attitude.m_dHeading = heading;
        attitude.m_bHeadingValid = 1;
    }
}

void CNmea::ParsePkvid(CPitchRollHdg& attitude) const
{
    Clear(attitude);
    TakePitch(Field(1), attitude);
    TakeRoll(Field(2), attitude);
    TakeHeading(Field(3), attitude);
}

void CNmea::ParsePashr(CPitchRollHdg& attitude) const
{
    Clear(attitude);
    // The flag test comes before the fields, so a mismatch leaves all three values invalid; an
    // empty or absent field 11 passes. Roll stands before pitch here, the reverse of
    // ParsePashrAtt.
    if (!FlagIs(Field(11), m_nImuFlagNormal ? 1 : 0))
        return;
    TakeHeading(Field(2), attitude);
    TakeRoll(Field(4), attitude);
    TakePitch(Field(5), attitude);
}

void CNmea::ParsePashrAtt(CPitchRollHdg& attitude) const
{
    Clear(attitude);
    // Field 8 must be 0 or empty, whatever the IMU flag setting is.
    if (!FlagIs(Field(8), 0))
        return;
    TakeHeading(Field(3), attitude);
    TakePitch(Field(4), attitude);
    TakeRoll(Field(5), attitude);
}

void CNmea::ParsePitchRoll(CPitchRollHdg& attitude) const
{
    // There is no Clear: a heading from another sentence stays valid next to the new roll and
    // pitch.
    TakeRoll(Field(1), attitude);
    TakePitch(Field(2), attitude);
}

void CNmea::ParseCustom(CPitchRollHdg& attitude, int pitchField, int rollField, int headingField) const
{
    // Position 0 would be the address, not a value. A position past the last field reads as empty
    // and changes nothing.
    if (headingField > 0)
        TakeHeading(Field(headingField), attitude);
    if (pitchField > 0)
        TakePitch(Field(pitchField), attitude);
    if (rollField > 0)
        TakeRoll(Field(rollField), attitude);
}

void CNmea::ParsePadcp(CAdcpTimeStamp& stamp) const
{
    // A line without an offset must not keep the offset of an earlier line.
    stamp.m_bValid = 0;
    stamp.m_bOffsetValid = 0;

    const auto ensemble = nmea::ReadInteger<LONG>(Field(1));
    // Stored even if the date or time then fails, so the stamp's parts count only with m_bValid.
    if (ensemble)
        stamp.m_lEnsembleNumber = *ensemble;

    bool dateRead = false;
    // Exactly eight digits, four of year and two each of month and day. The range test uses what
    // FixYear returns, and SetDate is called only when it passes.
    if (const std::string_view date = Field(2); date.size() == 8) {
        const auto year = nmea::ReadDigits(date, 0, 4);
        const auto month = nmea::ReadDigits(date, 4, 2);
        const auto day = nmea::ReadDigits(date, 6, 2);
        if (year && month && day) {
            const int fullYear = FixYear(*year);
            dateRead = fullYear >= 1901 && fullYear <= 2999 && *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31;
            if (dateRead)
                stamp.SetDate(fullYear, *month, *day);
        }
    }

    bool timeRead = false;
    // "123456.78" gives 12, 34, 56 and 78 hundredths; the character at position 6 is skipped.
    if (const std::string_view time = Field(3); time.size() == 9) {
        const auto hours = nmea::ReadDigits(time, 0, 2);
        const auto minutes = nmea::ReadDigits(time, 2, 2);
        const auto seconds = nmea::ReadDigits(time, 4, 2);
        const auto hundredths = nmea::ReadDigits(time, 7, 2);
        // The tests for a value come first, as the comparisons read through the optionals.
        timeRead = hours && minutes && seconds && hundredths && *hours <= 23 && *minutes <= 59 && *seconds <= 59;
        if (timeRead)
            stamp.SetTime(*hours, *minutes, *seconds, *hundredths);
    }

    if (const auto offset = nmea::ReadDouble(Field(4)))
        stamp.SetClockOffset(*offset);

    // The clock offset is optional and has no part in this flag.
    stamp.m_bValid = ensemble && dateRead && timeRead ? 1 : 0;
}
