/*
 * Shows one band of a frame's profiles in a chart and keeps it in step with new ensembles, unit
 * changes and restarts. An ensemble is taken into m_ens, checked for data of the chart's kind, and
 * copied to m_ensShown, where the reference velocity is applied before the plot is requested. The
 * first usable ensemble also sets up the chart, with scales shared through the frame. Resetting
 * the view drops the pending plot and makes the next usable ensemble set up the chart again.
 */
#include "display/views/ProfileView.h"

#include "app/OstrelDoc.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/VerticalBeam.h"
#include "core/WindowMessages.h"
#include "display/views/ViewSources.h"

#include <QWidget>

namespace {

constexpr double kVelocityFallback = 3000.0;
constexpr double kCountsFallback = 256.0;
constexpr double kVerticalBeamFallback = 1.0;
constexpr double kCountsSpan = 256.0;
constexpr double kVerticalBeamSpan = 1.0;

bool IsTransformed(const CFixedLeader& leader)
{
    return (leader.GetCoordTransform() & COORD_SYSTEM_MASK) != COORD_BEAM;
}

bool IsEarth(const CFixedLeader& leader)
{
    return (leader.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH;
}

} // namespace

// The plot callback reads m_ensShown when it runs, not when it is requested, so it draws the
// latest copy made by PlotShown.
CProfileView::CProfileView()
    : m_shownPlot([this] { m_chart.RunHandler([this] {
          m_chart.Plot(m_ensShown);
          return LRESULT{0};
      }); })
{
    MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM lParam) {
        return m_chart.RunHandler([&] { return OnNewEnsemble(wParam, lParam); });
    });
}

CProfileView::~CProfileView() = default;

int CProfileView::OnCreate(LPCREATESTRUCT)
{
    if (!m_chart.Create(this))
        return -1;
    // A click on the chart gives the view the focus, and with it activation.
    QWidget* view = GetWidget();
    // The focus setup is skipped when either side has no widget; the chart still works, but a
    // click on it does not activate the view.
    auto* chart = dynamic_cast<CWnd*>(&m_chart.GetControl());
    if (view && chart && chart->GetWidget()) {
        view->setFocusPolicy(Qt::ClickFocus);
        chart->GetWidget()->setFocusPolicy(Qt::ClickFocus);
        // The proxy hands focus given to the chart on to the view, which brings OnSetFocus into
        // play.
        chart->GetWidget()->setFocusProxy(view);
    }
    return 0;
}

void CProfileView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    m_chart.RunHandler([&] { return static_cast<LRESULT>(m_chart.OnSize(type, cx, cy)); });
}

void CProfileView::OnDestroy()
{
    // The chart is taken down while the view's own window still exists.
    m_chart.OnDestroy();
    CView::OnDestroy();
}

// Taking the focus makes this the frame's active view and points the graph bar at it; without a
// frame only the base handling has an effect.
void CProfileView::OnSetFocus(CWnd* oldWnd)
{
    CView::OnSetFocus(oldWnd);
    CView* previous = nullptr;
    if (IChartFrame* frame = GetChartFrame())
        previous = frame->SwapActiveView(this);
    OnActivateView(TRUE, this, previous);
}

void CProfileView::OnActivateView(BOOL activate, CView*, CView*)
{
    // Losing activation changes nothing: the graph bar keeps its target until another view sets
    // its own.
    if (!activate)
        return;
    if (IChartFrame* frame = GetChartFrame())
        frame->SetGraphBarTarget(m_nGraphTarget);
}

IChartFrame* CProfileView::GetChartFrame() const
{
    return FindChartFrame(*this);
}

COstrelDoc* CProfileView::GetOstrelDoc() const
{
    return dynamic_cast<COstrelDoc*>(GetDocument());
}

void CProfileView::PointUnitsAt(IChartFrame& frame)
{
    m_chart.SetUnitSources(frame.SharedDepthUnit(), frame.SharedVelocityUnit());
}

std::string CProfileView::ReferenceCaption() const
{
    const COstrelDoc* doc = GetOstrelDoc();
    return doc ? doc->m_pOptions->m_VelRefPP.GetRefVelSelectText() : std::string();
}

// A positive range set on the view wins; otherwise the chart kind decides, with the velocity range
// for kinds not listed.
double CProfileView::FallbackRange() const
{
    if (m_dFallbackRange > 0.0)
        return m_dFallbackRange;
    switch (m_nChartKind) {
    case CHART_KIND_QUALITY:
    case CHART_KIND_QUALITY_BOTH:
    case CHART_KIND_VB_QUALITY:
        return kCountsFallback;
    case CHART_KIND_VB_VELOCITY:
        return kVerticalBeamFallback;
    default:
        return kVelocityFallback;
    }
}

