/*
 * Lets document tests run against real templates and a real main frame while the child frames and
 * views only take notes. Opening a document through the fixture creates its frame and view; the
 * document then calls the frame through IChildFrame, and the test reads the recorded calls back
 * through FrameOf and ViewOf. What a document gets in return, such as view lists or the result of
 * a thread start, is set beforehand in the frame's public members.
 */
#pragma once
// The world of a document test: the application with its main frame, the
// option host's folders, templates of collect, reprocess and playback
// documents whose frames record what the documents ask of them, and views
// that record their updates.

#include "app/ChildFrameInterface.h"
#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/WindowMessages.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/View.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Sets a collect document's run flags as a run would leave them.
struct SerialDocRunState {
    static void SetConnected(CSerialDoc& doc, BOOL connected) { doc.m_bConnected = connected; }
    static void SetAdcpReady(CSerialDoc& doc, BOOL ready) { doc.m_bAdcpReady = ready; }
};

namespace doctest {

// The arguments of one StartViewThread call. The path and the mode are copies; the events and the
// document are bare pointers, good only as long as their owners keep them.
struct ViewThreadStart {
    int kind = 0;
    CEvent* stop = nullptr;
    CEvent* done = nullptr;
    std::string path;
    FileOpenMode mode;
    COstrelDoc* doc = nullptr;
};

// A child frame that records the document's requests, and the data-kind
// messages it receives as the display frames store them.
class FakeChildFrame : public CMDIChildWnd, public IChildFrame {
public:
    FakeChildFrame()
    {
        // The latest code is what GetDataKindCode answers; the list keeps every message in order
        // of arrival.
        MapMessage(WM_DATA_KINDS, [this](WPARAM w, LPARAM l) {
            m_nDataKindCode = static_cast<int>(w);
            m_dataKindMessages.emplace_back(w, l);
            return 0;
        });
    }

    BOOL StartViewThread(int kind, CEvent* stop, CEvent* done, const CDeployFileName& name, const FileOpenMode& mode,
                         COstrelDoc* doc) override
    {
        // No thread is started and neither event is signalled, so a test that needs `done` set
        // must set it itself. The call is recorded even when m_bStartResult makes it report
        // failure.
        m_starts.push_back({kind, stop, done, name.BuildFullPath(), mode, doc});
        return m_bStartResult;
    }
    void ResetViews(int kind) override { m_resets.push_back(kind); }
    // The list carries no count and ends at a null pointer. The result points into the vector, so
    // changing that vector may invalidate it.
    CView* const* GetViewList(int kind) override
    {
        if (kind == VIEW_KIND_SHORT)
            return m_shortViews.data();
        if (kind == VIEW_KIND_LONG)
            return m_longViews.data();
        if (kind == VIEW_KIND_RAW)
            return m_rawViews.data();
        return nullptr;
    }
    ProfileChartScales& GetProfileChartScales() override { return m_scales; }
    void SetScalesFromData(BOOL fromData) override { m_bScalesFromData = fromData; }
    void SetDisplayUnits(int velocityUnit, int depthUnit) override
    {
        m_nVelUnit = velocityUnit;
        m_nDepthUnit = depthUnit;
    }
    int GetDataKindCode() const override { return m_nDataKindCode; }
    void SetProcessingText(const std::string& text) override { m_processingTexts.push_back(text); }
    int GetPlaybackDelay() const override { return m_nPlaybackDelay; }

    std::vector<ViewThreadStart> m_starts;
    BOOL m_bStartResult = TRUE;
    std::vector<int> m_resets;
    // The single null makes an empty list; views must be inserted before it.
    std::vector<CView*> m_rawViews{nullptr};
    std::vector<CView*> m_shortViews{nullptr};
    std::vector<CView*> m_longViews{nullptr};
    ProfileChartScales m_scales;
    BOOL m_bScalesFromData = TRUE;
    // -1 shows that no units have been set yet.
    int m_nVelUnit = -1;
    int m_nDepthUnit = -1;
    int m_nDataKindCode = 0;
    std::vector<std::pair<WPARAM, LPARAM>> m_dataKindMessages;
    std::vector<std::string> m_processingTexts;
    int m_nPlaybackDelay = 500;
};

class RecordingView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, void*) override
    {
        // Recorded before the callback, so the callback already finds this hint at the end of the
        // list.
        m_hints.push_back(hint);
        if (m_onUpdate)
            m_onUpdate();
    }
    std::vector<LPARAM> m_hints;
    std::function<void()> m_onUpdate;
};

