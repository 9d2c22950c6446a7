/*
 * Checks the text block that FormatAsciiEnsemble writes to its devices, character for character.
 * Most tests build an ensemble with EnsembleFactory, choose records, bins and a velocity reference
 * in the request, send it through Output and compare the result with a string made by Block. The
 * request carries state from one send to the next, because the formatter writes corrected bin
 * numbers back into it. The last two tests call the formatter directly, to cover several devices
 * at once and ensembles that must produce no output.
 */
#include "app/processing/AsciiOutput.h"

#include "tests/support/EnsembleFactory.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::RecordingDevice;

namespace {

// Short name for the marker of a missing velocity, which appears in the expected text as -32768.
constexpr SHORT BAD = BAD_VELOCITY;

// Frames the lines with the start byte 0x02 and the end byte 0x03. Nothing is put between the
// pieces, so each must bring its own \r\n, and one piece may hold several lines.
std::string Block(std::initializer_list<const char*> lines)
{
    std::string text(1, '\x02');
    for (const char* line : lines)
        text += line;
    return text + '\x03';
}

// One recording device as the stage's whole device list.
struct Output {
    RecordingDevice device;
    // The null entry ends the list. The first entry points into this same object, so a copied
    // Output would still write to the device of the original; the setters return references for
    // chaining.
    CIODevice* list[2] = {&device, nullptr};
    AsciiOutputRequest request;

    Output(int first, int last) { Bins(first, last); }

    // Sets all four bin numbers on each call, so leaving out the mean bins puts them back to 1..1.
    // Record switches and the reference type are left alone, which lets a test change bins between
    // sends.
    Output& Bins(int first, int last, int firstMean = 1, int lastMean = 1)
    {
        request.m_ppDevices = list;
        request.m_nFirstBin = first;
        request.m_nLastBin = last;
        request.m_nFirstMeanBin = firstMean;
        request.m_nLastMeanBin = lastMean;
        return *this;
    }

    // Switches on the records numbered 1 to 8. The time line, number 0, has no switch and is
    // printed regardless.
    Output& All()
    {
        request.m_bLeader = request.m_bBottomTrack = request.m_bNavigation = request.m_bVelocity = 1;
        request.m_bIntensity = request.m_bCorrelation = request.m_bPercentGood = request.m_bStatus = 1;
        return *this;
    }

    // Builds a fresh ensemble for each call but keeps the request, so bins corrected by one send
    // are the input of the next. Old writes are cleared first, and the returned text belongs to
    // this call alone.
    std::string Send(const EnsembleFactory& factory)
    {
        CEns ens;
        factory.BuildInto(ens);
        request.m_pEns = &ens;
        device.m_writes.clear();
        FormatAsciiEnsemble(request);
        // The ensemble is local to this function, so the pointer must not stay in the request
        // after it returns.
        request.m_pEns = nullptr;
        return device.Text();
    }
};

// Ensemble 1 at 12:00:00 on 5 March 2024, the factory's default. Tests that change neither number
// nor clock share it.
const char* const DEFAULT_TIME_LINE = "0         1  2024   3   5  12  00  00\r\n";
// Positions that are missing print as the largest 32-bit integer, while missing speed, course and
// velocity components print as -32768.
const char* const NO_NAVIGATION_LINE = "8  2147483647  2147483647 -32768 -32768 -32768 -32768\r\n";

// Keeps the default block's values and replaces its validity bits, so a test decides which values
// count as present.
NavBlock Nav(WORD validity)
{
    NavBlock b = testsupport::DefaultNavBlock();
    b.validity = validity;
    return b;
}

} // namespace

