/*
 * Fills the About box as it opens with the main frame's bitmap and the application's version text;
 * without the label or the application, that part is skipped.
 */
#include "app/AboutDlg.h"

#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "platform/ui/Bitmap.h"

#include <QLabel>

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(IDC_ABOUT_ICON)))
        icon->setPixmap(LoadBitmapResource(IDR_MAINFRAME));
    if (COstrelApp* app = GetOstrelApp())
        SetDlgItemText(IDC_ABOUT_VERSION, app->GetVersion());
    return TRUE;
}
