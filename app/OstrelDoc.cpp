/*
 * Serves the options and display commands of a document and corrects ensemble velocities for a
 * reference. Display requests go from the first view to its parent frame, and from there to the
 * child-frame interface; without such a frame they do nothing or report false. Velocity correction
 * picks one reference, from navigation, bottom track or a layer of bins, and subtracts it from
 * both profile sets, all in mm/s. The options object is the shared state: it selects the
 * reference, the layer and the units, so it has to outlive any options view opened on it.
 */
#include "app/OstrelDoc.h"

#include "app/ChildFrameInterface.h"
#include "app/OptionSheets.h"
#include "app/Resource.h"
#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/Profile.h"
#include "core/Rounding.h"
#include "core/Unit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/View.h"

#include <algorithm>

COstrelDoc::COstrelDoc() : m_pOptions(std::make_unique<COptions>(this))
{
    m_timerWnd.Create(this);
    MapCommand(ID_OPTIONS_VIEW, [this] { OnOptionsView(); });
    // The check mark uses the same open test on which OnOptionsView decides between closing and
    // showing.
    MapUpdate(ID_OPTIONS_VIEW, [this](CCmdUI* ui) {
        ui->Enable(m_bOptionsViewEnabled);
        IOptionSheets* sheets = GetOptionSheets();
        ui->SetCheck(sheets && sheets->IsOptionsViewOpen(*m_pOptions) ? 1 : 0);
    });
    MapCommand(ID_OPTIONS_EDIT_DISPLAY, [this] { OnOptionsEditDisplay(); });
}

COstrelDoc::~COstrelDoc()
{
    // The view works on m_pOptions, so it must close before the members are destroyed.
    if (IOptionSheets* sheets = GetOptionSheets())
        sheets->CloseOptionsView(*m_pOptions);
    m_timerWnd.KillDocTimer();
    m_timerWnd.DestroyWindow();
}

BOOL COstrelDoc::OnNewDocument()
{
    // This call is virtual and comes first, so a derived document has its mode flags set before
    // the base step runs.
    SetReprocessMode();
    return CDocument::OnNewDocument();
}

void COstrelDoc::OnTimerTick()
{
    m_timerWnd.KillDocTimer();
}

void COstrelDoc::SetReprocessMode() {}

void COstrelDoc::OnOptionsView()
{
    IOptionSheets* sheets = GetOptionSheets();
    if (!sheets)
        return;
    if (sheets->IsOptionsViewOpen(*m_pOptions))
        sheets->CloseOptionsView(*m_pOptions);
    else
        sheets->ShowOptionsView(*m_pOptions);
}

void COstrelDoc::OnOptionsEditDisplay()
{
    IOptionSheets* sheets = GetOptionSheets();
    if (!sheets)
        return;
    const IChildFrame* frame = GetChildFrame();
    // The kind code is -1 when there is no view or its frame is not a child frame.
    sheets->EditDisplayOptions(*m_pOptions, frame ? frame->GetDataKindCode() : -1);
}

CFrameWnd* COstrelDoc::GetFirstViewFrame() const
{
    const CView* view = GetFirstView();
    return view ? view->GetParentFrame() : nullptr;
}

IChildFrame* COstrelDoc::GetChildFrame() const
{
    // A null frame passes through dynamic_cast as null, so callers need just one check for both
    // "no view" and "other frame type".
    return dynamic_cast<IChildFrame*>(GetFirstViewFrame());
}

bool COstrelDoc::IsShipTrackShown() const
{
    IChildFrame* frame = GetChildFrame();
    if (!frame)
        return false;
    for (int kind : {VIEW_KIND_SHORT, VIEW_KIND_LONG}) {
        // The list ends with a null entry, and the list pointer itself may be null for a kind.
        for (CView* const* view = frame->GetViewList(kind); view && *view; ++view) {
            const auto* track = dynamic_cast<const IShipTrackView*>(*view);
            if (track && track->HasTrackData())
                return true;
        }
    }
    return false;
}

