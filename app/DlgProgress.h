#pragma once
// The small modeless box that long saves show: one progress bar, stepped
// once per item saved.

#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

#include <string>

class CDlgProgress : public CDialog {
public:
    explicit CDlgProgress(CWnd* parent = nullptr);
    ~CDlgProgress() override;

    BOOL OnInitDialog() override;

    CProgressCtrl m_progress;
    // The caption when not empty; read once, when the dialog is created.
    std::string m_strTitle;

protected:
    void OnDestroy() override;
};
