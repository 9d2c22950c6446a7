/*
 * Checks CNmea on single sentences: whether the text is valid, how it splits into fields, which
 * type it has, and what the parse methods take from it. The tests are mainly tables of sentences
 * with expected results; Line adds the $ and the checksum to a body. Many parser calls start from
 * a result whose valid flags are already set, so that a flag left over from an earlier sentence
 * would show. ExpectAttitude compares the attitude parsers, some of which clear the result first
 * while others keep what they do not replace.
 */
#include "input/Nmea.h"

#include "options/Options.h"
#include "tests/support/NmeaFeeder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using testsupport::NmeaBadChecksum;
using testsupport::NmeaLongSentence;
using testsupport::NmeaSentence;

namespace {

// A sentence as the framing hands it over: no line feed.
std::string Line(std::string_view body, std::string_view ending = "")
{
    return NmeaSentence(body, ending);
}

struct Expected {
    // An empty value means the flag must be clear, not that it goes unchecked. The order is pitch,
    // roll, heading, whatever order the sentence uses.
    std::optional<double> pitch, roll, heading;
};

void ExpectAttitude(const CPitchRollHdg& got, const Expected& want, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(got.m_bPitchValid != 0, want.pitch.has_value());
    EXPECT_EQ(got.m_bRollValid != 0, want.roll.has_value());
    EXPECT_EQ(got.m_bHeadingValid != 0, want.heading.has_value());
    // A value is compared only when both sides call it valid; a difference in the flags has been
    // reported above.
    if (want.pitch && got.m_bPitchValid) {
        EXPECT_NEAR(got.m_dPitch, *want.pitch, 1e-9);
    }
    if (want.roll && got.m_bRollValid) {
        EXPECT_NEAR(got.m_dRoll, *want.roll, 1e-9);
    }
    if (want.heading && got.m_bHeadingValid) {
        EXPECT_NEAR(got.m_dHeading, *want.heading, 1e-9);
    }
}

CPitchRollHdg AllValid()
{
    CPitchRollHdg a;
    // 99 marks old data: a parser that clears leaves the flags at 0, one that keeps values leaves
    // 99 with the flag set.
    a.m_dPitch = a.m_dRoll = a.m_dHeading = 99.0;
    a.m_bPitchValid = a.m_bRollValid = a.m_bHeadingValid = 1;
    return a;
}

} // namespace

TEST(NmeaTest, ValidityFollowsStartLengthDollarAndChecksum)
{
    const std::string hdt = Line("HEHDT,123.4,T");
    std::string lower = hdt;
    // The last two characters are the checksum digits, here 2B, so this gives 2b.
    lower[lower.size() - 2] = static_cast<char>(std::tolower(lower[lower.size() - 2]));
    lower[lower.size() - 1] = static_cast<char>(std::tolower(lower[lower.size() - 1]));
    // Up to two characters may follow the digits. The longest valid sentence has 199 characters: $
    // and 198 letters pass, $ and 199 letters fail. A missing checksum is accepted, a damaged one
    // is not.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {hdt, true},
        {Line("HEHDT,123.4,T", "\r"), true},
        {Line("HEHDT,123.4,T", "\r\n"), true},
        {lower, true},
        {NmeaBadChecksum("HEHDT,123.4,T", ""), false},
        {"$HEHDT,123.4,T", true},                 // no checksum
        {Line("HEHDT,123.4,T", "\r\n\r"), false}, // three characters after the digits
        {hdt.substr(0, hdt.size() - 1), false},   // one digit
        {hdt.substr(0, hdt.size() - 2) + "G" + hdt.back(), false},
        {"", false},
        {hdt.substr(1), false},
        {"$HEHDT,12$3.4,T", false},
        {NmeaLongSentence(199, ""), true},
        {NmeaLongSentence(200, ""), false},
        {"$" + std::string(198, 'A'), true},
        {"$" + std::string(199, 'A'), false},
    };
    for (const auto& c : cases) {
        CNmea nmea(c.text);
        EXPECT_EQ(nmea.IsValid(), c.valid) << c.text;
    }
}

