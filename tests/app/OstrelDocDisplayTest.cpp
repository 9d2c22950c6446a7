/*
 * Tests how a document prepares data for display: subtracting a reference velocity from an
 * ensemble, averaging a water layer, converting scales between units, and deciding whether a ship
 * track is on show. The velocity tests build an ensemble with known numbers, copy its profiles
 * out, let the document change the ensemble in place and compare with a result worked out
 * separately. The scale and track tests need a document with a view, because these settings live
 * in the child frame. Velocities are in mm/s.
 */
#include "tests/app/DocTestSupport.h"

#include "core/Constants.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "tests/support/EnsembleFactory.h"

#include <array>
#include <optional>

using doctest::DocFixture;
using doctest::FakeChildFrame;
using testsupport::DefaultNavBlock;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

namespace {

// The two coordinate values the tests write into a fixed leader. Profiles in earth coordinates get
// the reference subtracted; those in beam coordinates are left alone.
constexpr BYTE kBeam = 0x00;
constexpr BYTE kEarth = 0x18;
constexpr SHORT kBad = BAD_VELOCITY;

using Reference = std::array<LONG, 3>;

// Four bins of broad band data (bin b, beam k: 100 k + 100 + b, one cell
// bad) and, when asked, three bins of a second set (-(100 k + 100 + b)).
struct EnsembleShape {
    BYTE firstCoord = kEarth;
    bool second = false;
    BYTE secondCoord = kEarth;
    bool firstSet = true;
    bool bottomTrack = true;
    std::optional<NavBlock> nav;
};

// Builds the ensemble that the shape describes. The parts are set on the factory first and turned
// into an ensemble by BuildInto at the end, so a change to the factory after that call would have
// no effect.
CEns MakeEnsemble(const EnsembleShape& shape)
{
    EnsembleOptions o;
    o.bins = 4;
    o.coordTransform = shape.firstCoord;
    o.secondSet = shape.second;
    o.secondSetBins = 3;
    o.bottomTrack = shape.bottomTrack;
    EnsembleFactory f(o);
    for (int b = 0; b < 4; ++b)
        f.BinVelocities(b, SHORT(100 + b), SHORT(200 + b), SHORT(300 + b), SHORT(400 + b));
    // Indices count from 0, so this is bin 3 of beam 2, which would have held 202. It shows that
    // means skip bad cells and that a subtraction leaves them bad.
    f.Velocity(2, 1, kBad);
    if (shape.second) {
        // The coordinate option above covers the first set; the second set's leader is written
        // directly.
        f.SetByte(DT_FIXED_LEADER_2, 25, shape.secondCoord);
        for (int b = 0; b < 3; ++b)
            f.BinVelocities(b, SHORT(-100 - b), SHORT(-200 - b), SHORT(-300 - b), SHORT(-400 - b), 1);
    }
    // Removing its fixed leader takes the first set out of use, which makes the water layer fall
    // back to the second set.
    if (!shape.firstSet)
        f.Remove(DT_FIXED_LEADER);
    if (shape.bottomTrack) {
        // Bottom and layer values differ in size and sign, so taking one for the other shows at
        // once. The fourth value of each must not turn up in any reference, which has three
        // components.
        const SHORT bottom[4] = {500, -600, 70, 9};
        const SHORT layer[4] = {-50, 60, -7, 1};
        for (int k = 0; k < 4; ++k) {
            f.BottomVelocity(k, bottom[k]);
            f.RefLayerVelocity(k, layer[k]);
        }
    }
    if (shape.nav)
        f.Nav(*shape.nav);
    CEns ens;
    f.BuildInto(ens);
    return ens;
}

// Every velocity of a set, bin by bin.
std::vector<SHORT> Velocities(CEns& ens, BOOL firstSet)
{
    // The flag picks the set that the profile reads from the ensemble: TRUE the first, FALSE the
    // second.
    CProfile p(firstSet);
    ens >> p;
    std::vector<SHORT> v;
    for (int b = 0; b < p.GetBinCount(); ++b)
        for (int k = 0; k < 4; ++k)
            v.push_back(p.m_velocity.GetVelocity(b, k));
    return v;
}

// Works out the expected profile without the document's code. A bad cell stays bad, and a bad
// reference component makes that component bad in all bins.
std::vector<SHORT> Subtracted(const std::vector<SHORT>& before, const Reference& ref)
{
    std::vector<SHORT> v = before;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The list runs bin by bin with four values each, so index 6 is the third value of the
        // second bin. The fourth value has no reference and stays as it is.
        const int beam = static_cast<int>(i % 4);
        const LONG r = beam < 3 ? ref[beam] : 0;
        if (r == kBad)
            v[i] = kBad;
        else if (v[i] != kBad)
            v[i] = static_cast<SHORT>(v[i] - r);
    }
    return v;
}

