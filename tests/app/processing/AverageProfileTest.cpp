// The averaged profiles: means and their rounding, percent good and its
// screen, the reference layer, the narrow-band deviation screen and the
// cells below the bottom.

#include "tests/app/processing/AverageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace avgtest;

namespace {

// Feeds small sets of synthetic ensembles through the averaging stage and checks the profile
// fields of the ensemble it builds. A test sets m_options, makes ensembles, overwrites chosen
// cells with SetCell and hands everything to AverageOf, which starts with the first ensemble,
// accumulates the others and builds the result into a copy of the last one unless a closing
// ensemble is passed. The fixture's constructor switches the screens and the reference layer off,
// so a test turns on just what it examines, before the TestAverage is constructed. Derived
// fixtures add parameters or a reference layer. Expected values are worked out by hand from the
// cells written.
class AverageProfileTest : public ::testing::Test {
protected:
    AverageProfileTest() { PlainOptions(m_options); }

    // Ensembles one second apart from 10:00:00. Every cell starts as a four-beam solution with the
    // factory's default velocities, so a test writes only the cells it cares about.
    std::vector<EnsembleFactory> Ensembles(int count, EnsembleOptions o = EarthOptions())
    {
        std::vector<EnsembleFactory> list;
        for (int i = 0; i < count; ++i)
            list.push_back(EarthEnsemble(AfterTen(i), o));
        return list;
    }

