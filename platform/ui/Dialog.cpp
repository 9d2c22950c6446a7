/*
 * Runs a template-built Qt dialog behind the MFC-style dialog calls. Create and DoModal both build
 * the window through CreateDialogWindow and then call OnInitDialog, which loads the controls;
 * DoModal goes on to run Qt's modal loop until EndDialog stops it. Notifications enter through
 * OnCommand, which tries the mapped handlers before the built-in OK and Cancel. The modal flag and
 * the stored result link EndDialog to DoModal, so both are set before any dialog code can run.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WinApp.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <charconv>
#include <climits>

namespace {

// Reads the whole trimmed text or refuses it: " 42 " gives 42, while "12a" stops short of the end
// and "+5" is refused because from_chars takes no plus sign. The value is read as a long long so
// that both the int and the UINT range can be tested after it; -1 passes as signed and fails as
// unsigned.
bool ParseDlgInt(const std::string& text, bool isSigned, long long& value)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const auto last = text.find_last_not_of(" \t");
    const std::string t = text.substr(first, last - first + 1);
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return false;
    return isSigned ? value >= INT_MIN && value <= INT_MAX : value >= 0 && value <= static_cast<long long>(UINT_MAX);
}

} // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::CreateDialogWindow(QWidget* owner, bool modal)
{
    QDialog* dialog = BuildDialogFromTemplate(m_nIDTemplate, owner);
    if (!dialog)
        return FALSE;
    dialog->setModal(modal);
    AttachWidget(dialog);
    // Without a handle the dialog was not bound to this object, so it has to be deleted here.
    if (!GetSafeHwnd()) {
        delete dialog;
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    // One object holds one window at a time, and Qt widgets may be created only on the GUI thread.
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    if (!CreateDialogWindow(parent ? parent->GetWidget() : nullptr, false))
        return FALSE;
    if (!OnInitDialog()) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (GetSafeHwnd() || !IsGuiThread())
        return -1;
    QWidget* owner = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    if (!owner)
        if (CWnd* main = AfxGetMainWnd())
            owner = main->GetWidget();
    m_bModal = true;
    // The result stays IDCANCEL unless EndDialog stores another one, so a modal loop that ends in
    // some other way counts as cancelled.
    m_nModalResult = IDCANCEL;
    if (!CreateDialogWindow(owner, true)) {
        m_bModal = false;
        return -1;
    }
    // Initialisation may end the dialog or delete its widget. The QPointer turns null in the
    // second case, and a cleared m_bModal tells of the first.
    const QPointer<QDialog> dialog = qobject_cast<QDialog*>(GetWidget());
    OnInitDialog();
    // A dialog ended (or destroyed) by its own initialisation is not shown.
    if (dialog && m_bModal && GetSafeHwnd())
        dialog->exec();
    m_bModal = false;
    DestroyWindow();
    // The stored result is returned rather than that of exec(), since exec() does not run when
    // OnInitDialog has already ended the dialog.
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    auto* dialog = qobject_cast<QDialog*>(GetWidget());
    if (!m_bModal) {
        if (dialog)
            dialog->hide();
        return;
    }
    // Cleared before the widget is touched: when OnInitDialog is what called EndDialog, this is
    // how DoModal knows not to start the loop.
    m_bModal = false;
    if (!dialog)
        return;
    // A box the dialog showed holds its modal loop until answered: a dialog
    // ended by its own timer must not wait for anybody. The box answers as
    // when it is closed without a button.
    for (QMessageBox* box : dialog->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            box->done(0);
    dialog->done(result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!GetWidget())
        return FALSE;
    // A refused value throws out of DoDataExchange, so the controls listed after it are not read.
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused value leaves the dialog open for the user to correct it.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::MapNotify(int id, UINT code, NotifyHandler handler)
{
    // Stored in the same form as the range handlers, with the id ignored. Binding the same id and
    // code again replaces the earlier handler.
    m_notify[NotifyKey(id, code)] = [handler = std::move(handler)](int) { handler(); };
}

void CDialog::MapNotifyRange(int first, int last, UINT code, std::function<void(int)> handler)
{
    for (int id = first; id <= last; ++id)
        m_notify[NotifyKey(id, code)] = handler;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(static_cast<DWORD>(wParam));
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    if (auto it = m_notify.find(NotifyKey(id, code)); it != m_notify.end()) {
        // Copied out of the map, so that the handler outlives its own entry if it maps another in
        // its place or destroys the dialog.
        const auto handler = it->second;
        handler(id);
        return TRUE;
    }
    // Only clicks are commands; other notifications without a handler are dropped.
    if (code != BN_CLICKED)
        return FALSE;
    // The base class gets the click before the defaults, so OnOK and OnCancel run only for clicks
    // nobody else has taken.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnClose()
{
    // Closing a modal dialog is sent as a click on Cancel, so a handler mapped to IDCANCEL sees it
    // too, and OnCancel runs otherwise.
    if (m_bModal)
        OnCommand(MAKELONG(static_cast<WORD>(IDCANCEL), static_cast<WORD>(BN_CLICKED)), 0);
    else
        CWnd::OnClose();
}

QWidget* CDialog::GetDlgItem(int id) const
{
    return FindDialogControl(GetWidget(), id);
}

BOOL CDialog::EnableDlgItem(int id, BOOL enable)
{
    CControlWnd c;
    if (!c.Attach(GetDlgItem(id)))
        return FALSE;
    c.EnableWindow(enable);
    return TRUE;
}

BOOL CDialog::ShowDlgItem(int id, BOOL show)
{
    CControlWnd c;
    if (!c.Attach(GetDlgItem(id)))
        return FALSE;
    c.ShowWindow(show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CDialog::IsDlgItemEnabled(int id) const
{
    CControlWnd c;
    return c.Attach(GetDlgItem(id)) && c.IsWindowEnabled();
}

BOOL CDialog::IsDlgItemVisible(int id) const
{
    CControlWnd c;
    return c.Attach(GetDlgItem(id)) && c.IsWindowVisible();
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    CButton b;
    if (b.Attach(GetDlgItem(id)))
        b.SetCheck(static_cast<int>(check));
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    CButton b;
    return b.Attach(GetDlgItem(id)) ? static_cast<UINT>(b.GetCheck()) : 0;
}

void CDialog::CheckRadioButton(int first, int last, int check)
{
    // A `check` outside the range clears the whole group: with 10 to 12, checking 11 leaves 10 and
    // 12 clear, and checking 0 leaves all three clear.
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

void CDialog::SetDlgItemText(int id, const std::string& text)
{
    CControlWnd c;
    if (c.Attach(GetDlgItem(id)))
        c.SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const
{
    CControlWnd c;
    return c.Attach(GetDlgItem(id)) ? c.GetWindowText() : std::string();
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // when not.
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    long long value = 0;
    const bool ok = ParseDlgInt(GetDlgItemText(id), isSigned != FALSE, value);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    // A negative number comes back as its UINT bits, "-1" as 4294967295, and the caller casts it
    // to int. Only `translated` tells a typed 0 from a refused text.
    return ok ? static_cast<UINT>(value) : 0;
}

void CDialog::GotoDlgCtrl(int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->setFocus(Qt::OtherFocusReason);
}
