/*
 * Checks the texts that the bottom track, water layer and navigation tables write for patched
 * ensembles. Velocities are stored as the motion of the bottom or the water past the ship, so the
 * expected ship speeds and directions have the opposite sign, and they need earth coordinates. The
 * bottom track table also carries state from one ensemble to the next, its distance travelled, so
 * those tests keep one table over several Fill or Pass calls, where order matters. The navigation
 * tests start from one full block and then clear validity bits or change single fields to see
 * which box reacts.
 */
#include "display/views/MotionTables.h"

#include "core/Constants.h"
#include "core/NavBlock.h"
#include "display/views/ViewIds.h"
#include "tests/display/views/TableTestSupport.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using tabletest::FillWith;
using tabletest::RecordingTableSink;
using tabletest::TableBench;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

// The factory builds beam coordinates by default, and from those the tables show no ship motion,
// so most tests here start from these options.
EnsembleOptions Earth()
{
    EnsembleOptions options;
    options.coordTransform = COORD_EARTH;
    return options;
}

// --- Bottom track ---

TEST(BTrkTableTest, ShipVelocityOverTheGroundInEarthCoordinates)
{
    EnsembleFactory factory(Earth());
    // The bottom moves west at 1000 mm/s, so the ship moves east at 1.000 m/s, which is a
    // direction of 90 degrees.
    factory.BottomVelocity(0, -1000).BottomVelocity(1, 0);
    CBTrkTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    EXPECT_EQ(sink.Text(IDC_BT_SPEED), "1.000 m/s");
    EXPECT_EQ(sink.Text(IDC_BT_DIRECTION), "  90.0 deg");
    // The ship's velocity is the negative of the bottom's, except the error.
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY), "1.000 ");
    // A north component of zero must stay 0.000 after its sign is turned, without a minus.
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY + 1), "0.000 ");
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY + 2), "-0.300 ");
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY + 3), "0.400 ");
    EXPECT_EQ(sink.Text(IDC_BT_ROW_LABEL), "East/Bm 1");
    EXPECT_EQ(sink.Text(IDC_BT_ROW_LABEL + 3), "Error/Bm 4");
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY_UNIT), "m/s");
    EXPECT_EQ(sink.Text(IDC_BT_RANGE_UNIT), "m");
}

TEST(BTrkTableTest, DirectionsAroundTheCompass)
{
    const struct {
        SHORT east, north;
        const char* direction;
    } cases[] = {{0, -500, "   0.0 deg"}, {-500, 0, "  90.0 deg"}, {0, 500, " 180.0 deg"}, {500, 0, " 270.0 deg"},
                 {-500, -500, "  45.0 deg"}};
    for (const auto& c : cases) {
        EnsembleFactory factory(Earth());
        factory.BottomVelocity(0, c.east).BottomVelocity(1, c.north);
        CBTrkTable table;
        EXPECT_EQ(FillWith(table, factory).Text(IDC_BT_DIRECTION), c.direction) << c.east << "," << c.north;
    }
}

TEST(BTrkTableTest, BeamCoordinatesShowRawVelocitiesAndNoShipMotion)
{
    EnsembleFactory factory; // beam coordinates
    CBTrkTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    // Beam velocities are shown with the sign they are stored with, since a single beam says
    // nothing about the ship's direction. The row labels change to plain beam numbers as well.
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY), "0.100 ");
    EXPECT_EQ(sink.Text(IDC_BT_VELOCITY + 2), "0.300 ");
    EXPECT_EQ(sink.Text(IDC_BT_SPEED), "----");
    EXPECT_EQ(sink.Text(IDC_BT_DIRECTION), "----");
    EXPECT_EQ(sink.Text(IDC_BT_DISTANCE), "----");
    EXPECT_EQ(sink.Text(IDC_BT_ROW_LABEL + 1), "Beam 2");
}