    COptions m_options;
};

TEST_F(AverageProfileTest, MeansRoundHalfAwayFromZeroAndBytesRoundUpFromHalf)
{
    auto list = Ensembles(2);
    // The sums are odd on purpose: 101.5 becomes 102, -101.5 becomes -102, 7.5 becomes 8 and 1.5
    // becomes 2. Truncation, or rounding halves upward for negative values, would fail on one of
    // them.
    SetCell(list[0], 4, Cell::FourBeam, 101, -101, 7, 1);
    SetCell(list[1], 4, Cell::FourBeam, 102, -102, 8, 2);
    list[0].Correlation(4, 0, 120).Correlation(4, 1, 120).Amplitude(4, 2, 0);
    list[1].Correlation(4, 0, 121).Correlation(4, 1, 120).Amplitude(4, 2, 90);
    // A bad east velocity is left out of its cell's mean.
    SetCell(list[0], 5, Cell::FourBeam, BAD, 10, 10, 10);
    SetCell(list[1], 5, Cell::FourBeam, 300, 20, 20, 20);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    EXPECT_EQ(VelocitiesOf(out, 4), (std::array<SHORT, 4>{102, -102, 8, 2}));
    // A bad component drops only itself: east is the single sample 300, while the other three
    // still average both ensembles, (10 + 20) / 2 = 15.
    EXPECT_EQ(VelocitiesOf(out, 5), (std::array<SHORT, 4>{300, 15, 15, 15}));
    CProfile p;
    out >> p;
    EXPECT_EQ(p.m_correlation.GetValue(4, 0), 121); // 120.5 + 0.5
    EXPECT_EQ(p.m_correlation.GetValue(4, 1), 120);
    // Counting the zero would give 45.
    EXPECT_EQ(p.m_amplitude.GetValue(4, 2), 90); // zero samples are not counted
    EXPECT_EQ(PingsOf(out), 2);
    EXPECT_TRUE(out.is_valid());
}

struct PercentGoodCase {
    std::string name;
    // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by name
    // instead of as a dump of the struct's bytes.
    friend void PrintTo(const PercentGoodCase& c, std::ostream* os) { *os << c.name; }
    std::array<Cell, 4> cells; // the cell in each of four ensembles
    bool screen;
    // Expected shares in earth coordinates: index 0 holds the three-beam share, 2 the bad share
    // and 3 the four-beam share. Index 1 stays 0 in each case here.
    std::array<BYTE, 4> percentGood;
    SHORT east;  // averaged; east velocities are 100, 200, 300, 400
    SHORT error; // averaged; error velocities are 10, 20, 30, 40
};

// WithParamInterface is used rather than TestWithParam because the fixture already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class AveragePercentGoodTest : public AverageProfileTest, public ::testing::WithParamInterface<PercentGoodCase> {};

TEST_P(AveragePercentGoodTest, SharesOfTheAveragedEnsemblesAndTheScreen)
{
    const PercentGoodCase& c = GetParam();
    m_options.PRPctGoodScreenEnable = c.screen;
    m_options.PRPctGoodThreshold = 50;
    auto list = Ensembles(4);
    // Every ensemble has its own east and error value, so the mean shows which ones were counted:
    // good cells in the first two give (100 + 200) / 2 = 150. SetCell ignores the velocities for a
    // bad cell and the error for a three-beam one.
    for (int i = 0; i < 4; ++i)
        SetCell(list[i], 7, c.cells[i], static_cast<SHORT>(100 * (i + 1)), 0, 0, static_cast<SHORT>(10 * (i + 1)));
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    // The shares are reported even where the screen rejects the cell: one good ensemble in four
    // gives 0, 0, 75, 25 next to bad velocities.
    EXPECT_EQ(PercentGoodOf(out, 7), c.percentGood);
    EXPECT_EQ(VelocitiesOf(out, 7)[0], c.east);
    EXPECT_EQ(VelocitiesOf(out, 7)[3], c.error);
    CFixedLeader fl;
    out >> fl;
    // The threshold is written to the averaged fixed leader only when the screen is on; otherwise
    // the field reads 0.
    EXPECT_EQ(fl.GetPercentGoodMin(), c.screen ? 50 : 0);
}

using C = Cell;
// East is screened on three-beam plus four-beam shares, error on the four-beam share alone. In
// ThreeBeamCountsForEastNotError east has 25 + 25 = 50 and passes, while error has 25 and becomes
// bad although one sample of 20 exists. With only three-beam cells there is no error sample at
// all, so it is bad even without the screen.
INSTANTIATE_TEST_SUITE_P(
    Cells, AveragePercentGoodTest,
    ::testing::Values(
        PercentGoodCase{"AllFourBeam", {C::FourBeam, C::FourBeam, C::FourBeam, C::FourBeam}, true, {0, 0, 0, 100}, 250, 25},
        // 50 is not below a threshold of 50.
        PercentGoodCase{"GoodInTwoOfFourPassesAt50", {C::FourBeam, C::FourBeam, C::Bad, C::Bad}, true, {0, 0, 50, 50}, 150, 15},
        PercentGoodCase{"GoodInOneOfFourFailsAt50", {C::FourBeam, C::Bad, C::Bad, C::Bad}, true, {0, 0, 75, 25}, BAD, BAD},
        PercentGoodCase{"GoodInOneOfFourWithoutScreen", {C::FourBeam, C::Bad, C::Bad, C::Bad}, false, {0, 0, 75, 25}, 100, 10},
        PercentGoodCase{"ThreeBeamCountsForEastNotError", {C::ThreeBeam, C::FourBeam, C::Bad, C::Bad}, true, {25, 0, 50, 25}, 150, BAD},
        PercentGoodCase{"OnlyThreeBeamHasNoError", {C::ThreeBeam, C::ThreeBeam, C::ThreeBeam, C::ThreeBeam}, false, {100, 0, 0, 0}, 250, BAD},
        PercentGoodCase{"NeverGood", {C::Bad, C::Bad, C::Bad, C::Bad}, false, {0, 0, 100, 0}, BAD, BAD}),
    [](const ::testing::TestParamInfo<PercentGoodCase>& info) { return info.param.name; });

TEST_F(AverageProfileTest, NarrowBandSetUsesItsOwnPercentGoodScreen)
{
    m_options.SecondBandPRPctGoodScreenEnable = TRUE;
    m_options.SecondBandPRPctGoodThreshold = 60;
    EnsembleOptions o = EarthOptions();
    o.secondSet = true;
    auto list = Ensembles(2, o);
    // Both sets get the same bad cell, so a difference between their results can come only from
    // the options. The broad band screen stays off, as PlainOptions left it.
    for (int set : {0, 1})
        SetCell(list[1], 2, Cell::Bad, 0, 0, 0, 0, set);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    // Good in half the ensembles: below 60 only for the narrow band.
    EXPECT_NE(VelocitiesOf(out, 2, TRUE)[0], BAD);
    EXPECT_EQ(VelocitiesOf(out, 2, FALSE)[0], BAD);
    // Each set has its own fixed leader; FALSE selects the second one, where the narrow band
    // threshold is recorded.
    CFixedLeader narrow(FALSE);
    out >> narrow;
    EXPECT_EQ(narrow.GetPercentGoodMin(), 60);
}

// With beam velocities the four percent-good bytes no longer stand for kinds of solution. Each
// gives the share of ensembles in which that beam's velocity was good.
TEST_F(AverageProfileTest, BeamCoordinatePercentGoodIsEachBeamsShare)
{
    EnsembleOptions o;
    o.coordTransform = 0x00;
    std::vector<EnsembleFactory> list;
    for (int i = 0; i < 4; ++i) {
        o.clock = AfterTen(i);
        // Built from the factory directly, because EarthEnsemble would write the four-beam pattern
        // 0, 0, 0, 100 into every cell.
        list.emplace_back(o);
    }
    list[2].Velocity(3, 1, BAD);
    list[3].Velocity(3, 1, BAD).Velocity(3, 3, BAD);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    // Beam 1 is bad in two of four ensembles, giving 50, and beam 3 in one of four, giving 75.
    EXPECT_EQ(PercentGoodOf(out, 3), (std::array<BYTE, 4>{100, 50, 100, 75}));
    // The remaining ensembles all hold the same default velocity, so their mean is that value
    // unchanged.
    EXPECT_EQ(VelocitiesOf(out, 3)[1], DefaultVelocity(3, 1));
}

// Cells 2 to 9 are the reference layer (bins 3 to 10); cell 20 lies outside.
class AverageRefLayerTest : public AverageProfileTest {
protected:
    AverageRefLayerTest()
    {
        // Runs after the base constructor, whose PlainOptions call switches the layer off; here it
        // is switched on again.
        m_options.EnableRefLayerAvg = TRUE;
        m_options.RefLayerStartBin = 3;
        m_options.RefLayerEndBin = 10;
    }