// The reference is the ship's velocity with its sign turned. 1500 due east gives {-1500, 0, 0},
// and subtracting that adds the ship's motion back: 100 becomes 1600.
NavBlock SpeedAndCourse()
{
    NavBlock nav = DefaultNavBlock();
    nav.shipSpeed = 1500;      // mm/s
    nav.firstCourse = 0x4000;  // 90 degrees: due east
    nav.validity = NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE;
    return nav;
}

// Due south is a north component of -2000, so the reference becomes +2000 in the second place.
NavBlock MadeGood()
{
    NavBlock nav = DefaultNavBlock();
    nav.speedMadeGood = 2000;
    nav.directionMadeGood = 0x8000; // 180 degrees: due south
    nav.validity = NAV_VALID_MADE_GOOD;
    return nav;
}

// 1193 position counts of longitude along the equator in 10 s: 1.1132 m/s east.
NavBlock DeltaPosition()
{
    // The 100000 time counts are the 10 s named above. The resulting 1.1132 m/s east appears in
    // the table as -1113.
    NavBlock nav = DefaultNavBlock();
    nav.firstFixTime = 0;
    nav.lastFixTime = 100000;
    nav.firstLongitude = 0;
    nav.lastLongitude = 1193;
    nav.validity = NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    return nav;
}

// m_doc has no views. That is enough for the velocity tests and serves as the case without a frame
// in the scale test.
class OstrelDocDisplayTest : public DocFixture {
protected:
    COstrelDoc m_doc;
};

} // namespace

TEST_F(OstrelDocDisplayTest, ReferenceVelocityIsSubtractedFromEarthProfiles)
{
    struct Case {
        const char* name;
        int select;
        EnsembleShape shape;
        std::optional<Reference> reference; // none: the ensemble stays as it is
    };
    // The shapes vary one thing at a time: no bottom track, a second set, a first set in beam
    // coordinates, and a second set alone.
    EnsembleShape noBottom;
    noBottom.bottomTrack = false;
    EnsembleShape both;
    both.second = true;
    EnsembleShape beamFirst;
    beamFirst.second = true;
    beamFirst.firstCoord = kBeam;
    EnsembleShape secondOnly;
    secondOnly.second = true;
    secondOnly.firstSet = false;
    auto withNav = [](NavBlock nav) {
        EnsembleShape s;
        s.second = true;
        s.nav = nav;
        return s;
    };
    // The speed and direction are still there, but no validity bit is set, so they must not be
    // used.
    NavBlock invalidMadeGood = MadeGood();
    invalidMadeGood.validity = 0;

    // A missing or invalid source leaves the ensemble unchanged, while an unknown selection
    // subtracts zeros, which comes to the same values. In the water layer row the second component
    // is 201, not 202, because bin 3 of that beam is bad and only bin 2 counts.
    const Case cases[] = {
        {"none", REF_VEL_NONE, both, std::nullopt},
        {"delta position without a block", REF_VEL_DELTA_POSITION, both, std::nullopt},
        {"speed without a block", REF_VEL_SPEED_COURSE, both, std::nullopt},
        {"delta position", REF_VEL_DELTA_POSITION, withNav(DeltaPosition()), Reference{-1113, 0, 0}},
        {"speed and course", REF_VEL_SPEED_COURSE, withNav(SpeedAndCourse()), Reference{-1500, 0, 0}},
        {"made good", REF_VEL_MADE_GOOD, withNav(MadeGood()), Reference{0, 2000, 0}},
        {"made good not valid", REF_VEL_MADE_GOOD, withNav(invalidMadeGood), std::nullopt},
        {"bottom track", REF_VEL_BOTTOM_TRACK, both, Reference{500, -600, 70}},
        {"water track", REF_VEL_WATER_TRACK, both, Reference{-50, 60, -7}},
        {"bottom track absent", REF_VEL_BOTTOM_TRACK, noBottom, std::nullopt},
        {"water track absent", REF_VEL_WATER_TRACK, noBottom, std::nullopt},
        // Bins 2 and 3 of the broad band set: (101 + 102) / 2 rounds up.
        {"water layer", REF_VEL_WATER_LAYER, both, Reference{102, 201, 302}},
        // Without a broad band set, the second set's bins 2 and 3.
        {"water layer of the second set", REF_VEL_WATER_LAYER, secondOnly, Reference{-102, -202, -302}},
        {"unknown selection", 9, both, Reference{0, 0, 0}},
        {"beam coordinates stay", REF_VEL_BOTTOM_TRACK, beamFirst, Reference{500, -600, 70}},
    };
    // The layer limits count bins from 1. They stay the same for all rows and matter to the water
    // layer selection alone.
    m_doc.m_pOptions->VelRefLayerStartBin = 2;
    m_doc.m_pOptions->VelRefLayerEndBin = 3;
    for (const Case& c : cases) {
        m_doc.m_pOptions->RefVelSelect = c.select;
        CEns ens = MakeEnsemble(c.shape);
        // Copied before the call, because ApplyReferenceVelocity writes into the ensemble itself.
        const std::vector<SHORT> first = Velocities(ens, TRUE);
        const std::vector<SHORT> second = Velocities(ens, FALSE);
        m_doc.ApplyReferenceVelocity(ens);
        EXPECT_TRUE(ens.is_valid()) << c.name;
        if (!c.reference) {
            EXPECT_EQ(Velocities(ens, TRUE), first) << c.name;
            EXPECT_EQ(Velocities(ens, FALSE), second) << c.name;
            continue;
        }
        const bool firstEarth = c.shape.firstCoord == kEarth;
        // The sets are judged separately: with the first in beam coordinates it stays as it was,
        // while the second, in earth coordinates, is still corrected.
        EXPECT_EQ(Velocities(ens, TRUE), firstEarth ? Subtracted(first, *c.reference) : first) << c.name;
        EXPECT_EQ(Velocities(ens, FALSE), Subtracted(second, *c.reference)) << c.name;
    }
}

