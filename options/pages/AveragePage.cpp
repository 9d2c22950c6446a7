/*
 * Exchanges the averaging options with their controls and enables each group of edits by the
 * button that governs it. Both enabling methods read the buttons in the dialog, so they run after
 * the base class has set up or activated the page, and again on clicks. They leave a read-only
 * page alone.
 */
#include "options/pages/AveragePage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr double kMaxSeconds = 108864000.0;
constexpr double kMaxMeters = 9999999.999;
constexpr int kMaxBin = 255;

} // namespace

CAveragePage::CAveragePage(CAveragePP& average) : CKvPropPg(IDD_AVERAGE_PP, average), m_average(average)
{
    // Both buttons lead to the same method, because choosing one method clears the other and so
    // changes both pairs of edits.
    MapNotify(IDC_AVG_TEMPORAL, BN_CLICKED, [this] { EnableIntervals(); });
    MapNotify(IDC_AVG_SPATIAL, BN_CLICKED, [this] { EnableIntervals(); });
    MapNotify(IDC_AVG_REF_LAYER, BN_CLICKED, [this] { EnableBins(); });
}

void CAveragePage::DoDataExchange(CDataExchange* pDX)
{
    // Stored as the index of the checked button, with the temporal one as 0.
    DDX_Radio(pDX, IDC_AVG_TEMPORAL, m_average.AvgMethod);
    DDX_Text(pDX, IDC_AVG_FIRST_TIME, m_average.FirstAvgTime);
    DDV_MinMaxDouble(pDX, m_average.FirstAvgTime, 0.0, kMaxSeconds);
    DDX_Text(pDX, IDC_AVG_SECOND_TIME, m_average.SecondAvgTime);
    DDV_MinMaxDouble(pDX, m_average.SecondAvgTime, 0.0, kMaxSeconds);
    // The distances are never shown: a stored value out of range cannot be
    // corrected here, so it must not keep the user on the page.
    DDX_Text(pDX, IDC_AVG_FIRST_DISTANCE, m_average.FirstAvgDistance);
    // Only the check depends on visibility; the value itself is exchanged either way.
    if (IsDlgItemVisible(IDC_AVG_FIRST_DISTANCE))
        DDV_MinMaxDouble(pDX, m_average.FirstAvgDistance, 0.0, kMaxMeters);
    DDX_Text(pDX, IDC_AVG_SECOND_DISTANCE, m_average.SecondAvgDistance);
    if (IsDlgItemVisible(IDC_AVG_SECOND_DISTANCE))
        DDV_MinMaxDouble(pDX, m_average.SecondAvgDistance, 0.0, kMaxMeters);
    DDX_Check(pDX, IDC_AVG_REF_LAYER, m_average.EnableRefLayerAvg);
    DDX_Text(pDX, IDC_AVG_REF_START_BIN, m_average.RefLayerStartBin);
    // Each bin is checked by itself against 1 to 255.
    DDV_MinMaxInt(pDX, m_average.RefLayerStartBin, 1, kMaxBin);
    DDX_Text(pDX, IDC_AVG_REF_END_BIN, m_average.RefLayerEndBin);
    DDV_MinMaxInt(pDX, m_average.RefLayerEndBin, 1, kMaxBin);
}

BOOL CAveragePage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    if (!ReadOnly) {
        EnableButton(IDC_AVG_SPATIAL, false);
        EnableIntervals();
        EnableBins();
    }
    return TRUE;
}

BOOL CAveragePage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    // No test for a read-only page is needed here, since both methods return at once on one.
    EnableIntervals();
    EnableBins();
    return TRUE;
}

void CAveragePage::EnableIntervals()
{
    if (ReadOnly)
        return;
    // With temporal averaging chosen, the two times are open and the two distances closed; with
    // spatial averaging it is the reverse.
    for (int id : {IDC_AVG_FIRST_TIME, IDC_AVG_SECOND_TIME})
        EnableEditByCheck(IDC_AVG_TEMPORAL, id);
    for (int id : {IDC_AVG_FIRST_DISTANCE, IDC_AVG_SECOND_DISTANCE})
        EnableEditByCheck(IDC_AVG_SPATIAL, id);
}

void CAveragePage::EnableBins()
{
    if (ReadOnly)
        return;
    for (int id : {IDC_AVG_REF_START_BIN, IDC_AVG_REF_END_BIN})
        EnableEditByCheck(IDC_AVG_REF_LAYER, id);
}

// Covers the governing buttons as well as their edits. The enabling methods do not undo this on a
// read-only page.
void CAveragePage::DisableControls()
{
    for (int id : {IDC_AVG_TEMPORAL, IDC_AVG_FIRST_TIME, IDC_AVG_SECOND_TIME, IDC_AVG_SPATIAL, IDC_AVG_FIRST_DISTANCE,
                   IDC_AVG_SECOND_DISTANCE, IDC_AVG_REF_LAYER, IDC_AVG_REF_START_BIN, IDC_AVG_REF_END_BIN})
        EnableDlgItem(id, FALSE);
}
