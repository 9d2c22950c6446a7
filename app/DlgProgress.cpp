/*
 * Keeps the progress control attached to the dialog's bar from initialisation until the window is
 * destroyed, and detaches it before the base class handles the destruction.
 */
#include "app/DlgProgress.h"

#include "app/Resource.h"

CDlgProgress::CDlgProgress(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

CDlgProgress::~CDlgProgress()
{
    DestroyWindow();
}

BOOL CDlgProgress::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_progress.Attach(GetDlgItem(IDC_PROGRESS));
    if (!m_strTitle.empty())
        SetWindowText(m_strTitle);
    return TRUE;
}

void CDlgProgress::OnDestroy()
{
    m_progress.Detach();
    CDialog::OnDestroy();
}