LRESULT CProfileView::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    IChartFrame* frame = GetChartFrame();
    if (!frame || frame->IsBandMissing(m_nBand))
        return 0;
    // The display feeds post themselves; without one a playback document
    // gives its current ensemble.
    TakeViewEnsemble(wParam, GetDocument(), m_ens);
    // An ensemble without data for this kind leaves the chart as it is. It also leaves
    // m_bChartReady alone, so setup waits for an ensemble that can supply the scales.
    if (!m_ens.is_valid() || !HasKindData(*frame))
        return 0;
    // The profile set and caption go in first because InitChart configures the chart straight
    // away.
    if (!m_bChartReady) {
        m_chart.m_nProfileSet = frame->IsBandInFirstSet(m_nBand);
        m_chart.m_strRefCaption = ReferenceCaption();
        InitChart(*frame);
        m_bChartReady = TRUE;
    }
    PlotShown();
    return 0;
}

// Both leaders of the band's set are needed for every kind; the switch then asks for the data that
// the kind draws. For the quality kinds one of the three quantities is enough.
bool CProfileView::HasKindData(IChartFrame& frame)
{
    if (!m_ens.is_valid())
        return false;
    const BOOL first = frame.IsBandInFirstSet(m_nBand);
    CFixedLeader fixed(first);
    CVariableLeader variable(first);
    CProfile profile(first);
    m_ens >> fixed >> variable >> profile;
    if (!fixed.IsPresent() || !variable.IsPresent())
        return false;
    switch (m_nChartKind) {
    case CHART_KIND_VELOCITY:
    case CHART_KIND_MAG_DIR:
        return profile.m_velocity.IsPresent();
    case CHART_KIND_QUALITY:
    case CHART_KIND_QUALITY_BOTH:
        return profile.m_correlation.IsPresent() || profile.m_amplitude.IsPresent() ||
               profile.m_percentGood.IsPresent();
    // A chart of both sets also needs the other set's leaders, and neither set may be in beam
    // coordinates.
    case CHART_KIND_MAG_DIR_BOTH: {
        CFixedLeader otherFixed(!first);
        CVariableLeader otherVariable(!first);
        CProfile other(!first);
        m_ens >> otherFixed >> otherVariable >> other;
        return otherFixed.IsPresent() && otherVariable.IsPresent() && IsTransformed(fixed) &&
               IsTransformed(otherFixed) && other.m_velocity.IsPresent();
    }
    case CHART_KIND_VB_QUALITY:
        return profile.m_vbCorrelation.IsPresent() || profile.m_vbAmplitude.IsPresent() ||
               profile.m_vbPercentGood.IsPresent();
    case CHART_KIND_VB_VELOCITY:
        return profile.m_vbVelocity.IsPresent();
    default:
        return false;
    }
}

void CProfileView::InitChart(IChartFrame& frame)
{
    const BOOL first = frame.IsBandInFirstSet(m_nBand);
    CFixedLeader fixed(first);
    m_ens >> fixed;
    // A velocity chart of an ensemble not in earth coordinates shows the
    // components instead, for the life of the view.
    if (m_nChartKind == CHART_KIND_MAG_DIR && !IsEarth(fixed))
        m_nChartKind = CHART_KIND_VELOCITY;
    // Copied only after the kind may have changed above, so that the chart and the view agree on
    // it.
    m_chart.m_strTitle = m_strTitle;
    m_chart.m_nKind = m_nChartKind;

    ProfileChartScales& scales = frame.GetProfileChartScales();
    // The scales belong to the frame: the first view to get here works them out and the others
    // reuse them, so the charts share one depth axis. Without a document the units are metres and
    // mm/s.
    if (!frame.AreScalesFromData()) {
        const COstrelDoc* doc = GetOstrelDoc();
        const int depthUnit = doc ? DepthUnitFromOption(doc->m_pOptions->RefVelUnitDepth) : DEPTH_UNIT_M;
        const int velUnit = doc ? VelocityUnitFromOption(doc->m_pOptions->RefVelUnitVel) : VEL_UNIT_MM_S;
        ScalesFromExtent(DepthExtentOf(m_ens, first, depthUnit), depthUnit, velUnit, scales);
        frame.SetScalesFromData(1);
    }
    m_chart.SetDepthRange(scales.m_dDepthOffset, scales.m_dDepthSpan);
    // Velocity kinds use the frame's shared velocity span, the vertical-beam velocity runs from 0
    // to 1, and the remaining kinds run from 0 to 256.
    switch (m_nChartKind) {
    case CHART_KIND_EMPTY:
    case CHART_KIND_VELOCITY:
    case CHART_KIND_MAG_DIR:
    case CHART_KIND_MAG_DIR_BOTH:
        m_chart.SetValueRange(scales.m_dVelOffset, scales.m_dVelSpan);
        break;
    case CHART_KIND_VB_VELOCITY:
        m_chart.SetValueRange(0.0, kVerticalBeamSpan);
        break;
    default:
        m_chart.SetValueRange(0.0, kCountsSpan);
        break;
    }

    // On success the suspension is left on for the coming plot to end; only the failure branch
    // lifts it here.
    m_chart.SetRepaintSuspended(true);
    if (!m_chart.ConfigureKind(&m_ens)) {
        // Only the chart's kind becomes empty. m_nChartKind keeps the kind asked for, so
        // FallbackRange still fits it: a quality chart gets 256 unless the view sets its own
        // range.
        m_chart.m_nKind = CHART_KIND_EMPTY;
        m_chart.SetValueRange(0.0, FallbackRange());
        m_chart.ShowEmpty();
        m_chart.ShowMessage();
        m_chart.SetRepaintSuspended(false);
    }
}