TEST(BTrkTableTest, RangesAndTheirPlaceholders)
{
    EnsembleFactory factory(Earth());
    // Ranges are in centimetres. The mean is (2000 + 70000 + 3000) / 3 = 25000, or 250.00 m;
    // counting the zero beam would give 187.50 m. Without its high byte, 70000 would shrink to
    // 4464 and show 44.64.
    factory.BottomRange(0, 2000).BottomRange(1, 0).BottomRange(2, 70000).BottomRange(3, 3000);
    CBTrkTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    // The long form's high byte counts; zero ranges are left out of the mean.
    EXPECT_EQ(sink.Text(IDC_BT_RANGE), "250.00 m");
    EXPECT_EQ(sink.Text(IDC_BT_BEAM_RANGE), "20.00 ");
    EXPECT_EQ(sink.Text(IDC_BT_BEAM_RANGE + 1), "----");
    EXPECT_EQ(sink.Text(IDC_BT_BEAM_RANGE + 2), "700.00 ");

    EnsembleFactory zero(Earth());
    // With all four ranges zero nothing is left to average, so the mean shows dashes and does not
    // divide by zero. The unit stays, unlike when the whole bottom track is missing.
    for (int k = 0; k < 4; ++k)
        zero.BottomRange(k, 0);
    CBTrkTable zeroTable;
    const RecordingTableSink none = FillWith(zeroTable, zero);
    EXPECT_EQ(none.Text(IDC_BT_RANGE), "---- m");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(none.Text(IDC_BT_BEAM_RANGE + k), "----");
}

TEST(BTrkTableTest, QualityColumnsAndTheShortForm)
{
    EnsembleFactory factory(Earth());
    // Byte 72 is the first beam's signal strength. The other three beams stay at zero, which shows
    // as dashes, just like the zero correlation.
    factory.SetByte(DT_BOTTOM_TRACK, 72, 77).BottomCorrelation(1, 0);
    CBTrkTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    EXPECT_EQ(sink.Text(IDC_BT_PERCENT_GOOD), "100  ");
    EXPECT_EQ(sink.Text(IDC_BT_CORRELATION), " 200  ");
    EXPECT_EQ(sink.Text(IDC_BT_CORRELATION + 1), "----");
    EXPECT_EQ(sink.Text(IDC_BT_EVAL_AMP), "  80  ");
    EXPECT_EQ(sink.Text(IDC_BT_RSSI), "  77  ");
    EXPECT_EQ(sink.Text(IDC_BT_RSSI + 1), "----");

    EnsembleOptions shortForm = Earth();
    // The short form does not carry the signal strengths, so all four boxes must show dashes even
    // though the same byte was set.
    shortForm.bottomTrackSize = testsupport::BOTTOM_TRACK_SHORT_SIZE;
    EnsembleFactory shortFactory(shortForm);
    shortFactory.SetByte(DT_BOTTOM_TRACK, 72, 77);
    CBTrkTable shortTable;
    const RecordingTableSink shortSink = FillWith(shortTable, shortFactory);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shortSink.Text(IDC_BT_RSSI + k), "----") << k;
}

TEST(BTrkTableTest, WithoutTheBottomTrackEveryBoxShowsItsPlaceholder)
{
    EnsembleOptions options = Earth();
    options.bottomTrack = false;
    CBTrkTable table;
    const RecordingTableSink sink = FillWith(table, EnsembleFactory(options));
    EXPECT_EQ(sink.Text(IDC_BT_RANGE), "---- ");
    EXPECT_EQ(sink.Text(IDC_BT_SPEED), "----");
    // Boxes of a column have consecutive ids, one for each beam. Looking at the fourth, column +
    // 3, shows that the placeholders reach the end of the column.
    for (int column : {IDC_BT_VELOCITY, IDC_BT_PERCENT_GOOD, IDC_BT_CORRELATION, IDC_BT_RSSI, IDC_BT_EVAL_AMP,
                       IDC_BT_BEAM_RANGE})
        EXPECT_EQ(sink.Text(column + 3), "----") << column;
    EXPECT_EQ(sink.Text(IDC_BT_ROW_LABEL), "");
}