TEST(NmeaTest, AChecksumWrongInEitherDigitIsInvalid)
{
    using testsupport::NmeaWrongDigit;
    // Right checksums 2B and 30: a letter and a figure in the low digit, so
    // that lower-case hexadecimal meets a letter there. The high digit of a
    // sentence of ASCII characters is always a figure.
    const struct {
        const char* body;
        NmeaWrongDigit wrong;
        bool lowerCase;
    } cases[] = {
        {"HEHDT,123.4,T", NmeaWrongDigit::Low, false},  {"HEHDT,123.4,T", NmeaWrongDigit::High, false},
        {"HEHDT,123.4,T", NmeaWrongDigit::Both, false}, {"HEHDT,123.4,T", NmeaWrongDigit::Low, true},
        {"HEHDT,123.4,T", NmeaWrongDigit::High, true},  {"HEHDT,123.4,T", NmeaWrongDigit::Both, true},
        {"GPHDT,5.0,T", NmeaWrongDigit::Low, false},    {"GPHDT,5.0,T", NmeaWrongDigit::High, false},
        {"GPHDT,5.0,T", NmeaWrongDigit::Both, false},
    };
    for (const auto& c : cases)
        for (const char* ending : {"", "\r", "\r\n"}) {
            // Nine cases with three endings make 27 texts, as the digits must be found whether or
            // not a line end follows them.
            const std::string text = NmeaBadChecksum(c.body, ending, c.wrong, c.lowerCase);
            EXPECT_FALSE(CNmea(text).IsValid()) << testing::PrintToString(text);
        }
}

TEST(NmeaTest, ReplacingTheTextChecksAgain)
{
    CNmea nmea(Line("HEHDT,123.4,T"));
    EXPECT_TRUE(nmea.IsValid());
    // The result of the first check must not be kept: the same object goes from valid to invalid
    // and back.
    nmea.SetText(NmeaBadChecksum("HEHDT,123.4,T", ""));
    EXPECT_FALSE(nmea.IsValid());
    nmea.SetText("$GPZDA,1");
    EXPECT_TRUE(nmea.IsValid());
}

TEST(NmeaTest, FieldsSplitAtCommasAndEndAtTheChecksumOrLineEnd)
{
    // Field 0 is the name without its $. A *, CR, LF, NUL or second $ ends the last field, so
    // $GPHDT*00,2 has no field 1. In $,,7 fields 0 and 1 are empty and field 2 is 7.
    const struct {
        std::string text;
        int n;
        std::string field;
    } cases[] = {
        {"$GPGGA,a,,b*00", 0, "GPGGA"}, {"$GPGGA,a,,b*00", 1, "a"},  {"$GPGGA,a,,b*00", 2, ""},
        {"$GPGGA,a,,b*00", 3, "b"},     {"$GPGGA,a,,b*00", 4, ""},   {"$GPGGA,a,,b*00", -1, ""},
        {"$GPHDT,1.5\r", 1, "1.5"},     {"$GPHDT,1.5\n", 1, "1.5"},  {std::string("$GPHDT,1.5\0,2", 13), 1, "1.5"},
        {std::string("$GPHDT,1.5\0,2", 13), 2, ""},
        {"$GPHDT,1.5$,2", 2, ""},       {"$GPHDT*00,2", 1, ""},      {"$GPHDT", 0, "GPHDT"},
        {"GPHDT,7", 0, "GPHDT"},        {"$,,7", 2, "7"},
    };
    for (const auto& c : cases) {
        CNmea nmea(c.text);
        std::string got = "untouched";
        // GetField returns false for an empty field as for one that does not exist, and clears the
        // string in both cases, which the preset text shows.
        EXPECT_EQ(nmea.GetField(c.n, got), !c.field.empty()) << c.text << " field " << c.n;
        EXPECT_EQ(got, c.field) << c.text << " field " << c.n;
    }
}