TEST_F(OstrelDocDisplayTest, BadReferenceComponentMarksThatComponentBad)
{
    m_doc.m_pOptions->RefVelSelect = REF_VEL_BOTTOM_TRACK;
    EnsembleOptions o;
    o.bins = 4;
    o.coordTransform = kEarth;
    EnsembleFactory f(o);
    // The third component is bad while the others are good, so {10, 20} must still be subtracted
    // from the first two.
    f.BottomVelocity(0, 10).BottomVelocity(1, 20).BottomVelocity(2, kBad).BottomVelocity(3, 0);
    CEns ens;
    f.BuildInto(ens);
    const std::vector<SHORT> before = Velocities(ens, TRUE);
    m_doc.ApplyReferenceVelocity(ens);
    EXPECT_EQ(Velocities(ens, TRUE), Subtracted(before, Reference{10, 20, kBad}));
    // Looks at the third component directly as well, so the test does not rest on the helper's
    // arithmetic alone.
    CProfile p(TRUE);
    ens >> p;
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(p.m_velocity.GetVelocity(b, 2), kBad);
}

TEST_F(OstrelDocDisplayTest, WaterLayerMeanCoversTheClampedBinsOfOneSet)
{
    struct Case {
        // Both limits count from 1 and are clamped to the bins of the chosen set: 3 to 5 becomes 3
        // to 4 with four bins, giving (102 + 103) / 2 = 102.5, rounded to 103. In beam 2 bin 3 is
        // bad, so its mean is bin 4 alone, 203. A start after the end, or no good cell, gives the
        // bad value.
        int start;
        int end;
        BOOL broadBand;
        std::array<LONG, 4> mean;
    };
    // Broad band bin b (1-based), beam k: 100 k + 99 + b; bin 3 of beam 2 bad.
    // Second set: the negatives over three bins.
    const Case cases[] = {
        {3, 5, TRUE, {103, 203, 303, 403}},          // four bins: bins 3 and 4
        {2, 5, TRUE, {102, 202, 302, 402}},
        {5, 9, TRUE, {103, 203, 303, 403}},          // both beyond: the last bin
        {1, 1, TRUE, {100, 200, 300, 400}},
        {0, 2, TRUE, {101, 201, 301, 401}},          // rounded half away: 100.5 -> 101
        {3, 2, TRUE, {kBad, kBad, kBad, kBad}},      // empty range
        {3, 3, TRUE, {102, kBad, 302, 402}},         // the only cell of beam 2 is bad
        {1, 2, FALSE, {-101, -201, -301, -401}},     // -100.5 -> -101
        {2, 9, FALSE, {-102, -202, -302, -402}},     // three bins in the second set
    };
    // One ensemble serves all rows, so the call must not change it.
    CEns ens = MakeEnsemble({kEarth, true, kEarth, true, true, std::nullopt});
    for (const Case& c : cases) {
        m_doc.m_pOptions->VelRefLayerStartBin = c.start;
        m_doc.m_pOptions->VelRefLayerEndBin = c.end;
        // The call returns four means, although the subtraction uses just the first three.
        std::array<LONG, 4> mean{};
        m_doc.GetWaterLayerReference(ens, c.broadBand, mean[0], mean[1], mean[2], mean[3]);
        EXPECT_EQ(mean, c.mean) << c.start << ".." << c.end << " broad band " << c.broadBand;
    }
}

