/*
 * Checks how CNavPairing matches ensembles with navigation records by number, and how it folds
 * several records into one block. The pairing tests send number sequences through PairAll, which
 * acts on the two flags of each Pair step and moves on the ensemble, the record or both. Merging
 * adds up the speed sample counts, so Record gives each record its own bit there and RecordsIn
 * reads the bits back. The merge tests call Merge directly, held block first and incoming block
 * second; the order matters, because fixes and time stamp treat the two sides differently.
 */
#include "app/processing/ScreenAdcp.h"

#include "core/Constants.h"
#include "tests/support/NavRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using testsupport::NavBlockBytes;
using testsupport::SampleNavBlock;

namespace {

// Record i of a sequence counts 2^i speed samples, so that the count of a
// merged block names the records that went into it.
NavBlock Record(LONG number, int index)
{
    NavBlock b = SampleNavBlock(number);
    // The count is a WORD, so the index must stay below 16: a higher bit is cut off by the cast
    // and the record would vanish from the results.
    b.speedSamples = static_cast<WORD>(1u << index);
    return b;
}

// The record numbers in a block handed out; empty for the empty block.
std::vector<LONG> RecordsIn(const NavBlock& nav, const std::vector<LONG>& records)
{
    // Works by position and not by number, so two records with the same number stay distinct: for
    // records 12, 12, 10 a count of 7 (1 + 2 + 4) gives all three. A record merged twice would
    // carry into the next bit and show up as a wrong list.
    std::vector<LONG> in;
    for (size_t i = 0; i < records.size(); ++i)
        if (nav.speedSamples & (1u << i))
            in.push_back(records[i]);
    return in;
}

// Runs the ensembles and records through the pairing as the stage does:
// the next ensemble once one was taken, the next record once one was used.
// Gives, for each ensemble that left, the records it got.
std::vector<std::vector<LONG>> PairAll(const std::vector<DWORD>& ensembles, const std::vector<LONG>& records)
{
    CNavPairing pairing;
    std::vector<std::vector<LONG>> out;
    size_t e = 0, r = 0;
    // Ends as soon as either list runs out. An ensemble still waiting for a better record is then
    // not in the result, so a case needs enough records to push its last ensemble out.
    while (e < ensembles.size() && r < records.size()) {
        // A fresh block for each step; its content is looked at only when the step hands the
        // ensemble out.
        NavBlock nav;
        const CNavPairing::Step step = pairing.Pair(ensembles[e], Record(records[r], static_cast<int>(r)), nav);
        // With neither flag set no index would advance and the loop would never end, so this is
        // reported as a failure and the run is cut short.
        if (!step.ensembleTaken && !step.recordTaken) {
            ADD_FAILURE() << "the pairing took nothing";
            break;
        }
        // Both flags can be set in one step, when the numbers match, so the two are tested
        // independently of each other.
        if (step.recordTaken)
            ++r;
        if (step.ensembleTaken) {
            out.push_back(RecordsIn(nav, records));
            ++e;
        }
    }
    return out;
}

struct PairingCase {
    const char* name;
    std::vector<DWORD> ensembles;
    std::vector<LONG> records;
    // One list per ensemble that left, in order; an empty list stands for an ensemble that got the
    // empty block.
    std::vector<std::vector<LONG>> expected;
};

} // namespace