TEST(NmeaTest, TypeLookUpByTableCustomDefinitionsAndPashrKind)
{
    const std::vector<CustomNmea> custom = {
        {"PXYZ", 1, 2, 3},
        {"PADCP", 1, 2, 3}, // never hides the stamp line
        {"HCHDT", 1, 0, 0}, // a custom name wins over the table
        {"", 1, 2, 3},      // a definition without a name matches nothing
    };
    // Names such as GGA follow two talker characters, while PKVID and PPLAR are matched whole:
    // PLAR and GPKVID are unknown. For PASHR the first field decides: a time, ATT or AT2 has a
    // type, POS or an empty field has none. A wrong checksum gives NMEA_UNKNOWN even for a known
    // name.
    const struct {
        std::string text;
        WORD type;
    } cases[] = {
        {Line("PADCP,1,20240131,120000.00"), NMEA_PADCP},
        {Line("PKVID,1,2,3"), NMEA_PKVID},
        {Line("SDDPT,1.0,0.0"), NMEA_DPT},
        {Line("GPGGA,123519,4807.038,N,01131.000,E,1,08"), NMEA_GGA},
        {Line("HCHDG,1,2,E,3,W"), NMEA_HDG},
        {Line("INHDT,1,T"), NMEA_HDT},
        {Line("YXMTW,12.5,C"), NMEA_MTW},
        {Line("VWVBW,1,2,A"), NMEA_VBW},
        {Line("GPVTG,1,T,2,M,3,N,4,K,A"), NMEA_VTG},
        {Line("IIXDR,A,1,D,PTCH"), NMEA_XDR},
        {Line("PASHR,123519.00,123.4,T,1,2"), NMEA_PASHR},
        {Line("PASHR,ATT,123519,1,2,3"), NMEA_PASHR_ATT},
        {Line("PASHR,AT2,123519,1,2,3"), NMEA_PASHR_AT2},
        {Line("PASHR,POS,1"), NMEA_UNKNOWN},
        {Line("PASHR,,1"), NMEA_UNKNOWN},
        {Line("PPLAR,1,2"), NMEA_PLAR},
        {Line("PLAR,1,2"), NMEA_UNKNOWN},
        {Line("XXGGA,1"), NMEA_GGA}, // the talker is not checked
        {Line("GPKVID,1,2,3"), NMEA_UNKNOWN},
        {Line("P----,1"), NMEA_UNKNOWN},
        {Line("GPZDA,1"), NMEA_UNKNOWN},
        {Line("GPGG"), NMEA_UNKNOWN},
        {NmeaBadChecksum("GPGGA,1", ""), NMEA_UNKNOWN},
        {Line("PXYZ,1,2,3"), NMEA_CUSTOM},
        {Line("HCHDT,1,T"), NMEA_CUSTOM},
        // The definition's name inside another sentence does not make it custom.
        {Line("GPTXT,PXYZ,1,2"), NMEA_UNKNOWN},
        {Line("PXYZW,1,2,3"), NMEA_UNKNOWN},
        {Line("INHDT,PXYZ,T"), NMEA_HDT},
    };
    for (const auto& c : cases) {
        CNmea nmea(c.text, &custom);
        EXPECT_EQ(nmea.GetType(), c.type) << c.text;
    }
    CNmea withoutList(Line("PXYZ,1,2,3"));
    EXPECT_EQ(withoutList.GetType(), NMEA_UNKNOWN);
    CNmea gga(Line("GPGGA,1"));
    ASSERT_NE(gga.FindType(), nullptr);
    EXPECT_EQ(gga.FindType()->name, "GGA");
}

