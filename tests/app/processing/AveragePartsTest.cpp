// The averaged leaders, bottom track, vertical beam and navigation block.

#include "tests/app/processing/AverageTestSupport.h"

#include "core/BottomTrack.h"
#include "core/KvNavBlock.h"
#include "core/VerticalBeam.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace avgtest;

namespace {

class AveragePartsTest : public ::testing::Test {
protected:
    AveragePartsTest() { PlainOptions(m_options); }

    // Ensembles start at 10:00:00 and follow 10 seconds apart. Up to six fit into the 60 second
    // interval used by these tests; a seventh would fall on the boundary and close it.
    std::vector<EnsembleFactory> Ensembles(int count, EnsembleOptions o = EarthOptions())
    {
        std::vector<EnsembleFactory> list;
        for (int i = 0; i < count; ++i)
            list.push_back(EarthEnsemble(AfterTen(10 * i), o));
        return list;
    }

    COptions m_options;
};

TEST_F(AveragePartsTest, LeadersCarryTheMeansTheFirstClockAndTheAverageNumber)
{
    EnsembleOptions o = EarthOptions();
    o.secondSet = true;
    o.verticalBeam = true;
    auto list = Ensembles(2, o);
    struct Leader {
        WORD heading, depth, salinity, bit;
        SHORT pitch, roll, temperature;
    };
    // Angles and temperature are in hundredths of a degree. Headings of 358 and 2 degrees have a
    // plain mean of 180 but a direction mean of 0. The other pairs mostly differ by an odd amount,
    // so the half in the mean shows whether a field is rounded or truncated.
    const Leader leaders[2] = {{35800, 40, 35, 0x0001, 100, -100, 1250}, {200, 41, 36, 0x0100, 300, -300, 1251}};
    for (int i = 0; i < 2; ++i)
        for (WORD id : {DT_VARIABLE_LEADER, DT_VARIABLE_LEADER_2}) {
            const Leader& l = leaders[i];
            // The byte offsets in the leader are 18 heading, 16 depth, 24 salinity, 12 bit result,
            // 20 pitch, 22 roll and 26 temperature. The signed fields are cast to WORD, which
            // keeps their two's complement bits.
            list[i].SetWord(id, 18, l.heading).SetWord(id, 16, l.depth).SetWord(id, 24, l.salinity);
            list[i].SetWord(id, 12, l.bit).SetWord(id, 20, static_cast<WORD>(l.pitch));
            list[i].SetWord(id, 22, static_cast<WORD>(l.roll)).SetWord(id, 26, static_cast<WORD>(l.temperature));
        }
    // This ensemble lies past the boundary at 60, so it closes the average and does not count in
    // it. Its number 4711 and its time would show up below if the leader of the average were not
    // rewritten.
    EnsembleFactory closing = EarthEnsemble(AfterTen(70), o);
    closing.EnsembleNumber(4711, 0).EnsembleNumber(4711, 1);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list, &closing);