    // Gives a run of cells one east velocity, so the layer's mean is that same number and can be
    // used directly in hand calculations. The default range is exactly the reference layer.
    static void Layer(EnsembleFactory& f, SHORT east, int first = 2, int last = 9)
    {
        for (int bin = first; bin <= last; ++bin)
            SetCell(f, bin, Cell::FourBeam, east, 0, 0, 0);
    }
};

// Only the first ensemble has cell 20, so a plain mean would return its 500 and carry over that
// ensemble's own layer velocity of 100 instead of the interval's 200.
TEST_F(AverageRefLayerTest, CellMissingInOneEnsembleGetsTheIntervalsMeanReferenceBack)
{
    auto list = Ensembles(2);
    Layer(list[0], 100);
    Layer(list[1], 300);
    SetCell(list[0], 20, Cell::FourBeam, 500, 0, 0, 0);
    SetCell(list[1], 20, Cell::Bad, 0, 0, 0, 0);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    // (500 - 100) relative to the layer, plus the layer's mean (100 + 300) / 2.
    EXPECT_EQ(VelocitiesOf(out, 20)[0], 600);
    // Inside the layer every ensemble is its own reference: the plain mean.
    EXPECT_EQ(VelocitiesOf(out, 5)[0], 200);
}

// An ensemble without a good reference cannot be made relative, so its 900 in cell 20 must not
// count; a plain mean would give 700.
TEST_F(AverageRefLayerTest, UnusableLayerLeavesTheEnsemblesVelocitiesOutButNotItsEchoes)
{
    auto list = Ensembles(2);
    Layer(list[0], 100);
    for (int bin = 2; bin <= 9; ++bin)
        SetCell(list[1], bin, Cell::Bad, 0, 0, 0, 0);
    SetCell(list[0], 20, Cell::FourBeam, 500, 0, 0, 0);
    SetCell(list[1], 20, Cell::FourBeam, 900, 0, 0, 0);
    list[0].Correlation(20, 0, 100);
    list[1].Correlation(20, 0, 200);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    // Only the first ensemble contributes to the velocity and the reference: (500 - 100) + 100 =
    // 500.
    EXPECT_EQ(VelocitiesOf(out, 20)[0], 500);
    // The second ensemble's cell was written as four-beam, yet it is counted in the bad share
    // because its velocities were left out.
    EXPECT_EQ(PercentGoodOf(out, 20), (std::array<BYTE, 4>{0, 0, 50, 50}));
    CProfile p;
    out >> p;
    // Correlation needs no reference, so both ensembles count: (100 + 200) / 2.
    EXPECT_EQ(p.m_correlation.GetValue(20, 0), 150);
}

struct RefBinsCase {
    std::string name;
    friend void PrintTo(const RefBinsCase& c, std::ostream* os) { *os << c.name; }
    int startBin;
    int endBin;
    bool usable;
};

class AverageRefBinsTest : public AverageRefLayerTest, public ::testing::WithParamInterface<RefBinsCase> {};

// With a single ensemble the layer's mean is subtracted and added back unchanged, so a usable
// layer returns the default velocity. An unusable one leaves no velocity to average, and the cell
// is bad.
TEST_P(AverageRefBinsTest, BinsAreKeptToTheCellsTheEnsembleHas)
{
    m_options.RefLayerStartBin = GetParam().startBin;
    m_options.RefLayerEndBin = GetParam().endBin;
    auto list = Ensembles(1);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);
    // Cell 15 lies outside each of the usable layers in the table, so its result depends on the
    // reference having been found.
    const SHORT east = VelocitiesOf(out, 15)[0];
    if (GetParam().usable)
        EXPECT_EQ(east, DefaultVelocity(15, 0));
    else
        EXPECT_EQ(east, BAD);
}

