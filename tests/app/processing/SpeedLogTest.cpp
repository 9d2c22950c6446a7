/*
 * Checks the NMEA text that CSpeedLog makes from an ensemble: speeds (VBW), depth (DBT), heading
 * (HDT) and date with time (ZDA), along with the checksum and the buffer limit. Tests shape an
 * ensemble with EnsembleFactory; the fixture's helpers build it into a CEns, call a formatter
 * through a member pointer and return the sentence. Whole sentences are compared, so a changed
 * digit, sign or rounding also shows in the checksum. The ZDA tests fix the time zone first,
 * because the sentence is in UTC while the ensemble holds local time.
 */
#include "app/processing/SpeedLog.h"

#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedCommaLocale.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::FakeClock;
using testsupport::ScopedTimeZone;

namespace {

constexpr SHORT BAD = BAD_VELOCITY;

using Format = int (CSpeedLog::*)(CEns&, int, char*) const;

// Runs one formatter on a freshly built ensemble. A negative result turns into a marker text, so
// that a failed comparison shows the cause and the unwritten buffer is not read.
std::string Sentence(const CSpeedLog& log, Format format, const EnsembleFactory& factory)
{
    CEns ens;
    factory.BuildInto(ens);
    char buffer[SPEED_LOG_SENTENCE_BUFFER];
    const int n = (log.*format)(ens, sizeof buffer, buffer);
    if (n < 0)
        return "<does not fit>";
    // The returned length leaves out the terminating null, though the size passed in has to
    // include room for it.
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buffer));
    return buffer;
}

struct SpeedLogTest : testing::Test {
    COptions options;
    CSpeedLog log;

    // The log keeps a pointer to the options, so a test can change a setting between two calls and
    // the next sentence follows it. options is declared before log and therefore outlives it.
    SpeedLogTest() { log.m_setup.m_pOptions = &options; }

    std::string Vbw(const EnsembleFactory& f) { return Sentence(log, &CSpeedLog::FormatVbw, f); }
    std::string Dbt(const EnsembleFactory& f) { return Sentence(log, &CSpeedLog::FormatDbt, f); }
    std::string Hdt(const EnsembleFactory& f) { return Sentence(log, &CSpeedLog::FormatHdt, f); }
    std::string Zda(const EnsembleFactory& f) { return Sentence(log, &CSpeedLog::FormatZda, f); }
};

// 2024-07-15 and 2024-01-10, noon UTC: the "now" of the zone offset.
constexpr std::int64_t SUMMER_NOW_MS = 1721044800000;
constexpr std::int64_t WINTER_NOW_MS = 1704844800000;
// POSIX zone rules count hours west of Greenwich as positive: EET-2 is two hours ahead of UTC,
// EST5 five hours behind. The zone field of ZDA has the same sign.
const char* const HELSINKI = "EET-2EEST,M3.5.0/3,M10.5.0/4";
const char* const NEW_YORK = "EST5EDT,M3.2.0,M11.1.0";

} // namespace

TEST_F(SpeedLogTest, WaterFromTheReferenceLayerAndGroundFromTheBottomRotateIntoTheShip)
{
    options.SpeedLogWLSource = "BT";
    // Heading 90: east is along the ship, north is to port.
    EXPECT_EQ(Vbw(EnsembleFactory()), "$VDVBW,0.1,-0.2,A,-0.2,0.4,A*54\r\n");

    EnsembleFactory badRef;
    badRef.RefLayerVelocity(1, BAD);
    // One bad component empties both water speeds and turns their status to V, since the rotation
    // needs east and north together. The ground speeds do not depend on it and stay.
    EXPECT_EQ(Vbw(badRef), "$VDVBW,,,V,-0.2,0.4,A*6D\r\n");

    EnsembleFactory badBottom;
    badBottom.BottomVelocity(0, BAD);
    EXPECT_EQ(Vbw(badBottom), "$VDVBW,0.1,-0.2,A,,,V*68\r\n");

    EnsembleOptions noBottom;
    noBottom.bottomTrack = false;
    // Without bottom track the water speeds go empty as well, because the reference layer
    // velocities are part of that data.
    EXPECT_EQ(Vbw(EnsembleFactory(noBottom)), "$VDVBW,,,V,,,V*51\r\n");
}

