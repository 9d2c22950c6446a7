/*
 * Turns ensembles into points of a ship's track with current sticks and keeps the chart's title,
 * labels, units and scales in step with the options. Reinitialize prepares the chart; the first
 * usable ensemble then fixes the origin, start time and axes, and m_bInitialized records that.
 * After that OnNewEnsemble works out the sticks and the position and adds a point when the
 * ensemble number has changed. Dead reckoning builds on the chart's last point and last reference
 * velocity together with m_dLastTime, so a cleared track has to start with a zero time step.
 * OnUpdate decides, hint by hint, how much of this state is dropped.
 */
#include "display/views/ShipTrkView.h"

#include "app/OstrelDoc.h"
#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/NavBlock.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "display/views/ViewSources.h"
#include "options/OptionCodes.h"
#include "options/Options.h"
#include "platform/TextFormat.h"
#include "plotra/XYChartInterfaces.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kChartId = 1;
// Marks a velocity component without data. It must be tested before any sum or scaling, or it
// would count as a real speed of about -32.8 m/s.
constexpr SHORT kBadVelocity = -32768;
// A fix is a signed 32-bit count with 2^31 counts to 180 degrees: 1073741824 counts give 90
// degrees.
constexpr double kFixDegrees = 180.0 / 2147483648.0; // per count of a fix
// A profile set whose fixed leader reports this mode serves stick codes 4 to 6; a set with another
// mode serves codes 1 to 3.
constexpr BYTE kNarrowBandMode = 10;

using S = ShipTrackSettings;

// The enable flag and bin of stick codes 1 to 6 of each track.
constexpr BOOL S::*kStickEnable[2][SHIP_TRACK_STICK_CODES] = {
    {&S::ShipTrack1RedStickEnable, &S::ShipTrack1GreenStickEnable, &S::ShipTrack1BlueStickEnable,
     &S::NbShipTrack1RedStickEnable, &S::NbShipTrack1GreenStickEnable, &S::NbShipTrack1BlueStickEnable},
    {&S::ShipTrack2RedStickEnable, &S::ShipTrack2GreenStickEnable, &S::ShipTrack2BlueStickEnable,
     &S::NbShipTrack2RedStickEnable, &S::NbShipTrack2GreenStickEnable, &S::NbShipTrack2BlueStickEnable},
};
constexpr int S::*kStickBin[2][SHIP_TRACK_STICK_CODES] = {
    {&S::ShipTrack1RedBin, &S::ShipTrack1GreenBin, &S::ShipTrack1BlueBin, &S::NbShipTrack1RedBin,
     &S::NbShipTrack1GreenBin, &S::NbShipTrack1BlueBin},
    {&S::ShipTrack2RedBin, &S::ShipTrack2GreenBin, &S::ShipTrack2BlueBin, &S::NbShipTrack2RedBin,
     &S::NbShipTrack2GreenBin, &S::NbShipTrack2BlueBin},
};
// These tables of member pointers let the same code serve both tracks. The index is m_nTrack,
// which must be 0 or 1.
constexpr int S::*kSource[2] = {&S::ShipTrack1Source, &S::ShipTrack2Source};
constexpr int S::*kDisplay[2] = {&S::ShipTrack1DisplaySelect, &S::ShipTrack2DisplaySelect};
constexpr int S::*kLayerStart[2] = {&S::ShipTrack1WaterLayerStartBin, &S::ShipTrack2WaterLayerStartBin};
constexpr int S::*kLayerEnd[2] = {&S::ShipTrack1WaterLayerEndBin, &S::ShipTrack2WaterLayerEndBin};
constexpr int S::*kOtherSet[2] = {&S::RadioBtnSelForShipPosition1DataType, &S::RadioBtnSelForShipPosition2DataType};

// Indexed by m_nSource. Each text ends in a blank because the reference caption is joined on
// directly.
const char* const kSourceText[] = {"NAV ", "Bottom Trk ", "Water Mass ", "Profile "};

DWORD EnsembleNumber(const CVariableLeader& leader) { return leader.GetEnsembleNumber(); }

// The last fix of the navigation block, when the block holds one.
bool LastFix(const CKvNavBlock& nav, double& lat, double& lon)
{
    // On failure lat and lon keep their old values, so callers must look at the result first.
    if (!nav.IsPresent() || !(nav.GetNavBlock().validity & NAV_VALID_LAST_FIX))
        return false;
    lat = nav.GetNavBlock().lastLatitude * kFixDegrees;
    lon = nav.GetNavBlock().lastLongitude * kFixDegrees;
    return true;
}

} // namespace