TEST(NmeaTest, GgaGivesTimeOfDayAndSignedDegrees)
{
    // Far more fraction digits than an integer holds, in a sentence still
    // short enough to be valid.
    const std::string longFraction(50, '5');
    // The 50 fives and twice 40 zeros bring the sentence to 170 characters, under the limit of
    // 199.
    const std::string zeros(40, '0');
    // Time is seconds of the day: 12 h 35 min 19 s is 43200 + 2100 + 19 = 45319. Latitude has two
    // degree digits and longitude three before the minutes, so 4807.038 is 48 degrees and 7.038
    // minutes; S and W make the value negative. 90 and 180 degrees are accepted, a thousandth of a
    // minute more is not, and a quality of 0 or an empty one refuses the fix.
    const struct {
        std::string fields;
        bool valid;
        double time, latitude, longitude;
    } cases[] = {
        {"123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, 45319, 48 + 7.038 / 60, 11 + 31.0 / 60},
        {"123519,4807.038,S,01131.000,W,1,08", true, 45319, -(48 + 7.038 / 60), -(11 + 31.0 / 60)},
        {"123519.25,4807,N,01131,E,2", false, 0, 0, 0}, // latitude too short
        {"123519.25,4807.0,N,01131.0,E,2", true, 45319.25, 48 + 7.0 / 60, 11 + 31.0 / 60},
        {"123519." + longFraction + ",4807.038" + zeros + ",N,01131." + zeros + "1,E,1", true, 45319 + 5.0 / 9,
         48 + 7.038 / 60, 11 + 31.0 / 60},
        {"000000,0000.000,N,00000.000,E,1", true, 0, 0, 0},
        {"235959.999,9000.000,N,18000.000,E,1", true, 86399.999, 90, 180},
        {"123519,4807.038,N,01131.000,E,0,08", false, 0, 0, 0},
        {"123519,4807.038,N,01131.000,E,,08", false, 0, 0, 0},
        {"12351,4807.038,N,01131.000,E,1", false, 0, 0, 0},
        {"240000,4807.038,N,01131.000,E,1", false, 0, 0, 0},
        {"12a519,4807.038,N,01131.000,E,1", false, 0, 0, 0},
        {"123519,9000.001,N,01131.000,E,1", false, 0, 0, 0},
        {"123519,4807.038,,01131.000,E,1", false, 0, 0, 0},
        {"123519,48a7.038,N,01131.000,E,1", false, 0, 0, 0},
        {"123519,4807.038,N,0113.00,E,1", false, 0, 0, 0},
        {"123519,4807.038,N,18000.001,E,1", false, 0, 0, 0},
        {"123519,4807.038,N,01131.000,,1", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line("GPGGA," + c.fields));
        CPsn fix;
        // Set beforehand, so a refused sentence has to clear it.
        fix.m_bValid = 1;
        const bool ok = nmea.ParseGga(fix);
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(ok, c.valid);
        EXPECT_EQ(fix.m_bValid != 0, c.valid);
        if (c.valid) {
            EXPECT_NEAR(fix.m_dTime, c.time, 1e-6);
            EXPECT_NEAR(fix.m_dLatitude, c.latitude, 1e-12);
            EXPECT_NEAR(fix.m_dLongitude, c.longitude, 1e-12);
        }
    }
}

TEST(NmeaTest, VtgGivesSpeedInMetresPerSecondAndBothCourses)
{
    // Speed comes from the km/h field: 18.0 / 3.6 = 5.0, where 9.7 knots would give 4.99. 150 km/h
    // is refused while both courses stay, and mode N refuses everything. Courses must lie above
    // -180 and below 360, so 360.0 is dropped while -179.9 beside it is taken.
    const struct {
        std::string fields;
        std::optional<double> speed, course1, course2;
    } cases[] = {
        {"054.7,T,034.4,M,009.7,N,018.0,K,A", 5.0, 54.7, 34.4},
        {"054.7,T,034.4,M,009.7,N,018.0,K,N", {}, {}, {}},
        {"054.7,T,034.4,M,081.0,N,150.0,K,A", {}, 54.7, 34.4},
        {"054.7,T,034.4,M,054.0,N,100.0,K,D", 100.0 * 0.2777777777777778, 54.7, 34.4},
        {"360.0,T,-179.9,M,0,N,0,K", 0.0, {}, -179.9}, // no mode field: older receivers
        {"-180.0,T,,M,0,N,-1,K,A", {}, {}, {}},
        {",T,,M,,N,,K,A", {}, {}, {}},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line("GPVTG," + c.fields));
        CVel vel;
        vel.m_bValid = vel.m_bCourse1Valid = vel.m_bCourse2Valid = 1;
        nmea.ParseVtg(vel);
        SCOPED_TRACE(c.fields);
        ASSERT_EQ(vel.m_bValid != 0, c.speed.has_value());
        ASSERT_EQ(vel.m_bCourse1Valid != 0, c.course1.has_value());
        ASSERT_EQ(vel.m_bCourse2Valid != 0, c.course2.has_value());
        if (c.speed) {
            EXPECT_NEAR(vel.m_dSpeed, *c.speed, 1e-12);
        }
        if (c.course1) {
            EXPECT_NEAR(vel.m_dCourse1, *c.course1, 1e-12);
        }
        if (c.course2) {
            EXPECT_NEAR(vel.m_dCourse2, *c.course2, 1e-12);
        }
    }
}

