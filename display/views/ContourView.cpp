#include "display/views/ContourView.h"

#include "app/OstrelDoc.h"
#include "app/PlaybackDoc.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "display/views/ProfileScales.h"
#include "display/views/ViewSources.h"
#include "plotra/Resource.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kBadCell = -32768.0;

bool IsEarth(const CFixedLeader& leader)
{
    return (leader.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH;
}

} // namespace

CContourView::CContourView()
{
    MapMessage(Plotra::WM_AXIS_SECTIONS_SET, [this](WPARAM, LPARAM lParam) {
        if (m_chart.m_pChart)
            m_chart.OnSectionsSet(reinterpret_cast<const Plotra::IAxis*>(lParam));
        return LRESULT{0};
    });
}

CContourView::~CContourView() = default;

BOOL CContourView::CreateChart()
{
    const RECT empty{0, 0, 0, 0};
    return m_chart.Create(&empty, GetSafeHwnd(), CHART_ID);
}

void CContourView::ResizeChart(int cx, int cy)
{
    if (m_chart.m_pChart)
        m_chart.Resize(cx, cy);
}

LONG CContourView::EnsembleNumberOf(CEns& ens, BOOL firstSet)
{
    CVariableLeader variable(firstSet);
    ens >> variable;
    return variable.IsPresent() ? static_cast<LONG>(variable.GetEnsembleNumber()) : -1;
}

void CContourView::SetTitle()
{
    std::string title = m_nBand == DISPLAY_BAND_BB ? "BB Velocity Mag " : "NB Velocity Mag ";
    if (const COstrelDoc* doc = GetOstrelDoc())
        title += ReferenceCaption(doc->m_pOptions->m_VelRefPP.RefVelSelect);
    m_chart.m_pChart->GetTitle()->SetText(title.c_str());
}

void CContourView::SetAxisLabels()
{
    m_chart.m_pChart->GetAxisLabel(0, 0)->SetText("Ens Num");
    // The profiles are placed in metres whatever the depth unit shown
    // elsewhere.
    m_chart.m_pChart->GetAxisLabel(1, 0)->SetText("Depth (m)");
}

bool CContourView::IsUpLooking(BOOL firstSet)
{
    CFixedLeader fixed(firstSet);
    m_ens >> fixed;
    return fixed.IsPresent() && fixed.IsUpLooking();
}

void CContourView::Reinitialize()
{
    m_chart.Initialize();
    IChartFrame* frame = GetChartFrame();
    const COstrelDoc* doc = GetOstrelDoc();
    if (frame && doc)
        frame->SharedVelocityUnit() = VelocityUnitFromOption(doc->m_pOptions->RefVelUnitVel);
    SetTitle();
    SetAxisLabels();
}

BOOL CContourView::HasContourData()
{
    if (!m_ens.is_valid())
        return FALSE;
    IChartFrame* frame = GetChartFrame();
    CFixedLeader fixed(frame ? frame->IsBandInFirstSet(m_nBand) : TRUE);
    m_ens >> fixed;
    return fixed.IsPresent() && IsEarth(fixed) ? TRUE : FALSE;
}

void CContourView::SetDepthRange(IChartFrame& frame)
{
    const COstrelDoc* doc = GetOstrelDoc();
    const int depthUnit = doc ? DepthUnitFromOption(doc->m_pOptions->RefVelUnitDepth) : DEPTH_UNIT_M;
    const int velUnit = doc ? VelocityUnitFromOption(doc->m_pOptions->RefVelUnitVel) : VEL_UNIT_MM_S;
    ProfileChartScales& scales = frame.GetProfileChartScales();
    if (!frame.AreScalesFromData()) {
        ScalesFromExtent(DepthExtentOf(m_ens, frame.IsBandInFirstSet(m_nBand), depthUnit), depthUnit, velUnit,
                         scales);
        frame.SetScalesFromData(1);
    }
    // The frame's depth scale in metres, where the profiles lie, so that
    // the contour and the profile charts show the same depths.
    const double toMetres = CUnitDepth().GetFactor(depthUnit, DEPTH_UNIT_M);
    if (IsUpLooking(frame.IsBandInFirstSet(m_nBand))) {
        // Cells above an up-looking transducer lie at their range from it,
        // growing upward from the transducer at the bottom, as on the
        // profile charts' range axis. The frame's span covers that range.
        m_chart.m_pChart->GetAxisLabel(1, 0)->SetText("Range (m)");
        m_chart.m_pChart->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(true);
        m_chart.SetYRange(0.0, scales.m_dDepthSpan * toMetres);
    } else {
        m_chart.SetYRange(scales.m_dDepthOffset * toMetres, (scales.m_dDepthOffset + scales.m_dDepthSpan) * toMetres);
    }
    m_chart.SetXRange(0.0, 512.0);
}