// Ensembles at 2024-03-05 12:00:00 plus `seconds`, moving at `east` mm/s
// over the ground.
void BottomTrackAt(CEns& ens, int seconds, SHORT shipEast)
{
    EnsembleFactory factory(Earth());
    // The seconds are split so that neither clock field overflows: 125 becomes 2 min 5 s. Minutes
    // are not carried into the hour, so the argument has to stay below 3600.
    factory.Clock({24, 3, 5, 12, static_cast<BYTE>(seconds / 60), static_cast<BYTE>(seconds % 60), 0});
    // The argument is the ship's speed, so it is negated to get the bottom velocity that the
    // ensemble stores.
    factory.BottomVelocity(0, static_cast<SHORT>(-shipEast)).BottomVelocity(1, 0);
    factory.BuildInto(ens);
}

TEST(BTrkTableTest, DistanceTravelledGrowsForwardAndShrinksWhenSteppingBack)
{
    CBTrkTable table;
    RecordingTableSink sink;
    TableBench bench;
    CEns first, second;
    BottomTrackAt(first, 0, 1000);
    BottomTrackAt(second, 10, 2000);

    bench.Fill(table, first, sink);
    EXPECT_FALSE(sink.Has(IDC_BT_DISTANCE)); // the first ensemble only starts the count
    bench.Fill(table, second, sink);
    // The step counts at the newer ensemble's speed: 10 s at 2 m/s is 20 m, not the 10 m that the
    // first one's 1 m/s would give.
    EXPECT_EQ(sink.Text(IDC_BT_DISTANCE), "20.00 m");
    EXPECT_DOUBLE_EQ(table.GetDistance(), 20.0);
    bench.Fill(table, first, sink);
    // Stepping back takes off what the step forward added, at the speed of the ensemble being
    // left: 20 - 10 x 2 = 0. Using the first ensemble's own 1 m/s would leave 10 m behind.
    EXPECT_EQ(sink.Text(IDC_BT_DISTANCE), "0.00 m");

    table.Clear(sink);
    EXPECT_EQ(sink.Text(IDC_BT_DISTANCE), "");
    EXPECT_DOUBLE_EQ(table.GetDistance(), 0.0);
    // Clear also forgets the previous ensemble, so this one only starts a new count and leaves the
    // emptied box as it is.
    bench.Fill(table, second, sink);
    EXPECT_EQ(sink.Text(IDC_BT_DISTANCE), "");
}

// A table out of sight passes the ensembles it never shows: when it shows
// the newest, its distance box reads what a table shown throughout reads.
TEST(BTrkTableTest, PassedEnsemblesCountTowardsTheDistanceAsShownOnes)
{
    // Seconds and ship speed east (mm/s) of each ensemble; a negative
    // time is an ensemble in beam coordinates, which counts nothing.
    const std::vector<std::vector<std::pair<int, SHORT>>> runs = {
        {{0, 1000}, {10, 2000}, {20, 2000}},
        {{0, 1000}, {10, 2000}, {5, 500}},
        {{-1, 0}, {0, 1000}},
        {{0, 1000}, {-1, 0}},
        {{-1, 0}, {0, 1000}, {-1, 0}, {30, 3000}},
    };
    // Each run goes through two tables, one filled with every ensemble and one that passes all but
    // the last. The runs cover steady travel, a step back, and beam ensembles before, after and
    // between the earth ones. In the first run both must reach 10 x 2 + 10 x 2 = 40 m.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        CBTrkTable shown, passing;
        RecordingTableSink shownSink, passingSink;
        TableBench bench;
        std::vector<CEns> ensembles(runs[r].size());
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            const auto [seconds, east] = runs[r][i];
            // The typical ensemble is in beam coordinates, which is how a negative time becomes
            // one that counts nothing.
            if (seconds < 0)
                testsupport::TypicalEnsemble(ensembles[i]);
            else
                BottomTrackAt(ensembles[i], seconds, east);
        }
        for (std::size_t i = 0; i < ensembles.size(); ++i) {
            bench.Fill(shown, ensembles[i], shownSink);
            // Only the last ensemble is filled into the passing table, so its sink can hold
            // nothing but the final text.
            if (i + 1 < ensembles.size())
                bench.Pass(passing, ensembles[i]);
            else
                bench.Fill(passing, ensembles[i], passingSink);
        }
        EXPECT_EQ(passingSink.Text(IDC_BT_DISTANCE), shownSink.Text(IDC_BT_DISTANCE)) << r;
        // The totals are compared as well as the texts, because the box rounds to centimetres and
        // could hide a small drift.
        EXPECT_DOUBLE_EQ(passing.GetDistance(), shown.GetDistance()) << r;
    }
}

