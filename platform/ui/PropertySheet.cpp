/*
 * Runs several pages behind one tab bar and makes a page's window only when that page is first
 * shown. Tab clicks and SetActivePage meet in ChangePage, which asks the shown page before
 * ActivatePage brings up the next. Button clicks, real or from PressButton, travel as WM_COMMAND
 * through OnCommand. m_nActive holds the index of the shown page and is -1 while there is no
 * window, so code that asks the shown page must allow for none.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertyPage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void SendClick(HWND hwnd, int id)
{
    // Sent by handle and handled before the call returns, so the sheet may already be closed when
    // control comes back.
    SendMessage(hwnd, WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)), 0);
}

} // namespace

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), m_strCaption(caption)
{
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet()
{
    // Done here, while the object is still a CPropertySheet, so that virtual calls made during the
    // teardown still reach this class.
    DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // A page takes only one slot, so that GetPageIndex has a single answer for it.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_tabs) {
        // Adding a tab can change the current one; the blocked signal keeps that from reaching
        // OnTabChanged as if the user had clicked.
        const QSignalBlocker block(m_tabs.data());
        m_tabs->addTab(QString::fromStdString(page->GetCaption()));
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

int CPropertySheet::GetActiveIndex() const
{
    // Without a window the answer is the start page as it was set, which may lie beyond the pages;
    // GetPage then gives null.
    return GetSafeHwnd() ? m_nActive : static_cast<int>(m_psh.nStartPage);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    if (!GetSafeHwnd()) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return ChangePage(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    // A page that is not in this sheet has index -1, which the other overload refuses.
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(const std::string& title)
{
    m_strCaption = title;
    SetWindowText(title);
}

BOOL CPropertySheet::Create(CWnd* parent)
{
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    m_pParentWnd = parent;
    if (!CreateDialogWindow(parent ? parent->GetWidget() : nullptr, false))
        return FALSE;
    // The start page is already active here. An override may close the sheet, which is why both
    // the widget and the handle are looked up again below.
    OnInitDialog();
    if (QWidget* w = GetWidget())
        w->show();
    return GetSafeHwnd() ? TRUE : FALSE;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

// Builds the widgets, attaches them to this object, connects the signals and then shows the start
// page, in that order. If no handle results or the start page cannot be made, the window is torn
// down again and FALSE returned.
BOOL CPropertySheet::CreateDialogWindow(QWidget* owner, bool modal)
{
    if (m_pages.empty())
        return FALSE;
    QDialog* dialog = ::CreateDialogWindow(owner);
    dialog->setModal(modal);
    dialog->setWindowTitle(QString::fromStdString(m_strCaption));

    auto* tabs = new QTabBar(dialog);
    SetDialogControlId(tabs, AFX_IDC_TAB_CONTROL);
    tabs->setFocusPolicy(Qt::TabFocus);
    auto* stack = new QStackedWidget(dialog);
    // The stack gets the largest width and the largest height of the templates, so switching pages
    // never resizes the sheet: pages of 200x100 and 150x180 give 200x180. A template whose size
    // cannot be read adds nothing.
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : m_pages) {
        tabs->addTab(QString::fromStdString(page->GetCaption()));
        int w = 0;
        int h = 0;
        if (GetDialogTemplateSize(page->GetTemplateId(), dialog, w, h)) {
            width = std::max(width, w);
            height = std::max(height, h);
        }
    }
    stack->setFixedSize(width, height);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    struct ButtonDef {
        int id;
        const char* text;
    };
    QPushButton* apply = nullptr;
    for (const ButtonDef& def : {ButtonDef{IDOK, "OK"}, ButtonDef{IDCANCEL, "Cancel"}, ButtonDef{ID_APPLY_NOW, "&Apply"},
                                 ButtonDef{IDHELP, "Help"}}) {
        auto* button = new QPushButton(QString::fromUtf8(def.text), dialog);
        SetDialogControlId(button, def.id);
        // Buttons in a QDialog are auto-default otherwise, and Enter would then press whichever
        // has the focus instead of OK.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (def.id == IDOK)
            button->setDefault(true);
        if (def.id == ID_APPLY_NOW)
            apply = button;
        // Hidden, not left out: the lookups and connections below count on all four buttons being
        // there.
        if (!modal && def.id != IDHELP)
            button->hide();
    }
    if (!(m_psh.dwFlags & PSH_HASHELP))
        FindDialogControl(dialog, IDHELP)->hide();
    if (m_psh.dwFlags & PSH_NOAPPLYNOW)
        apply->hide();
    apply->setEnabled(false);

    auto* layout = new QVBoxLayout(dialog);
    // The layout sets the dialog's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(0);
    layout->addWidget(tabs);
    layout->addWidget(stack);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    AttachWidget(dialog);
    const HWND hwnd = GetSafeHwnd();
    // Without a handle nothing has taken the dialog over, so it is deleted here, before the
    // members point at its widgets.
    if (!hwnd) {
        delete dialog;
        return FALSE;
    }
    m_tabs = tabs;
    m_stack = stack;
    m_apply = apply;
    // The handlers keep the handle rather than the sheet's address, so a click goes through the
    // same message path as PressButton.
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
        QObject::connect(static_cast<QPushButton*>(FindDialogControl(dialog, id)), &QPushButton::clicked, dialog,
                         [hwnd, id] { SendClick(hwnd, id); });
    // Connected only after the tabs are added: the first tab becomes current on its own, and that
    // signal would start a page change too early.
    QObject::connect(tabs, &QTabBar::currentChanged, dialog, [hwnd](int index) {
        if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(hwnd)))
            sheet->OnTabChanged(index);
    });

    // The pages outlive the window and may carry marks from an earlier showing, while Apply starts
    // disabled.
    for (CPropertyPage* page : m_pages)
        page->m_bModified = false;
    m_nActive = -1;
    // A start page out of range falls back to the first: with 3 pages, 5 becomes 0.
    const int start = m_psh.nStartPage < m_pages.size() ? static_cast<int>(m_psh.nStartPage) : 0;
    if (!ActivatePage(start)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CPropertySheet::SelectTab(int index)
{
    // Moves the tab bar without a signal; otherwise currentChanged would run ChangePage again from
    // inside a page change.
    if (m_tabs) {
        const QSignalBlocker block(m_tabs.data());
        m_tabs->setCurrentIndex(index);
    }
}

// Shows a page without asking the one before it; ChangePage does the asking. Nothing changes when
// the page's window cannot be made. m_nActive is set before OnSetActive, so a page that queries
// the sheet there finds itself active.
bool CPropertySheet::ActivatePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !m_stack || !page->CreatePage(m_stack))
        return false;
    m_nActive = index;
    m_stack->setCurrentWidget(page->GetWidget());
    SelectTab(index);
    page->OnSetActive();
    return true;
}

bool CPropertySheet::ChangePage(int index)
{
    // Choosing the shown page again neither validates nor reloads it.
    if (index == m_nActive)
        return true;
    const int previous = m_nActive;
    // After a click the tab bar has already moved, so a refusal must put the tab back.
    if (CPropertyPage* shown = GetPage(previous); shown && !shown->OnKillActive()) {
        SelectTab(previous);
        return false;
    }
    if (ActivatePage(index))
        return true;
    // The previous page has already been left, so it is activated again to load its controls. If
    // there was none, index -1 finds no page and nothing happens.
    ActivatePage(previous);
    return false;
}

void CPropertySheet::OnTabChanged(int index)
{
    ChangePage(index);
}

// Stops at the first page that refuses. Pages before it have applied by then, but every modified
// mark stays, so Apply remains enabled for another try.
bool CPropertySheet::ApplyPages()
{
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() && !page->OnApply())
            return false;
    for (CPropertyPage* page : m_pages)
        page->m_bModified = false;
    UpdateApplyButton();
    return true;
}

void CPropertySheet::UpdateApplyButton()
{
    if (!m_apply)
        return;
    const bool modified = std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* p) { return p->m_bModified; });
    m_apply->setEnabled(modified);
}

void CPropertySheet::CloseSheet(int result)
{
    // A modal sheet has to hand its result to DoModal; a modeless one has no one waiting, so the
    // result is dropped.
    if (IsModal())
        EndDialog(result);
    else
        DestroyWindow();
}

void CPropertySheet::OnOK()
{
    // The shown page saves and validates before any page applies, so a refusal here leaves every
    // page unapplied.
    CPropertyPage* shown = GetPage(m_nActive);
    if (shown && !shown->OnKillActive())
        return;
    if (!ApplyPages()) {
        // The shown page stays; it was left, so it is shown again.
        if (shown && shown->GetSafeHwnd())
            shown->OnSetActive();
        return;
    }
    CloseSheet(IDOK);
}

void CPropertySheet::OnApplyNow()
{
    CPropertyPage* shown = GetPage(m_nActive);
    if (shown && !shown->OnKillActive())
        return;
    ApplyPages();
    // The page was left for the apply, so it is shown again whether or not all pages accepted. The
    // handle is tested because an OnApply may have closed the sheet.
    if (shown && shown->GetSafeHwnd())
        shown->OnSetActive();
}

void CPropertySheet::OnCancel()
{
    // Only the shown page can veto; after that, the pages that have a window are reset.
    if (CPropertyPage* shown = GetPage(m_nActive); shown && !shown->OnQueryCancel())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            page->OnReset();
    CloseSheet(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(static_cast<DWORD>(wParam));
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED && id == ID_APPLY_NOW) {
        // PressButton can send this command while the button is disabled, so the state is tested
        // here as well.
        if (m_apply && m_apply->isEnabled())
            OnApplyNow();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDHELP)
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::PressButton(int button)
{
    const HWND hwnd = GetSafeHwnd();
    if (!hwnd)
        return FALSE;
    // TRUE means the click was sent, not that the pages accepted it.
    switch (button) {
    case PSBTN_OK:
        SendClick(hwnd, IDOK);
        return TRUE;
    case PSBTN_APPLYNOW:
        SendClick(hwnd, ID_APPLY_NOW);
        return TRUE;
    case PSBTN_CANCEL:
        SendClick(hwnd, IDCANCEL);
        return TRUE;
    case PSBTN_HELP:
        SendClick(hwnd, IDHELP);
        return TRUE;
    default:
        return FALSE;
    }
}

void CPropertySheet::OnDestroy()
{
    // GetPage then finds no shown page, so a late OK or Cancel asks nobody.
    m_nActive = -1;
    CDialog::OnDestroy();
}
