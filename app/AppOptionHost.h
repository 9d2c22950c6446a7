#pragma once
// The option host of the running program: the application's folders and
// version text, the file dialogs of Options > Load, Save As and the choice
// of a deployment to reprocess, and the progress box of long saves. The
// application installs it at its start.

#include "options/OptionHost.h"

#include <memory>
#include <string>

class COstrelApp;

class CAppOptionHost : public IOptionHost {
public:
    explicit CAppOptionHost(COstrelApp& app);

    std::string GetUserDataFolder() override;
    std::string GetProgramFolder() override;
    std::string GetVersion() override;
    // The modeless progress box, shown and painted before the first step;
    // none away from the GUI thread.
    std::unique_ptr<IOptionProgress> BeginProgress(const std::string& title, int lower, int upper, int step) override;
    // A modal file dialog over the main window; none away from the GUI
    // thread.
    bool ChooseFile(const OptionFileDialog& dialog, std::string& path) override;

private:
    COstrelApp& m_app;
};