TEST(BTrkTableTest, ClearEmptiesTheValueBoxesButNotTheCaptions)
{
    CBTrkTable table;
    RecordingTableSink sink;
    table.Clear(sink);
    // Six columns of four beams make 24 boxes; the mean range, speed, direction and distance make
    // 28. Row labels and unit captions are not touched.
    EXPECT_EQ(sink.texts.size(), 28u);
    EXPECT_FALSE(sink.Has(IDC_BT_ROW_LABEL));
    EXPECT_FALSE(sink.Has(IDC_BT_VELOCITY_UNIT));
}

// --- Water layer ---

TEST(WTrkTableTest, ShowsTheReferenceLayer)
{
    EnsembleFactory factory(Earth());
    factory.RefLayerVelocity(0, 0).RefLayerVelocity(1, -1000);
    // Words 46 and 48 are the near and far edges of the layer in decimetres. The near edge is 4 m,
    // or 13.12 ft, and the width is 10 - 4 = 6 m, or 19.69 ft.
    factory.SetWord(DT_BOTTOM_TRACK, 46, 40).SetWord(DT_BOTTOM_TRACK, 48, 100);
    TableBench bench;
    // The depth unit changes only the layer's range and width; the speed is still shown in m/s.
    bench.depthUnit = 2;
    CWTrkTable table;
    const RecordingTableSink sink = FillWith(table, factory, bench);
    EXPECT_EQ(sink.Text(IDC_WT_SPEED), "1.000 m/s");
    EXPECT_EQ(sink.Text(IDC_WT_DIRECTION), "   0.0 deg");
    EXPECT_EQ(sink.Text(IDC_WT_REF_RANGE), "13.12 ft");
    EXPECT_EQ(sink.Text(IDC_WT_REF_WIDTH), "19.69 ft");
    EXPECT_EQ(sink.Text(IDC_WT_VELOCITY + 1), "1.000 ");
    EXPECT_EQ(sink.Text(IDC_WT_VELOCITY + 3), "-0.200 ");
    EXPECT_EQ(sink.Text(IDC_WT_PERCENT_GOOD), "100  ");
    EXPECT_EQ(sink.Text(IDC_WT_CORRELATION), " 150  ");
    EXPECT_EQ(sink.Text(IDC_WT_RSSI), "  90  ");
    EXPECT_EQ(sink.Text(IDC_WT_ROW_LABEL + 2), "Up/Bm 3");
}

TEST(WTrkTableTest, LayerEdgesWithoutANearEdgeOrWidth)
{
    // A near edge of zero means that there is no layer, so both boxes show dashes even though the
    // far edge is set. A far edge at or before the near one leaves the range valid, but no
    // positive width.
    const struct {
        WORD nearDm, farDm;
        const char* range;
        const char* width;
    } cases[] = {{0, 100, "---- ", "---- "}, {50, 50, "5.00 m", "---- "}, {50, 20, "5.00 m", "---- "}};
    for (const auto& c : cases) {
        EnsembleFactory factory(Earth());
        factory.SetWord(DT_BOTTOM_TRACK, 46, c.nearDm).SetWord(DT_BOTTOM_TRACK, 48, c.farDm);
        CWTrkTable table;
        const RecordingTableSink sink = FillWith(table, factory);
        EXPECT_EQ(sink.Text(IDC_WT_REF_RANGE), c.range) << c.nearDm;
        EXPECT_EQ(sink.Text(IDC_WT_REF_WIDTH), c.width) << c.nearDm;
    }
}

