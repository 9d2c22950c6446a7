/*
 * Drives the controller's search from a window timer, so the dialog stays responsive between
 * steps. A quick check comes first, and the timer starts only if that fails. Success and
 * cancelling both stop the timer and close the port before the dialog ends.
 */
#include "input/tools/DlgAutoConnect.h"

#include "input/ToolIds.h"

CDlgAutoConnect::CDlgAutoConnect(CWnd* parent, SerialBackendFactory factory)
    : CDialog(IDD_AUTO_CONNECT, parent), CAutoConnectController(std::move(factory))
{
}

CDlgAutoConnect::~CDlgAutoConnect()
{
    // Done here because this class's overrides no longer apply once the base destructors run.
    ClosePort();
    DestroyWindow();
}

BOOL CDlgAutoConnect::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.Attach(GetDlgItem(IDC_AUTO_CONNECT_PROGRESS));
    m_progress.SetRange(0, PERIOD_COUNT);
    m_progress.SetPos(0);
    if (QuickCheck()) {
        EndDialog(IDOK);
        return TRUE;
    }
    OnProgressChanged();
    SetTimer(ID_AUTO_CONNECT_TIMER, AUTO_CONNECT_TIMER_MS);
    return TRUE;
}

void CDlgAutoConnect::OnTimer(UINT_PTR id)
{
    if (id != ID_AUTO_CONNECT_TIMER) {
        CDialog::OnTimer(id);
        return;
    }
    // False means the search goes on with the next tick.
    if (!Step())
        return;
    KillTimer(ID_AUTO_CONNECT_TIMER);
    ClosePort();
    EndDialog(IDOK);
}

void CDlgAutoConnect::OnProgressChanged()
{
    // Without a window there are no controls to update.
    if (!GetWidget())
        return;
    m_progress.SetPos(GetTries());
    SetDlgItemText(IDC_AUTO_CONNECT_TRYING, TryingText());
}

void CDlgAutoConnect::OnCancel()
{
    KillTimer(ID_AUTO_CONNECT_TIMER);
    ClosePort();
    EndDialog(IDCANCEL);
}

void CDlgAutoConnect::OnDestroy()
{
    KillTimer(ID_AUTO_CONNECT_TIMER);
    m_progress.Detach();
    CDialog::OnDestroy();
}