// The ensembles have 30 cells: bins 25 to 300 are cut to 25 to 30, and -4 to 2 to 1 to 2. Bins 31
// to 40 hold no cell, and a start after the end is not swapped.
INSTANTIATE_TEST_SUITE_P(Bins, AverageRefBinsTest,
                         ::testing::Values(RefBinsCase{"Default3To10", 3, 10, true},
                                           RefBinsCase{"EndPastTheLastCell", 25, 300, true},
                                           RefBinsCase{"StartBelowOne", -4, 2, true},
                                           RefBinsCase{"StartPastTheLastCell", 31, 40, false},
                                           RefBinsCase{"StartAfterEnd", 10, 3, false}),
                         [](const ::testing::TestParamInfo<RefBinsCase>& info) { return info.param.name; });

struct DeviationCase {
    std::string name;
    friend void PrintTo(const DeviationCase& c, std::ostream* os) { *os << c.name; }
    bool enabled;
    int factor; // SecondBandPRErrorStdThreshold
    // The vector's length also sets how many ensembles are averaged.
    std::vector<SHORT> errors; // error velocity of the cell per ensemble; BAD: a bad cell
    bool rejected;
};

class AverageDeviationTest : public AverageProfileTest, public ::testing::WithParamInterface<DeviationCase> {};

// Cells of 400 cm: the expected deviation is 552.345 / 4 + 4.873 cm/s, so a
// factor of 2 gives a limit of 2.859 m/s on the error velocity's deviation.
TEST_P(AverageDeviationTest, NarrowBandCellsWithScatteredErrorVelocityBecomeBad)
{
    const DeviationCase& c = GetParam();
    m_options.SecondBandPRStdScreenEnable = c.enabled;
    m_options.SecondBandPRErrorStdThreshold = c.factor;
    EnsembleOptions o = EarthOptions();
    o.secondSet = true;
    // The limit depends on the cell length, so the table's expectations hold only for this value.
    o.binLength = 400;
    auto list = Ensembles(static_cast<int>(c.errors.size()), o);
    // Both sets get identical scatter, so the unchanged broad band cell at the end shows that the
    // screen touches the narrow band alone.
    for (size_t i = 0; i < c.errors.size(); ++i)
        for (int set : {0, 1}) {
            if (c.errors[i] == BAD)
                SetCell(list[i], 6, Cell::Bad, 0, 0, 0, 0, set);
            else
                SetCell(list[i], 6, Cell::FourBeam, 250, 250, 250, c.errors[i], set);
        }
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    const auto narrow = VelocitiesOf(out, 6, FALSE);
    if (c.rejected) {
        EXPECT_EQ(narrow, (std::array<SHORT, 4>{BAD, BAD, BAD, BAD}));
        // Unlike the percent-good screen, this one clears the shares along with the velocities.
        EXPECT_EQ(PercentGoodOf(out, 6, FALSE), (std::array<BYTE, 4>{0, 0, 0, 0}));
    } else {
        EXPECT_EQ(narrow[0], 250);
    }
    // The broad band set is never screened this way.
    EXPECT_EQ(VelocitiesOf(out, 6, TRUE)[0], 250);
}