TEST(WTrkTableTest, AShortBottomTrackNeverReadsPastItsEnd)
{
    EnsembleOptions options = Earth();
    options.bottomTrackSize = 66; // the fewest bytes a bottom track binds with
    CWTrkTable table;
    const RecordingTableSink sink = FillWith(table, EnsembleFactory(options));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(sink.Text(IDC_WT_PERCENT_GOOD + k), "----") << k;
    // The correlation lies within the 66 bytes and is still shown, so each field is checked
    // against the size on its own and the table does not give up on the whole block.
    EXPECT_EQ(sink.Text(IDC_WT_CORRELATION), " 150  ");
}

// --- Navigation ---

NavBlock Block(WORD validity)
{
    // Fix times count ten thousandths of a second since midnight: 471079000 is 47107.9 s, which is
    // 13:05:07.9. Speeds are in mm/s. The two fixes lie in opposite hemispheres, both north-south
    // and east-west, so swapping them would show up in the texts.
    NavBlock b = testsupport::DefaultNavBlock();
    b.validity = validity;
    b.day = 5;
    b.month = 3;
    b.year = 2024;
    b.firstFixTime = 471079000; // 13:05:07.9
    b.lastFixTime = 300000;     // 00:00:30
    b.firstLatitude = DegreesToPositionCounts(59.99999);
    b.firstLongitude = DegreesToPositionCounts(-4.5);
    b.lastLatitude = DegreesToPositionCounts(-0.5);
    b.lastLongitude = DegreesToPositionCounts(10.25);
    b.shipSpeed = 1500;
    b.firstCourse = DegreesToBinaryAngle(90.0);
    b.speedMadeGood = -250;
    b.directionMadeGood = DegreesToBinaryAngle(270.0);
    b.heading = DegreesToBinaryAngle(123.45);
    // Pitch and roll are signed binary angles, so the cast keeps -2.5 from being read as 357.5.
    // Course and heading stay unsigned and may go past 180.
    b.pitch = static_cast<SHORT>(DegreesToBinaryAngle(-2.5));
    b.roll = static_cast<SHORT>(DegreesToBinaryAngle(1.0));
    return b;
}

RecordingTableSink FillNav(const NavBlock& block)
{
    EnsembleFactory factory;
    factory.Nav(block).EnsembleNumber(42);
    // Each call uses a new table and a new ensemble, so no text can carry over from one case to
    // the next.
    CNavTable table;
    return FillWith(table, factory);
}

// The clock offset bit is left out on purpose of this set: fix times are taken as stored unless a
// test adds NAV_VALID_CLOCK_OFFSET itself.
constexpr WORD ALL_BITS = NAV_VALID_FIRST_FIX | NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_LAST_FIX |
                          NAV_VALID_MADE_GOOD | NAV_VALID_TILTS | NAV_VALID_HEADING | NAV_VALID_TIME_STAMP;

