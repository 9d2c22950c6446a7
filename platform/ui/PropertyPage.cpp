/*
 * Implements a page that lives in a QStackedWidget and is built from a dialog template. CreatePage
 * makes the window once, OnSetActive and OnKillActive move data to and from the controls, and
 * OnApply and OnReset pass on to OnOK and OnCancel.
 */
#include "platform/ui/PropertyPage.h"

#include "platform/StringTable.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

#include <QStackedWidget>

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nIDCaption(captionId) {}

std::string CPropertyPage::GetCaption() const
{
    std::string caption;
    // A caption id of 0 or a string that cannot be loaded falls back to the template's own
    // caption.
    if (m_nIDCaption && LoadString(m_nIDCaption, caption))
        return caption;
    return GetDialogTemplateCaption(m_nIDTemplate);
}

BOOL CPropertyPage::CreatePage(QStackedWidget* stack)
{
    if (GetSafeHwnd())
        return TRUE;
    QWidget* page = BuildPageFromTemplate(m_nIDTemplate, stack);
    if (!page)
        return FALSE;
    stack->addWidget(page);
    AttachWidget(page);
    if (!GetSafeHwnd()) {
        delete page;
        return FALSE;
    }
    // Set before OnInitDialog so that the first OnSetActive skips UpdateData(FALSE); later
    // activations refresh the controls.
    m_bFirstSetActive = true;
    OnInitDialog();
    // Checked again because OnInitDialog may have destroyed the window.
    return GetSafeHwnd() ? TRUE : FALSE;
}

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // The result of UpdateData is passed on, so the caller learns when the input was not accepted.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed)
{
    // The flag is stored before the sheet updates its button, and is kept even without a sheet.
    m_bModified = changed != FALSE;
    if (m_pSheet)
        m_pSheet->UpdateApplyButton();
}