CShipTrkView::CShipTrkView() = default;

CShipTrkView::~CShipTrkView() = default;

BOOL CShipTrkView::CreateChart()
{
    const RECT empty{0, 0, 0, 0};
    return m_chart.Create(&empty, GetSafeHwnd(), kChartId);
}

void CShipTrkView::ResizeChart(int cx, int cy) { m_chart.Resize(cx, cy); }

const COptions* CShipTrkView::Options() const { return MutableOptions(); }

// Null without a document or its options. Callers then either give up or fall back on millimetres
// per second.
COptions* CShipTrkView::MutableOptions() const
{
    COstrelDoc* doc = GetOstrelDoc();
    return doc ? doc->m_pOptions.get() : nullptr;
}

BOOL CShipTrkView::IsBandInFirstSet() const
{
    const IChartFrame* frame = GetChartFrame();
    // Without a frame, every band but the narrow one counts as being in the first set.
    return frame ? frame->IsBandInFirstSet(m_nBand) : (m_nBand != DISPLAY_BAND_NB);
}

void CShipTrkView::OnInitialUpdate()
{
    // The shared unit is in place before the base class's set-up runs.
    if (IChartFrame* frame = GetChartFrame())
        m_chart.m_pVelUnit = &frame->SharedVelocityUnit();
    CLibraryChartView::OnInitialUpdate();
}

// Leaves m_nLastEnsemble alone. A caller that wants the ensemble on show plotted again must also
// set that to -1, or OnNewEnsemble takes it for a repeat.
void CShipTrkView::ClearTrack()
{
    m_chart.Clear();
    m_bTrackData = false;
}

void CShipTrkView::UpdateSourceAndUnit()
{
    // The track number is brought into range before it indexes the member tables. The options
    // count tracks from 1, hence the + 1 below.
    if (m_nTrack != 0 && m_nTrack != 1)
        m_nTrack = 0;
    const COptions* o = Options();
    if (!o)
        return;
    m_nSource = o->m_ShipTrackPP.*kSource[m_nTrack];
    m_chart.m_nDistUnit = o->m_ShipTrackPP.GetTrackUnit(m_nTrack + 1);
}

// Sets the chart up without needing an ensemble. It does not touch m_bInitialized; the origin and
// the axis spans follow in OnNewEnsemble.
void CShipTrkView::Reinitialize()
{
    m_chart.Initialize();
    // The set-up leaves the axis numbers without decimals; the ranges on
    // show (the frame's first spans, or the last track's) keep the
    // decimals their spans need, so that 0.5 does not read "0".
    for (int axis = 0; axis < 2; ++axis) {
        double centre = 0.0, span = 0.0;
        m_chart.GetCentreAndSpan(axis, &centre, &span);
        if (span > 0.0)
            m_chart.SetAxisCentreSpan(axis, centre, span);
    }
    m_bTrackData = false;
    // Must come before SetTitle and SetAxisLabels, which read the source and the distance unit it
    // stores.
    UpdateSourceAndUnit();
    const COptions* o = Options();
    const int velUnit = o ? VelocityUnitFromOption(o->m_VelRefPP.RefVelUnitVel) : VEL_UNIT_MM_S;
    IChartFrame* frame = GetChartFrame();
    // A reference, so the assignment below changes the frame's shared unit itself, and the chart
    // keeps a pointer to the same variable. Outside a frame the view's own member takes its place.
    int& unit = frame ? frame->SharedVelocityUnit() : m_nOwnVelUnit;
    unit = velUnit;
    m_chart.m_pVelUnit = &unit;
    m_chart.SetStickScale(CUnitVel().GetDefaultScale(velUnit));
    SetTitle();
    SetAxisLabels();
}

void CShipTrkView::SetTitle()
{
    if (!m_chart.m_pChart)
        return;
    std::string title = m_nTrack == 1 ? "Ship Track 2 - " : "Ship Track 1 - ";
    // A source outside the table just leaves its name out. Track 0 with source 1 reads "Ship Track
    // 1 - Bottom Trk " and then the reference caption.
    if (m_nSource >= 0 && m_nSource < static_cast<int>(std::size(kSourceText)))
        title += kSourceText[m_nSource];
    const COptions* o = Options();
    title += ReferenceCaption(o ? o->m_VelRefPP.RefVelSelect : -1);
    m_chart.m_pChart->GetTitle()->SetText(title.c_str());
}

