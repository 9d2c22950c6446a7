/*
 * Shows a profile as a list and keeps it in step with new ensembles and changed options. An
 * announced ensemble is copied into m_ens, has the reference velocity applied, and is written by
 * FillValues when m_shownFill runs its callback. The table works in the order columns, rows,
 * values: BuildColumns empties the list, BuildRows adds a row per cell, and FillValues overwrites
 * the texts. m_bRowsBuilt links these steps and must be reset whenever the rows are deleted, or
 * later fills find no rows to write to.
 */
#include "display/views/ViewListProfile.h"

#include "app/OstrelDoc.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "display/views/TabFormats.h"
#include "display/views/ViewSources.h"

namespace {

// The groups of four beams start at 2, 6, 10 and 14, and a beam's column is its group's start plus
// k. With the bin columns at 0 and 18 this makes the 19 of PROFILE_LIST_COLUMNS.
constexpr int COL_BIN = 0;
constexpr int COL_DEPTH = 1;
constexpr int COL_VELOCITY = 2;
constexpr int COL_AMPLITUDE = 6;
constexpr int COL_CORRELATION = 10;
constexpr int COL_PERCENT_GOOD = 14;
constexpr int COL_BIN_AGAIN = 18;

constexpr const char* NO_VALUE = "---";

// The shown set's leaders, bound when the ensemble is valid and has both.
struct ShownLeaders {
    ShownLeaders(CEns& ens, BOOL firstSet) : fixed(firstSet), variable(firstSet)
    {
        ens >> fixed >> variable;
        // Unless all three hold, BuildRows and FillValues return before they touch the list, so it
        // keeps its last contents.
        present = ens.is_valid() && fixed.IsPresent() && variable.IsPresent();
    }
    CFixedLeader fixed;
    CVariableLeader variable;
    bool present = false;
};

std::string ByteText(BYTE value)
{
    // Zero stands for no value here, so a percent-good of 0 shows as dashes too.
    return value != 0 ? FormatText("%d", value) : NO_VALUE;
}

} // namespace

// Deletes the rows but leaves m_bRowsBuilt alone; a caller that had rows must reset it.
void CProfileListTable::BuildColumns(CListCtrl& list, const ProfileListShown& shown)
{
    list.DeleteAllItems();
    // From the last column down, so that the indexes of those still to be deleted do not shift.
    for (int c = list.GetColumnCount() - 1; c >= 0; --c)
        list.DeleteColumn(c);

    const TabUnits units(shown.velocityUnit, shown.depthUnit);
    const std::string bin = shown.broadBand ? "BB Bin" : "NB Bin";
    list.InsertColumn(COL_BIN, bin, LVCFMT_LEFT, 45);
    list.InsertColumn(COL_DEPTH, "Depth (" + units.DepthLabel() + ")", LVCFMT_LEFT, 64);
    for (int k = 0; k < 4; ++k)
        list.InsertColumn(COL_VELOCITY + k, FormatText("Bm%d (%s)", k + 1, units.VelocityLabel().c_str()), LVCFMT_LEFT,
                          75);
    for (int k = 0; k < 4; ++k)
        list.InsertColumn(COL_AMPLITUDE + k, FormatText("RSSI%d (cts)", k + 1), LVCFMT_LEFT, 62);
    for (int k = 0; k < 4; ++k)
        list.InsertColumn(COL_CORRELATION + k,
                          FormatText(shown.broadBand ? "Cor%d (cts)" : "Energy%d (cts)", k + 1), LVCFMT_LEFT, 58);
    for (int k = 0; k < 4; ++k)
        list.InsertColumn(COL_PERCENT_GOOD + k, FormatText("Pct Gd%d (%%)", k + 1), LVCFMT_LEFT, 79);
    list.InsertColumn(COL_BIN_AGAIN, bin, LVCFMT_LEFT, 45);
}