TEST_F(SpeedLogTest, WaterFromProfileBinsAveragesTheGoodValuesWithinTheEnsemble)
{
    // Bins 28 to 40 of 30: the bins past the ensemble's end are not read as zeros.
    options.SpeedLogWLSource = "WP";
    options.SpeedLogWLStartBin = 28;
    options.SpeedLogWLEndBin = 40;
    EnsembleFactory f;
    // Word 18 of the variable leader is the heading in hundredths of a degree. At 0, north is
    // along the ship and east is to starboard.
    f.SetWord(DT_VARIABLE_LEADER, 18, 0);
    // Options count bins from 1 and the factory from 0, so bins 28 to 30 are indexes 27 to 29.
    // East averages three values to -1000 mm/s; north skips the bad one and averages two to -2000.
    // With the sign reversed that is 3.9 knots ahead and 1.9 to starboard.
    f.BinVelocities(27, -1000, -2000, 0, 0).BinVelocities(28, -1500, BAD, 0, 0).BinVelocities(29, -500, -2000, 0, 0);
    f.BottomVelocity(0, 500).BottomVelocity(1, -1000);
    EXPECT_EQ(Vbw(f), "$VDVBW,3.9,1.9,A,1.9,-1.0,A*77\r\n");

    // The source must begin with "WP", in capitals; anything else takes the reference layer.
    options.SpeedLogWLSource = "WP bins";
    EXPECT_EQ(Vbw(f), "$VDVBW,3.9,1.9,A,1.9,-1.0,A*77\r\n");
    options.SpeedLogWLSource = "wp";
    // The reference layer gives 0.2 and 0.1 here, against 0.1 and -0.2 in the test above: the same
    // velocities, turned by heading 0 and not 90.
    EXPECT_EQ(Vbw(f), "$VDVBW,0.2,0.1,A,1.9,-1.0,A*76\r\n");

    options.SpeedLogWLSource = "WP";
    options.SpeedLogWLStartBin = 1;
    options.SpeedLogWLEndBin = 1;
    EnsembleFactory allBad;
    allBad.BinVelocities(0, BAD, BAD, BAD, BAD);
    EXPECT_EQ(Vbw(allBad), "$VDVBW,,,V,-0.2,0.4,A*6D\r\n");

    EnsembleFactory noVelocity;
    noVelocity.Remove(DT_VELOCITY);
    EXPECT_EQ(Vbw(noVelocity), "$VDVBW,,,V,-0.2,0.4,A*6D\r\n");

    // The whole range lies past the 30 bins, so there is nothing to average and the fields stay
    // empty, not zero.
    options.SpeedLogWLStartBin = 31;
    options.SpeedLogWLEndBin = 40;
    EXPECT_EQ(Vbw(EnsembleFactory()), "$VDVBW,,,V,-0.2,0.4,A*6D\r\n");
}

TEST_F(SpeedLogTest, DepthIsTheMeanOfTheBeamsWithARange)
{
    EnsembleFactory f;
    // Beam 1 has no range and is left out: (1000 + 1100 + 1200) / 3 is 1100 cm, or 11.0 m, 36.1
    // feet and 6.0 fathoms. Counting the zero would give 8.25 m.
    f.BottomRange(0, 1000).BottomRange(1, 0).BottomRange(2, 1100).BottomRange(3, 1200);
    EXPECT_EQ(Dbt(f), "$VDDBT,36.1,f,11.0,M,6.0,F*01\r\n");

    EnsembleFactory deep; // long form: the high bytes count
    for (int k = 0; k < 4; ++k)
        deep.BottomRange(k, 70000);
    EXPECT_EQ(Dbt(deep), "$VDDBT,2296.6,f,700.0,M,382.8,F*3C\r\n");

    EnsembleOptions o;
    o.bottomTrackSize = testsupport::BOTTOM_TRACK_SHORT_SIZE;
    EnsembleFactory shortForm(o);
    for (int k = 0; k < 4; ++k)
        shortForm.BottomRange(k, 500);
    // These bytes must not be taken for high bytes in the short form. A 1 there would turn 500 cm
    // into 66036, and the depth would no longer be 5.0 m.
    for (int offset = 77; offset < 80; ++offset)
        shortForm.SetByte(DT_BOTTOM_TRACK, offset, 1);
    EXPECT_EQ(Dbt(shortForm), "$VDDBT,16.4,f,5.0,M,2.7,F*30\r\n");

    // No beam with a range means an unknown depth, which is sent as empty fields because 0.0 would
    // read as a real depth.
    EnsembleFactory noRange;
    for (int k = 0; k < 4; ++k)
        noRange.BottomRange(k, 0);
    EXPECT_EQ(Dbt(noRange), "$VDDBT,,f,,M,,F*2D\r\n");
    EnsembleOptions noBottom;
    noBottom.bottomTrack = false;
    EXPECT_EQ(Dbt(EnsembleFactory(noBottom)), "$VDDBT,,f,,M,,F*2D\r\n");
}

