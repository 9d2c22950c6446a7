// Ship-track views in a test child frame (offscreen): their arithmetic
// against a stick chart that keeps what it is told (sources, units,
// sticks, axes, hints), then a recorded run fed through the short display
// feed to views on the real chart.

#include "display/views/ShipTrkView.h"

#include "core/Constants.h"
#include "core/KvNavBlock.h"
#include "core/NavBlock.h"
#include "core/Unit.h"
#include "display/Resource.h"
#include "display/frames/ChildFrame.h"
#include "options/OptionCodes.h"
#include "plotra/XYChartInterfaces.h"
#include "tests/display/views/AxisLabels.h"
#include "tests/display/views/FakeStickChart.h"
#include "tests/display/views/ProfileTestFrame.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using viewtest::FakeStickChart;

namespace {

constexpr double kFixDegrees = 180.0 / 2147483648.0;

// Two ship-track views, track 0 and track 1, on the short-average feed,
// under a Graph bar.
class ShipTrackTestFrame : public CChildFrame {
public:
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndMainHider.CreateHider(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
            return FALSE;
        for (int i = 0; i < 2; ++i) {
            auto* view = dynamic_cast<CShipTrkView*>(
                CreatePane(m_wndMainHider, 0, i, [] { return new CShipTrkView; }, 500, 400, context));
            if (!view)
                return FALSE;
            view->m_nTrack = i;
            m_views[static_cast<size_t>(i)] = view;
            m_shortViews[static_cast<size_t>(i)] = view;
        }
        return TRUE;
    }
    int CreateControlBars() override { return CreateGraphBar() ? 0 : -1; }
    CShipTrkView& View(int i) const { return *dynamic_cast<CShipTrkView*>(m_views[static_cast<size_t>(i)]); }
    void SetKeepOnScreen(bool keep)
    {
        if (auto* box = qobject_cast<QAbstractButton*>(m_wndGraphBar.GetDlgItem(IDC_GRAPH_KEEP_ON_SCREEN)))
            box->setChecked(keep);
    }
};

class ShipTrackTestDoc : public COstrelDoc {};

using ShipTrackWorld = ProfileFrameWorldOf<ShipTrackTestDoc, ShipTrackTestFrame, CShipTrkView>;

// Broad band in the first set (20 cells), narrow band in the second (15
// cells), earth coordinates, bottom track and a navigation block.
EnsembleOptions TrackOptions()
{
    EnsembleOptions o;
    o.bins = 20;
    o.secondSet = true;
    o.secondSetBins = 15;
    o.coordTransform = COORD_EARTH;
    return o;
}

struct Fix {
    double lat, lon;
};

// Ensemble `number`, `seconds` after 12:00:00, bottom track east and north,
// a last fix when given.
EnsembleFactory Ensemble(DWORD number, int seconds, SHORT btEast = 0, SHORT btNorth = 0,
                         std::optional<Fix> fix = std::nullopt, EnsembleOptions o = TrackOptions())
{
    o.clock = {24, 3, 5, 12, static_cast<BYTE>(seconds / 60), static_cast<BYTE>(seconds % 60), 0};
    EnsembleFactory f(o);
    f.EnsembleNumber(number).EnsembleNumber(number, 1);
    f.Clock(o.clock, 1);
    f.BottomVelocity(0, btEast).BottomVelocity(1, btNorth);
    if (fix) {
        NavBlock nav = testsupport::DefaultNavBlock();
        nav.validity = NAV_VALID_LAST_FIX;
        nav.lastLatitude = static_cast<LONG>(std::lround(fix->lat / kFixDegrees));
        nav.lastLongitude = static_cast<LONG>(std::lround(fix->lon / kFixDegrees));
        f.Nav(nav);
    }
    return f;
}

class ShipTrkViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_frame, nullptr);
        ShipTrackSettings& s = Options().m_ShipTrackPP;
        s.ShipTrack1Source = SHIP_TRACK_BOTTOM_TRACK;
        s.ShipTrack1DisplaySelect = SHIP_TRACK_DISTANCE;
        s.ShipTrack2Source = SHIP_TRACK_NAV;
        s.ShipTrack2DisplaySelect = SHIP_TRACK_LAT_LON;
        s.ShipTrackDistanceUnit = SHIP_TRACK_UNIT_M;
        Options().m_ShipTrackPP.ApplySettings();
        Options().m_VelRefPP.RefVelSelect = 0;
        Options().m_VelRefPP.RefVelUnitVel = VEL_UNIT_MM_S;
        Options().m_VelRefPP.m_nPrevVelUnit = VEL_UNIT_MM_S;
        // The views of track 0 and 1 draw on charts that keep what they
        // are told.
        for (int i = 0; i < 2; ++i) {
            View(i).m_chart.m_pChart = &m_fake[i];
            View(i).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
        }
    }
    CShipTrkView& View(int i) { return m_frame->View(i); }
    COptions& Options() { return *m_doc->m_pOptions; }
    // Hands the view an ensemble as a feed would.
    void Give(int i, const EnsembleFactory& f)
    {
        View(i).m_ens = Build(f);
        View(i).OnNewEnsemble(0, 0);
    }
    std::vector<viewtest::FakePoint>& Points(int i) { return m_fake[i].data.points; }

    ShipTrackWorld m_world;
    ShipTrackTestDoc* m_doc = m_world.m_doc;
    ShipTrackTestFrame* m_frame = m_world.m_frame;
    FakeStickChart m_fake[2];
};

} // namespace