void CShipTrkView::SetAxisLabels()
{
    if (!m_chart.m_pChart)
        return;
    const std::string unit = CUnitLatLon().GetLabel(m_chart.m_nDistUnit);
    const COptions* o = Options();
    // Degrees make sense only for navigation fixes; a dead-reckoned track has distances alone,
    // whatever the display option says.
    const bool latLon = m_nSource == SHIP_TRACK_NAV && o && o->m_ShipTrackPP.*kDisplay[m_nTrack] == SHIP_TRACK_LAT_LON;
    m_chart.m_pChart->GetAxisLabel(0, 0)->SetText(FormatText(latLon ? "Lon (%s)" : "East (%s)", unit.c_str()).c_str());
    m_chart.m_pChart->GetAxisLabel(1, 0)->SetText(FormatText(latLon ? "Lat (%s)" : "North (%s)", unit.c_str()).c_str());
}

// Codes 1 to 3 are broad-band sticks and 4 to 6 narrow-band ones. As no band accepts a code
// outside 1 to 6, a caller that has passed this test can index the stick tables with code - 1.
BOOL CShipTrkView::IsCodeInBand(int code) const
{
    switch (m_nBand) {
    case DISPLAY_BAND_BB:
        return code >= 1 && code <= 3;
    case DISPLAY_BAND_NB:
        return code >= 4 && code <= 6;
    case DISPLAY_BAND_CMB:
        return code >= 1 && code <= 6;
    default:
        return FALSE;
    }
}

BOOL CShipTrkView::IsStickEnabled(int code) const
{
    const COptions* o = Options();
    if (!o || !IsCodeInBand(code) || (m_nTrack != 0 && m_nTrack != 1))
        return FALSE;
    return o->m_ShipTrackPP.*kStickEnable[m_nTrack][code - 1] ? TRUE : FALSE;
}

// Returns the bin chosen in the options, or -1 when the stick cannot be used: the code is not in
// this band, or the bin is out of range or beyond the cells of the current ensemble.
int CShipTrkView::GetStickBin(int code) const
{
    const COptions* o = Options();
    if (!o || !IsCodeInBand(code) || (m_nTrack != 0 && m_nTrack != 1))
        return -1;
    const int bin = o->m_ShipTrackPP.*kStickBin[m_nTrack][code - 1];
    if (bin < 0 || bin > 254)
        return -1;
    CEns ens = m_ens;
    CFixedLeader fixed(IsBandInFirstSet());
    ens >> fixed;
    // With 25 cells, bin 30 gives -1. When the fixed leader is absent there is no cell count to
    // compare with and the bin is passed on.
    if (fixed.IsPresent() && fixed.GetBinCount() < bin)
        return -1;
    return bin;
}

// Rebuilds the stick lines and the list that ties line numbers to codes. If codes 1, 3 and 5 are
// usable, m_stickCodes begins 1, 3, 5, and the velocities at index 1 belong to code 3.
void CShipTrkView::SetStickNames()
{
    m_chart.SetTrackName("Ship Track");
    m_nStickCodes = 0;
    for (int code = 1; code <= SHIP_TRACK_STICK_CODES; ++code) {
        const int bin = GetStickBin(code);
        if (!IsStickEnabled(code) || bin < 0)
            continue;
        m_chart.AddStickLine(code, FormatText(code <= 3 ? "Bin %d " : "NB Bin %d ", bin).c_str());
        m_stickCodes[static_cast<size_t>(m_nStickCodes++)] = code;
    }
    // Follows the loop because the stick lines have to be known by then.
    m_chart.InitStickData();
}