void CProfileView::PlotShown()
{
    // The copy is made now: a later ensemble the chart cannot show leaves
    // this one the one to draw.
    m_ensShown = m_ens;
    // The reference goes into the copy only. m_ens stays as it was received, so another reference
    // can be applied to it later.
    if (const COstrelDoc* doc = GetOstrelDoc())
        doc->ApplyReferenceVelocity(m_ensShown);
    m_shownPlot.Request(*this);
}

// The pending plot is cancelled first, so that it cannot draw an old ensemble into the reset
// chart. With a null frame the unit sources stay as they were.
void CProfileView::ResetChart(IChartFrame* frame)
{
    m_shownPlot.Cancel();
    m_bChartReady = FALSE;
    if (frame)
        PointUnitsAt(*frame);
    m_chart.Reset();
}

void CProfileView::OnInitialUpdate()
{
    OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
}

void CProfileView::OnUpdate(CView*, LPARAM hint, void*)
{
    IChartFrame* frame = GetChartFrame();
    const COstrelDoc* doc = GetOstrelDoc();
    m_chart.RunHandler([&]() -> LRESULT {
        switch (hint) {
        case HINT_REDRAW:
            // A redraw takes the current ensemble only while a playback file is open.
            if (doc && doc->m_bPlaybackFileOpen)
                OnNewEnsemble(0, 0);
            break;
        case HINT_PLAYBACK_REPOSITIONED:
            OnNewEnsemble(0, 0);
            break;
        case HINT_REF_DEPTH_UNIT:
        case HINT_REF_VELOCITY: {
            // The page still holds the units it had before this change.
            if (doc) {
                const CVelRefPP& page = doc->m_pOptions->m_VelRefPP;
                m_chart.ChangeDepthUnit(DepthUnitFromOption(page.m_nPrevDepthUnit));
                m_chart.ChangeVelocityUnit(VelocityUnitFromOption(page.m_nPrevVelUnit));
            }
            m_chart.m_strRefCaption = ReferenceCaption();
            if (m_ens.valid_flag()) {
                // The shown copy is made anew: the new reference replaces
                // the old one instead of adding to it. The plot ends the
                // suspension.
                m_chart.SetRepaintSuspended(true);
                m_chart.ConfigureKind(&m_ens);
                m_chart.Layout();
                PlotShown();
            } else {
                // No ensemble has been taken yet, so there is nothing to draw again and the chart
                // goes back to its starting state.
                ResetChart(frame);
            }
            break;
        }
        case HINT_INITIAL_UPDATE:
        case HINT_UNITS_CHANGED:
            ResetChart(frame);
            break;
        case HINT_DISPLAYS_STARTED:
            m_bChartReady = FALSE;
            // With the mark removed, the next view to be set up works out the frame's scales from
            // its own ensemble instead of keeping those of the last run.
            if (frame)
                frame->SetScalesFromData(0);
            // Comes back into OnUpdate with the initial hint, which resets the chart.
            OnInitialUpdate();
            break;
        default:
            break;
        }
        return 0;
    });
    // Reached for every hint, including those the switch ignores.
    Invalidate(FALSE);
}