TEST_F(ShipTrkViewTest, TheInitialUpdateSetsTheLookTitleAndLabels)
{
    FakeStickChart& c = m_fake[0];
    EXPECT_EQ(c.title.text, "Ship Track 1 - Bottom Trk - No ref vel");
    EXPECT_EQ(c.labels[0].text, "East (m)");
    EXPECT_EQ(c.labels[1].text, "North (m)");
    EXPECT_EQ(m_fake[1].title.text, "Ship Track 2 - NAV - No ref vel");
    EXPECT_EQ(m_fake[1].labels[0].text, "Lon (deg)");
    EXPECT_EQ(m_fake[1].labels[1].text, "Lat (deg)");
    EXPECT_EQ(c.plot.gridStyle, 2);
    EXPECT_TRUE(c.plot.grid);
    EXPECT_FALSE(c.plot.originLines);
    EXPECT_TRUE(c.plot.keepAspect);
    EXPECT_EQ(c.plot.axes[0].sections, 4);
    EXPECT_EQ(c.plot.axes[1].minorTicks, 4);
    EXPECT_TRUE(c.stickLegend.visible);
    EXPECT_TRUE(c.lineLegend.visible);
    EXPECT_EQ(c.stickLegend.units, "mm/s");
    EXPECT_EQ(c.stickLegend.unitsColor, RGB(0, 0, 128));
    EXPECT_EQ(c.stickLegend.precision, 0);
    EXPECT_EQ(c.stick.scale, 1000.0);
    EXPECT_EQ(m_frame->m_nVelUnit, VEL_UNIT_MM_S);
    // A hint 7 before the first usable ensemble changes nothing.
    const int clears = c.data.clears;
    View(0).OnUpdate(nullptr, HINT_DISPLAYS_STARTED, nullptr);
    EXPECT_EQ(c.data.clears, clears);
}

TEST_F(ShipTrkViewTest, BottomTrackIsDeadReckonedAgainstTheBottomsVelocity)
{
    // East -500 mm/s over 10 s: the ship went 5 m east.
    Give(0, Ensemble(1, 0, -500, 0));
    Give(0, Ensemble(2, 10, -500, 0));
    ASSERT_EQ(Points(0).size(), 2u);
    EXPECT_DOUBLE_EQ(Points(0)[0].x, 0.0);
    EXPECT_DOUBLE_EQ(Points(0)[1].x, 5.0);
    EXPECT_DOUBLE_EQ(Points(0)[1].y, 0.0);
    // The axes started centred on (0, 0) over 2 and 1 default scales.
    EXPECT_EQ(m_fake[0].plot.axes[0].min, -1000.0);
    EXPECT_EQ(m_fake[0].plot.axes[1].max, 500.0);
    EXPECT_EQ(m_fake[0].values[0].precision, 0);
    // The step uses the mean of the last and the new velocity; a bad one
    // skips the ensemble, and the next good one covers the whole gap.
    Give(0, Ensemble(3, 20, -32768, 0));
    EXPECT_EQ(Points(0).size(), 2u);
    Give(0, Ensemble(4, 30, -1500, 1000));
    ASSERT_EQ(Points(0).size(), 3u);
    EXPECT_DOUBLE_EQ(Points(0)[2].x, 5.0 + 1.0 * 20.0);
    EXPECT_DOUBLE_EQ(Points(0)[2].y, -0.5 * 20.0);
    EXPECT_TRUE(View(0).HasTrackData());
}