TEST(AsciiOutputTest, BeamCoordinatesWithBottomTrackReferenceGiveEveryRecord)
{
    EnsembleOptions o;
    o.status = true;
    EnsembleFactory f(o);
    // 0x012345 is 74565 in decimal, a number too large for 16 bits, so the time line must use the
    // whole ensemble number. Year 24 prints as 2024.
    f.EnsembleNumber(0x012345).Clock({24, 7, 9, 8, 5, 3, 0});
    // Arguments are bin, beam and value, counted from 0: the first call spoils the second value of
    // the second bin. Unchanged velocities start at 100, 200, 300 and 400 and grow by 1 per bin.
    f.Velocity(1, 1, BAD).Velocity(0, 2, -32767).Correlation(2, 0, 255);
    // Ranges print divided by 100 and rounded: 1250 gives 13, 1249 gives 12 and 65586 gives 656.
    // The last needs more than 16 bits, so it also exercises the high byte of the range.
    f.BottomRange(0, 1250).BottomRange(1, 1249).BottomRange(2, 65586).BottomRange(3, 0).BottomVelocity(3, BAD);
    // These leader bytes and words get values that differ from one another, so a field read from
    // the wrong offset shows up in record 6, where 258, 125, 63 and then 3, 12, 7 are expected.
    f.SetByte(DT_FIXED_LEADER, 30, 125).SetByte(DT_FIXED_LEADER, 31, 63);
    f.SetWord(DT_VARIABLE_LEADER, 12, 258);
    f.SetByte(DT_VARIABLE_LEADER, 31, 3).SetByte(DT_VARIABLE_LEADER, 32, 12).SetByte(DT_VARIABLE_LEADER, 33, 7);

    Output out(1, 3);
    out.All().request.m_nRefType = ASCII_REF_BOTTOM_TRACK;
    // Component 4's bad reference leaves it as stored; the reference is
    // taken off in 16 bits (-32767 - 300 wraps to 32469).
    EXPECT_EQ(out.Send(f),
              Block({"0     74565  2024   7   9  08  05  03\r\n",
                     "1   3 4   1   3   100   200   300 -32768\r\n",
                     "    0      0  32469    400  \r\n",
                     "    1  -32768      1    401  \r\n",
                     "    2      2      2    402  \r\n",
                     "2   3 4   1   3\r\n",
                     "   120     121     122     123  \r\n",
                     "   121     122     123     124  \r\n",
                     "   255     123     124     125  \r\n",
                     "3   3 4   1   3\r\n",
                     "   160     161     162     163  \r\n",
                     "   159     160     161     162  \r\n",
                     "   158     159     160     161  \r\n",
                     "4   3 4   1   3\r\n",
                     "   100     100     100     100  \r\n",
                     "   100     100     100     100  \r\n",
                     "   100     100     100     100  \r\n",
                     "5   3 4   1   3\r\n",
                     "     0       0       0       0  \r\n",
                     "     0       0       0       0  \r\n",
                     "     0       0       0       0  \r\n",
                     "6  0  1  0   1  30  400  176  1   258 125  63  64  2000   0   150  -250  9000  1250   3  12   7 "
                     "   35  1500\r\n",
                     "7 2 4\r\n   100     200     300  -32768  \r\n    13      12     656       0  \r\n",
                     NO_NAVIGATION_LINE}));
    // The complete block has to arrive as one write, not record by record.
    EXPECT_EQ(out.device.m_writes.size(), 1u);
}