TEST_F(SpeedLogTest, HeadingAndEmptyFormsWithoutTheBroadBandLeader)
{
    EXPECT_EQ(Hdt(EnsembleFactory()), "$VDHDT,90.00,T*39\r\n");
    EnsembleFactory f;
    // The highest heading below a full circle has to stay 359.99 and not be rounded up to 360.
    f.SetWord(DT_VARIABLE_LEADER, 18, 35999);
    EXPECT_EQ(Hdt(f), "$VDHDT,359.99,T*0F\r\n");

    // Only the second set's leader: nothing of the broad-band set to tell.
    EnsembleOptions o;
    o.secondSet = true;
    EnsembleFactory narrow(o);
    narrow.Remove(DT_VARIABLE_LEADER);
    EXPECT_EQ(Hdt(narrow), "$VDHDT,,T*1E\r\n");
    EXPECT_EQ(Vbw(narrow), "$VDVBW,,,V,,,V*51\r\n");
    EXPECT_EQ(Zda(narrow), "$VDZDA,,,,,,*4D\r\n");
}

TEST_F(SpeedLogTest, DateAndTimeAreTheLeadersLocalClockInUtc)
{
    struct Case {
        const char* zone;
        std::int64_t now;
        // Year, month, day, hour, minute, second and hundredths, in the local time of the zone.
        EnsembleClock clock;
        const char* sentence;
    };
    // The offset is added to the local clock: 14:30:05.25 with -3 gives 11:30:05.25. The date must
    // follow: 01:15 on 10 January with -2 is 23:15 on the 9th, and 22:00 on 30 June with 4 is
    // 02:00 on 1 July. The year 2040 lies past the range of a 32-bit time_t.
    const Case cases[] = {
        {"UTC0", SUMMER_NOW_MS, {24, 3, 5, 12, 0, 0, 0}, "$VDZDA,120000.00,05,03,2024,0,*52\r\n"},
        {HELSINKI, SUMMER_NOW_MS, {24, 7, 15, 14, 30, 5, 25}, "$VDZDA,113005.25,15,07,2024,-3,*7B\r\n"},
        {HELSINKI, WINTER_NOW_MS, {24, 1, 10, 1, 15, 0, 50}, "$VDZDA,231500.50,09,01,2024,-2,*70\r\n"},
        {NEW_YORK, SUMMER_NOW_MS, {24, 6, 30, 22, 0, 0, 0}, "$VDZDA,020000.00,01,07,2024,4,*57\r\n"},
        {"UTC0", SUMMER_NOW_MS, {40, 1, 1, 0, 0, 0, 0}, "$VDZDA,000000.00,01,01,2040,0,*55\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        ScopedTimeZone zone(c.zone);
        FakeClock clock(c.now);
        EnsembleFactory f;
        f.Clock(c.clock);
        EXPECT_EQ(Zda(f), c.sentence);
    }
}

TEST_F(SpeedLogTest, TwoDigitYearsExpandAsEverywhereAndNonsenseClocksGiveTheEmptyForm)
{
    // With a zone that has no offset and no summer time, the real current time does not matter, so
    // no fake clock is needed.
    ScopedTimeZone zone("UTC0");
    struct Case {
        BYTE year;
        const char* sentence;
    };
    // Years 0 to 89 become 2000 to 2089 and 90 to 99 become 1990 to 1999, so the cases stand on
    // both sides of that step. They also cover 69 and 70, where other two-digit rules change
    // century. From 100 on the year is unusable.
    const Case years[] = {
        {0, "$VDZDA,120000.00,02,01,2000,0,*51\r\n"},  {36, "$VDZDA,120000.00,02,01,2036,0,*54\r\n"},
        {37, "$VDZDA,120000.00,02,01,2037,0,*55\r\n"}, {69, "$VDZDA,120000.00,02,01,2069,0,*5E\r\n"},
        {70, "$VDZDA,120000.00,02,01,2070,0,*56\r\n"}, {71, "$VDZDA,120000.00,02,01,2071,0,*57\r\n"},
        {89, "$VDZDA,120000.00,02,01,2089,0,*50\r\n"}, {90, "$VDZDA,120000.00,02,01,1990,0,*52\r\n"},
        {99, "$VDZDA,120000.00,02,01,1999,0,*5B\r\n"}, {100, "$VDZDA,,,,,,*4D\r\n"},
        {ENS_YEAR_UNKNOWN, "$VDZDA,,,,,,*4D\r\n"},
    };
    for (const Case& c : years) {
        // A BYTE would be printed as a character, so it is widened to show the number.
        SCOPED_TRACE(static_cast<int>(c.year));
        EnsembleFactory f;
        f.Clock({c.year, 1, 2, 12, 0, 0, 0});
        EXPECT_EQ(Zda(f), c.sentence);
    }

    // Each clock has a single field out of range, such as month 13 or hour 24, or a day its month
    // lacks: 29 February 2023. The leap year date below is the valid counterpart.
    const EnsembleClock nonsense[] = {
        {24, 0, 5, 12, 0, 0, 0},  {24, 13, 5, 12, 0, 0, 0}, {24, 3, 0, 12, 0, 0, 0},  {24, 3, 32, 12, 0, 0, 0},
        {23, 2, 29, 12, 0, 0, 0}, {24, 3, 5, 24, 0, 0, 0},  {24, 3, 5, 12, 60, 0, 0}, {24, 3, 5, 12, 0, 60, 0},
        {24, 3, 5, 12, 0, 0, 100},
    };
    for (const EnsembleClock& c : nonsense) {
        SCOPED_TRACE(testing::Message() << int(c.month) << "/" << int(c.day) << " " << int(c.hour) << ":"
                                        << int(c.minute) << ":" << int(c.second) << "." << int(c.hundredths));
        EnsembleFactory f;
        f.Clock(c);
        EXPECT_EQ(Zda(f), "$VDZDA,,,,,,*4D\r\n");
    }
    EnsembleFactory leap;
    leap.Clock({24, 2, 29, 12, 0, 0, 0});
    EXPECT_EQ(Zda(leap), "$VDZDA,120000.00,29,02,2024,0,*5D\r\n");
}

TEST_F(SpeedLogTest, AFormatThatDoesNotFitItsBufferGivesMinusOne)
{
    CEns ens;
    EnsembleFactory().BuildInto(ens);
    const std::string hdt = "$VDHDT,90.00,T*39\r\n";
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    // The sentence has 19 characters and needs 20 bytes with the terminating null. A size of 19
    // must fail and leave the buffer untouched; 20 must succeed and return 19.
    const int size = static_cast<int>(hdt.size());
    EXPECT_EQ(log.FormatHdt(ens, size, buffer), -1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(log.FormatHdt(ens, size + 1, buffer), size);
    EXPECT_EQ(std::string(buffer), hdt);
}

TEST(SpeedLogChecksumTest, AppendsTheExclusiveOrOfTheCharactersAfterTheDollar)
{
    std::string abc = "$ABC\r\n";
    EXPECT_TRUE(CSpeedLog::AddNmeaChecksum(abc));
    // 0x41 ^ 0x42 ^ 0x43 is 0x40. With nothing after the dollar sign the result is 00, written
    // with two digits.
    EXPECT_EQ(abc, "$ABC*40\r\n");
    std::string shortest = "$\r\n";
    EXPECT_TRUE(CSpeedLog::AddNmeaChecksum(shortest));
    EXPECT_EQ(shortest, "$*00\r\n");
    // Equal characters cancel in pairs, so an odd count of 'A' leaves 0x41. One more 'A' makes
    // 5001 characters, which is over the limit and is refused further down.
    std::string longest = "$" + std::string(4997, 'A') + "\r\n"; // 5000 characters, an odd count of 'A'
    EXPECT_TRUE(CSpeedLog::AddNmeaChecksum(longest));
    EXPECT_EQ(longest.substr(longest.size() - 5), "*41\r\n");

    // A sentence must begin with "$" and end in "\r\n" in that order. On refusal the string keeps
    // its content, so a caller does not get a half-changed sentence.
    for (const char* bad : {"ABC\r\n", "$ABC\n", "$ABC\r", "$ABC\n\r", "$ABC", "\r\n", ""}) {
        std::string s = bad;
        EXPECT_FALSE(CSpeedLog::AddNmeaChecksum(s)) << bad;
        EXPECT_EQ(s, bad);
    }
    std::string tooLong = "$" + std::string(4998, 'A') + "\r\n";
    const std::string before = tooLong;
    EXPECT_FALSE(CSpeedLog::AddNmeaChecksum(tooLong));
    EXPECT_EQ(tooLong, before);
}

TEST_F(SpeedLogTest, DecimalPointsStayPointsInACommaLocale)
{
    testsupport::ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    ScopedTimeZone zone("UTC0");
    options.SpeedLogWLSource = "BT";
    EnsembleFactory f;
    f.BottomRange(0, 1000).BottomRange(1, 0).BottomRange(2, 1100).BottomRange(3, 1200);
    const std::string vbw = Vbw(f);
    const std::string dbt = Dbt(f);
    const std::string hdt = Hdt(f);
    const std::string zda = Zda(f);
    // The sentences are built under the comma locale and compared after it is gone. The expected
    // texts are the same as under the normal locale: a decimal comma would add a field and change
    // the checksum.
    comma.Restore();
    EXPECT_EQ(vbw, "$VDVBW,0.1,-0.2,A,-0.2,0.4,A*54\r\n");
    EXPECT_EQ(dbt, "$VDDBT,36.1,f,11.0,M,6.0,F*01\r\n");
    EXPECT_EQ(hdt, "$VDHDT,90.00,T*39\r\n");
    EXPECT_EQ(zda, "$VDZDA,120000.00,05,03,2024,0,*52\r\n");
}