    // The flag picks which of the two leaders is read. Both were given the same values, so the
    // same results are expected from each.
    for (BOOL set : {TRUE, FALSE}) {
        SCOPED_TRACE(set);
        CVariableLeader vl(set);
        out >> vl;
        EXPECT_EQ(TimeAfterTen(out, set), 0.0);
        EXPECT_EQ(vl.GetEnsembleNumber(), 1u);
        EXPECT_EQ(PingsOf(out, set), 2);
        EXPECT_DOUBLE_EQ(vl.GetHeading(), 0.0); // across north
        // The spread is a sample deviation, dividing by n - 1. Headings 2 degrees either side of
        // north give sqrt((4 + 4) / 1) = 2.83. Pitches of 1 and 3 degrees give sqrt((1 + 1) / 1) =
        // 1.414; dividing by n would give 1.0, or 10 in tenths.
        EXPECT_EQ(vl.GetHeadingSpread(), 2);    // 2.83 degrees, truncated
        EXPECT_EQ(vl.GetTransducerDepth(), 41); // 40.5 dm
        EXPECT_DOUBLE_EQ(vl.GetPitch(), 2.0);
        EXPECT_DOUBLE_EQ(vl.GetRoll(), -2.0);
        EXPECT_EQ(vl.GetPitchSpread(), 14); // 1.414 degrees in tenths
        EXPECT_EQ(vl.GetRollSpread(), 14);
        EXPECT_EQ(vl.GetSalinity(), 35); // 35.5, truncated
        // The mean is 1250.5, rounded up here, while the salinity above is truncated.
        EXPECT_EQ(vl.GetTemperature(), 1251);
        // The bit results are combined by OR, 0x0001 | 0x0100, so a bit set in one ensemble stays
        // visible in the average.
        EXPECT_EQ(get_le16(vl.GetData() + 12), 0x0101);
    }
    CVerticalBeamLeader vbl;
    out >> vbl;
    EXPECT_EQ(vbl.GetPingCount(), 2);
}

struct BottomVelocityCase {
    std::string name;
    friend void PrintTo(const BottomVelocityCase& c, std::ostream* os) { *os << c.name; }
    int goodEnsembles; // of four; the others have only two beams with percent good
    bool screen;
    SHORT velocity; // beam 1 of the bottom; velocities are 100, 200, 300, 400
};

class AverageBottomVelocityTest : public AveragePartsTest, public ::testing::WithParamInterface<BottomVelocityCase> {};

TEST_P(AverageBottomVelocityTest, BottomAndReferenceLayerVelocitiesNeedThreeGoodBeamsAndTheirShare)
{
    const BottomVelocityCase& c = GetParam();
    // Bottom and water screens get the same setting, so the bottom and the reference layer pass or
    // fail together and one expected velocity serves for both.
    m_options.BTPctGoodScreenEnable = c.screen;
    m_options.BTPctGoodThreshold = 50;
    m_options.WTPctGoodScreenEnable = c.screen;
    m_options.WTPctGoodThreshold = 50;
    auto list = Ensembles(4);
    for (int i = 0; i < 4; ++i) {
        const SHORT v = static_cast<SHORT>(100 * (i + 1));
        // The reference layer gets the negated velocity, so a mix-up of the two would show as a
        // wrong sign.
        list[i].BottomVelocity(0, v).RefLayerVelocity(0, static_cast<SHORT>(-v));
        // Zero percent good on beams 3 and 4, in the bottom bytes from 40 and the reference layer
        // bytes from 66, leaves two good beams. That is one fewer than an ensemble needs to count.
        if (i >= c.goodEnsembles)
            for (int k : {2, 3})
                list[i].SetByte(DT_BOTTOM_TRACK, 40 + k, 0).SetByte(DT_BOTTOM_TRACK, 66 + k, 0);
    }
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    CBottomTrack bt;
    out >> bt;
    EXPECT_EQ(bt.GetVelocity(0), c.velocity);
    // BAD is a marker and not a speed, so it is expected as it stands and not negated.
    EXPECT_EQ(bt.GetRefVelocity(0), c.velocity == BAD ? BAD : -c.velocity);
    // All four ensembles count as pings, including those whose velocities were left out.
    EXPECT_EQ(bt.GetPings(), 4);
}

// Only good ensembles enter the mean: with all four (100 + 200 + 300 + 400) / 4 = 250, with two
// (100 + 200) / 2 = 150. Two of four are exactly 50 percent, which still passes; one of four is 25
// and fails. Without the screen that single ensemble is enough, but with none the result is BAD
// even then.
INSTANTIATE_TEST_SUITE_P(Bottom, AverageBottomVelocityTest,
                         ::testing::Values(BottomVelocityCase{"AllGood", 4, true, 250},
                                           BottomVelocityCase{"HalfGoodPassesAt50", 2, true, 150},
                                           BottomVelocityCase{"QuarterGoodFailsAt50", 1, true, BAD},
                                           BottomVelocityCase{"QuarterGoodWithoutScreen", 1, false, 100},
                                           BottomVelocityCase{"NeverGood", 0, false, BAD}),
                         [](const ::testing::TestParamInfo<BottomVelocityCase>& info) { return info.param.name; });