TEST(AsciiOutputTest, EarthCoordinatesWithNavigationReferenceAndShortBottomTrack)
{
    EnsembleOptions o;
    o.coordTransform = 0x1F;
    o.bottomTrackSize = testsupport::BOTTOM_TRACK_SHORT_SIZE;
    EnsembleFactory f(o);
    NavBlock nav = Nav(NAV_VALID_ANY | NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_LAST_FIX);
    nav.shipSpeed = 2000;
    // A full circle is 65536 steps, so 8192 is an eighth of it. Speed 2000 at 45 degrees gives
    // 1414 both east and north; the first velocity of bin 28 is 127, and 127 - 1414 = -1287.
    nav.firstCourse = 8192; // 45 degrees
    // Positions use 2^31 steps for 180 degrees and print in thousandths of an arc second. This
    // latitude is 60 degrees, or 60 * 3600000 = 216000000; the longitude below is -120 degrees and
    // gives -432000000.
    nav.lastLatitude = 715827883;
    nav.lastLongitude = -1431655765;
    f.Nav(nav);
    // The short form has no high bytes: byte 79 is not part of the range.
    f.BottomRange(0, 2050).BottomRange(2, 50).SetByte(DT_BOTTOM_TRACK, 79, 1);

    Output out(28, 30);
    out.request.m_bVelocity = out.request.m_bBottomTrack = out.request.m_bNavigation = 1;
    out.request.m_nRefType = ASCII_REF_NAV_VTG;
    EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE,
                                  "1   3 4  28  30  1414  1414     0     0\r\n",
                                  "-1287  -1187    327    427  \r\n",
                                  "-1286  -1186    328    428  \r\n",
                                  "-1285  -1185    329    429  \r\n",
                                  "7 2 4\r\n   100     200     300     400  \r\n    21      20       1      20  \r\n",
                                  "8   216000000  -432000000   2000   4500   1414   1414\r\n"}));
}

TEST(AsciiOutputTest, MissingBottomTrackAndProfileDataPrintAsBad)
{
    EnsembleOptions o;
    o.bottomTrack = false;
    o.percentGood = false;
    EnsembleFactory f(o);
    // The velocity record is still printed when its data is gone: the leaders supply the bin and
    // beam counts, and each value becomes -32768. For missing bottom track the velocities turn bad
    // too, but the ranges print as 0.
    f.Remove(DT_VELOCITY);
    Output out(2, 2);
    out.request.m_bVelocity = out.request.m_bPercentGood = out.request.m_bBottomTrack = 1;
    out.request.m_nRefType = ASCII_REF_BOTTOM_TRACK;
    EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE,
                                  "1   1 4   2   2 -32768 -32768 -32768 -32768\r\n",
                                  "-32768  -32768  -32768  -32768  \r\n",
                                  "4   1 4   2   2\r\n",
                                  "-32768  -32768  -32768  -32768  \r\n",
                                  "7 2 4\r\n-32768  -32768  -32768  -32768  \r\n     0       0       0       0  \r\n"}));
}

TEST(AsciiOutputTest, NarrowBandOnlyEnsembleIsFormattedFromItsOwnSet)
{
    EnsembleOptions o;
    o.secondSet = true;
    // Fewer bins than the 30 of the default first set, so the clamping below shows which set
    // supplied the limit.
    o.secondSetBins = 20;
    EnsembleFactory f(o);
    for (WORD id : {DT_FIXED_LEADER, DT_VARIABLE_LEADER, DT_VELOCITY, DT_CORRELATION, DT_AMPLITUDE, DT_PERCENT_GOOD})
        f.Remove(id);
    // The trailing 1 selects the second set, the only one left with leaders after the loop.
    f.EnsembleNumber(7, 1).Clock({23, 12, 31, 23, 59, 58, 0}, 1);
    // Bin 25 lies beyond the 20 bins of this set, so the range shrinks to 19..20 and the header
    // counts 2 bins.
    Output out(19, 25);
    out.request.m_bCorrelation = 1;
    EXPECT_EQ(out.Send(f), Block({"0         7  2023  12  31  23  59  58\r\n",
                                  "2   2 4  19  20\r\n",
                                  "   122     123     124     125  \r\n",
                                  "   123     124     125     126  \r\n"}));
    EXPECT_EQ(out.request.m_nFirstBin, 19);
    EXPECT_EQ(out.request.m_nLastBin, 20);

    // Without its variable leader the set cannot be formatted.
    f.Remove(DT_VARIABLE_LEADER_2);
    // The block is still sent, with an error text between its framing bytes. This differs from an
    // ensemble without any fixed leader, for which nothing is written.
    EXPECT_EQ(out.Send(f), "\x02<BAD ENSEMBLE DATA>\r\n\x03");
}