// Tells whether m_ens holds the records the chosen source needs. Bad velocity values are not
// looked at here; GetReferenceVelocity rejects those later.
BOOL CShipTrkView::HasShipTrackData()
{
    if (!m_ens.is_valid())
        return FALSE;
    const BOOL first = IsBandInFirstSet();
    CFixedLeader fixed(first);
    CVariableLeader variable(first);
    CProfile profile(first);
    CKvNavBlock nav;
    CBottomTrack bottom;
    m_ens >> fixed >> variable >> profile >> nav >> bottom;
    // Velocity components 0 and 1 are used as east and north, which holds only for data in earth
    // coordinates.
    if (!fixed.IsPresent() || (fixed.GetCoordTransform() & COORD_SYSTEM_MASK) != COORD_EARTH)
        return FALSE;
    switch (m_nSource) {
    case SHIP_TRACK_NAV: {
        double lat = 0.0, lon = 0.0;
        return LastFix(nav, lat, lon) ? TRUE : FALSE;
    }
    case SHIP_TRACK_BOTTOM_TRACK:
    case SHIP_TRACK_REF_LAYER:
        return bottom.IsPresent() && variable.IsPresent();
    case SHIP_TRACK_WATER_LAYER: {
        const COptions* o = Options();
        if (m_nBand == DISPLAY_BAND_CMB && o && o->m_ShipTrackPP.*kOtherSet[m_nTrack] != 0) {
            // The layer check of the combined band looks at the other set.
            CVariableLeader otherVariable(!first);
            CProfile other(!first);
            m_ens >> otherVariable >> other;
            return other.m_velocity.IsPresent() && otherVariable.IsPresent();
        }
        return profile.m_velocity.IsPresent() && variable.IsPresent();
    }
    default:
        return FALSE;
    }
}

BOOL CShipTrkView::SetOrigin()
{
    if (!HasShipTrackData())
        return FALSE;
    // Makes sure that the ensemble which sets the origin is also plotted as the first point.
    m_nLastEnsemble = -1;
    CVariableLeader variable(IsBandInFirstSet());
    CKvNavBlock nav;
    m_ens >> variable >> nav;
    if (!variable.IsPresent())
        return FALSE;
    m_dLastTime = variable.GetTimeSeconds();
    // Dead-reckoned tracks need just the start time. For navigation the first fix becomes the
    // point from which east and north are measured.
    if (m_nSource != SHIP_TRACK_NAV)
        return TRUE;
    return LastFix(nav, m_dOriginLat, m_dOriginLon) ? TRUE : FALSE;
}

BOOL CShipTrkView::SetupAxes()
{
    if (!HasShipTrackData())
        return FALSE;
    const CUnitLatLon distance;
    const double s = distance.GetDefaultScale(m_chart.m_nDistUnit);
    double cx = 0.0, cy = 0.0;
    const COptions* o = Options();
    if (m_nSource == SHIP_TRACK_NAV && o && o->m_ShipTrackPP.*kDisplay[m_nTrack] == SHIP_TRACK_LAT_LON) {
        CKvNavBlock nav;
        m_ens >> nav;
        // The horizontal axis carries longitude, so latitude goes to cy and longitude to cx.
        if (!LastFix(nav, cy, cx))
            return FALSE;
    }
    // The horizontal span is twice the vertical one: a default scale of 100 gives 200 across and
    // 100 up. ConvertAxisUnits keeps the same ratio.
    m_chart.SetAxisCentreSpan(0, cx, 2.0 * s);
    m_chart.SetAxisCentreSpan(1, cy, s);
    // Done here because the bins can now be checked against the cell count of a real ensemble.
    SetStickNames();
    const int velUnit = o ? VelocityUnitFromOption(o->m_VelRefPP.RefVelUnitVel) : VEL_UNIT_MM_S;
    m_chart.SetStickScale(CUnitVel().GetDefaultScale(velUnit));
    return TRUE;
}

