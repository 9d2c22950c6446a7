#include "platform/ui/Dialog.h"

#include "platform/ui/DialogTemplate.h"

#include <QDialog>

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    QDialog* dialog = BuildDialogFromTemplate(templateId, parent ? parent->GetWidget() : nullptr);
    if (!dialog)
        return FALSE;
    dialog->setModal(false);
    AttachWidget(dialog);
    if (!GetSafeHwnd()) {
        delete dialog;
        return FALSE;
    }
    if (!OnInitDialog()) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

QWidget* CDialog::GetDlgItem(int id) const
{
    return FindDialogControl(GetWidget(), id);
}