TEST_F(AveragePartsTest, BottomRangesAndEchoesAverageTheirNonzeroSamples)
{
    auto list = Ensembles(2);
    // 70000 does not fit into 16 bits, so beam 3 needs the separate high byte of the range. Beam 2
    // has one sample and beam 4 none.
    const DWORD ranges[2][4] = {{2000, 0, 70000, 0}, {2001, 3000, 70001, 0}};
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k)
            list[i].BottomRange(k, ranges[i][k]);
        // The correlation averages to 200.5. The amplitude has one zero, which is no sample: the
        // result is 80, where counting the zero would give 40.
        list[i].BottomCorrelation(0, static_cast<BYTE>(200 + i)).BottomAmplitude(0, i == 0 ? 0 : 80);
        list[i].SetByte(DT_BOTTOM_TRACK, 72, static_cast<BYTE>(50 + i)); // signal strength
        list[i].RefLayerCorrelation(1, static_cast<BYTE>(10 + 3 * i)).RefLayerIntensity(1, 0);
        list[i].SetByte(DT_BOTTOM_TRACK, 67, static_cast<BYTE>(90 + i));
    }
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    CBottomTrack bt;
    out >> bt;
    EXPECT_EQ(bt.GetRange(0), 2001u);  // 2000.5
    EXPECT_EQ(bt.GetRange(1), 3000u);  // a range of 0 is no sample
    EXPECT_EQ(bt.GetRange(2), 70001u); // with the high byte
    // A beam without a single sample stays at 0.
    EXPECT_EQ(bt.GetRange(3), 0u);
    EXPECT_EQ(bt.GetCorrelation(0), 201); // 200.5 + 0.5
    EXPECT_EQ(bt.GetAmplitude(0), 80);
    EXPECT_EQ(bt.GetData()[72], 51);
    EXPECT_EQ(bt.GetRefCorrelation(1), 12); // 11.5 + 0.5
    EXPECT_EQ(bt.GetRefIntensity(1), 0);
    EXPECT_EQ(bt.GetData()[67], 91); // 90.5 + 0.5
}

TEST_F(AveragePartsTest, VerticalBeamAndRangeAverageTheirGoodSamples)
{
    EnsembleOptions o = EarthOptions();
    o.verticalBeam = true;
    o.verticalRange = true;
    auto list = Ensembles(3, o);
    // Each column is one cell from 3 to 6. The first and last average three samples to 11 and -11,
    // the second has 20 as its only good one, and the third has none and stays BAD.
    const SHORT velocities[3][4] = {{10, BAD, BAD, -10}, {11, 20, BAD, -11}, {12, BAD, BAD, -12}};
    // The third range comes with status 0. If it were counted, the mean would be 150000 / 3 =
    // 50000 instead of 25000.5.
    const DWORD ranges[3] = {25000, 25001, 99999};
    const BYTE status[3] = {0x01, 0x02, 0x00};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c)
            list[i].VerticalVelocity(3 + c, velocities[i][c]);
        // Cell 3 gets 0, 201, 0 and averages to 201 because zeros are no samples; cell 4 has only
        // zeros and stays 0.
        list[i].VerticalAmplitude(3, i == 1 ? 201 : 0).VerticalAmplitude(4, 0);
        list[i].SetLong(DT_VERTICAL_RANGE, 4, ranges[i]).SetByte(DT_VERTICAL_RANGE, 8, status[i]);
    }
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    CVerticalBeamVelocity vel;
    CVerticalBeamAmplitude amp;
    CVerticalBeamRange range;
    CVerticalBeamLeader leader;
    out >> vel >> amp >> range >> leader;
    const double expected[4] = {11, 20, BAD, -11};
    for (int c = 0; c < 4; ++c) {
        // None of the expected values is 0, so a cell that GetCell left unwritten would fail the
        // comparison.
        double v = 0;
        vel.GetCell(3 + c, v);
        EXPECT_EQ(v, expected[c]) << "cell " << 3 + c;
    }
    double a = -1;
    amp.GetCell(3, a);
    EXPECT_EQ(a, 201);
    amp.GetCell(4, a);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(range.GetRange(), 25001u); // 25000.5; the range with status 0 is left out
    // The leader counts all three ensembles, also the one whose range was left out.
    EXPECT_EQ(leader.GetPingCount(), 3);
}