// Velocities are in mm/s and the deviation divides by n - 1: for 3000 and -3000 it is sqrt(2 x
// 3000 x 3000 / 1) = 4243. Dividing by n would give 3000, and 2000 instead of 2828 for the second
// case. A factor of 0 makes the limit 0, yet a cell with a single good sample is kept.
INSTANTIATE_TEST_SUITE_P(
    Deviation, AverageDeviationTest,
    ::testing::Values(DeviationCase{"DeviationAboveTheLimit", true, 2, {3000, -3000}, true},   // 4.24 m/s
                      DeviationCase{"DeviationBelowTheLimit", true, 2, {2000, -2000}, false},  // 2.83 m/s
                      DeviationCase{"SmallerFactor", true, 1, {2000, -2000}, true},            // limit 1.43 m/s
                      DeviationCase{"ScreenOff", false, 2, {3000, -3000}, false},
                      DeviationCase{"OneSampleHasNoDeviation", true, 0, {3000, BAD}, false}),
    [](const ::testing::TestParamInfo<DeviationCase>& info) { return info.param.name; });

struct BelowBottomCase {
    std::string name;
    friend void PrintTo(const BelowBottomCase& c, std::ostream* os) { *os << c.name; }
    bool enabled;
    // 0 takes the angle from the fixed leader, 1 takes manualBeamAngle.
    int beamAngleSource;
    double manualBeamAngle;
    BYTE profilingMode;
    DWORD range;   // cm, every beam
    int firstBad;  // first cell marked; the cell count when none
};

class AverageBelowBottomTest : public AverageProfileTest, public ::testing::WithParamInterface<BelowBottomCase> {};

// Cells of 400 cm, blank 176 cm, pulse 400 cm, transmit lag 400 cm; the
// fixed leader's beam angle is 30 degrees.
TEST_P(AverageBelowBottomTest, CellsBeyondTheAveragedBottomAreMarkedBad)
{
    const BelowBottomCase& c = GetParam();
    m_options.PRMarkBadBelowBottom = c.enabled;
    m_options.BeamAngleSrc = c.beamAngleSource;
    m_options.ManualBeamAngle = c.manualBeamAngle;
    // Ten cells, which is why a firstBad of 10 in the table means that no cell is marked.
    EnsembleOptions o = EarthOptions(10);
    o.profilingMode = c.profilingMode;
    o.transmitLag = 400;
    auto list = Ensembles(2, o);
    // Both ensembles get the same range in all four beams, so the averaged bottom equals the
    // case's range.
    for (EnsembleFactory& f : list)
        for (int k = 0; k < 4; ++k)
            f.BottomRange(k, c.range);
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list);

    for (int bin = 0; bin < 10; ++bin) {
        SCOPED_TRACE(bin);
        if (bin < c.firstBad) {
            EXPECT_EQ(VelocitiesOf(out, bin)[0], DefaultVelocity(bin, 0));
            EXPECT_EQ(PercentGoodOf(out, bin)[3], 100);
        } else {
            EXPECT_EQ(VelocitiesOf(out, bin), (std::array<SHORT, 4>{BAD, BAD, BAD, BAD}));
            EXPECT_EQ(PercentGoodOf(out, bin), (std::array<BYTE, 4>{0, 0, 0, 0}));
        }
    }
}