void CProfileListTable::BuildRows(CListCtrl& list, CEns& ens, const ProfileListShown& shown)
{
    const ShownLeaders leaders(ens, shown.firstSet);
    if (!leaders.present)
        return;
    const int cells = leaders.fixed.GetBinCount();
    for (int i = 0; i < cells; ++i) {
        const std::string number = FormatText("%d", i + 1);
        // Inserting sets only the first column's text, so the repeated bin number at the right
        // edge is written separately.
        const int row = list.InsertItem(i, number);
        list.SetItemText(row, COL_BIN_AGAIN, number);
    }
    // Only earth coordinates rename these headings; for others the beam headings from BuildColumns
    // stay. Going back to beam names therefore takes another BuildColumns.
    if ((leaders.fixed.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH) {
        const std::string label = TabUnits(shown.velocityUnit, shown.depthUnit).VelocityLabel();
        static const char* const kVelocity[] = {"East", "North", "Up", "Err"};
        static const char* const kPercentGood[] = {"3 bm good", "Hi Verr", "2+ bm bad", "4 bm good"};
        for (int k = 0; k < 4; ++k) {
            list.SetColumnHeading(COL_VELOCITY + k, FormatText("%s (%s)", kVelocity[k], label.c_str()));
            list.SetColumnHeading(COL_PERCENT_GOOD + k, FormatText("%s (%%)", kPercentGood[k]));
        }
    }
    // Reached only with the leaders present, so a call without them leaves the flag unset and the
    // next FillValues tries again.
    m_bRowsBuilt = TRUE;
}

void CProfileListTable::FillValues(CListCtrl& list, CEns& ens, const ProfileListShown& shown)
{
    const ShownLeaders leaders(ens, shown.firstSet);
    if (!leaders.present)
        return;
    if (!m_bRowsBuilt)
        BuildRows(list, ens, shown);

    const TabUnits units(shown.velocityUnit, shown.depthUnit);
    const CFixedLeader& fl = leaders.fixed;
    // This bit changes three things below: the heading, whether the transducer depth is added, and
    // the order of the rows.
    const bool up = (fl.GetSystemConfig() & 0x80) != 0;
    list.SetColumnHeading(COL_DEPTH, std::string(up ? "Range (" : "Depth (") + units.DepthLabel() + ")");

    CProfile profile(shown.firstSet);
    ens >> profile;
    const int cells = fl.GetBinCount();
    // The factor 10 brings the transducer depth to the centimetres of the bin distances. Looking
    // up, the column is a range from the transducer, so nothing is added.
    const double transducerCm = up ? 0.0 : leaders.variable.GetTransducerDepth() * 10.0;
    for (int i = 0; i < cells; ++i) {
        // The shallowest cell is always the top row.
        const int row = up ? cells - 1 - i : i;
        // The loop goes on rather than stopping, because looking up the first cells map to the
        // last rows: with 20 cells and 15 rows, cell 0 maps to the absent row 19, but cell 5 to
        // row 14.
        if (row >= list.GetItemCount())
            continue;
        // BuildRows numbered the rows from the top down; looking up, the top row holds the last
        // bin, so the numbers are written again.
        const std::string number = FormatText("%d", i + 1);
        list.SetItemText(row, COL_BIN, number);
        list.SetItemText(row, COL_BIN_AGAIN, number);
        // With a transducer depth of 5, bin 1 at 100 cm and bins of 25 cm, i = 2 gives 50 + 100 +
        // 50 = 200 cm.
        const double cm = transducerCm + fl.GetBin1Distance() + static_cast<double>(i) * fl.GetBinLength();
        // Formatted from the factor and decimals, since TabUnits::Depth would add a trailing
        // space.
        list.SetItemText(row, COL_DEPTH, FormatText("%.*f", units.DepthDecimals(), cm * units.DepthFactor()));
        for (int k = 0; k < 4; ++k) {
            // The bad-value test needs the raw number; once scaled, the marker would look like a
            // velocity.
            const SHORT v = profile.m_velocity.GetVelocity(i, k);
            list.SetItemText(row, COL_VELOCITY + k,
                             is_bad_value(v) ? NO_VALUE
                                             : FormatText("%.*f", units.VelocityDecimals(), v * units.VelocityFactor()));
            list.SetItemText(row, COL_AMPLITUDE + k, ByteText(profile.m_amplitude.GetValue(i, k)));
            list.SetItemText(row, COL_CORRELATION + k, ByteText(profile.m_correlation.GetValue(i, k)));
            list.SetItemText(row, COL_PERCENT_GOOD + k, ByteText(profile.m_percentGood.GetValue(i, k)));
        }
    }
    // Rows a longer earlier profile left are blanked, so that none of its
    // values stands beside this one's.
    for (int row = cells; row < list.GetItemCount(); ++row)
        for (int c = 0; c < list.GetColumnCount(); ++c)
            list.SetItemText(row, c, std::string());
}

// --- The view ---

CViewListProfile::CViewListProfile()
    : m_shownFill([this] {
          // The units and the set are read when the fill runs, not when it was requested, so a
          // delayed fill uses the current options.
          m_table.FillValues(GetListCtrl(), m_ens, GetShown());
          Invalidate(FALSE);
      })
{
    MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM lParam) { return OnNewEnsemble(wParam, lParam); });
}