TEST_F(ShipTrkViewTest, NavigationFixesAsDegreesOrAsDistanceFromTheFirstFix)
{
    // Latitude and longitude: points at (lon, lat), the axes centred on
    // the first fix with spans of 2 and 1 minutes.
    Give(1, Ensemble(1, 0, 0, 0, Fix{50.0, -4.0}));
    ASSERT_EQ(Points(1).size(), 1u);
    EXPECT_NEAR(Points(1)[0].x, -4.0, 1e-7);
    EXPECT_NEAR(Points(1)[0].y, 50.0, 1e-7);
    EXPECT_NEAR(m_fake[1].plot.axes[0].max - m_fake[1].plot.axes[0].min, 2.0 / 60, 1e-12);
    EXPECT_NEAR((m_fake[1].plot.axes[1].max + m_fake[1].plot.axes[1].min) / 2, 50.0, 1e-7);
    EXPECT_EQ(m_fake[1].values[0].precision, 3) << "a span of 0.033";

    // Distance in km: the first fix is (0, 0), 0.01 degree north about 1.1.
    CShipTrackPP& s = Options().m_ShipTrackPP;
    s.ShipTrack2DisplaySelect = SHIP_TRACK_DISTANCE;
    s.ShipTrackDistanceUnit = SHIP_TRACK_UNIT_KM;
    s.ApplySettings();
    View(1).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EXPECT_EQ(m_fake[1].labels[1].text, "North (km)");
    Give(1, Ensemble(1, 0, 0, 0, Fix{50.0, -4.0}));
    Give(1, Ensemble(2, 60, 0, 0, Fix{50.01, -4.0}));
    ASSERT_EQ(Points(1).size(), 2u);
    EXPECT_NEAR(Points(1)[0].y, 0.0, 1e-9);
    EXPECT_NEAR(Points(1)[1].y, 1.11, 0.01);
    EXPECT_NEAR(Points(1)[1].x, 0.0, 1e-9);
    // A block whose last fix is not valid gives no point.
    EnsembleFactory stale = Ensemble(3, 120, 0, 0, Fix{50.02, -4.0});
    NavBlock nav = testsupport::DefaultNavBlock();
    nav.validity = NAV_VALID_FIRST_FIX;
    stale.Nav(nav);
    Give(1, stale);
    EXPECT_EQ(Points(1).size(), 2u);
}

