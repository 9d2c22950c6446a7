#pragma once
// The profile list: the newest ensemble's profile of one band as a report
// list, one row per depth cell with the bin number, the depth, the four
// velocities, echo amplitudes, correlations (filter energies in the narrow
// band) and percent-good values. CProfileListTable writes the list's texts
// and can fill a list without a window; CViewListProfile is the view, which
// out of sight keeps the newest ensemble and fills itself when it comes
// into sight.

#include "core/Ens.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ShownFill.h"

class CVariableLeader;

// Which profile set a list shows, and in what units.
struct ProfileListShown {
    BOOL firstSet = TRUE;
    // The broad-band set: "BB Bin" and correlations; else "NB Bin" and
    // filter energies.
    BOOL broadBand = TRUE;
    int velocityUnit = 0; // 0 mm/s, 1 m/s, 2 knots, 3 ft/s
    int depthUnit = 0;    // 0 m, 1 cm, 2 ft, 3 fathom
};

constexpr int PROFILE_LIST_COLUMNS = 19;

class CProfileListTable {
public:
    // Empties the list and inserts its 19 columns.
    void BuildColumns(CListCtrl& list, const ProfileListShown& shown);
    // One row per cell of the ensemble's set, with the headings of its
    // coordinates; nothing without the set's leaders.
    void BuildRows(CListCtrl& list, CEns& ens, const ProfileListShown& shown);
    // The values of the ensemble in the rows that exist (built first when
    // none are); rows past the ensemble's cells are blanked.
    void FillValues(CListCtrl& list, CEns& ens, const ProfileListShown& shown);

    // The rows of the current ensemble geometry exist.
    BOOL m_bRowsBuilt = FALSE;
};

class CViewListProfile final : public CListView {
public:
    CViewListProfile();
    ~CViewListProfile() override;

    // DisplayBand, set by the frame.
    int m_nBand = 0;
    // In the combined band: the broad-band set (else the narrow-band one).
    BOOL m_bBBSet = TRUE;

    CProfileListTable& GetTable() { return m_table; }
    CEns& GetEnsemble() { return m_ens; }
    ProfileListShown GetShown() const;
    // A newer ensemble is waiting to be shown.
    bool IsFillPending() const { return m_shownFill.IsPending(); }

    // WM_NEW_ENSEMBLE: wParam the feed (IEnsembleFeed*) or 0.
    LRESULT OnNewEnsemble(WPARAM wParam, LPARAM lParam);

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;

private:
    CProfileListTable m_table;
    CEns m_ens;
    CShownFill m_shownFill;
};