// A record with another number is held and merged as long as the distance to the ensemble doesn't
// grow. With records 4, 5, 6 and no 3, ensemble 3 first holds 4 (distance 1), then sees 5
// (distance 2) and leaves with 4 alone. Ensemble 4 sees 5 and leaves empty, and ensemble 5 matches
// 5 again.
TEST(ScreenAdcpPairingTest, PairsEnsemblesWithRecordsByNumber)
{
    const PairingCase cases[] = {
        {"same numbers throughout", {1, 2, 3, 4}, {1, 2, 3, 4}, {{1}, {2}, {3}, {4}}},
        {"an extra record before the ensemble is merged", {10, 11}, {9, 10, 11}, {{9, 10}, {11}}},
        {"records one behind from the start", {5, 6, 7}, {4, 5, 6, 7}, {{4, 5}, {6}, {7}}},
        {"an ensemble missing: its record goes to the next", {1, 2, 4}, {1, 2, 3, 4}, {{1}, {2}, {3, 4}}},
        // The record of ensemble 10 is missing: 10 gets the next ping's
        // record, 11 gets none and 12 its own.
        {"the first record missing", {10, 11, 12}, {11, 12, 13}, {{11}, {}, {12}}},
        {"a record missing in the middle", {1, 2, 3, 4, 5}, {1, 2, 4, 5, 6}, {{1}, {2}, {4}, {}, {5}}},
        {"records far ahead", {1, 2}, {5, 6, 7}, {{5}, {}}},
        {"ensembles far ahead: records merge until one matches", {20}, {16, 17, 18, 19, 20}, {{16, 17, 18, 19, 20}}},
        // A difference that stays level counts as converging.
        {"a repeated record goes on merging", {10}, {12, 12, 10}, {{12, 12, 10}}},
        {"a repeated ensemble number goes on finishing", {5, 5, 6}, {7, 8}, {{7}, {}, {}}},
    };
    for (const PairingCase& c : cases)
        EXPECT_EQ(PairAll(c.ensembles, c.records), c.expected) << c.name;
}

// One pairing object serves all three numbers, so anything left over from an earlier match would
// show in the next block or in IsHeld.
TEST(ScreenAdcpPairingTest, MatchingRecordGoesIntoTheEnsembleUnchanged)
{
    CNavPairing pairing;
    for (LONG n = 1; n <= 3; ++n) {
        const NavBlock record = SampleNavBlock(n);
        NavBlock nav;
        const CNavPairing::Step step = pairing.Pair(static_cast<DWORD>(n), record, nav);
        EXPECT_TRUE(step.ensembleTaken);
        EXPECT_TRUE(step.recordTaken);
        EXPECT_EQ(NavBlockBytes(nav), NavBlockBytes(record)) << n;
        EXPECT_FALSE(pairing.IsHeld());
    }
}

TEST(ScreenAdcpPairingTest, EnsembleWithoutARecordGetsABlockWithOnlyItsId)
{
    CNavPairing pairing;
    NavBlock nav;
    // Record 11 is one ahead of ensemble 10 and is held, waiting for a closer one.
    ASSERT_TRUE(pairing.Pair(10, SampleNavBlock(11), nav).recordTaken);
    // Record 12 is two ahead, so the distance grew from 1 to 2: ensemble 10 leaves with the held
    // record 11, and record 12 stays unused for the next call.
    ASSERT_TRUE(pairing.Pair(10, SampleNavBlock(12), nav).ensembleTaken);
    // Fills the output with foreign data, so that the comparison below fails if Pair leaves any of
    // the old content in it.
    nav = SampleNavBlock(99);
    // Ensemble 11 is offered record 12 again. It leaves without waiting, although the numbers
    // differ by only one, and the record remains for ensemble 12.
    const CNavPairing::Step step = pairing.Pair(11, SampleNavBlock(12), nav);
    ASSERT_TRUE(step.ensembleTaken);
    EXPECT_FALSE(step.recordTaken);
    NavBlock expected;
    expected.id = DT_NAV_BLOCK;
    EXPECT_EQ(NavBlockBytes(nav), NavBlockBytes(expected));
}

// --- Merging ---

namespace {

// The smallest block for a merge: only the validity bits given here are set, so a test decides
// exactly which fields count. Fields without their bit can be filled with junk to show that it is
// ignored.
NavBlock Block(WORD validity)
{
    NavBlock b;
    b.id = DT_NAV_BLOCK;
    b.validity = validity;
    b.sourceMask = NAV_MASK_PRIMARY;
    return b;
}

// Expected courses go through the same conversion as the inputs, so both sides are rounded to the
// same binary angle and can be compared exactly.
WORD Angle(double degrees)
{
    return DegreesToBinaryAngle(degrees);
}

} // namespace

