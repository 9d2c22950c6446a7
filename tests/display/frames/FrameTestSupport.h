#pragma once
// Child frames under test in the MDI area of a shown main frame
// (offscreen), with the window-state file (the start-up file) in a fresh
// user folder.

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "options/WndState.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <QMainWindow>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace frametest {

class MdiWorld : public testing::Test {
protected:
    explicit MdiWorld(int width = 1000, int height = 700)
    {
        EXPECT_TRUE(m_main.LoadFrame(IDR_MAINFRAME));
        m_app.m_pMainWnd = &m_main;
        m_main.GetMainWindow()->resize(width, height);
        m_main.ShowWindow(SW_SHOWNORMAL);
        testsupport::ProcessEventsUntil([this] { return Area()->width() > 0; });
        BuildWindowStatePath(m_stateFile);
    }
    ~MdiWorld() override
    {
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    QMdiArea* Area() const { return m_main.MDIGetArea(); }
    // A new document of the template (opened from `path` when given), once
    // its frame has settled; the frame of its first view, or null.
    template <class Frame>
    Frame* OpenFrame(CDocTemplate& docTemplate, const char* path = nullptr)
    {
        CDocument* doc = docTemplate.OpenDocumentFile(path);
        if (!doc)
            return nullptr;
        Settle();
        return dynamic_cast<Frame*>(doc->GetFirstView()->GetParentFrame());
    }
    // Closes the frame's document, and with it the frame.
    void CloseFrame(CMDIChildWnd* frame)
    {
        frame->GetActiveDocument()->OnCloseDocument();
        Settle();
    }
    static void Settle() { testsupport::ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(50)); }

    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    optiontest::TestOptionHost m_host;
    COstrelApp m_app;
    CMainFrame m_main;
    std::string m_stateFile;
};

} // namespace frametest
