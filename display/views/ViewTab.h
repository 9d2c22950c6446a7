#pragma once
// The six tables of the collect and playback frames: form views that show
// the fields of the current ensemble in read-only boxes. CViewTab keeps its
// own copy of the ensemble, takes a new one when its display feed announces
// it (WM_NEW_ENSEMBLE) or the document asks it to redraw, binds the leaders
// of its band and lets its table (LeaderTables.h, MotionTables.h) format
// the fields through the view's controls. A table out of sight (its pane
// hidden, its frame minimised) keeps the newest ensemble and fills itself
// when it comes into sight.

#include "core/Ens.h"
#include "core/FixedLeader.h"
#include "core/VariableLeader.h"
#include "display/views/TabTable.h"
#include "display/views/ViewSources.h"
#include "platform/ui/FormView.h"
#include "platform/ui/ShownFill.h"

#include <memory>

class CViewTab : public CFormView, public ITableSink, public IFeedView {
public:
    CViewTab(UINT templateId, std::unique_ptr<CTabTable> table);
    ~CViewTab() override;

    // DisplayBand, set by the frame right after creation.
    void SetBand(int band) { m_nBand = band; }
    int GetBand() const { return m_nBand; }
    // Set by every new ensemble; the frame clears it once the view's feed
    // has stopped, marking the table as holding no ensemble of a run.
    BOOL HasEnsemble() const { return m_bHasEnsemble ? TRUE : FALSE; }
    void ClearHasEnsemble() { m_bHasEnsemble = 0; }
    void OnFeedEnded() override { ClearHasEnsemble(); }

    // The table's fields from the view's ensemble, and the blank table
    // (which drops a fill waiting for the view to come into sight).
    virtual void FillTable();
    virtual void ClearTable();
    // A newer ensemble is waiting to be shown.
    bool IsFillPending() const { return m_shownFill.IsPending(); }

    CEns& GetEnsemble() { return m_ens; }
    CTabTable& GetTable() { return *m_pTable; }

    // WM_NEW_ENSEMBLE: wParam the feed (IEnsembleFeed*) or 0.
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam);

    // Tooltips come with the layout; the form's own initial update (a
    // redraw hint) is not wanted.
    void OnInitialUpdate() override {}
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;

    // The sink of the table: the view's controls.
    void SetText(int id, const std::string& text) override;
    void SetTextColor(int id, COLORREF color) override;

private:
    IViewFrame* GetViewFrame() const;
    TabInput MakeInput();
    // Takes the ensemble from the feed or, without one, from a playback
    // document, binds the band's leaders and fills the table, at once or
    // when it comes into sight.
    void TakeEnsemble(WPARAM feed);

    CEns m_ens;
    CFixedLeader m_fixedLeader;
    CVariableLeader m_variableLeader;
    int m_bHasEnsemble = 0;
    int m_nBand = 0;
    std::unique_ptr<CTabTable> m_pTable;
    CShownFill m_shownFill;
};

class CViewTabFldr final : public CViewTab {
public:
    CViewTabFldr();
};

class CViewTabVldr final : public CViewTab {
public:
    CViewTabVldr();
};

class CViewTabTrbl final : public CViewTab {
public:
    CViewTabTrbl();
};

class CViewTabBTrk final : public CViewTab {
public:
    CViewTabBTrk();
};

class CViewTabWTrk final : public CViewTab {
public:
    CViewTabWTrk();
};

class CViewTabNav final : public CViewTab {
public:
    CViewTabNav();
};