// A plain mean of the numbers would give 180 for 359 and 1, and 185 for 350 and 20; the right
// answers are 0 and 5. The swapped pair 1 and 359 shows that the order of the blocks makes no
// difference to the heading.
TEST(ScreenAdcpMergeTest, HeadingIsTheMeanOnTheCircle)
{
    struct Case {
        double held;
        double incoming;
        double expected;
    };
    const Case cases[] = {
        {359.0, 1.0, 0.0}, {1.0, 359.0, 0.0}, {10.0, 20.0, 15.0}, {350.0, 20.0, 5.0},
        {180.0, 190.0, 185.0}, {90.0, 90.0, 90.0}, {270.0, 300.0, 285.0},
    };
    for (const Case& c : cases) {
        NavBlock held = Block(NAV_VALID_HEADING);
        NavBlock in = Block(NAV_VALID_HEADING);
        held.heading = Angle(c.held);
        in.heading = Angle(c.incoming);
        // The merged heading is a WORD, which can't divide the circle finer than 360 / 65536,
        // about 0.0055 degrees, so the check needs a tolerance. The remainder maps a difference of
        // 359.99 to -0.01.
        const NavBlock out = CNavPairing::Merge(held, in);
        // Compared on the circle, so that 0 and 359.99 are neighbours.
        EXPECT_NEAR(std::remainder(BinaryAngleToDegrees(out.heading) - c.expected, 360.0), 0.0, 0.011)
            << c.held << " and " << c.incoming;
        EXPECT_TRUE(out.validity & NAV_VALID_HEADING);
    }
}

TEST(ScreenAdcpMergeTest, HeadingAndTiltsComeOnlyFromBlocksThatHaveThem)
{
    NavBlock held = Block(NAV_VALID_HEADING | NAV_VALID_TILTS);
    held.heading = Angle(45.0);
    held.pitch = 100;
    held.roll = -300;
    NavBlock in = Block(0);
    // Values without their validity bits: they must not leak into the means, nor replace the held
    // ones.
    in.heading = Angle(200.0);
    in.pitch = 7;
    in.roll = 7;
    NavBlock out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.heading, held.heading);
    EXPECT_EQ(out.pitch, 100);
    EXPECT_EQ(out.roll, -300);
    EXPECT_EQ(out.validity & (NAV_VALID_HEADING | NAV_VALID_TILTS), NAV_VALID_HEADING | NAV_VALID_TILTS);

    // Only the incoming block has them: taken as they are.
    out = CNavPairing::Merge(in, held);
    EXPECT_EQ(out.heading, held.heading);
    EXPECT_EQ(out.pitch, 100);
    EXPECT_EQ(out.roll, -300);
    EXPECT_EQ(out.validity & (NAV_VALID_HEADING | NAV_VALID_TILTS), NAV_VALID_HEADING | NAV_VALID_TILTS);

    // Both: the means, halves away from zero.
    in.validity = NAV_VALID_TILTS;
    // 100 and 101 give 100.5, -300 and -303 give -301.5. Cutting off the fraction would give 100
    // and -301 instead, so these inputs tell the two roundings apart.
    in.pitch = 101;
    in.roll = -303;
    out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.pitch, 101);  // 100.5
    EXPECT_EQ(out.roll, -302);  // -301.5
}