TEST(NmeaTest, HeadingSentencesClearFirstAndKeepHeadingsInRange)
{
    // HDT headings must lie above -180 and below 360 and are not wrapped. HDG adds the two
    // corrections, E positive and W negative in either case of the letter, then wraps: 355 + 10 =
    // 365 gives 5, and 2 - 5 = -3 gives 357. A raw heading of 800 is refused, not wrapped.
    const struct {
        std::string body;
        std::optional<double> heading;
    } cases[] = {
        {"HEHDT,123.4,T", 123.4},
        {"HEHDT,-179.5,T", -179.5},
        {"HEHDT,360.0,T", {}},
        {"HEHDT,-180,T", {}},
        {"HEHDT,,T", {}},
        {"HEHDT,abc,T", {}},
        {"HEHDT,nan,T", {}},
        {"HCHDG,355,0,E,10,E", 5.0},
        {"HCHDG,2,,,5,W", 357.0},
        {"HCHDG,2,,,5,w", 357.0},
        {"HCHDG,1,2,W,,", 359.0},
        {"HCHDG,359.9,0.2,E,,", 0.1},
        {"HCHDG,100,x,E,y,W", 100.0}, // unreadable corrections count as 0
        {"HCHDG,100,1.5,w,0.5,E", 99.0},
        {"HCHDG,800,0,E,0,E", {}},
        {"HCHDG,,1,E,1,E", {}},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line(c.body));
        CPitchRollHdg attitude = AllValid();
        if (c.body.starts_with("HEHDT"))
            nmea.ParseHdt(attitude);
        else
            nmea.ParseHdg(attitude);
        // Pitch and roll start valid and must end invalid, as a heading sentence replaces the
        // whole attitude.
        ExpectAttitude(attitude, {{}, {}, c.heading}, c.body);
    }
}

// A number field may begin with any white space that scanf passes over,
// the form feed and vertical tab included.
TEST(NmeaTest, NumberFieldsPassOverLeadingWhiteSpace)
{
    // White space is passed over only before the sign: \f-\f3 has some after the minus and gives
    // nothing. In the PASHR row the \v1 is the IMU status, which has to read as 1 for the attitude
    // to be kept.
    const struct {
        std::string body;
        Expected want;
    } cases[] = {
        {"HEHDT,\f12.5,T", {{}, {}, 12.5}},
        {"HEHDT,\v-3,T", {{}, {}, -3.0}},
        {"HEHDT, \t\f7,T", {{}, {}, 7.0}},
        {"HEHDT,\f,T", {}},
        {"HEHDT,\f-\f3,T", {}},
        {"PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,\v1", {2.5, -1.5, 123.4}},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line(c.body));
        CPitchRollHdg attitude = AllValid();
        if (c.body.starts_with("HEHDT"))
            nmea.ParseHdt(attitude);
        else
            nmea.ParsePashr(attitude);
        ExpectAttitude(attitude, c.want, c.body);
    }
}

