#pragma once
// Help > About: the program's icon, name and version.

#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

    // The version text of the application replaces the template's.
    BOOL OnInitDialog() override;
};
