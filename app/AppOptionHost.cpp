/*
 * Connects the option code to the running application: folder and version requests are forwarded
 * to it, while file choices and progress are shown in dialogs. Both dialog calls first check the
 * thread and give up away from the GUI thread, since Qt widgets may be used only there. The
 * progress box does its own waiting and painting, because no event loop runs between its steps.
 */
#include "app/AppOptionHost.h"

#include "app/DlgProgress.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "platform/Clock.h"
#include "platform/ui/FileDialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// How long a new progress box may take to appear before the save goes on.
constexpr int kShowWaitMs = 500;

// Without an application object there is no GUI thread to compare with, so the answer is false.
bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Callers can append a file name directly: "/data" becomes "/data/", while "/data/" stays as it
// is. An empty folder stays empty; a slash added to it would name the root.
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The save runs on the GUI thread without returning to its event loop, so
// the box is painted here, step by step.
class CProgressBox final : public IOptionProgress {
public:
    CProgressBox(const std::string& title, int lower, int upper, int step)
    {
        m_dlg.m_strTitle = title;
        if (!m_dlg.Create(IDD_PROGRESS))
            return;
        m_dlg.m_progress.SetRange(lower, upper);
        m_dlg.m_progress.SetStep(step);
        m_dlg.CenterWindow();
        m_dlg.ShowWindow(SW_SHOW);
        QWidget* window = m_dlg.GetWidget();
        const std::int64_t deadline = GetTickCount64() + kShowWaitMs;
        // Waits until the window system exposes the window, at most kShowWaitMs, as painting
        // earlier would show nothing. User input is held back, so no command can start in the
        // middle of a save.
        while (window && !(window->windowHandle() && window->windowHandle()->isExposed()) &&
               GetTickCount64() < deadline)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (window)
            window->repaint();
    }

    void Step() override
    {
        m_dlg.m_progress.StepIt();
        // repaint() draws at once; update() would only queue a paint event for the event loop,
        // which does not run during the save.
        if (QWidget* bar = m_dlg.m_progress.GetControl())
            bar->repaint();
    }

private:
    CDlgProgress m_dlg;
};

} // namespace

CAppOptionHost::CAppOptionHost(COstrelApp& app) : m_app(app) {}

std::string CAppOptionHost::GetUserDataFolder()
{
    return WithSeparator(m_app.GetUserDataFolder());
}

std::string CAppOptionHost::GetProgramFolder()
{
    return WithSeparator(m_app.GetProgramFolder());
}

std::string CAppOptionHost::GetVersion()
{
    return m_app.GetVersion();
}

std::unique_ptr<IOptionProgress> CAppOptionHost::BeginProgress(const std::string& title, int lower, int upper,
                                                               int step)
{
    if (!OnGuiThread())
        return nullptr;
    return std::make_unique<CProgressBox>(title, lower, upper, step);
}

bool CAppOptionHost::ChooseFile(const OptionFileDialog& dialog, std::string& path)
{
    if (!OnGuiThread())
        return false;
    CFileDialog fileDialog(dialog.bOpen ? TRUE : FALSE, dialog.defaultExt.c_str(), nullptr,
                           dialog.bOpen ? 0 : OFN_OVERWRITEPROMPT, dialog.filter.c_str());
    fileDialog.m_ofn.lpstrTitle = dialog.title;
    fileDialog.m_ofn.lpstrInitialDir = dialog.initialFolder;
    // On cancel `path` keeps the caller's value.
    if (fileDialog.DoModal() != IDOK)
        return false;
    path = fileDialog.GetPathName();
    return true;
}