// Gives the velocity to dead-reckon with, in millimetres per second, from m_ens without the
// display reference subtracted. Both outputs are zero when it fails, and also for navigation,
// which succeeds because fixes need no velocity.
BOOL CShipTrkView::GetReferenceVelocity(double* u, double* v)
{
    *u = *v = 0.0;
    const BOOL first = IsBandInFirstSet();
    switch (m_nSource) {
    case SHIP_TRACK_NAV:
        return TRUE;
    case SHIP_TRACK_BOTTOM_TRACK:
    case SHIP_TRACK_REF_LAYER: {
        CBottomTrack bottom;
        m_ens >> bottom;
        const bool layer = m_nSource == SHIP_TRACK_REF_LAYER;
        const SHORT east = layer ? bottom.GetRefVelocity(0) : bottom.GetVelocity(0);
        const SHORT north = layer ? bottom.GetRefVelocity(1) : bottom.GetVelocity(1);
        if (!bottom.IsPresent() || east == kBadVelocity || north == kBadVelocity)
            return FALSE;
        *u = east;
        *v = north;
        return TRUE;
    }
    case SHIP_TRACK_WATER_LAYER: {
        const COptions* o = Options();
        CFixedLeader fixed(first);
        CProfile profile(first);
        m_ens >> fixed >> profile;
        const int cells = fixed.IsPresent() ? fixed.GetBinCount() : 0;
        if (!o || cells <= 0)
            return FALSE;
        // A working copy: one short ensemble never narrows the user's layer.
        int start = std::max(o->m_ShipTrackPP.*kLayerStart[m_nTrack], 1);
        // With 30 cells, a layer set as 5 to 40 is averaged over 5 to 30; one entered as 12 to 4
        // is swapped to 4 to 12.
        int end = std::min(o->m_ShipTrackPP.*kLayerEnd[m_nTrack], cells);
        if (end < start)
            std::swap(start, end);
        // East and north are summed and counted apart, so a cell that is bad in one component
        // still counts for the other.
        long long sum[2] = {0, 0}, count[2] = {0, 0};
        for (int bin = start; bin <= end; ++bin) {
            for (int beam = 0; beam < 2; ++beam) {
                // The options number bins from 1, the velocity array from 0.
                const SHORT value = profile.m_velocity.GetVelocity(bin - 1, beam);
                if (value != kBadVelocity) {
                    sum[beam] += value;
                    ++count[beam];
                }
            }
        }
        // Guards the divisions below, which are done in integers and drop the fraction: a sum of
        // -7 over 2 cells gives -3.
        if (count[0] == 0 || count[1] == 0)
            return FALSE;
        *u = static_cast<double>(sum[0] / count[0]);
        *v = static_cast<double>(sum[1] / count[1]);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

double CShipTrkView::TrackUnitFactorFromMetres() const
{
    return CUnitLatLon().GetDistanceFactor(DISTANCE_UNIT_M, m_chart.m_nDistUnit);
}

// Works out where m_ens puts the ship without changing the track. Asked again for the ensemble
// just plotted, a dead-reckoned source finds a zero time step and returns the last point.
BOOL CShipTrkView::GetShipPosition(double* x, double* y, double* refU, double* refV)
{
    CVariableLeader variable(IsBandInFirstSet());
    CKvNavBlock nav;
    m_ens >> variable >> nav;
    // Without a variable leader the time step becomes zero, and a dead-reckoned ship stays where
    // it was.
    const double time = variable.IsPresent() ? variable.GetTimeSeconds() : m_dLastTime;
    // The first point after a clear starts the track anew, not by the gap.
    const double dt = m_chart.m_nCount == 0 ? 0.0 : time - m_dLastTime;
    if (m_nSource != SHIP_TRACK_NAV) {
        // A failure leaves m_dLastTime as it was, so the next good ensemble covers the whole gap
        // in one step.
        if (!GetReferenceVelocity(refU, refV))
            return FALSE;
        // The mean of the previous and the present reference velocity, in metres per second.
        // References of 1000 and 2000 give 1.5; over 2 seconds that is 3 metres, taken off below
        // because the reference appears to move against the ship.
        const double east = (*refU + m_chart.m_dPrevRefU) * 0.5 * 0.001;
        const double north = (*refV + m_chart.m_dPrevRefV) * 0.5 * 0.001;
        const double f = TrackUnitFactorFromMetres();
        *x = m_chart.m_dLastX - east * dt * f;
        *y = m_chart.m_dLastY - north * dt * f;
        return TRUE;
    }
    *refU = *refV = 0.0;
    double lat = 0.0, lon = 0.0;
    if (!LastFix(nav, lat, lon))
        return FALSE;
    const COptions* o = Options();
    // Degrees are plotted as they are, without origin or distance unit.
    if (o && o->m_ShipTrackPP.*kDisplay[m_nTrack] == SHIP_TRACK_LAT_LON) {
        *x = lon;
        *y = lat;
        return TRUE;
    }
    double north = 0.0, east = 0.0;
    // The last angle is the mean latitude of origin and fix: 10.0 and 10.2 degrees give 10.1.
    CKvNavBlock::DegreesToMetres(lat - m_dOriginLat, lon - m_dOriginLon, (lat + m_dOriginLat) * 0.5, north, east);
    const double f = TrackUnitFactorFromMetres();
    *x = east * f;
    *y = north * f;
    return TRUE;
}

void CShipTrkView::GetStick(CEns& ens, int code, double& u, double& v) const
{
    u = v = 0.0;
    const int bin = GetStickBin(code);
    if (!IsStickEnabled(code) || bin < 1)
        return;
    const BOOL first = IsBandInFirstSet();
    const bool narrow = code >= 4;
    CProfile chosen;
    int cells = 0;
    bool found = false;
    // The view's own set is tried first, then the other; the profiling mode decides. Code 5 skips
    // a first set in another mode and takes the second if that reports the narrow-band mode.
    for (BOOL set : {first, static_cast<BOOL>(!first)}) {
        CFixedLeader fixed(set);
        ens >> fixed;
        if (fixed.IsPresent() && (fixed.GetProfilingMode() == kNarrowBandMode) == narrow) {
            chosen.SelectSet(set);
            ens >> chosen;
            cells = fixed.GetBinCount();
            found = true;
            break;
        }
    }
    // Checked again because the chosen set can have fewer cells than the one GetStickBin looked
    // at.
    if (!found || bin > cells)
        return;
    const SHORT east = chosen.m_velocity.GetVelocity(bin - 1, 0);
    const SHORT north = chosen.m_velocity.GetVelocity(bin - 1, 1);
    // A stick needs both components; with one missing its direction would be wrong.
    if (east == kBadVelocity || north == kBadVelocity)
        return;
    const COptions* o = Options();
    const double k =
        CUnitVel().GetFactor(VEL_UNIT_MM_S, o ? VelocityUnitFromOption(o->m_VelRefPP.RefVelUnitVel) : VEL_UNIT_MM_S);
    u = east * k;
    v = north * k;
}

LRESULT CShipTrkView::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    IChartFrame* frame = GetChartFrame();
    if (frame && frame->IsBandMissing(m_nBand))
        return 0;
    TakeViewEnsemble(wParam, GetDocument(), m_ens);
    if (!m_ens.is_valid() || !HasShipTrackData()) {
        Invalidate(FALSE);
        return 0;
    }
    if (!m_bInitialized) {
        // If either step fails m_bInitialized stays FALSE, and the next usable ensemble tries
        // again.
        if (!SetOrigin() || !SetupAxes()) {
            Invalidate(FALSE);
            return 0;
        }
        m_bInitialized = TRUE;
    }
    // An empty track has no previous reference, so the present one stands in for it. Without a
    // usable velocity the track does not start.
    if (m_chart.m_nCount == 0 && !GetReferenceVelocity(&m_chart.m_dPrevRefU, &m_chart.m_dPrevRefV)) {
        Invalidate(FALSE);
        return 0;
    }
    // The sticks show the ensemble with only the reference chosen now
    // subtracted, also when the same copy is shown again.
    m_ensShown = m_ens;
    // The subtraction works on the copy because the position is worked out from m_ens, where the
    // reference must still be present.
    if (const COstrelDoc* doc = GetOstrelDoc())
        doc->ApplyReferenceVelocity(m_ensShown);
    std::array<double, SHIP_TRACK_STICK_CODES> u{}, v{};
    for (int j = 0; j < m_nStickCodes; ++j)
        GetStick(m_ensShown, m_stickCodes[static_cast<size_t>(j)], u[static_cast<size_t>(j)],
                 v[static_cast<size_t>(j)]);

    double x = 0.0, y = 0.0, refU = 0.0, refV = 0.0;
    if (!GetShipPosition(&x, &y, &refU, &refV))
        return 0;
    CVariableLeader variable(IsBandInFirstSet());
    m_ens >> variable;
    const int number = static_cast<int>(EnsembleNumber(variable));
    // The same ensemble can arrive again through a redraw. It then adds no point, and m_dLastTime
    // moves only together with the track.
    if (number != m_nLastEnsemble) {
        m_chart.AddPoint(&x, &y, u.data(), v.data(), refU, refV);
        m_bTrackData = m_chart.m_nCount > 0;
        m_nLastEnsemble = number;
        m_dLastTime = variable.GetTimeSeconds();
    }
    if (frame && frame->IsKeepOnScreen())
        m_chart.KeepOnScreen(x, y);
    Invalidate(FALSE);
    return 0;
}

void CShipTrkView::Recentre()
{
    double x = 0.0, y = 0.0, u = 0.0, v = 0.0;
    // Needs a plotted point: the position of a dead-reckoned ship is relative to the last one.
    if (m_chart.m_nCount != 0 && HasShipTrackData() && GetShipPosition(&x, &y, &u, &v))
        m_chart.SetCentre(x, y);
}

void CShipTrkView::KeepPositionOnScreen()
{
    double x = 0.0, y = 0.0, u = 0.0, v = 0.0;
    if (m_chart.m_nCount != 0 && HasShipTrackData() && GetShipPosition(&x, &y, &u, &v))
        m_chart.KeepOnScreen(x, y);
}

void CShipTrkView::ResetData()
{
    ClearTrack();
    m_nLastEnsemble = -1;
}

// Carries the zoom over from the unit applied before to the one chosen now. The horizontal span is
// scaled and rounded to a scale of the new unit, and the vertical one is set to half of it. The
// centre numbers are kept, which is why OnUpdate recentres afterwards.
void CShipTrkView::ConvertAxisUnits()
{
    const COptions* o = Options();
    if (!o)
        return;
    const CUnitLatLon unit;
    const int now = o->m_ShipTrackPP.GetTrackUnit(m_nTrack + 1);
    const double factor = unit.GetDistanceFactor(o->m_ShipTrackPP.GetAppliedTrackUnit(m_nTrack + 1), now);
    double cx = 0.0, sx = 0.0, cy = 0.0, sy = 0.0;
    m_chart.GetCentreAndSpan(0, &cx, &sx);
    m_chart.GetCentreAndSpan(1, &cy, &sy);
    const double s = unit.NearestScale(sx * factor, now);
    m_chart.SetAxisCentreSpan(0, cx, s);
    m_chart.SetAxisCentreSpan(1, cy, s * 0.5);
}

void CShipTrkView::ConvertStickScale()
{
    const COptions* o = Options();
    // The present scale is read from the first stick; without one there is nothing to convert.
    Plotra::IStick* stick = m_chart.m_pChart ? m_chart.m_pChart->GetStick(0) : nullptr;
    if (!o || !stick)
        return;
    const CUnitVel unit;
    const int now = VelocityUnitFromOption(o->m_VelRefPP.RefVelUnitVel);
    const double factor = unit.GetFactor(VelocityUnitFromOption(o->m_VelRefPP.m_nPrevVelUnit), now);
    stick->SetScale(unit.NearestScale(stick->GetScale() * factor, now));
    m_chart.SetStickScale(-1.0);
}

void CShipTrkView::OnUpdate(CView*, LPARAM hint, void*)
{
    const COstrelDoc* doc = GetOstrelDoc();
    switch (hint) {
    case HINT_REDRAW:
        // Outside playback a redraw only repaints what is already plotted.
        if (doc && doc->m_bPlaybackFileOpen)
            OnNewEnsemble(0, 0);
        break;
    case HINT_INITIAL_UPDATE:
    case HINT_UNITS_CHANGED:
        // Dropping the flag makes the next usable ensemble choose a new origin, start time and
        // axes.
        m_bInitialized = FALSE;
        Reinitialize();
        break;
    case HINT_SHIP_TRACK_OPTIONS:
    case HINT_REF_VELOCITY:
        // No origin has been set yet, so a fresh set-up takes in all the new options.
        if (!m_bInitialized) {
            Reinitialize();
            break;
        }
        // The track starts again with the new options; the origin, the
        // start time and the axes' centres stay.
        UpdateSourceAndUnit();
        // The old points were computed with the former source or unit and cannot be continued.
        ClearTrack();
        m_nLastEnsemble = -1;
        SetTitle();
        SetStickNames();
        SetAxisLabels();
        ConvertAxisUnits();
        ConvertStickScale();
        // With the last number at -1 the current ensemble becomes the first point of the new
        // track. Recentre has to follow, as it does nothing on an empty track.
        OnNewEnsemble(0, 0);
        Recentre();
        break;
    case HINT_DISPLAYS_STARTED:
        if (m_bInitialized)
            ResetData();
        break;
    case HINT_PLAYBACK_REPOSITIONED:
        // After a jump in the file the time step would span the skipped part, so the track begins
        // anew; origin and scales are kept.
        ClearTrack();
        m_nLastEnsemble = -1;
        OnNewEnsemble(0, 0);
        Recentre();
        break;
    default:
        break;
    }
    Invalidate(FALSE);
}