// Go and Stop are counted.
template <class Base>
class CountingDoc : public Base {
public:
    // The base class is not called, so counting a Go opens no connection.
    void OnConnect() override { ++m_nGo; }
    void OnConnectClose() override
    {
        // Counted first, so the callback sees the stop included.
        ++m_nStop;
        if (m_onStop)
            m_onStop();
    }
    int m_nGo = 0;
    int m_nStop = 0;
    std::function<void()> m_onStop;
};
using TestCollectDoc = CountingDoc<CSerialDoc>;
using TestReprocessDoc = CountingDoc<CReprocessDoc>;

// Shift is held when the test says so.
class TestPlaybackDoc : public CPlaybackDoc {
public:
    bool m_bShift = false;

protected:
    bool IsShiftHeld() const override { return m_bShift; }
};

// The order of the members matters: the temporary home, its variable and the option host exist
// before the application starts, and the templates, declared last, are destroyed first.
class DocFixture : public testing::Test {
protected:
    DocFixture()
    {
        // An ASSERT can't be used in a constructor, because it returns from the function.
        EXPECT_TRUE(m_main.LoadFrame(IDR_MAINFRAME));
        m_app.m_pMainWnd = &m_main;
        // Where the main frame would have placed the main window.
        m_app.m_rcMainWnd = MainWndRect{40, 30, 900, 600};
    }
    ~DocFixture() override
    {
        // Documents close here while the templates, main frame and application still exist. The
        // pointer is then cleared, because m_main is destroyed before m_app.
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    TestCollectDoc* NewCollect()
    {
        // Null when no document was opened or it has another type.
        return dynamic_cast<TestCollectDoc*>(m_collect->OpenDocumentFile(nullptr));
    }
    // Answers the deployment dialog with `deploymentFile` (empty: cancels).
    TestReprocessDoc* NewReprocess(const std::string& deploymentFile)
    {
        // The answer must be in place first, because opening the document raises the dialog.
        m_host.AnswerDialog(deploymentFile);
        return dynamic_cast<TestReprocessDoc*>(m_reprocess->OpenDocumentFile(nullptr));
    }
    TestPlaybackDoc* OpenPlayback(const std::string& path)
    {
        return dynamic_cast<TestPlaybackDoc*>(m_playback->OpenDocumentFile(path.c_str()));
    }
    static FakeChildFrame* FrameOf(CDocument* doc)
    {
        // The document must be open and have a view; neither pointer is checked here.
        return dynamic_cast<FakeChildFrame*>(doc->GetFirstView()->GetParentFrame());
    }
    static RecordingView* ViewOf(CDocument* doc) { return dynamic_cast<RecordingView*>(doc->GetFirstView()); }

    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    optiontest::TestOptionHost m_host{{"COM1", "COM2"}};
    COstrelApp m_app;
    CMainFrame m_main;
    std::unique_ptr<CMultiDocTemplate> m_collect =
        CMultiDocTemplate::Make<TestCollectDoc, FakeChildFrame, RecordingView>(IDR_DOCUMENT);
    std::unique_ptr<CMultiDocTemplate> m_reprocess =
        CMultiDocTemplate::Make<TestReprocessDoc, FakeChildFrame, RecordingView>(IDR_DOCUMENT);
    std::unique_ptr<CMultiDocTemplate> m_playback =
        CMultiDocTemplate::Make<TestPlaybackDoc, FakeChildFrame, RecordingView>(IDR_DOCUMENT);
};

} // namespace doctest