void COstrelDoc::ApplyReferenceVelocity(CEns& ens) const
{
    // Index 0 is the broadBand TRUE set and index 1 the FALSE set; leaders and sets must keep the
    // same order because the final loop pairs them by index.
    CFixedLeader leaders[2] = {CFixedLeader(TRUE), CFixedLeader(FALSE)};
    CProfile sets[2] = {CProfile(TRUE), CProfile(FALSE)};
    ens >> leaders[0] >> leaders[1] >> sets[0] >> sets[1];
    if (!sets[0].m_velocity.IsPresent() && !sets[1].m_velocity.IsPresent())
        return;

    LONG east = 0;
    LONG north = 0;
    LONG vertical = 0;
    const int select = m_pOptions->RefVelSelect;
    switch (select) {
    case REF_VEL_NONE:
        return;
    case REF_VEL_DELTA_POSITION:
    case REF_VEL_SPEED_COURSE:
    case REF_VEL_MADE_GOOD: {
        CKvNavBlock nav;
        ens >> nav;
        if (!nav.IsPresent())
            return;
        double e = 0.0;
        double n = 0.0;
        const bool ok = select == REF_VEL_DELTA_POSITION ? nav.GetDeltaPosVelocity(e, n)
                        : select == REF_VEL_SPEED_COURSE ? nav.GetSpeedVelocity(e, n)
                                                         : nav.GetSpeedDirMadeGood(e, n);
        if (!ok)
            return;
        // The water moves against the ship: the reference is the negated
        // ship velocity, in mm/s.
        east = RoundToVelocity(-e * 1000.0);
        // A ship moving north at 2.5 m/s gives north = -2500; vertical stays 0 for these
        // navigation sources.
        north = RoundToVelocity(-n * 1000.0);
        break;
    }
    case REF_VEL_BOTTOM_TRACK:
    case REF_VEL_WATER_TRACK: {
        CBottomTrack bt;
        ens >> bt;
        if (!bt.IsPresent())
            return;
        const bool bottom = select == REF_VEL_BOTTOM_TRACK;
        east = bottom ? bt.GetVelocity(0) : bt.GetRefVelocity(0);
        north = bottom ? bt.GetVelocity(1) : bt.GetRefVelocity(1);
        vertical = bottom ? bt.GetVelocity(2) : bt.GetRefVelocity(2);
        break;
    }
    case REF_VEL_WATER_LAYER: {
        LONG error = 0;
        // The layer mean comes from set 0 when it has velocities, otherwise from set 1, and that
        // one result is applied to both sets. The error component is computed but not subtracted.
        GetWaterLayerReference(ens, sets[0].m_velocity.IsPresent() ? TRUE : FALSE, east, north, vertical, error);
        break;
    }
    default:
        break;
    }

    bool changed = false;
    for (int k = 0; k < 2; ++k) {
        // The reference is an east/north/vertical vector, so a set in any other coordinate system
        // is left as it is.
        if (!sets[k].m_velocity.IsPresent() || (leaders[k].GetCoordTransform() & COORD_SYSTEM_MASK) != COORD_EARTH)
            continue;
        sets[k].m_velocity.SubtractReference(east, north, vertical, 0, sets[k].GetBinCount());
        changed = true;
    }
    // The checksum is rewritten only after a subtraction; an ensemble with no earth-coordinate set
    // keeps its old one.
    if (changed)
        ens.update_checksum();
}

void COstrelDoc::GetWaterLayerReference(CEns& ens, BOOL broadBand, LONG& east, LONG& north, LONG& vertical,
                                        LONG& error) const
{
    CProfile profile(broadBand);
    ens >> profile;
    const int bins = profile.m_velocity.GetBinCount();
    // 1-based and inclusive; bins below the first do not exist.
    const int first = std::max(1, std::min(bins, m_pOptions->VelRefLayerStartBin));
    // With 30 bins, a start of 0 and an end of 50 give 1 to 30. With no bins, first is 1 and last
    // is 0, so the loop is skipped and each component becomes BAD_VELOCITY.
    const int last = std::min(bins, m_pOptions->VelRefLayerEndBin);
    LONG* const out[4] = {&east, &north, &vertical, &error};
    for (int beam = 0; beam < 4; ++beam) {
        long long sum = 0;
        int count = 0;
        for (int bin = first; bin <= last; ++bin) {
            const SHORT v = profile.m_velocity.GetVelocity(bin - 1, beam);
            if (is_bad_value(v))
                continue;
            // Bad bins count in neither sum nor divisor: 100, bad, 103, 103 gives 306 / 3 = 102.
            sum += v;
            ++count;
        }
        *out[beam] = count == 0 ? static_cast<LONG>(BAD_VELOCITY)
                                : static_cast<LONG>(RoundHalfAway(static_cast<double>(sum) / count));
    }
}

void COstrelDoc::ResetDisplayScales()
{
    IChildFrame* frame = GetChildFrame();
    if (!frame)
        return;
    ProfileChartScales& scales = frame->GetProfileChartScales();
    scales.m_dVelSpan = CUnitVel().GetDefaultScale(VelocityUnitFromOption(m_pOptions->RefVelUnitVel));
    scales.m_dDepthSpan = CUnitDepth().GetDefaultScale(DepthUnitFromOption(m_pOptions->RefVelUnitDepth));
    scales.m_dVelOffset = 0.0;
    scales.m_dDepthOffset = 0.0;
}

void COstrelDoc::ConvertDisplayScales(int velocityUnit, int depthUnit)
{
    IChildFrame* frame = GetChildFrame();
    if (!frame)
        return;
    ProfileChartScales& scales = frame->GetProfileChartScales();
    const CVelRefPP& page = m_pOptions->m_VelRefPP;

    const CUnitVel vel;
    const double fv = vel.GetFactor(VelocityUnitFromOption(page.m_nPrevVelUnit), velocityUnit);
    // The span is converted and snapped first because the offset below is rounded to steps of the
    // new span. With a factor of 2, a span of 5 becomes 10 before NearestScale picks the scale.
    scales.m_dVelSpan = vel.NearestScale(scales.m_dVelSpan * fv, velocityUnit);
    scales.m_dVelOffset = RoundToQuarterStep(scales.m_dVelOffset * fv, scales.m_dVelSpan);

    const CUnitDepth depth;
    const double fd = depth.GetFactor(DepthUnitFromOption(page.m_nPrevDepthUnit), depthUnit);
    scales.m_dDepthSpan = depth.NearestScale(scales.m_dDepthSpan * fd, depthUnit);
    scales.m_dDepthOffset = RoundToQuarterStep(scales.m_dDepthOffset * fd, scales.m_dDepthSpan);
}

void COstrelDoc::SetDisplayUnits(int velocityUnit, int depthUnit)
{
    if (IChildFrame* frame = GetChildFrame())
        frame->SetDisplayUnits(velocityUnit, depthUnit);
}