CViewListProfile::~CViewListProfile() = default;

ProfileListShown CViewListProfile::GetShown() const
{
    ProfileListShown shown;
    shown.firstSet = IsViewBandInFirstSet(FindViewFrame(*this), m_nBand);
    // The combined band's second list shows the other set.
    if (m_nBand == DISPLAY_BAND_CMB && !m_bBBSet)
        shown.firstSet = !shown.firstSet;
    shown.broadBand = m_nBand == DISPLAY_BAND_BB || (m_nBand == DISPLAY_BAND_CMB && m_bBBSet);
    if (auto* doc = dynamic_cast<COstrelDoc*>(GetDocument())) {
        // Without such a document the defaults of ProfileListShown stay: mm/s and metres.
        shown.velocityUnit = VelocityUnitFromOption(doc->m_pOptions->RefVelUnitVel);
        shown.depthUnit = DepthUnitFromOption(doc->m_pOptions->RefVelUnitDepth);
    }
    return shown;
}

LRESULT CViewListProfile::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    if (IsViewBandMissing(FindViewFrame(*this), m_nBand))
        return 0;
    // Only a fresh copy has the reference velocity taken off.
    if (TakeViewEnsemble(wParam, GetDocument(), m_ens))
        if (auto* doc = dynamic_cast<COstrelDoc*>(GetDocument()))
            doc->ApplyReferenceVelocity(m_ens);
    // Requested even when no ensemble was taken, so that the one already held is written again
    // after a change of units.
    m_shownFill.Request(*this);
    return 0;
}

void CViewListProfile::OnInitialUpdate()
{
    OnUpdate(nullptr, HINT_INITIAL_UPDATE, nullptr);
    GetListCtrl().SetExtendedStyle(GetListCtrl().GetExtendedStyle() | LVS_EX_GRIDLINES);
}

void CViewListProfile::OnUpdate(CView*, LPARAM hint, void*)
{
    CListCtrl& list = GetListCtrl();
    switch (hint) {
    case HINT_REDRAW:
        if (auto* doc = dynamic_cast<COstrelDoc*>(GetDocument()); doc && doc->m_bPlaybackFileOpen)
            OnNewEnsemble(0, 0);
        break;
    case HINT_PLAYBACK_REPOSITIONED:
        OnNewEnsemble(0, 0);
        break;
    case HINT_INITIAL_UPDATE:
        m_table.BuildColumns(list, GetShown());
        break;
    case HINT_UNITS_CHANGED:
    case HINT_DISPLAYS_STARTED:
        // The list starts empty: an ensemble still waiting is not shown.
        m_shownFill.Cancel();
        // BuildColumns removes the rows, so the next ensemble has to build them for its own cell
        // count.
        m_table.m_bRowsBuilt = FALSE;
        m_table.BuildColumns(list, GetShown());
        break;
    case HINT_REF_DEPTH_UNIT:
    case HINT_REF_VELOCITY:
        m_table.BuildColumns(list, GetShown());
        // Reset before BuildRows, which sets the flag again only when the leaders are present.
        // Left TRUE over an empty list, it would make FillValues skip every cell.
        m_table.m_bRowsBuilt = FALSE;
        m_table.BuildRows(list, m_ens, GetShown());
        OnNewEnsemble(0, 0);
        break;
    default:
        break;
    }
    Invalidate(FALSE);
}