void CContourView::ResetData()
{
    m_chart.Clear();
    m_nLastEnsemble = -1;
}

LRESULT CContourView::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    IChartFrame* frame = GetChartFrame();
    if (!frame || frame->IsBandMissing(m_nBand) || !m_chart.m_pChart)
        return 0;
    TakeViewEnsemble(wParam, GetDocument(), m_ens);
    if (!m_ens.is_valid() || !HasContourData()) {
        Invalidate(FALSE);
        return 0;
    }
    if (!m_bInitialized) {
        SetDepthRange(*frame);
        m_nLastEnsemble = -1;
        m_bInitialized = TRUE;
    }
    AddShownProfile(*frame);
    Invalidate(FALSE);
    return 0;
}

void CContourView::AddShownProfile(IChartFrame& frame)
{
    const BOOL first = frame.IsBandInFirstSet(m_nBand);
    const LONG number = EnsembleNumberOf(m_ens, first);
    if (number < 0)
        return;
    const bool playback = dynamic_cast<CPlaybackDoc*>(GetDocument()) != nullptr;
    if (number == m_nLastEnsemble || (number < m_nLastEnsemble && playback))
        return;
    // The instrument numbers its ensembles from 1 again after every
    // re-wake: while collecting, such an ensemble is the next column.
    if (m_nLastEnsemble < 0)
        m_dXOffset = 0.0;
    else if (number < m_nLastEnsemble)
        m_dXOffset = m_dLastX + 1.0 - number;

    // The reference is subtracted from a copy, so that showing the same
    // ensemble again subtracts only the reference chosen now.
    m_ensShown = m_ens;
    if (const COstrelDoc* doc = GetOstrelDoc())
        doc->ApplyReferenceVelocity(m_ensShown);
    CFixedLeader fixed(first);
    CVariableLeader variable(first);
    CProfileVelocity velocity(first);
    m_ensShown >> fixed >> variable >> velocity;
    if (!fixed.IsPresent() || !variable.IsPresent())
        return;
    const int n = fixed.GetBinCount();
    SHORT east[MAX_CELLS];
    SHORT north[MAX_CELLS];
    velocity.GetBeam(0, east, n);
    velocity.GetBeam(1, north, n);
    double magnitude[MAX_CELLS];
    for (int i = 0; i < n; ++i) {
        if (east[i] == BAD_VELOCITY || north[i] == BAD_VELOCITY) {
            magnitude[i] = kBadCell;
            continue;
        }
        const int32_t e = east[i], u = north[i];
        magnitude[i] = std::sqrt(static_cast<double>(e * e + u * u)) * 0.001;
    }
    // Each profile at its true depth, in metres: the transducer's depth
    // (decimetres) and the first cell's distance (centimetres); an
    // up-looking band at its range from the transducer.
    const double firstRange = fixed.GetBin1Distance() / 100.0;
    const double firstCentre = fixed.IsUpLooking() ? firstRange : firstRange + variable.GetTransducerDepth() / 10.0;
    const double x = number + m_dXOffset;
    m_chart.AddProfile(x, magnitude, firstCentre, fixed.GetBinLength() / 100.0, n);
    m_nLastEnsemble = number;
    m_dLastX = x;
}

void CContourView::OnUpdate(CView*, LPARAM hint, void*)
{
    const COstrelDoc* doc = GetOstrelDoc();
    if (m_chart.m_pChart) {
        switch (hint) {
        case HINT_REDRAW:
            if (doc && doc->m_bPlaybackFileOpen)
                OnNewEnsemble(0, 0);
            break;
        case HINT_INITIAL_UPDATE:
        case HINT_UNITS_CHANGED:
            m_bInitialized = FALSE;
            Reinitialize();
            break;
        case HINT_SHIP_TRACK_OPTIONS:
        case HINT_REF_VELOCITY:
            if (!m_bInitialized) {
                Reinitialize();
            } else {
                // The title follows the reference chosen now.
                SetTitle();
                ResetData();
                // The copy already held is shown again with the reference
                // chosen now; a playback document gives its current one.
                OnNewEnsemble(0, 0);
            }
            break;
        case HINT_DISPLAYS_STARTED:
            if (m_bInitialized)
                ResetData();
            break;
        case HINT_PLAYBACK_REPOSITIONED:
            ResetData();
            OnNewEnsemble(0, 0);
            break;
        default:
            break;
        }
    }
    Invalidate(FALSE);
}