TEST(NmeaTest, AttitudeSentencesTakeEachValueInItsRange)
{
    enum Parser { PKVID, PASHR, PASHR_ATT, PLAR };
    // Expected lists pitch first, while PASHR without ATT and PPLAR carry roll before pitch.
    // Angles must lie above -90 and may reach 90: pitch 90 stays, roll -90 goes. A PASHR sentence
    // too short to have an IMU status is accepted; one whose status differs from the normal value
    // is refused whole. PPLAR does not clear, so heading keeps its 99.
    const struct {
        Parser parser;
        std::string body;
        Expected want;
        // The IMU status taken as normal: with 1 here a status of 1 is accepted, and with 0 a
        // status of 0.
        int imuNormal = 1;
    } cases[] = {
        {PKVID, "PKVID,1.5,-2.5,123.0", {1.5, -2.5, 123.0}},
        {PKVID, "PKVID,90,-89.99,359.99", {90.0, -89.99, 359.99}},
        {PKVID, "PKVID,-90,90.01,360", {}},
        {PKVID, "PKVID,,,", {}},
        // time, heading, T, roll, pitch, heave, three accuracies, GPS quality, IMU status
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,1", {2.5, -1.5, 123.4}},
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,0", {}},
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,0", {2.5, -1.5, 123.4}, 0},
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,1", {}, 0},
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1,0.1,0.1,0.2,1,x", {}},
        {PASHR, "PASHR,123519.00,123.4,T,-1.5,2.5,0.1", {2.5, -1.5, 123.4}},
        {PASHR, "PASHR,123519.00,360,T,-90,90,0.1", {90.0, {}, {}}},
        // ATT, time, heading, pitch, roll, two deviations, reset flag
        {PASHR_ATT, "PASHR,ATT,123519.0,123.4,1.5,-2.5,0.01,0.02,0", {1.5, -2.5, 123.4}},
        {PASHR_ATT, "PASHR,AT2,123519.0,123.4,1.5,-2.5,0.01,0.02", {1.5, -2.5, 123.4}},
        {PASHR_ATT, "PASHR,ATT,123519.0,123.4,1.5,-2.5,0.01,0.02,1", {}},
        {PASHR_ATT, "PASHR,ATT,123519.0,-180,95,-2.5", {{}, -2.5, {}}},
        {PLAR, "PPLAR,1.5,-2.0", {-2.0, 1.5, 99.0}},
        {PLAR, "PPLAR,,91", {99.0, 99.0, 99.0}},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line(c.body));
        nmea.SetImuFlagNormal(c.imuNormal);
        CPitchRollHdg attitude = AllValid();
        switch (c.parser) {
        case PKVID: nmea.ParsePkvid(attitude); break;
        case PASHR: nmea.ParsePashr(attitude); break;
        case PASHR_ATT: nmea.ParsePashrAtt(attitude); break;
        case PLAR: nmea.ParsePitchRoll(attitude); break;
        }
        // The flag is in the label because the same body is in the table with both settings.
        ExpectAttitude(attitude, c.want, c.body + " imu " + std::to_string(c.imuNormal));
    }
}

TEST(NmeaTest, CustomSentenceTakesTheConfiguredFieldsAndKeepsTheRest)
{
    CNmea nmea(Line("PXYZ,10.5,1.0,-2.0,400"));
    CPitchRollHdg attitude;
    // The positions are given as pitch, roll, heading: field 2 is 1.0, field 3 is -2.0 and field 1
    // is 10.5.
    nmea.ParseCustom(attitude, 2, 3, 1);
    ExpectAttitude(attitude, {1.0, -2.0, 10.5}, "all three");

    attitude = AllValid();
    // Positions 0 and -1 select no field; they and a value out of range leave the old value and
    // flag as they were.
    nmea.ParseCustom(attitude, 0, -1, 4); // heading 400 is out of range
    ExpectAttitude(attitude, {99.0, 99.0, 99.0}, "skipped positions");

    attitude = CPitchRollHdg{};
    // A position past the last field leaves the cleared attitude invalid.
    nmea.ParseCustom(attitude, 9, 0, 0);
    ExpectAttitude(attitude, {}, "beyond the last field");
}