TEST(NavTableTest, ShowsEveryFieldOfAFullBlock)
{
    const RecordingTableSink sink = FillNav(Block(ALL_BITS));
    EXPECT_EQ(sink.Text(IDC_NAV_ENS_NUM), "42");
    EXPECT_EQ(sink.Text(IDC_NAV_DATE), "05 Mar 2024");
    EXPECT_EQ(sink.Text(IDC_NAV_SPEED), "1.500 ");
    EXPECT_EQ(sink.Text(IDC_NAV_SPEED_MADE_GOOD), "-0.250 ");
    EXPECT_EQ(sink.Text(IDC_NAV_COURSE), " 90.0");
    EXPECT_EQ(sink.Text(IDC_NAV_DIRECTION_MADE_GOOD), "270.0");
    // The fraction of a second is cut off, not rounded: 13:05:07.9 shows :07.
    EXPECT_EQ(sink.Text(IDC_NAV_START_TIME), " 1:05:07 P.M.");
    EXPECT_EQ(sink.Text(IDC_NAV_END_TIME), "12:00:30 A.M.");
    // 59.99999 degrees is 59 degrees, 59 minutes and 59.964 seconds. The seconds round to 60 and
    // are not carried into the minutes.
    EXPECT_EQ(sink.Text(IDC_NAV_START_LAT), " 59 59 60 N");
    // Stored counts fall a hair short of these degrees, and the rounded
    // seconds carry no further: 60 seconds show as they are.
    EXPECT_EQ(sink.Text(IDC_NAV_START_LON), "  4 29 60 W");
    EXPECT_EQ(sink.Text(IDC_NAV_END_LAT), "  0 29 60 S");
    EXPECT_EQ(sink.Text(IDC_NAV_END_LON), " 10 14 60 E");
    EXPECT_EQ(sink.Text(IDC_NAV_HEADING), " 123.45");
    EXPECT_EQ(sink.Text(IDC_NAV_PITCH), "  -2.5");
    EXPECT_EQ(sink.Text(IDC_NAV_ROLL), "   1.0");
    EXPECT_EQ(sink.Text(IDC_NAV_VELOCITY_UNIT), "m/s");
}

TEST(NavTableTest, EachFieldFollowsItsValidityBit)
{
    // One bit is cleared at a time, and a bit may govern several boxes. The date needs two bits,
    // last fix and time stamp, so it is listed under both. Position placeholders always end in N
    // or E, even where the block's own position is south or west.
    const struct {
        const char* what;
        WORD cleared;
        int id;
        const char* placeholder;
    } cases[] = {
        {"first fix", NAV_VALID_FIRST_FIX, IDC_NAV_START_TIME, "--:--:-- "},
        {"first fix", NAV_VALID_FIRST_FIX, IDC_NAV_START_LAT, "-- -- -- N"},
        {"first fix", NAV_VALID_FIRST_FIX, IDC_NAV_START_LON, "--- -- -- E"},
        {"last fix", NAV_VALID_LAST_FIX, IDC_NAV_END_TIME, "--:--:-- "},
        {"last fix", NAV_VALID_LAST_FIX, IDC_NAV_END_LAT, "-- -- -- N"},
        {"last fix", NAV_VALID_LAST_FIX, IDC_NAV_END_LON, "--- -- -- E"},
        {"last fix", NAV_VALID_LAST_FIX, IDC_NAV_DATE, "--/--/--"},
        {"time stamp", NAV_VALID_TIME_STAMP, IDC_NAV_DATE, "--/--/--"},
        {"speed", NAV_VALID_SPEED, IDC_NAV_SPEED, "----"},
        {"first course", NAV_VALID_FIRST_COURSE, IDC_NAV_COURSE, "----"},
        {"made good", NAV_VALID_MADE_GOOD, IDC_NAV_SPEED_MADE_GOOD, "----"},
        {"made good", NAV_VALID_MADE_GOOD, IDC_NAV_DIRECTION_MADE_GOOD, "----"},
        {"heading", NAV_VALID_HEADING, IDC_NAV_HEADING, "----"},
        {"tilts", NAV_VALID_TILTS, IDC_NAV_PITCH, "----"},
        {"tilts", NAV_VALID_TILTS, IDC_NAV_ROLL, "----"},
    };
    // The complement is widened to int and has its upper bits set; the AND with ALL_BITS brings
    // the value back into the range of a WORD.
    for (const auto& c : cases)
        EXPECT_EQ(FillNav(Block(ALL_BITS & ~c.cleared)).Text(c.id), c.placeholder) << c.what << " " << c.id;

    // The speed and course bits are apart: a course without its own bit is
    // not shown beside a valid speed.
    const RecordingTableSink speedOnly = FillNav(Block(ALL_BITS & ~NAV_VALID_FIRST_COURSE));
    EXPECT_EQ(speedOnly.Text(IDC_NAV_SPEED), "1.500 ");
    EXPECT_EQ(speedOnly.Text(IDC_NAV_COURSE), "----");
    // The last fix south of the equator while the first is north.
    const RecordingTableSink lastOnly = FillNav(Block(ALL_BITS & ~NAV_VALID_FIRST_FIX));
    EXPECT_EQ(lastOnly.Text(IDC_NAV_END_LAT), "  0 29 60 S");
}

