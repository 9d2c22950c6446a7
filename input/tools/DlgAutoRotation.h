#pragma once
// The heading-alignment dialog: Start configures the ADCP and measures the
// transducer's alignment angle while the ship steams straight; the result is
// shown with the angle in large bold figures, and Save stores it in the
// start-up option file. The logic is CAutoRotationController's
// (input/AutoRotationController.h). Modal; the measurement runs inside the
// Start click and hands the dialog's events on between ensembles.

#include "input/AutoRotationController.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

class CDlgAutoRotation : public CDialog, public CAutoRotationController {
public:
    // Without a back-end factory the port is a termios device.
    explicit CDlgAutoRotation(CWnd* parent = nullptr, SerialBackendFactory factory = {});
    ~CDlgAutoRotation() override;

    BOOL OnInitDialog() override;

protected:
    // Both end a running measurement at its next pass, then the dialog.
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    void OnControlsChanged() override;
    bool PumpWaitingMessages() override;

private:
    CProgressCtrl m_progress;
};
