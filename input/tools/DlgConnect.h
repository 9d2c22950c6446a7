#pragma once
// The connect dialog: the user picks a port and serial parameters, clicks
// Connect, and the dialog wakes the ADCP, sets and stores its serial
// parameters and shows the outcome with a coloured indicator. The logic is
// CConnectController's (input/ConnectController.h); the dialog shows its
// state and hands the user's choices to it. Modal, on the GUI thread, which
// each exchange blocks under the busy cursor.

#include "input/ConnectController.h"
#include "platform/ui/Dialog.h"

#include <memory>

class CWaitCursor;
class QPlainTextEdit;

class CDlgConnect : public CDialog, public CConnectController {
public:
    // Without a back-end factory the ports are termios devices.
    explicit CDlgConnect(CWnd* parent = nullptr, SerialBackendFactory factory = {});
    ~CDlgConnect() override;

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnConnect();
    void OnAutoDetect();
    void OnReadMe();
    void OnSelChangeCombo();
    // Opens the read-me file; a dialog of another tool may show its own.
    virtual void ShowReadMe();

    void OnControlsChanged() override;
    void OnExchange(bool running) override;

private:
    // Selects the members' settings in the combos.
    void SelectSettings();
    void FillCombo(int id, const std::vector<std::string>& entries);
    // The value of a combo's selection; `otherwise` when it has none.
    int SelectedValue(int id, Combo combo, int otherwise) const;

    QPlainTextEdit* m_pMessage = nullptr;
    std::unique_ptr<CWaitCursor> m_pWaitCursor;
    int m_nFocusId = 0;
};