TEST(ScreenAdcpMergeTest, LastFixNeedsTheLastFixBitAndTheFirstFixIsTheEarliest)
{
    NavBlock held = Block(NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX);
    held.firstFixTime = 100;
    held.firstLatitude = 1000;
    held.firstLongitude = -1000;
    held.lastFixTime = 200;
    held.lastLatitude = 2000;
    held.lastLongitude = -2000;

    // First fix only: neither fix of the held block changes.
    NavBlock in = Block(NAV_VALID_FIRST_FIX);
    in.firstFixTime = 300;
    in.firstLatitude = 3000;
    in.firstLongitude = -3000;
    // Junk in the last fix, whose bit is not set. If Merge looked at the fields instead of the
    // bit, 999 would replace the held 200.
    in.lastFixTime = 999;
    in.lastLatitude = 999;
    in.lastLongitude = 999;
    // The incoming first fix is valid but later than the held one, so the held first fix stays:
    // the held block is the earlier part of the merged span.
    NavBlock out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.firstFixTime, 100);
    EXPECT_EQ(out.firstLatitude, 1000);
    EXPECT_EQ(out.lastFixTime, 200);
    EXPECT_EQ(out.lastLatitude, 2000);
    EXPECT_EQ(out.lastLongitude, -2000);

    // A last fix replaces the held one.
    in.validity = NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    in.lastFixTime = 400;
    in.lastLatitude = 4000;
    in.lastLongitude = -4000;
    out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.firstFixTime, 100);
    EXPECT_EQ(out.lastFixTime, 400);
    EXPECT_EQ(out.lastLatitude, 4000);
    EXPECT_EQ(out.lastLongitude, -4000);

    // A held block without fixes takes both of the incoming block.
    out = CNavPairing::Merge(Block(0), in);
    EXPECT_EQ(out.firstFixTime, 300);
    EXPECT_EQ(out.firstLatitude, 3000);
    EXPECT_EQ(out.firstLongitude, -3000);
    EXPECT_EQ(out.lastFixTime, 400);
    EXPECT_EQ(out.validity & (NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX), NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX);

    // No fix anywhere: no fix bit appears.
    out = CNavPairing::Merge(Block(NAV_VALID_HEADING), Block(NAV_VALID_HEADING));
    EXPECT_EQ(out.validity & (NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX), 0);
}

// Speed and course are averaged as one vector and not each for itself: 1000 north and 1000 east
// average to (500, 500), which is 707 long and points to 45 degrees, where the mean of the speeds
// alone would be 1000.
TEST(ScreenAdcpMergeTest, SpeedAndCoursesAreTheMeanVector)
{
    constexpr WORD C1 = NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE;
    NavBlock held = Block(C1);
    held.shipSpeed = 1000;
    held.firstCourse = Angle(0.0);
    NavBlock in = Block(C1);
    in.shipSpeed = 1000;
    in.firstCourse = Angle(90.0);
    NavBlock out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.shipSpeed, 707); // |(500, 500)|
    EXPECT_EQ(out.firstCourse, Angle(45.0));

    // Across north the course stays near north.
    held.firstCourse = Angle(350.0);
    in.firstCourse = Angle(10.0);
    out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.firstCourse, 0);
    EXPECT_EQ(out.shipSpeed, 985); // 1000 cos 10

    // Only the held block has the course: kept; only the incoming: taken.
    out = CNavPairing::Merge(held, Block(0));
    EXPECT_EQ(out.shipSpeed, 1000);
    EXPECT_EQ(out.firstCourse, Angle(350.0));
    out = CNavPairing::Merge(Block(0), in);
    EXPECT_EQ(out.shipSpeed, 1000);
    EXPECT_EQ(out.firstCourse, Angle(10.0));
    EXPECT_EQ(out.validity & C1, C1);

    // The second course sets the speed only when the first did not.
    constexpr WORD C2 = NAV_VALID_SPEED | NAV_VALID_SECOND_COURSE;
    NavBlock held2 = Block(C2);
    held2.shipSpeed = 2000;
    held2.secondCourse = Angle(180.0);
    NavBlock in2 = Block(C2);
    in2.shipSpeed = 1000;
    in2.secondCourse = Angle(180.0);
    out = CNavPairing::Merge(held2, in2);
    EXPECT_EQ(out.shipSpeed, 1500);
    EXPECT_EQ(out.secondCourse, Angle(180.0));
    // The incoming block now has both courses, the held one only the second. The second courses
    // alone would average to (2000 + 1000) / 2 = 1500, but the first course is valid in the result
    // and its speed of 1000 wins.
    in2.validity = C1 | C2;
    in2.firstCourse = Angle(90.0);
    out = CNavPairing::Merge(held2, in2);
    EXPECT_EQ(out.shipSpeed, 1000); // the first course's speed
    EXPECT_EQ(out.firstCourse, Angle(90.0));
    EXPECT_EQ(out.secondCourse, Angle(180.0));
    EXPECT_EQ(out.validity & (C1 | C2), C1 | C2);
}