// Navigation blocks: the first two ensembles are averaged, the third is the
// buffer the average is built in.
class AverageNavTest : public AveragePartsTest {
protected:
    // The closing ensemble at 70 seconds is outside the interval, so its block adds nothing to the
    // means. A closing value found in the result therefore belongs to a field the average did not
    // write.
    CEns Average(const NavBlock& first, const NavBlock& second, const NavBlock& closing)
    {
        auto list = Ensembles(2);
        list[0].Nav(first);
        list[1].Nav(second);
        EnsembleFactory last = EarthEnsemble(AfterTen(70));
        last.Nav(closing);
        TestAverage avg(m_options, 60.0);
        return AverageOf(avg, list, &last);
    }

    // The ensemble is taken by non-const reference, so a caller must keep the result of Average in
    // a named CEns; a temporary would not bind.
    static NavBlock Built(CEns& ens)
    {
        CKvNavBlock record;
        ens >> record;
        EXPECT_TRUE(record.IsPresent());
        return record.GetNavBlock();
    }
};

TEST_F(AverageNavTest, SourceWordIsTheAndAndValidityTheOrOfTheBlocks)
{
    NavBlock a = DefaultNavBlock(), b = DefaultNavBlock(), closing = DefaultNavBlock();
    // Each block has one valid quantity that the other lacks: the speed here, the tilts in b. Each
    // also carries a value for the other's quantity, which must be left out.
    a.validity = NAV_VALID_ANY | NAV_VALID_SPEED;
    a.sourceMask = NAV_MASK_BACKUP_POSITION;
    a.shipSpeed = 1000;
    a.pitch = 3000;
    a.speedSamples = 3;
    a.pitchSamples = 1;
    a.ensembleNumber = 17;
    // The year sits in the low 16 bits, with 5 in the byte above it and 3 in the top byte:
    // 0x030507E8. The closing block differs in the middle byte, so a date taken from the buffer
    // would be noticed.
    a.date = 2024 + (3u << 24) + (5u << 16);
    a.timeOfDay = 3600000;
    b.validity = NAV_VALID_ANY | NAV_VALID_TILTS;
    b.sourceMask = NAV_MASK_BACKUP_VELOCITY;
    b.shipSpeed = 5000; // its speed is not valid
    b.pitch = 1000;
    b.roll = -2000;
    b.speedSamples = 4;
    b.pitchSamples = 5;
    b.ensembleNumber = 18;
    closing.ensembleNumber = 19;
    closing.date = 2024 + (3u << 24) + (6u << 16);
    closing.timeOfDay = 100;
    // The lambda gives Built the named ensemble it needs and lets n be const.
    const NavBlock n = [&] {
        CEns out = Average(a, b, closing);
        return Built(out);
    }();

    // A source bit survives only if both blocks have it, while a validity bit survives if either
    // has it.
    EXPECT_EQ(n.sourceMask, NAV_MASK_BACKUP_POSITION & NAV_MASK_BACKUP_VELOCITY);
    EXPECT_EQ(n.validity, NAV_VALID_ANY | NAV_VALID_SPEED | NAV_VALID_TILTS);
    // Sample counts are summed whether or not the quantity is valid: 3 + 4 = 7 includes the four
    // of b, whose speed is not used. The speed itself is 1000 from a alone, not the mean of 3000.
    EXPECT_EQ(n.speedSamples, 7);
    EXPECT_EQ(n.pitchSamples, 6);
    EXPECT_EQ(n.shipSpeed, 1000);
    EXPECT_EQ(n.pitch, 1000);
    EXPECT_EQ(n.roll, -2000);
    // The time stamp of the first block, date included.
    EXPECT_EQ(n.ensembleNumber, 17);
    EXPECT_EQ(n.date, a.date);
    EXPECT_EQ(n.timeOfDay, a.timeOfDay);
}