TEST(AsciiOutputTest, LayerMeanReferenceRoundsHalfAwayAndSkipsBadValues)
{
    EnsembleFactory f;
    // Means over bins 1 and 2: (-3 - 4) / 2 = -3.5 becomes -4, and (10 + 11) / 2 = 10.5 becomes
    // 11. The third component has one good value, so its mean is 7, and the fourth has none and
    // stays bad. Taking off -4 turns -3 into 1.
    f.BinVelocities(0, -3, 10, BAD, BAD).BinVelocities(1, -4, 11, 7, BAD).BinVelocities(2, BAD, BAD, BAD, BAD);
    Output out(1, 2);
    out.Bins(1, 2, 1, 2).request.m_bVelocity = 1;
    out.request.m_nRefType = ASCII_REF_LAYER_MEAN;
    EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE,
                                  "1   2 4   1   2    -4    11     7 -32768\r\n",
                                  "    1     -1  -32768  -32768  \r\n",
                                  "    0      0      0  -32768  \r\n"}));

    // Mean bins that are all bad: no reference, velocities as stored.
    out.Bins(1, 1, 3, 3);
    EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE,
                                  "1   1 4   1   1 -32768 -32768 -32768 -32768\r\n",
                                  "   -3     10  -32768  -32768  \r\n"}));
}

TEST(AsciiOutputTest, ReferenceFollowsTypeCoordinatesAndAvailableData)
{
    // The header holds the reference chosen for the four components, and the line shows bin 1
    // after subtraction. Stored velocities are 100, 200, 300 and 400, so an untouched line means
    // that no usable reference was taken off.
    struct Case {
        const char* name;
        BYTE coord;
        int refType;
        bool bottomTrack;
        bool badBottom; // the first two bottom velocities bad
        bool allBadBottom;
        bool nav;
        WORD validity;
        const char* header;
        const char* line;
    };
    const WORD speedCourse = NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE;
    // In earth coordinates the fourth reference is 0 and bottom track falls back to navigation
    // only when its first three velocities are all missing; one good value keeps bottom track,
    // with the others bad. Navigation needs speed together with course, or the made-good pair. In
    // beam coordinates navigation is never used and the reference prints as bad.
    const Case cases[] = {
        {"none", 0x00, 0, true, false, false, false, 0, "1   1 4   1   1     0     0     0     0\r\n",
         "  100    200    300    400  \r\n"},
        {"unknown type", 0x00, 7, true, false, false, false, 0, "1   1 4   1   1     0     0     0     0\r\n",
         "  100    200    300    400  \r\n"},
        {"earth bottom", 0x18, 1, true, false, false, false, 0, "1   1 4   1   1   100   200   300     0\r\n",
         "    0      0      0    400  \r\n"},
        {"beam without bottom", 0x00, 1, false, false, false, false, 0,
         "1   1 4   1   1 -32768 -32768 -32768 -32768\r\n", "  100    200    300    400  \r\n"},
        {"earth bottom missing, nav speed", 0x18, 1, false, false, false, true, speedCourse,
         "1   1 4   1   1  1000     0     0     0\r\n", " -900    200    300    400  \r\n"},
        {"earth bottom bad, nav made good", 0x18, 1, true, false, true, true, NAV_VALID_MADE_GOOD,
         "1   1 4   1   1     0  -500     0     0\r\n", "  100    700    300    400  \r\n"},
        {"earth bottom missing, nav invalid", 0x18, 1, false, false, false, true, NAV_VALID_SPEED,
         "1   1 4   1   1 -32768 -32768 -32768     0\r\n", "  100    200    300    400  \r\n"},
        {"earth one bottom beam good", 0x18, 1, true, true, false, true, speedCourse,
         "1   1 4   1   1 -32768 -32768   300     0\r\n", "  100    200      0    400  \r\n"},
        {"earth nav without block", 0x18, 3, true, false, false, false, 0,
         "1   1 4   1   1 -32768 -32768 -32768     0\r\n", "  100    200    300    400  \r\n"},
        {"beam nav", 0x00, 4, true, false, false, true, speedCourse,
         "1   1 4   1   1 -32768 -32768 -32768 -32768\r\n", "  100    200    300    400  \r\n"},
        {"earth nav", 0x1F, 4, true, false, false, true, speedCourse, "1   1 4   1   1  1000     0     0     0\r\n",
         " -900    200    300    400  \r\n"},
        {"earth layer", 0x18, 2, true, false, false, false, 0, "1   1 4   1   1   100   200   300     0\r\n",
         "    0      0      0    400  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnsembleOptions o;
        o.coordTransform = c.coord;
        o.bottomTrack = c.bottomTrack;
        EnsembleFactory f(o);
        if (c.badBottom || c.allBadBottom)
            f.BottomVelocity(0, BAD).BottomVelocity(1, BAD);
        // The fourth bottom velocity stays good on purpose of the case: the fallback to navigation
        // must happen even so, since it depends on the first three.
        if (c.allBadBottom)
            f.BottomVelocity(2, BAD);
        if (c.nav) {
            NavBlock nav = Nav(c.validity);
            // Both pairs are filled in each time, so the validity bits alone decide which is used.
            // Speed 1000 at 90 degrees is 1000 east and 0 north, giving 100 - 1000 = -900; 500 at
            // 180 degrees is -500 north, giving 200 + 500 = 700.
            nav.shipSpeed = 1000;
            nav.firstCourse = 16384; // 90 degrees
            nav.speedMadeGood = 500;
            nav.directionMadeGood = 32768; // 180 degrees
            f.Nav(nav);
        }
        Output out(1, 1);
        out.request.m_bVelocity = 1;
        out.request.m_nRefType = c.refType;
        EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE, c.header, c.line}));
    }
}