TEST_F(ShipTrkViewTest, TheReferenceVelocityOfEachSource)
{
    CShipTrkView& view = View(0);
    EnsembleFactory f = Ensemble(1, 0, -500, 250);
    f.RefLayerVelocity(0, 300).RefLayerVelocity(1, -100);
    for (int bin = 0; bin < 20; ++bin)
        f.Velocity(bin, 0, 0).Velocity(bin, 1, 0);
    f.Velocity(2, 0, 100).Velocity(3, 0, 200).Velocity(4, 0, 301);
    f.Velocity(2, 1, -32768).Velocity(3, 1, 40).Velocity(4, 1, 50);
    f.Velocity(19, 0, 1000);
    view.m_ens = Build(f);
    CShipTrackPP& s = Options().m_ShipTrackPP;
    struct Case {
        int source, start, end;
        BOOL ok;
        double u, v;
    };
    const Case cases[] = {
        {SHIP_TRACK_NAV, 0, 0, TRUE, 0, 0},
        {SHIP_TRACK_BOTTOM_TRACK, 0, 0, TRUE, -500, 250},
        {SHIP_TRACK_REF_LAYER, 0, 0, TRUE, 300, -100},
        {SHIP_TRACK_WATER_LAYER, 3, 5, TRUE, 200, 45},   // 601 / 3 truncated; the bad north left out
        {SHIP_TRACK_WATER_LAYER, 5, 3, TRUE, 200, 45},   // reversed bounds swapped
        {SHIP_TRACK_WATER_LAYER, 20, 40, TRUE, 1000, 0}, // the end cut to the 20 cells
        {SHIP_TRACK_WATER_LAYER, -2, 1, TRUE, 0, 0},
        {7, 0, 0, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        view.m_nSource = c.source;
        s.ShipTrack1WaterLayerStartBin = c.start;
        s.ShipTrack1WaterLayerEndBin = c.end;
        double u = 9, v = 9;
        EXPECT_EQ(view.GetReferenceVelocity(&u, &v), c.ok) << c.source << " " << c.start << "-" << c.end;
        EXPECT_EQ(u, c.u) << c.source << " " << c.start << "-" << c.end;
        EXPECT_EQ(v, c.v) << c.source << " " << c.start << "-" << c.end;
        // The user's layer is never rewritten by what one ensemble holds.
        EXPECT_EQ(s.ShipTrack1WaterLayerStartBin, c.start);
        EXPECT_EQ(s.ShipTrack1WaterLayerEndBin, c.end);
    }
    // A bad bottom-track beam, or a profile of no cells, gives none.
    view.m_nSource = SHIP_TRACK_BOTTOM_TRACK;
    view.m_ens = Build(Ensemble(1, 0, -500, -32768));
    double u = 9, v = 9;
    EXPECT_FALSE(view.GetReferenceVelocity(&u, &v));
    EXPECT_EQ(u, 0.0);
    view.m_nSource = SHIP_TRACK_WATER_LAYER;
    s.ShipTrack1WaterLayerStartBin = 1;
    s.ShipTrack1WaterLayerEndBin = 5;
    EnsembleFactory empty = Ensemble(1, 0);
    empty.SetByte(DT_FIXED_LEADER, 9, 0);
    view.m_ens = Build(empty);
    EXPECT_FALSE(view.GetReferenceVelocity(&u, &v));
    EXPECT_EQ(s.ShipTrack1WaterLayerEndBin, 5);
}

TEST_F(ShipTrkViewTest, SticksAreChosenByBandAndBinAndKeepTheirLines)
{
    CShipTrackPP& s = Options().m_ShipTrackPP;
    // Band 1 with only the narrow-band red stick, bin 3: the narrow-band
    // set's bin 3.
    s.NbShipTrack1RedStickEnable = TRUE;
    s.NbShipTrack1RedBin = 3;
    s.ShipTrack1RedStickEnable = TRUE; // not of band 1
    s.ShipTrack1RedBin = 2;
    View(0).m_nBand = DISPLAY_BAND_NB;
    m_frame->m_nDataKind = 2;
    EnsembleFactory f = Ensemble(1, 0);
    f.Velocity(2, 0, 123, 1).Velocity(2, 1, -45, 1);
    Give(0, f);
    FakeStickChart& c = m_fake[0];
    EXPECT_EQ(c.data.stickLines, 1);
    EXPECT_EQ(c.data.names, (std::vector<std::string>{"Ship Track", "NB Bin 3 "}));
    EXPECT_EQ(c.data.colors, (std::vector<COLORREF>{0xC0C0C0, 0xFFFF00}));
    EXPECT_EQ(c.data.widths, (std::vector<int>{3, 1}));
    ASSERT_EQ(Points(0).size(), 1u);
    EXPECT_EQ(Points(0)[0].u, std::vector<double>{123});
    EXPECT_EQ(Points(0)[0].v, std::vector<double>{-45});

    // Band 0, red off and green on: the one line is green's bin.
    View(0).m_nBand = DISPLAY_BAND_BB;
    s.ShipTrack1RedStickEnable = FALSE;
    s.ShipTrack1GreenStickEnable = TRUE;
    s.ShipTrack1GreenBin = 4;
    View(0).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EnsembleFactory g = Ensemble(1, 0);
    g.Velocity(3, 0, 77).Velocity(3, 1, 88);
    Give(0, g);
    EXPECT_EQ(c.data.names, (std::vector<std::string>{"Ship Track", "Bin 4 "}));
    EXPECT_EQ(c.data.colors[1], 0x00C000u);
    ASSERT_FALSE(Points(0).empty());
    EXPECT_EQ(Points(0).back().u, std::vector<double>{77});

    // A named stick whose bin this ensemble lacks is (0, 0); the lines
    // after it keep their own sticks.
    s.ShipTrack1RedStickEnable = TRUE;
    s.ShipTrack1RedBin = 18;
    View(0).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EnsembleFactory wide = Ensemble(1, 0);
    wide.Velocity(17, 0, 500).Velocity(17, 1, 600).Velocity(3, 0, 77).Velocity(3, 1, 88);
    Give(0, wide);
    EXPECT_EQ(c.data.names, (std::vector<std::string>{"Ship Track", "Bin 18 ", "Bin 4 "}));
    EnsembleOptions fewer = TrackOptions();
    fewer.bins = 10;
    EnsembleFactory shortOne = Ensemble(2, 2, 0, 0, std::nullopt, fewer);
    shortOne.Velocity(3, 0, 71).Velocity(3, 1, 81);
    Give(0, shortOne);
    ASSERT_EQ(Points(0).size(), 2u);
    EXPECT_EQ(Points(0)[0].u, (std::vector<double>{500, 77}));
    EXPECT_EQ(Points(0)[1].u, (std::vector<double>{0, 71}));
    EXPECT_EQ(Points(0)[1].v, (std::vector<double>{0, 81}));
}

TEST_F(ShipTrkViewTest, AfterAClearTheTrackStartsAtTheOriginWhateverTheGap)
{
    Give(0, Ensemble(1, 0, -500, 0));
    Give(0, Ensemble(2, 10, -500, 0));
    ASSERT_EQ(Points(0).size(), 2u);
    // Go again: the first point of the new track lies at (0, 0), not 45 m
    // on for the 90 s since.
    View(0).OnUpdate(nullptr, HINT_DISPLAYS_STARTED, nullptr);
    EXPECT_FALSE(View(0).HasTrackData());
    EXPECT_TRUE(Points(0).empty());
    Give(0, Ensemble(3, 100, -500, 0));
    ASSERT_EQ(Points(0).size(), 1u);
    EXPECT_DOUBLE_EQ(Points(0)[0].x, 0.0);
    Give(0, Ensemble(4, 110, -500, 0));
    EXPECT_DOUBLE_EQ(Points(0)[1].x, 5.0);
}

TEST_F(ShipTrkViewTest, ACopyShownAgainHasOnlyTheNewReferenceSubtracted)
{
    CShipTrackPP& s = Options().m_ShipTrackPP;
    s.ShipTrack1RedStickEnable = TRUE;
    s.ShipTrack1RedBin = 1;
    Options().m_VelRefPP.RefVelSelect = 4; // bottom track
    View(0).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EnsembleFactory f = Ensemble(1, 0, -500, 200);
    f.Velocity(0, 0, 1000).Velocity(0, 1, 1000);
    Give(0, f);
    ASSERT_EQ(Points(0).size(), 1u);
    const std::vector<double> u = Points(0)[0].u, v = Points(0)[0].v;
    EXPECT_EQ(u, std::vector<double>{1500});
    EXPECT_EQ(v, std::vector<double>{800});
    // The reference page announces a change: the view's copy is drawn
    // again with the reference subtracted once.
    View(0).OnUpdate(nullptr, HINT_REF_VELOCITY, nullptr);
    ASSERT_EQ(Points(0).size(), 1u);
    EXPECT_EQ(Points(0)[0].u, u);
    EXPECT_EQ(Points(0)[0].v, v);
    EXPECT_EQ(m_fake[0].title.text, "Ship Track 1 - Bottom Trk - Ref: Bot Trk");
}

TEST_F(ShipTrkViewTest, TheSameEnsembleTwiceAddsOnePointButStillKeepsTheShipOnScreen)
{
    Give(0, Ensemble(1, 0, -500, 0));
    Give(0, Ensemble(2, 10, -500, 0));
    viewtest::FakeAxis& x = m_fake[0].plot.axes[0];
    x.min = 1000;
    x.max = 1400;
    m_frame->SetKeepOnScreen(true);
    ASSERT_TRUE(m_frame->IsKeepOnScreen());
    Give(0, Ensemble(2, 10, -500, 0));
    EXPECT_EQ(Points(0).size(), 2u);
    // 5 m lies 995 m (9.95 steps of 100) left of the range: ten steps.
    EXPECT_EQ(x.min, 0.0);
    EXPECT_EQ(x.max, 400.0);
}

TEST_F(ShipTrkViewTest, TheFramesDriveTheChartThroughTheGraphBarAndTheChartMenu)
{
    auto* chart = dynamic_cast<IShipTrackChart*>(static_cast<CView*>(&View(0)));
    ASSERT_NE(chart, nullptr);
    FakeStickChart& c = m_fake[0];
    c.plot.axes[0].min = 0;
    c.plot.axes[0].max = 100;
    ApplyShipTrackButton(*chart, IDC_GRAPH_MOVE_LEFT);
    EXPECT_EQ(c.plot.axes[0].min, 25.0) << "a quarter span east";
    ApplyShipTrackButton(*chart, IDC_GRAPH_ENLARGE_HORIZONTAL);
    EXPECT_LT(c.plot.axes[0].max - c.plot.axes[0].min, 100.0);
    const double scale = c.stick.scale;
    ApplyShipTrackButton(*chart, IDC_GRAPH_ENLARGE_STICKS);
    EXPECT_LT(c.stick.scale, scale);
    const bool shown = c.lineLegend.visible;
    chart->ToggleLegends();
    EXPECT_NE(c.lineLegend.visible, shown);
}

TEST_F(ShipTrkViewTest, AUnitChangeConvertsTheSpansAndKeepsTheOrigin)
{
    Give(0, Ensemble(1, 0, -500, 0));
    CShipTrackPP& s = Options().m_ShipTrackPP;
    // Metres to kilometres: 2000 m becomes the nice span 2 km, the centre
    // keeps its number.
    s.ShipTrackDistanceUnit = SHIP_TRACK_UNIT_KM;
    View(0).OnUpdate(nullptr, HINT_SHIP_TRACK_OPTIONS, nullptr);
    s.ApplySettings();
    double c = 0, span = 0;
    View(0).m_chart.GetCentreAndSpan(0, &c, &span);
    EXPECT_DOUBLE_EQ(span, 2.0);
    View(0).m_chart.GetCentreAndSpan(1, &c, &span);
    EXPECT_DOUBLE_EQ(span, 1.0);
    EXPECT_EQ(m_fake[0].labels[0].text, "East (km)");
    EXPECT_EQ(Points(0).size(), 1u) << "the view's ensemble again, at the origin";
    // A switch to NAV keeps the origin as it was (none was taken).
    s.ShipTrack1Source = SHIP_TRACK_NAV;
    View(0).OnUpdate(nullptr, HINT_SHIP_TRACK_OPTIONS, nullptr);
    EXPECT_EQ(View(0).m_dOriginLat, 0.0);
    EXPECT_EQ(m_fake[0].title.text, "Ship Track 1 - NAV - No ref vel");
}

TEST(ChartSeriesTest, StepsZoomsDecimalsAndKeepingAPointOnScreen)
{
    FakeStickChart fake;
    CChartSeries series;
    int velUnit = VEL_UNIT_M_S;
    series.m_pChart = &fake;
    series.m_pVelUnit = &velUnit;
    series.m_nDistUnit = DISTANCE_UNIT_KM;
    const CUnitLatLon km;
    // Decimals by span, with the 1e-6 tolerance at the limits.
    struct Decimals {
        double span;
        int decimals;
    };
    for (const Decimals& d : {Decimals{50, 0}, {30.0000001, 1}, {30.000002, 0}, {5, 1}, {0.5, 2}, {0.05, 3},
                              {0.005, 4}, {0.0005, 5}, {0.00005, 6}}) {
        series.SetAxisCentreSpan(0, 1.0, d.span);
        EXPECT_EQ(fake.values[0].precision, d.decimals) << d.span;
        EXPECT_NEAR(fake.plot.axes[0].max - fake.plot.axes[0].min, d.span, 1e-12);
    }
    // Zoom from 10 km to the next smaller nice span, the vertical half of it.
    series.SetAxisCentreSpan(0, 3.0, 10.0);
    series.SetAxisCentreSpan(1, -2.0, 7.0);
    series.ZoomIn();
    double c = 0, s = 0;
    series.GetCentreAndSpan(0, &c, &s);
    EXPECT_DOUBLE_EQ(s, km.NextScaleDown(10.0, DISTANCE_UNIT_KM));
    EXPECT_DOUBLE_EQ(c, 3.0);
    double cy = 0, sy = 0;
    series.GetCentreAndSpan(1, &cy, &sy);
    EXPECT_DOUBLE_EQ(sy, s * 0.5);
    EXPECT_DOUBLE_EQ(cy, -2.0);
    // At the smallest nice span zooming in does nothing; at the largest
    // zooming out does nothing.
    series.SetAxisCentreSpan(0, 0.0, km.GetRowMin(DISTANCE_UNIT_KM));
    series.SetAxisCentreSpan(1, 0.0, 123.0);
    series.ZoomIn();
    series.GetCentreAndSpan(1, &cy, &sy);
    EXPECT_DOUBLE_EQ(sy, 123.0);
    series.ZoomOut();
    series.GetCentreAndSpan(0, &c, &s);
    EXPECT_DOUBLE_EQ(s, km.NextScaleUp(km.GetRowMin(DISTANCE_UNIT_KM), DISTANCE_UNIT_KM));
    series.SetAxisCentreSpan(0, 0.0, km.GetRowMax(DISTANCE_UNIT_KM));
    series.SetAxisCentreSpan(1, 0.0, 123.0);
    series.ZoomOut();
    series.GetCentreAndSpan(1, &cy, &sy);
    EXPECT_DOUBLE_EQ(sy, 123.0);

    // Keep on screen: a point 1.5 steps right of the range moves it two
    // steps; one inside leaves it.
    viewtest::FakeAxis& x = fake.plot.axes[0];
    viewtest::FakeAxis& y = fake.plot.axes[1];
    x.min = 0;
    x.max = 100;
    y.min = 0;
    y.max = 40;
    series.KeepOnScreen(137.5, 20);
    EXPECT_EQ(x.min, 50.0);
    EXPECT_EQ(x.max, 150.0);
    EXPECT_EQ(y.min, 0.0);
    series.KeepOnScreen(60, -25);
    EXPECT_EQ(x.min, 50.0);
    EXPECT_EQ(y.min, -30.0) << "down by whole steps of 10";
    series.StepForward(0);
    EXPECT_EQ(x.min, 75.0);
    series.StepBack(1);
    EXPECT_EQ(y.max, 0.0);

    // Stick scales: nice scales of m/s, with three decimals on the legend.
    series.SetStickScale(0.9);
    EXPECT_DOUBLE_EQ(fake.stick.scale, CUnitVel().NearestScale(0.9, VEL_UNIT_M_S));
    EXPECT_EQ(fake.stickLegend.units, "m/s");
    EXPECT_EQ(fake.stickLegend.precision, 3);
    const double before = fake.stick.scale;
    series.EnlargeSticks();
    EXPECT_LT(fake.stick.scale, before);
    series.ShrinkSticks();
    EXPECT_DOUBLE_EQ(fake.stick.scale, before);
    series.ToggleLegends();
    EXPECT_TRUE(fake.stickLegend.visible && fake.lineLegend.visible);
    series.ToggleLegends();
    EXPECT_FALSE(fake.stickLegend.visible || fake.lineLegend.visible);

    // Points wait for the named lines; then one position with its sticks.
    const double px = 1, py = 2, u[] = {3}, v[] = {4};
    series.AddPoint(&px, &py, u, v, 5, 6);
    EXPECT_TRUE(fake.data.points.empty());
    series.SetTrackName("Ship Track");
    series.AddStickLine(1, "Bin 1 ");
    for (int i = 0; i < 8; ++i)
        series.AddStickLine(2, "more");
    EXPECT_EQ(series.m_nLines, 7);
    series.InitStickData();
    EXPECT_EQ(fake.data.stickLines, 6);
}

TEST(ChartSeriesTest, LabelsWithoutDecimalsAreTheirTicksValuesRoundedAndNeverRepeat)
{
    testsupport::WidgetWnd parent;
    CChartSeries series;
    int velUnit = VEL_UNIT_M_S;
    series.m_pVelUnit = &velUnit;
    series.m_nDistUnit = DISTANCE_UNIT_KM;
    const RECT rect{0, 0, 1000, 800};
    ASSERT_TRUE(series.Create(&rect, parent.GetSafeHwnd(), 1));
    Plotra::IChart& chart = *series.m_pChart;
    Plotra::IPlotArea& plot = *chart.GetPlotArea();
    // The chart's own aspect keeps the ranges and fits the plot to them;
    // the plot-area page's "Size Range To Rect" widens the shorter range
    // about its centre instead.
    constexpr int kRectToRange = 2, kRangeToRect = 1;
    struct Case {
        double x, y;         // the centre: the ship's position
        double xSpan, ySpan; // above 30: no decimals
        int aspect;
    };
    const Case cases[] = {{3.7, -2.2, 100, 50, kRectToRange}, {0, 0, 50, 40, kRectToRange},
                          {0, 0, 60, 40, kRangeToRect},       {0, 0, 100, 35, kRangeToRect},
                          {0, 0, 50, 200, kRangeToRect},      {12.3, 4.5, 37, 1000, kRangeToRect}};
    for (const Case& c : cases) {
        series.SetAxisCentreSpan(0, c.x, c.xSpan);
        series.SetAxisCentreSpan(1, c.y, c.ySpan);
        plot.SetAspectMethod(c.aspect);
        ASSERT_EQ(chart.GetAxisValuesText(0, 0)->GetPrecision(), 0);
        ASSERT_EQ(chart.GetAxisValuesText(1, 0)->GetPrecision(), 0);
        const viewtest::DrawnAxisLabels drawn = viewtest::DrawAxisLabels(chart);
        const double w = drawn.plot.right - drawn.plot.left, h = drawn.plot.bottom - drawn.plot.top;
        ASSERT_GT(w * h, 0.0);
        double xHalf = c.xSpan / 2, yHalf = c.ySpan / 2;
        if (c.aspect == kRangeToRect) {
            const double perPixel = std::max(c.xSpan / w, c.ySpan / h);
            xHalf = perPixel * w / 2;
            yHalf = perPixel * h / 2;
        }
        const std::string what = std::to_string(c.xSpan) + " by " + std::to_string(c.ySpan) + ", aspect " +
                                 std::to_string(c.aspect) + ": ";
        // A label at every tick, from edge to edge.
        EXPECT_EQ(drawn.labels[0].size(), 5u) << what << viewtest::LabelLine(drawn, 0);
        EXPECT_EQ(drawn.labels[1].size(), 5u) << what << viewtest::LabelLine(drawn, 1);
        EXPECT_EQ(viewtest::LabelFaults(drawn, 0, c.x - xHalf, c.x + xHalf, true), "")
            << what << viewtest::LabelLine(drawn, 0);
        EXPECT_EQ(viewtest::LabelFaults(drawn, 1, c.y - yHalf, c.y + yHalf, true), "")
            << what << viewtest::LabelLine(drawn, 1);
    }
}

// --- A recorded run through the short-average feed -------------------------

TEST(ShipTrackRunTest, ARecordedRunDrawsTheTracksAndTheDocumentSeesThem)
{
    ShipTrackWorld world;
    ASSERT_NE(world.m_frame, nullptr);
    ShipTrackTestFrame* frame = world.m_frame;
    COptions& o = *world.m_doc->m_pOptions;
    o.m_ShipTrackPP.ShipTrack1Source = SHIP_TRACK_BOTTOM_TRACK;
    o.m_ShipTrackPP.ShipTrack2Source = SHIP_TRACK_NAV;
    o.m_ShipTrackPP.ShipTrack2DisplaySelect = SHIP_TRACK_LAT_LON;
    o.m_ShipTrackPP.ShipTrackDistanceUnit = SHIP_TRACK_UNIT_M;
    o.m_ShipTrackPP.ShipTrack1BlueStickEnable = TRUE;
    o.m_ShipTrackPP.ShipTrack1BlueBin = 5;
    o.m_ShipTrackPP.ApplySettings();
    o.m_VelRefPP.RefVelSelect = 0;
    for (int i = 0; i < 2; ++i)
        frame->View(i).OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    EXPECT_FALSE(world.m_doc->IsShipTrackShown());

    testsupport::TempDir dir;
    CDeployFileName name = testsupport::StageDeployName(dir);
    name.SetExtension("STA");
    constexpr int kEnsembles = 12;
    {
        testsupport::EnsFileWriter writer(name, "STA");
        for (int n = 1; n <= kEnsembles; ++n) {
            // 2 m/s east and 1 m/s north through the water over a still
            // bottom, every 5 s, each fix 0.0001 degree further north-east.
            const double d = 0.0001 * (n - 1);
            ASSERT_TRUE(writer.Write(Build(Ensemble(static_cast<DWORD>(n), 5 * (n - 1), -2000, -1000,
                                                    Fix{48.0 + d, -5.0 + d}))));
        }
    }
    CEvent stop(FALSE, TRUE);
    CEvent done;
    ASSERT_TRUE(frame->StartViewThread(VIEW_KIND_SHORT, &stop, &done, name, FileOpenMode{33, 0, 1u << 20},
                                       world.m_doc));
    const bool shown = testsupport::ProcessEventsUntil(
        [&] { return frame->View(0).m_nLastEnsemble == kEnsembles && frame->View(1).m_nLastEnsemble == kEnsembles; },
        std::chrono::seconds(15));
    stop.SetEvent();
    EXPECT_TRUE(done.Lock(5000));
    frame->m_shortThread.WaitUntilFinished();
    ASSERT_TRUE(shown);

    // Track 1: 55 s at (2, 1) m/s from the origin; the axes stay on it.
    CChartSeries& bt = frame->View(0).m_chart;
    EXPECT_NEAR(bt.m_dLastX, 110.0, 1e-9);
    EXPECT_NEAR(bt.m_dLastY, 55.0, 1e-9);
    double c = 1, s = 0;
    bt.GetCentreAndSpan(0, &c, &s);
    EXPECT_DOUBLE_EQ(c, 0.0);
    EXPECT_DOUBLE_EQ(s, 2000.0);
    bt.GetCentreAndSpan(1, &c, &s);
    EXPECT_DOUBLE_EQ(c, 0.0);
    EXPECT_DOUBLE_EQ(s, 1000.0);
    EXPECT_NE(std::find(bt.m_names.begin(), bt.m_names.begin() + bt.m_nLines, "Bin 5 "),
              bt.m_names.begin() + bt.m_nLines)
        << "the blue stick is named";
    // Track 2: the last fix, the axes centred on the first.
    CChartSeries& nav = frame->View(1).m_chart;
    EXPECT_NEAR(nav.m_dLastY, 48.0011, 1e-7);
    EXPECT_NEAR(nav.m_dLastX, -4.9989, 1e-7);
    nav.GetCentreAndSpan(0, &c, &s);
    EXPECT_NEAR(c, -5.0, 1e-7);
    nav.GetCentreAndSpan(1, &c, &s);
    EXPECT_NEAR(c, 48.0, 1e-7);

    EXPECT_TRUE(world.m_doc->IsShipTrackShown());
    for (int i = 0; i < 2; ++i)
        frame->View(i).OnUpdate(nullptr, HINT_DISPLAYS_STARTED, nullptr);
    EXPECT_FALSE(world.m_doc->IsShipTrackShown()) << "the tracks were reset";
}