TEST_F(OstrelDocDisplayTest, ScalesAndUnitsGoToTheFrameOfTheFirstView)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    COptions& o = *doc->m_pOptions;

    o.RefVelUnitVel = VEL_UNIT_M_S;
    o.RefVelUnitDepth = DEPTH_UNIT_CM;
    // The order is depth span, velocity span, depth offset, velocity offset. All four differ from
    // the values expected after the reset, so a field left untouched fails.
    frame->m_scales = {7.0, 3.0, 1.0, 2.0};
    doc->ResetDisplayScales();
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelSpan, 1.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthSpan, 10000.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelOffset, 0.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, 0.0);

    // From m/s and m, as the reference page recorded them, to knots and feet:
    // 2 m/s is 3.89 knots, nearest step 5; 1 m/s is 1.94 knots, to 2.5;
    // 50 m is 164 ft, nearest step 200; 10 m is 32.8 ft, to 50.
    o.m_VelRefPP.m_nPrevVelUnit = VEL_UNIT_M_S;
    // ConvertDisplayScales is given the new units only and takes the old ones from the reference
    // page, so both must be set before the call.
    o.m_VelRefPP.m_nPrevDepthUnit = DEPTH_UNIT_M;
    frame->m_scales = {50.0, 2.0, 10.0, 1.0};
    doc->ConvertDisplayScales(VEL_UNIT_KNOTS, DEPTH_UNIT_FT);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelSpan, 5.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelOffset, 2.5);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthSpan, 200.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, 50.0);

    // Unchanged units keep a span on its steps and round the offset to a quarter.
    o.m_VelRefPP.m_nPrevVelUnit = VEL_UNIT_KNOTS;
    o.m_VelRefPP.m_nPrevDepthUnit = DEPTH_UNIT_FT;
    // The offset is rounded to a quarter of the new span: with a span of 2 the step is 0.5, so 0.7
    // becomes 0.5; with 200 it is 50, so 30 becomes 50.
    frame->m_scales = {200.0, 2.0, 30.0, 0.7};
    doc->ConvertDisplayScales(VEL_UNIT_KNOTS, DEPTH_UNIT_FT);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelSpan, 2.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelOffset, 0.5);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthSpan, 200.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, 50.0);

    doc->SetDisplayUnits(VEL_UNIT_FT_S, DEPTH_UNIT_CM);
    EXPECT_EQ(frame->m_nVelUnit, VEL_UNIT_FT_S);
    EXPECT_EQ(frame->m_nDepthUnit, DEPTH_UNIT_CM);

    // A document without views has no frame to change.
    m_doc.ResetDisplayScales();
    m_doc.ConvertDisplayScales(VEL_UNIT_KNOTS, DEPTH_UNIT_FT);
    m_doc.SetDisplayUnits(VEL_UNIT_FT_S, DEPTH_UNIT_CM);
    EXPECT_FALSE(m_doc.IsShipTrackShown());
}

namespace {

// A view that answers the track question through IShipTrackView. The switch lets a test give or
// take away its data without drawing anything.
class ShipTrackView : public CView, public IShipTrackView {
public:
    bool HasTrackData() const override { return m_bTrack; }
    bool m_bTrack = false;
};

} // namespace

TEST_F(OstrelDocDisplayTest, ShipTrackIsShownOnlyByATrackViewWithDataInTheAverageLists)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    CView other;
    ShipTrackView raw;
    ShipTrackView shortTrack;
    ShipTrackView longTrack;
    // The raw view has a track from the start, so the first check fails if the raw list is
    // searched as well.
    raw.m_bTrack = true;
    // Each list ends with a null pointer, which must be there to stop the search.
    frame->m_rawViews = {&raw, nullptr};
    // A plain view comes first, so the search has to pass over a view without the track interface
    // and go on to the next.
    frame->m_shortViews = {&other, &shortTrack, nullptr};
    frame->m_longViews = {&longTrack, nullptr};
    EXPECT_FALSE(doc->IsShipTrackShown());
    shortTrack.m_bTrack = true;
    EXPECT_TRUE(doc->IsShipTrackShown());
    // Switched off again, so that the last check can succeed through the long list alone.
    shortTrack.m_bTrack = false;
    longTrack.m_bTrack = true;
    EXPECT_TRUE(doc->IsShipTrackShown());
}