// West at 2000 and south at 2000 average to north -1000 and east -1000, so the speed is 1414 and
// the direction 225. Speed, direction and the two components must keep describing the same vector
// after a merge.
TEST(ScreenAdcpMergeTest, MadeGoodIsTheMeanVectorWithItsComponents)
{
    NavBlock held = Block(NAV_VALID_MADE_GOOD);
    held.speedMadeGood = 2000;
    held.directionMadeGood = Angle(270.0);
    held.northMadeGood = 0;
    held.eastMadeGood = -2000;
    NavBlock in = Block(NAV_VALID_MADE_GOOD);
    in.speedMadeGood = 2000;
    in.directionMadeGood = Angle(180.0);
    in.northMadeGood = -2000;
    in.eastMadeGood = 0;
    NavBlock out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.speedMadeGood, 1414);
    EXPECT_EQ(out.directionMadeGood, Angle(225.0));
    EXPECT_EQ(out.northMadeGood, -1000);
    EXPECT_EQ(out.eastMadeGood, -1000);

    // Without made good in the incoming block nothing changes.
    out = CNavPairing::Merge(held, Block(0));
    EXPECT_EQ(out.speedMadeGood, 2000);
    EXPECT_EQ(out.directionMadeGood, Angle(270.0));
    EXPECT_EQ(out.eastMadeGood, -2000);
    out = CNavPairing::Merge(Block(0), in);
    EXPECT_EQ(out.speedMadeGood, 2000);
    EXPECT_EQ(out.directionMadeGood, Angle(180.0));
    EXPECT_EQ(out.northMadeGood, -2000);
    EXPECT_TRUE(out.validity & NAV_VALID_MADE_GOOD);
}

// Covers the fields that are not averaged. Stamp, date, time and number come from the incoming
// block, the speed samples are added (3 + 4 = 7), the first course samples stay at the held 5, and
// the source mask keeps only the bits that both blocks have.
TEST(ScreenAdcpMergeTest, TimeStampCountsFlagsAndMaskFollowTheRules)
{
    NavBlock held = SampleNavBlock(4);
    held.validity = NAV_VALID_TIME_STAMP | NAV_VALID_CLOCK_OFFSET | NAV_VALID_HEADING | NAV_VALID_ANY;
    held.speedSamples = 3;
    held.firstCourseSamples = 5;
    held.sourceMask = NAV_MASK_BACKUP_HEADING;
    NavBlock in = SampleNavBlock(5);
    in.validity = NAV_VALID_TIME_STAMP | NAV_VALID_LAST_FIX;
    in.speedSamples = 4;
    in.firstCourseSamples = 9;
    in.spare44 = 0x1234;
    in.date = 0x05030000u + 2024;
    in.sourceMask = NAV_MASK_BACKUP_TILTS;

    const NavBlock out = CNavPairing::Merge(held, in);
    EXPECT_EQ(out.day, in.day);
    EXPECT_EQ(out.month, in.month);
    EXPECT_EQ(out.year, in.year);
    EXPECT_EQ(out.clockOffsetMs, in.clockOffsetMs);
    EXPECT_EQ(out.spare44, 0x1234);
    EXPECT_EQ(out.ensembleNumber, 5);
    EXPECT_EQ(out.date, in.date);
    EXPECT_EQ(out.timeOfDay, in.timeOfDay);
    EXPECT_EQ(out.speedSamples, 7);
    EXPECT_EQ(out.firstCourseSamples, 5);
    EXPECT_EQ(out.sourceMask, NAV_MASK_BACKUP_HEADING & NAV_MASK_BACKUP_TILTS);
    // The clock offset went with the held stamp; the summary bit is
    // recomputed from the bits that remain.
    EXPECT_EQ(out.validity, NAV_VALID_ANY | NAV_VALID_TIME_STAMP | NAV_VALID_LAST_FIX | NAV_VALID_HEADING);

    // The held time stamp bit doesn't survive an incoming block without a stamp, and the last fix
    // that remains doesn't bring in the summary bit.
    NavBlock bare = Block(NAV_VALID_TIME_STAMP);
    EXPECT_EQ(CNavPairing::Merge(bare, Block(NAV_VALID_LAST_FIX)).validity, NAV_VALID_LAST_FIX);
}