TEST(AsciiOutputTest, NavigationRecordPrintsOnlyWhatItsValidityBitsCover)
{
    struct Case {
        const char* name;
        bool present;
        WORD validity;
        const char* line;
    };
    // The last two columns are the east and north components. They need speed and course together,
    // so they stay bad when just one of the two is valid, though that one is printed.
    const Case cases[] = {
        {"no block", false, 0, NO_NAVIGATION_LINE},
        // The first-fix bit says nothing about the last fix printed here.
        {"first fix only", true, NAV_VALID_ANY | NAV_VALID_FIRST_FIX, NO_NAVIGATION_LINE},
        {"last fix", true, NAV_VALID_LAST_FIX, "8   162000000  -324000000 -32768 -32768 -32768 -32768\r\n"},
        {"speed", true, NAV_VALID_SPEED, "8  2147483647  2147483647  -1500 -32768 -32768 -32768\r\n"},
        {"course", true, NAV_VALID_FIRST_COURSE, "8  2147483647  2147483647 -32768  35999 -32768 -32768\r\n"},
        {"all", true, NAV_VALID_LAST_FIX | NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE,
         "8   162000000  -324000000  -1500  35999      0  -1500\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnsembleFactory f;
        if (c.present) {
            NavBlock nav = Nav(c.validity);
            // Values unlike the last fix, so printing the wrong position would change the line.
            nav.firstLatitude = 100;
            nav.firstLongitude = 200;
            nav.lastLatitude = 536870912;     // 45 degrees
            nav.lastLongitude = -1073741824;  // -90 degrees
            nav.shipSpeed = -1500;
            // One step short of a full circle: 359.99 degrees once cut to hundredths, printed as
            // 35999 and not rounded up to 36000. With speed -1500 the components come to 0 and
            // -1500.
            nav.firstCourse = 65535;
            f.Nav(nav);
        }
        Output out(1, 1);
        out.request.m_bNavigation = 1;
        EXPECT_EQ(out.Send(f), Block({DEFAULT_TIME_LINE, c.line}));
    }
}

TEST(AsciiOutputTest, PerBeamValuesStopAtTheBeamsAnEnsembleCarries)
{
    struct Case {
        BYTE beams;
        const char* correlation;
        const char* bottom;
    };
    // Five beams are cut to four columns, and the header then says 4 as well. Three beams give
    // three columns, in both the values and the bottom ranges.
    const Case cases[] = {
        {5, "2   1 4   1   1\r\n   120     121     122     123  \r\n",
         "7 2 4\r\n   100     200     300     400  \r\n    20      20      20      20  \r\n"},
        {3, "2   1 3   1   1\r\n   120     121     122  \r\n",
         "7 2 3\r\n   100     200     300  \r\n    20      20      20  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        EnsembleOptions o;
        o.beams = c.beams;
        Output out(1, 1);
        out.request.m_bCorrelation = out.request.m_bBottomTrack = out.request.m_bVelocity = 1;
        // Velocity lines keep four values whatever the beam count.
        const std::string velocity = std::string("1   1 ") + (c.beams == 3 ? "3" : "4") +
                                     "   1   1     0     0     0     0\r\n  100    200    300    400  \r\n";
        EXPECT_EQ(out.Send(EnsembleFactory(o)), Block({DEFAULT_TIME_LINE, velocity.c_str(), c.correlation, c.bottom}));
    }
}

TEST(AsciiOutputTest, BinsAreClampedToTheEnsembleAndKeptInTheRequest)
{
    struct Case {
        int first, last, firstMean, lastMean;
        int wantFirst, wantLast, wantFirstMean, wantLastMean;
    };
    // Reversed output bins are put in order, so 6..2 becomes 2..6, and numbers outside 1..30 move
    // to the nearest end, so 0 and -5 both become 1. Mean bins are limited in the same way but not
    // reordered: 5..3 stays 5..3.
    const Case cases[] = {
        {6, 2, 1, 4, 2, 6, 1, 4},
        {1, 40, 0, 99, 1, 30, 1, 30},
        {0, -5, 31, 30, 1, 1, 30, 30},
        {30, 30, 5, 3, 30, 30, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        Output out(c.first, c.last);
        out.Bins(c.first, c.last, c.firstMean, c.lastMean).request.m_bStatus = 1;
        const std::string block = out.Send(EnsembleFactory());
        EXPECT_EQ(out.request.m_nFirstBin, c.wantFirst);
        EXPECT_EQ(out.request.m_nLastBin, c.wantLast);
        EXPECT_EQ(out.request.m_nFirstMeanBin, c.wantFirstMean);
        EXPECT_EQ(out.request.m_nLastMeanBin, c.wantLastMean);
        char header[64];
        // The first number after the record id is the count of bins, ends included: 2..6 gives 6 -
        // 2 + 1 = 5.
        std::snprintf(header, sizeof header, "5 %3d 4 %3d %3d\r\n", c.wantLast - c.wantFirst + 1, c.wantFirst,
                      c.wantLast);
        std::string expected = Block({DEFAULT_TIME_LINE, header});
        // Removes the end byte that Block added, so the bin lines can follow; the comparison below
        // puts it back.
        expected.pop_back();
        for (int bin = c.wantFirst; bin <= c.wantLast; ++bin)
            expected += "-32768  -32768  -32768  -32768  \r\n"; // no status data type
        EXPECT_EQ(block, expected + '\x03');
    }

    // Later ensembles start from the stored values.
    Output out(6, 2);
    out.request.m_bCorrelation = 1;
    out.Send(EnsembleFactory());
    out.Send(EnsembleFactory());
    EXPECT_EQ(out.request.m_nFirstBin, 2);
    EXPECT_EQ(out.request.m_nLastBin, 6);
}

TEST(AsciiOutputTest, WithEveryRecordOffTheBlockIsTheTimeLineAndBinsStayAsGiven)
{
    Output out(6, 2);
    // Bins that would be corrected if a record used them. With only the time line to print, the
    // formatter must not touch them.
    out.Bins(6, 2, 0, 99);
    EXPECT_EQ(out.Send(EnsembleFactory()), Block({DEFAULT_TIME_LINE}));
    EXPECT_EQ(out.request.m_nFirstBin, 6);
    EXPECT_EQ(out.request.m_nLastBin, 2);
    EXPECT_EQ(out.request.m_nFirstMeanBin, 0);
    EXPECT_EQ(out.request.m_nLastMeanBin, 99);
}

TEST(AsciiOutputTest, WritesOneBlockToEveryOpenDeviceAndSkipsClosedOnes)
{
    RecordingDevice serial;
    // Constructed as closed and placed between two open devices, so skipping it must not end the
    // walk through the list.
    RecordingDevice closed(false);
    RecordingDevice network;
    CIODevice* list[] = {&serial, &closed, &network, nullptr};
    CEns ens;
    EnsembleFactory().BuildInto(ens);
    AsciiOutputRequest request;
    request.m_ppDevices = list;
    request.m_pEns = &ens;
    request.m_nLastBin = 30;
    request.m_bVelocity = request.m_bCorrelation = request.m_bIntensity = request.m_bPercentGood = 1;
    FormatAsciiEnsemble(request);
    // Fatal on purpose, as the checks below read the first write.
    ASSERT_EQ(serial.m_writes.size(), 1u);
    EXPECT_EQ(network.m_writes, serial.m_writes);
    EXPECT_TRUE(closed.m_writes.empty());
    EXPECT_EQ(serial.m_writes[0].front(), '\x02');
    EXPECT_EQ(serial.m_writes[0].back(), '\x03');

    // A failing device keeps its error for the stage and does not stop the others.
    serial.m_writes.clear();
    // Both logs are emptied so that the count below belongs to the second pass alone.
    network.m_writes.clear();
    // This device comes first in the list, so a write reaching the network device proves that the
    // loop carried on after the error.
    serial.m_bFailWrites = true;
    FormatAsciiEnsemble(request);
    EXPECT_EQ(serial.GetError(), IOERR_BAD_DEVICE);
    EXPECT_EQ(network.m_writes.size(), 1u);
}

TEST(AsciiOutputTest, SendsNothingWithoutDevicesOrUsableEnsemble)
{
    // Shared by the calls below and never cleared, so a single check after the fourth call covers
    // them all.
    RecordingDevice device;
    CIODevice* list[] = {&device, nullptr};
    AsciiOutputRequest request;
    request.m_ppDevices = list;
    FormatAsciiEnsemble(request); // no ensemble

    CEns empty; // never loaded: no valid flag, no data types
    request.m_pEns = &empty;
    FormatAsciiEnsemble(request);

    testsupport::Bytes bytes = EnsembleFactory().Build();
    CEns unchecked;
    // The bytes are those of a well-formed ensemble, so the missing confirmation is the only thing
    // that can hold the output back.
    BYTE* p = unchecked.alloc_buffer(static_cast<WORD>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), p); // checksum never confirmed
    request.m_pEns = &unchecked;
    FormatAsciiEnsemble(request);

    EnsembleOptions o;
    o.secondSet = true;
    EnsembleFactory noLeaders(o);
    // Both sets must lose their fixed leader, because an ensemble with one complete set is still
    // formatted from that set.
    noLeaders.Remove(DT_FIXED_LEADER).Remove(DT_FIXED_LEADER_2);
    CEns leaderless;
    noLeaders.BuildInto(leaderless);
    request.m_pEns = &leaderless;
    FormatAsciiEnsemble(request);
    EXPECT_TRUE(device.m_writes.empty());

    CEns good;
    EnsembleFactory().BuildInto(good);
    request.m_pEns = &good;
    // The list pointer itself is null here, not a list with no entries, while the ensemble is a
    // good one.
    request.m_ppDevices = nullptr;
    FormatAsciiEnsemble(request);
    EXPECT_TRUE(device.m_writes.empty());
}
