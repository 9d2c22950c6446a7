#pragma once
// A page of a property sheet, built from a child dialog template. The sheet
// creates the page's window the first time the page is shown (OnInitDialog,
// then OnSetActive) and keeps it until the sheet closes; the page object
// itself belongs to its owner and outlives the sheet's window. The sheet asks
// the page before the user leaves it (OnKillActive: FALSE keeps the user on
// the page), on OK and Apply (OnApply, only pages already shown) and on
// Cancel (OnQueryCancel, then OnReset).

#include "platform/ui/Dialog.h"

#include <string>

class CPropertySheet;
class QStackedWidget;

class CPropertyPage : public CDialog {
public:
    // The tab shows string `captionId`, or the template's caption when 0.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    std::string GetCaption() const;
    UINT GetTemplateId() const { return m_nIDTemplate; }
    CPropertySheet* GetParentSheet() const { return m_pSheet; }

    // The page is shown. The first time its controls are as OnInitDialog
    // left them; each later time they are loaded from the members again.
    virtual BOOL OnSetActive();
    // The user leaves the page (another tab, OK, Apply): saves and
    // validates; FALSE keeps the user on the page.
    virtual BOOL OnKillActive();
    // OK or Apply: OnOK. FALSE keeps the sheet open.
    virtual BOOL OnApply();
    // Cancel asks the shown page first; FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    // The sheet was cancelled: OnCancel.
    virtual void OnReset();

    // Marks the page changed since the last Apply; the sheet's Apply button
    // is enabled while any page is.
    void SetModified(BOOL changed = TRUE);

protected:
    // Nothing of the dialog's own: the sheet ends.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    BOOL CreatePage(QStackedWidget* stack);

    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption;
    bool m_bFirstSetActive = true;
    bool m_bModified = false;
};