TEST(NavTableTest, DateOutsideTheCalendarShowsThePlaceholder)
{
    // All validity bits are set here, so the dashes come from the month and day themselves. Months
    // 1 to 12 and days 1 to 31 are accepted, with both ends included.
    const struct {
        BYTE month, day;
        const char* text;
    } cases[] = {{0, 5, "--/--/--"}, {13, 5, "--/--/--"}, {3, 0, "--/--/--"},
                 {3, 32, "--/--/--"}, {12, 31, "31 Dec 2024"}, {1, 1, "01 Jan 2024"}};
    for (const auto& c : cases) {
        NavBlock block = Block(ALL_BITS);
        block.month = c.month;
        block.day = c.day;
        EXPECT_EQ(FillNav(block).Text(IDC_NAV_DATE), c.text) << int(c.month) << "/" << int(c.day);
    }
}

TEST(NavTableTest, FixTimesWithTheClockOffsetStayWithinTheDay)
{
    // The offset is in milliseconds and the count in tenths of one, so the offset is scaled by 10
    // before it is added. 300000 - 600000 = -300000, and a day of 864000000 more gives 863700000,
    // or 23:59:30. A stored count of zero, or a sum of zero, means no time. That test has to come
    // before the wrap into the day, as a whole day also wraps to zero yet must show midnight.
    const struct {
        LONG count;
        LONG offsetMs;
        const char* text;
    } cases[] = {
        {863990000, 2000, "12:00:01 A.M."},   // 23:59:59 + 2 s
        {300000, -60000, "11:59:30 P.M."},    // 00:00:30 - 60 s, the day before
        {432000000, 0, "12:00:00 P.M."},      // noon
        {864000000, 0, "12:00:00 A.M."},      // a whole day
        {10000, -1000, "--:--:-- "},          // comes to 0
        {0, 5000, "--:--:-- "},               // no time at all
    };
    for (const auto& c : cases) {
        NavBlock block = Block(ALL_BITS | NAV_VALID_CLOCK_OFFSET);
        block.firstFixTime = c.count;
        block.clockOffsetMs = c.offsetMs;
        EXPECT_EQ(FillNav(block).Text(IDC_NAV_START_TIME), c.text) << c.count << " " << c.offsetMs;
    }
    // Without its bit the offset is not added.
    NavBlock block = Block(ALL_BITS);
    // This is the count from the first case above, 23:59:59, and it must come out unchanged
    // although the offset field is filled in.
    block.firstFixTime = 863990000;
    block.clockOffsetMs = 2000;
    EXPECT_EQ(FillNav(block).Text(IDC_NAV_START_TIME), "11:59:59 P.M.");
}

TEST(NavTableTest, WithoutTheNavigationBlockOnlyTheEnsembleNumberShows)
{
    EnsembleFactory factory;
    factory.EnsembleNumber(7);
    CNavTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    // The ensemble number comes from the ensemble itself, not from the navigation block, so it
    // stays valid without one.
    EXPECT_EQ(sink.Text(IDC_NAV_ENS_NUM), "7");
    EXPECT_EQ(sink.Text(IDC_NAV_DATE), "--/--/--");
    EXPECT_EQ(sink.Text(IDC_NAV_START_LAT), "-- -- -- N");
    EXPECT_EQ(sink.Text(IDC_NAV_HEADING), "----");

    CNavTable cleared;
    RecordingTableSink clearSink;
    cleared.Clear(clearSink);
    // Fifteen is the number of value boxes that the full block test reads; the unit caption is not
    // among them and stays untouched.
    EXPECT_EQ(clearSink.texts.size(), 15u);
    EXPECT_FALSE(clearSink.Has(IDC_NAV_VELOCITY_UNIT));
}

} // namespace
