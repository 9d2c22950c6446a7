#pragma once
// Dialogs built from the program's dialog templates (res/dialogs/): the
// caption, the size and the controls in dialog units, each control found
// again by its control id.

#include "platform/ui/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // A modeless dialog from template `templateId`, hidden until shown, with
    // no owner when `parent` is null. OnInitDialog runs before it returns.
    // FALSE when the template does not exist or OnInitDialog fails.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();

    // The control of id `id`; null when the dialog has none.
    QWidget* GetDlgItem(int id) const;

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