TEST(NmeaTest, StampLineGivesEnsembleDateTimeAndOptionalOffset)
{
    // Time of day is in hundredths of a second: 235959.99 is 23 * 360000 + 59 * 6000 + 5999 =
    // 8639999. An offset beyond half a day (43200 s) is moved by one day, so 50000 becomes -36400;
    // exactly 43200 or -43200 counts as no offset. Date, time and offset are read separately: a
    // bad date still leaves the time and the offset, though the stamp as a whole is invalid.
    const struct {
        std::string fields;
        bool valid;
        int year, month, day;
        DWORD hundredths;
        std::optional<double> offset;
    } cases[] = {
        {"123,20240131,235959.99,-1.50", true, 2024, 1, 31, 8639999, -1.5},
        {"123,19010131,000000.00", true, 1901, 1, 31, 0, {}},
        {"123,29991231,120000.00,50000", true, 2999, 12, 31, 4320000, 50000 - 86400.0},
        {"123,20240131,120000.00,-50000", true, 2024, 1, 31, 4320000, 86400 - 50000.0},
        {"123,20240131,120000.00,43200", true, 2024, 1, 31, 4320000, {}},
        {"123,20240131,120000.00,-43200", true, 2024, 1, 31, 4320000, {}},
        {"123,20240131,120000.00,x", true, 2024, 1, 31, 4320000, {}},
        {"123,00240131,120000.00", true, 2024, 1, 31, 4320000, {}}, // two-digit years count from 2000
        {"123,24,120000.00,1.0", false, 0, 0, 0, 4320000, 1.0},
        {"123,19000131,120000.00", false, 0, 0, 0, 4320000, {}},
        {"123,20241331,120000.00", false, 0, 0, 0, 4320000, {}},
        {"123,20240132,120000.00", false, 0, 0, 0, 4320000, {}},
        {"123,20240100,120000.00", false, 0, 0, 0, 4320000, {}},
        {"123,2024013a,120000.00", false, 0, 0, 0, 4320000, {}},
        {"123,20240131,240000.00", false, 2024, 1, 31, 0, {}},
        {"123,20240131,236000.00", false, 2024, 1, 31, 0, {}},
        {"123,20240131,235960.00", false, 2024, 1, 31, 0, {}},
        {"123,20240131,23595999", false, 2024, 1, 31, 0, {}},
        {",20240131,120000.00", false, 2024, 1, 31, 4320000, {}},
    };
    for (const auto& c : cases) {
        CNmea nmea(Line("PADCP," + c.fields));
        CAdcpTimeStamp stamp;
        stamp.m_bValid = 1;
        stamp.m_bOffsetValid = 1; // a line without an offset must not keep an old one
        nmea.ParsePadcp(stamp);
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(stamp.m_bValid != 0, c.valid);
        ASSERT_EQ(stamp.m_bOffsetValid != 0, c.offset.has_value());
        if (c.offset) {
            EXPECT_DOUBLE_EQ(stamp.m_dClockOffset, *c.offset);
        }
        // Year 0 in the table marks rows whose date is not compared; a time of 0 does the same
        // below.
        if (c.year != 0) {
            int year = 0, month = 0, day = 0;
            stamp.GetDate(year, month, day);
            EXPECT_EQ(year, c.year);
            EXPECT_EQ(month, c.month);
            EXPECT_EQ(day, c.day);
        }
        if (c.hundredths != 0) {
            EXPECT_EQ(stamp.m_dwTimeOfDay, c.hundredths);
        }
        // A stamp can be invalid because its ensemble number is missing, so the number is compared
        // only for valid ones.
        if (c.valid) {
            EXPECT_EQ(stamp.m_lEnsembleNumber, 123);
        }
    }
}
