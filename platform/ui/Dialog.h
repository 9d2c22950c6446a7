#pragma once
// Dialogs built from the program's dialog templates (res/dialogs/): the
// caption, the size and the controls in dialog units, each control found
// again by its control id. A dialog runs modally (DoModal: OK, Cancel and
// Escape end it) or modelessly (Create). Control notifications arrive as
// WM_COMMAND; MapNotify binds a handler to a control id and a notification
// code. DoDataExchange lists the data exchange of UpdateData
// (platform/ui/DataExchange.h).

#include "platform/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <string>
#include <unordered_map>

class CDataExchange;
class QDialog;

using INT_PTR = std::intptr_t;

constexpr int IDHELP = 9;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // A modeless dialog from template `templateId`, hidden until shown, with
    // no owner when `parent` is null. OnInitDialog runs before it returns.
    // FALSE when the template does not exist or OnInitDialog fails.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    // Shows the dialog modally over its parent (else the main window) and
    // returns the result given to EndDialog once it has closed and its
    // window is destroyed; -1 when it cannot be created. OnInitDialog's
    // result only tells whether the focus was placed by the dialog itself.
    virtual INT_PTR DoModal();
    // Ends a modal dialog with `result`, closing a message box it shows;
    // hides a modeless one.
    void EndDialog(int result);
    BOOL IsModal() const { return m_bModal ? TRUE : FALSE; }

    // Loads the controls (FALSE) or saves and validates them (TRUE);
    // FALSE when a value was refused (its message has been shown).
    virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Loads the controls from the members (UpdateData(FALSE)).
    virtual BOOL OnInitDialog();

    // The control of id `id`; null when the dialog has none.
    QWidget* GetDlgItem(int id) const;

    // The same operations by control id. The enable and show operations
    // return whether the control exists; the state is the control's own.
    BOOL EnableDlgItem(int id, BOOL enable = TRUE);
    BOOL ShowDlgItem(int id, BOOL show = TRUE);
    BOOL IsDlgItemEnabled(int id) const;
    BOOL IsDlgItemVisible(int id) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `check` and clears the other buttons whose ids lie from
    // `first` to `last`.
    void CheckRadioButton(int first, int last, int check);
    // The id of the first checked button from `first` to `last`, 0 for none.
    int GetCheckedRadioButton(int first, int last) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // 0 with `translated` FALSE when the text is not a number.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void GotoDlgCtrl(int id);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // IDOK: saves and validates, then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL (also Escape and, for a modal dialog, the close box).
    virtual void OnCancel();

    // Builds and binds the window; a modal window when `modal`.
    virtual BOOL CreateDialogWindow(QWidget* owner, bool modal);

    using NotifyHandler = std::function<void()>;
    // The handler of notification `code` (BN_CLICKED, EN_CHANGE,
    // CBN_SELCHANGE...) of control `id`.
    void MapNotify(int id, UINT code, NotifyHandler handler);
    // One handler for the controls `first` to `last`, given the control id.
    void MapNotifyRange(int first, int last, UINT code, std::function<void(int)> handler);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    // Ids travel in the low word of WM_COMMAND.
    static DWORD NotifyKey(int id, UINT code)
    {
        return MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code));
    }

    std::unordered_map<DWORD, std::function<void(int)>> m_notify;
    bool m_bModal = false;
    int m_nModalResult = IDCANCEL;
};