TEST_F(AverageNavTest, FixesComeFromBlocksWithBothFixesValid)
{
    NavBlock a = DefaultNavBlock(), b = DefaultNavBlock(), closing = DefaultNavBlock();
    const WORD bothFixes = NAV_VALID_ANY | NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    a.validity = bothFixes;
    a.day = 5;
    a.month = 3;
    a.year = 2024;
    a.firstFixTime = 1000;
    a.firstLatitude = 222;
    a.firstLongitude = 333;
    // Both blocks carry a first and a last fix. The first must come from a and the last from b, so
    // 444 here and 666 in b must not appear in the result.
    a.lastLatitude = 444;
    a.spare44 = 0x44;
    a.clockOffsetMs = 1001;
    b.validity = bothFixes;
    b.day = 6;
    b.firstLatitude = 666;
    b.lastFixTime = 3000;
    b.lastLatitude = 777;
    b.lastLongitude = 888;
    b.clockOffsetMs = 1002;
    closing.firstLatitude = 999;
    CEns out = Average(a, b, closing);
    const NavBlock n = Built(out);

    // Date and spare field go with the first fix and come from a, not from b, whose day is 6, nor
    // from the closing block.
    EXPECT_EQ(n.day, 5);
    EXPECT_EQ(n.month, 3);
    EXPECT_EQ(n.year, 2024);
    EXPECT_EQ(n.spare44, 0x44);
    EXPECT_EQ(n.firstFixTime, 1000);
    EXPECT_EQ(n.firstLatitude, 222);
    EXPECT_EQ(n.firstLongitude, 333);
    EXPECT_EQ(n.lastFixTime, 3000);
    EXPECT_EQ(n.lastLatitude, 777);
    EXPECT_EQ(n.lastLongitude, 888);
    EXPECT_EQ(n.clockOffsetMs, 1001); // 1001.5, truncated
}

TEST_F(AverageNavTest, WithoutAFirstFixTheFixFieldsKeepWhatTheBufferHolds)
{
    NavBlock a = DefaultNavBlock(), b = DefaultNavBlock(), closing = DefaultNavBlock();
    // Each block has only one of the two fixes, so neither qualifies, although together they have
    // both. The values 111 and 222 must not reach the result.
    a.validity = NAV_VALID_ANY | NAV_VALID_FIRST_FIX;
    a.firstLatitude = 111;
    b.validity = NAV_VALID_ANY | NAV_VALID_LAST_FIX;
    b.lastLatitude = 222;
    closing.day = 9;
    closing.firstFixTime = 9999;
    closing.firstLatitude = 999;
    closing.lastLatitude = 998;
    closing.spare44 = 0x99;
    closing.clockOffsetMs = 77;
    CEns out = Average(a, b, closing);
    const NavBlock n = Built(out);

    EXPECT_EQ(n.day, 9);
    EXPECT_EQ(n.firstFixTime, 9999);
    EXPECT_EQ(n.firstLatitude, 999);
    EXPECT_EQ(n.lastLatitude, 998);
    EXPECT_EQ(n.spare44, 0x99);
    // The clock offset follows the same rule as the fixes and keeps the closing block's 77.
    EXPECT_EQ(n.clockOffsetMs, 77);
    // The validity word is still the OR of the two blocks, whether or not their fixes were used.
    EXPECT_EQ(n.validity, NAV_VALID_ANY | NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX);
}

