#pragma once
// The auto-connect dialog: searches the serial settings at which the ADCP
// answers on a port, one step of CAutoConnectController per tick of a 100 ms
// timer, so that the user can cancel at any time. Ends with OK once the
// instrument was found and set to 9600 baud, no parity, one stop bit.

#include "input/AutoConnectController.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

class CDlgAutoConnect : public CDialog, public CAutoConnectController {
public:
    // Without a back-end factory the port is a termios device.
    explicit CDlgAutoConnect(CWnd* parent = nullptr, SerialBackendFactory factory = {});
    ~CDlgAutoConnect() override;

    // The quick check at 9600 baud; ends the dialog at once when it answers.
    BOOL OnInitDialog() override;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnCancel() override;
    void OnDestroy() override;
    void OnProgressChanged() override;

private:
    CProgressCtrl m_progress;
};
