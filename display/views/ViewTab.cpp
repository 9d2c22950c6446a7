/*
 * Connects a table to its form: it holds the ensemble and leaders the table reads, and is itself
 * the sink the table writes to. A new ensemble or an update hint leads to TakeEnsemble, which
 * copies the data, binds the leaders and requests a fill; m_shownFill later calls FillTable. The
 * classes at the end only pair a layout with its table.
 */
#include "display/views/ViewTab.h"

#include "app/OstrelDoc.h"
#include "app/SerialDoc.h"
#include "core/WindowMessages.h"
#include "display/views/LeaderTables.h"
#include "display/views/MotionTables.h"
#include "display/views/ViewIds.h"
#include "display/views/ViewSources.h"

// SetTextColor hands colours on unchanged, so the sink's default has to equal the platform's.
static_assert(TABLE_TEXT_DEFAULT == CLR_DEFAULT_TEXT);

CViewTab::CViewTab(UINT templateId, std::unique_ptr<CTabTable> table)
    : CFormView(templateId), m_pTable(std::move(table)), m_shownFill([this] {
          FillTable();
          Invalidate(FALSE);
      })
{
    MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM lParam) { return OnNewEnsemble(wParam, lParam); });
}

CViewTab::~CViewTab() = default;

IViewFrame* CViewTab::GetViewFrame() const
{
    return FindViewFrame(*this);
}

LRESULT CViewTab::OnNewEnsemble(WPARAM wParam, LPARAM)
{
    TakeEnsemble(wParam);
    return 0;
}

void CViewTab::TakeEnsemble(WPARAM feed)
{
    // Set ahead of the band check, so it becomes 1 even when the table is left as it was.
    m_bHasEnsemble = 1;
    const IViewFrame* frame = GetViewFrame();
    // A band the data do not carry keeps the table as it was.
    if (IsViewBandMissing(frame, m_nBand))
        return;
    // The ensemble still waiting will never be shown: the table only counts
    // it before it is replaced.
    if (m_shownFill.IsPending())
        m_pTable->Pass(MakeInput());
    TakeViewEnsemble(feed, GetDocument(), m_ens);
    BindBandLeaders(m_ens, IsViewBandInFirstSet(frame, m_nBand), m_fixedLeader, m_variableLeader);
    m_shownFill.Request(*this);
}

TabInput CViewTab::MakeInput()
{
    const IViewFrame* frame = GetViewFrame();
    auto* doc = dynamic_cast<COstrelDoc*>(GetDocument());
    auto* serial = dynamic_cast<CSerialDoc*>(GetDocument());
    // Holds references to the view's own members, so it is built afresh for each call and not
    // kept.
    TabInput in{m_ens, m_fixedLeader, m_variableLeader,
                TabUnits(frame ? frame->GetVelocityUnit() : 0, frame ? frame->GetDepthUnit() : 0)};
    in.options = doc ? doc->m_pOptions.get() : nullptr;
    // A serial document that is reprocessing or playing back is not collecting, so collectRun
    // stays null.
    if (serial && !serial->m_bReprocess && !serial->m_bPlaybackFileOpen)
        in.collectRun = serial;
    return in;
}

void CViewTab::FillTable()
{
    m_pTable->Fill(MakeInput(), *this);
}

void CViewTab::ClearTable()
{
    // Cancelled first, or the waiting fill would write old values into the blank table.
    m_shownFill.Cancel();
    m_pTable->Clear(*this);
}

void CViewTab::OnUpdate(CView*, LPARAM hint, void*)
{
    auto* doc = dynamic_cast<COstrelDoc*>(GetDocument());
    switch (hint) {
    case HINT_REDRAW:
        if (doc && doc->m_bPlaybackFileOpen)
            TakeEnsemble(0);
        break;
    case HINT_UNITS_CHANGED:
    case HINT_DISPLAYS_STARTED:
        ClearTable();
        break;
    case HINT_REF_DEPTH_UNIT:
    case HINT_REF_VELOCITY:
        TakeEnsemble(0);
        break;
    case HINT_PLAYBACK_REPOSITIONED:
        // Clearing also cancels the waiting fill, so TakeEnsemble does not count an ensemble from
        // before the jump into the fresh state.
        ClearTable();
        TakeEnsemble(0);
        break;
    default:
        break;
    }
    Invalidate(FALSE);
}

void CViewTab::SetText(int id, const std::string& text)
{
    SetDlgItemText(id, text);
}

void CViewTab::SetTextColor(int id, COLORREF color)
{
    SetDlgItemTextColor(id, color);
}

CViewTabFldr::CViewTabFldr() : CViewTab(IDD_TAB_FLDR, std::make_unique<CFldrTable>()) {}
CViewTabVldr::CViewTabVldr() : CViewTab(IDD_TAB_VLDR, std::make_unique<CVldrTable>()) {}
CViewTabTrbl::CViewTabTrbl() : CViewTab(IDD_TAB_TRBL, std::make_unique<CTrblTable>()) {}
CViewTabBTrk::CViewTabBTrk() : CViewTab(IDD_TAB_BTRK, std::make_unique<CBTrkTable>()) {}
CViewTabWTrk::CViewTabWTrk() : CViewTab(IDD_TAB_WTRK, std::make_unique<CWTrkTable>()) {}
CViewTabNav::CViewTabNav() : CViewTab(IDD_TAB_NAV, std::make_unique<CNavTable>()) {}