TEST_F(AverageNavTest, CoursesAndMadeGoodAverageAsVectors)
{
    NavBlock a = DefaultNavBlock(), b = DefaultNavBlock(), closing = DefaultNavBlock();
    // Speed is valid in both blocks because it gives each course vector its length.
    const WORD courses = NAV_VALID_ANY | NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_SECOND_COURSE;
    a.validity = courses | NAV_VALID_MADE_GOOD | NAV_VALID_HEADING;
    a.shipSpeed = 1000;
    a.firstCourse = DegreesToBinaryAngle(0);
    a.secondCourse = DegreesToBinaryAngle(180);
    a.speedMadeGood = 2000;
    a.directionMadeGood = DegreesToBinaryAngle(0);
    a.heading = DegreesToBinaryAngle(350);
    b.validity = courses | NAV_VALID_HEADING;
    b.shipSpeed = 1000;
    b.firstCourse = DegreesToBinaryAngle(90);
    b.secondCourse = DegreesToBinaryAngle(270);
    // Only a has the made good flag, so the result is its vector alone, 2000 at 0 degrees. With
    // this speed counted the mean would differ.
    b.speedMadeGood = 500; // not valid here
    b.heading = DegreesToBinaryAngle(10);
    CEns out = Average(a, b, closing);
    const NavBlock n = Built(out);

    // North and east 500 mm/s: 45 degrees; the speed is the mean speed.
    EXPECT_EQ(n.firstCourse, DegreesToBinaryAngle(45));
    // The vectors (north 1000, east 0) and (0, 1000) average to 500 and 500. That vector is only
    // about 707 long, yet shipSpeed stays 1000 because it is averaged as a plain number.
    EXPECT_EQ(n.firstCourseNorth, 500);
    EXPECT_EQ(n.firstCourseEast, 500);
    EXPECT_EQ(n.shipSpeed, 1000);
    // 180 and 270 degrees give (-1000, 0) and (0, -1000), with a mean of -500 each way, which
    // points to 225 degrees.
    EXPECT_EQ(n.secondCourse, DegreesToBinaryAngle(225));
    EXPECT_EQ(n.secondCourseNorth, -500);
    EXPECT_EQ(n.secondCourseEast, -500);
    EXPECT_EQ(n.directionMadeGood, DegreesToBinaryAngle(0));
    EXPECT_EQ(n.speedMadeGood, 2000);
    EXPECT_EQ(n.northMadeGood, 2000);
    EXPECT_EQ(n.eastMadeGood, 0);
    // 350 and 10 degrees average to north; a plain mean of the numbers would give 180.
    EXPECT_EQ(n.heading, DegreesToBinaryAngle(0)); // across north
}

TEST_F(AverageNavTest, EnsemblesWithoutBlocksLeaveTheSourceWordOfNoData)
{
    // These two ensembles are given no navigation block; only the closing one has a block, which
    // supplies the space for the result.
    auto list = Ensembles(2);
    EnsembleFactory last = EarthEnsemble(AfterTen(70));
    NavBlock closing = DefaultNavBlock();
    closing.validity = NAV_VALID_ANY | NAV_VALID_SPEED;
    closing.sourceMask = NAV_MASK_BACKUP_HEADING;
    last.Nav(closing);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list, &last);
    const NavBlock n = Built(out);
    EXPECT_EQ(n.sourceMask, NAV_MASK_PRIMARY);
    // The speed flag of the closing block must be cleared, since none of the averaged ensembles
    // supplied a speed.
    EXPECT_EQ(n.validity, 0);
}

} // namespace
