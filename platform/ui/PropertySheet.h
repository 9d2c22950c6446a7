#pragma once
// A property sheet: tabs over pages, and the buttons OK, Cancel, Apply and
// Help (ids IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP, found with GetDlgItem). A
// page's window is made the first time the page is shown. Leaving a page
// (another tab, OK, Apply, SetActivePage) asks it first and stays when it
// refuses; OK and Apply then ask every page shown so far, in page order.
// Modal (DoModal, IDOK or IDCANCEL) or modeless (Create: shown at once,
// without OK, Cancel and Apply; the close box destroys it). Help is shown
// only with PSH_HASHELP, Apply not with PSH_NOAPPLYNOW.

#include "platform/ui/Dialog.h"

#include <QPointer>

#include <string>
#include <vector>

class CPropertyPage;
class QPushButton;
class QStackedWidget;
class QTabBar;

constexpr int ID_APPLY_NOW = 0x3021;
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;

constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    UINT nStartPage = 0; // the page shown first
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const std::string& caption = {}, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // The pages stay the caller's and must outlive the sheet's window.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    // The page shown (without a window: the start page).
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Without a window: sets the start page. With one: shows the page,
    // unless the shown page refuses to be left (FALSE).
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    void SetTitle(const std::string& title);
    std::string GetTitle() const { return m_strCaption; }

    // A modeless sheet, shown; FALSE when it exists already or its start
    // page cannot be made.
    BOOL Create(CWnd* parent = nullptr);

    // Acts as a click on PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL or PSBTN_HELP.
    BOOL PressButton(int button);

    // After the sheet and its start page are made; the base does nothing.
    BOOL OnInitDialog() override;

    PROPSHEETHEADER m_psh;

protected:
    BOOL CreateDialogWindow(QWidget* owner, bool modal) override;
    // OK: the shown page is left, every page shown so far applies, and the
    // sheet ends with IDOK.
    void OnOK() override;
    // Cancel: the shown page is asked, every page shown so far is reset, and
    // the sheet ends with IDCANCEL.
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    friend class CPropertyPage;
    void UpdateApplyButton();

    void OnTabChanged(int index);
    void OnApplyNow();
    bool ActivatePage(int index);
    bool ChangePage(int index);
    bool ApplyPages();
    void CloseSheet(int result);
    void SelectTab(int index);

    std::vector<CPropertyPage*> m_pages;
    std::string m_strCaption;
    int m_nActive = -1;
    QPointer<QTabBar> m_tabs;
    QPointer<QStackedWidget> m_stack;
    QPointer<QPushButton> m_apply;
};