// The quotient is cut to a whole cell index, not rounded: 2.89 makes cell 2 the first bad one. A
// range of 500 gives (433 - 976) / 400 = -1.36, so every cell is bad, while 20000 gives about
// 40.9, past the last cell. A range of 0 would also come out negative, but it counts as no bottom
// and nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    BelowBottom, AverageBelowBottomTest,
    ::testing::Values(
        // (cos 30 x 2000 - 176 - 400 - 400) / 400 = 1.89
        BelowBottomCase{"LeaderBeamAngle", true, 0, 0.0, 1, 2000, 1},
        // (cos 20 x 2000 - 976) / 400 = 2.26
        BelowBottomCase{"ManualBeamAngle", true, 1, 20.0, 1, 2000, 2},
        // Mode 5 leaves the lag out: (1732.05 - 576) / 400 = 2.89
        BelowBottomCase{"ModeWithoutTransmitLag", true, 0, 0.0, 5, 2000, 2},
        // Far below the last cell, or a negative first cell from a shallow bottom.
        BelowBottomCase{"BottomBeyondTheProfile", true, 0, 0.0, 1, 20000, 10},
        BelowBottomCase{"BottomAboveTheFirstCell", true, 0, 0.0, 1, 500, 0},
        BelowBottomCase{"NoRange", true, 0, 0.0, 1, 0, 10},
        BelowBottomCase{"Off", false, 0, 0.0, 1, 2000, 10}),
    [](const ::testing::TestParamInfo<BelowBottomCase>& info) { return info.param.name; });

TEST_F(AverageProfileTest, KeepsWhatItDoesNotAverageFromTheBufferItIsBuiltIn)
{
    EnsembleOptions o = EarthOptions();
    o.status = true;
    auto list = Ensembles(2, o);
    EnsembleFactory closing = EarthEnsemble(AfterTen(70), o);
    // These values exist only in the closing ensemble, which is not accumulated, so finding them
    // in the result shows that they came from the buffer the average is built in.
    closing.Status(3, 2, 0x5A).SetWord(DT_FIXED_LEADER, 4, 0x1234).Add(0x7100, {1, 2, 3, 4});
    TestAverage avg(m_options, 60.0);
    CEns out = AverageOf(avg, list, &closing);

    CProfile p;
    out >> p;
    EXPECT_EQ(p.m_status.GetValue(3, 2), 0x5A);
    CFixedLeader fl;
    out >> fl;
    EXPECT_EQ(fl.GetSystemConfig(), 0x1234);
    const BYTE* extra = out.find_data_type(0x7100);
    ASSERT_NE(extra, nullptr);
    // The data starts at index 2, after the two-byte data type ID, so the four added bytes sit at
    // 2 to 5.
    EXPECT_EQ(extra[2], 1);
    EXPECT_EQ(extra[5], 4);
    EXPECT_TRUE(out.is_valid());
}

} // namespace

// Averages the same data twice per profiling mode, once as the first set and once as a second set
// with no first set present, and expects equal results. The fixture's m_options is not used.
TEST_F(AverageProfileTest, ASecondSetAloneIsAveragedAsTheSameSetSentFirst)
{
    for (BYTE mode : {BYTE{1}, BYTE{10}}) {
        std::vector<DataType> averaged[2];
        for (int lone = 0; lone < 2; ++lone) {
            EnsembleOptions o = EarthOptions(5);
            // The second set needs the same cell count and mode as the first, or the two runs
            // would differ in shape.
            o.secondSetBins = o.bins;
            o.profilingMode = o.secondSetProfilingMode = mode;
            o.firstSet = lone == 0;
            std::vector<EnsembleFactory> ensembles;
            for (int i = 0; i < 3; ++i) {
                EnsembleFactory f = EarthEnsemble(AfterTen(i), o);
                // Velocities vary by ensemble and cell, and cell 2 is bad in the middle ensemble,
                // so sums, counts and shares all take part in the comparison. The last argument,
                // lone, doubles as the index of the set written.
                for (int bin = 0; bin < o.bins; ++bin)
                    SetCell(f, bin, bin == 2 && i == 1 ? Cell::Bad : Cell::FourBeam, SHORT(100 * i + bin),
                            SHORT(-50 * i), SHORT(7), SHORT(3 - i), lone);
                ensembles.push_back(std::move(f));
            }
            // The default options: every screen and the reference layer on.
            const COptions defaults;
            TestAverage avg(defaults, 60.0);
            CEns out = AverageOf(avg, ensembles);
            ASSERT_TRUE(out.is_valid());
            averaged[lone] = DataTypesOf(out);
        }
        // The first run's data types pass through AsSecondSet before the comparison, since the two
        // sets are stored under different types. The mode is cast because a BYTE would be streamed
        // as a character.
        EXPECT_EQ(AsSecondSet(averaged[0]), averaged[1]) << int(mode);
    }
}
