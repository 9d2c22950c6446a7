/*
 * Runs the document, view and frame classes together inside a real MDI main window. A template
 * creates TestDoc, TestChild and TestView objects, which write their life-cycle steps and handled
 * commands to the shared g_log; the tests compare that log to check order as well as outcome. The
 * fixture sets up the application and main frame before a test opens documents, and closes
 * leftover documents before those objects go away. Some Qt changes show up only after event
 * processing, so several tests wait for them.
 */
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "tests/support/gui/GuiTest.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using testsupport::ProcessEventsUntil;

namespace {

constexpr UINT kMainMenu = 128;
constexpr UINT kChildMenu = 129;
constexpr UINT kCommand = 32793;

// What happened to the documents and views of a test, in order.
std::vector<std::string> g_log;

// Each target of the route takes the test command once told to.
#define HANDLES_COMMAND(name) \
    void Handle() { MapCommand(kCommand, [] { g_log.push_back(name); }); }

class TestDoc : public CDocument {
public:
    // Nothing is mapped until a test calls Handle, so a target is passed over on the route up to
    // that moment.
    HANDLES_COMMAND("doc command")
    ~TestDoc() override { g_log.push_back("doc deleted"); }
    BOOL OnNewDocument() override
    {
        g_log.push_back("new");
        // With s_newResult FALSE the base class is not reached, and the document fails after it
        // has logged "new".
        return s_newResult && CDocument::OnNewDocument();
    }
    BOOL OnOpenDocument(const std::string& path) override
    {
        g_log.push_back("open " + path);
        return CDocument::OnOpenDocument(path);
    }
    void OnCloseDocument() override
    {
        // Logged ahead of the base call, which starts the teardown, so that "close" stands before
        // the deletions.
        g_log.push_back("close");
        CDocument::OnCloseDocument();
    }
    // Static because the template creates the document and starts it in one call, leaving a test
    // no object to set a flag on. SetUp puts it back to TRUE.
    static inline BOOL s_newResult = TRUE;
};

class TestView : public CView {
public:
    HANDLES_COMMAND("view command")
    ~TestView() override { g_log.push_back("view deleted"); }
    // Does not call the base class. The hint test counts on m_hints staying empty until it calls
    // UpdateAllViews itself.
    void OnInitialUpdate() override { g_log.push_back("initial update"); }
    void OnUpdate(CView* sender, LPARAM hint, void*) override
    {
        m_hints.push_back(hint);
        m_senders.push_back(sender);
    }
    // Filled together with m_senders, so equal indexes belong to the same update.
    std::vector<LPARAM> m_hints;
    std::vector<CView*> m_senders;
};

class TestChild : public CMDIChildWnd {
public:
    HANDLES_COMMAND("child command")
    // Handles the test command with its item checked.
    void HandleChecked()
    {
        Handle();
        MapUpdate(kCommand, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    ~TestChild() override { g_log.push_back("frame deleted"); }
};

class TestMain : public CMDIFrameWnd {
public:
    HANDLES_COMMAND("main command")
    void OnDestroy() override
    {
        g_log.push_back("main destroyed");
        CMDIFrameWnd::OnDestroy();
    }
};

class TestApp : public CWinApp {
public:
    HANDLES_COMMAND("app command")
};

// The application with its MDI main window and one template.
class DocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The log is global, so entries of an earlier test, including those from its teardown,
        // have to go first.
        g_log.clear();
        TestDoc::s_newResult = TRUE;
        ASSERT_TRUE(m_main.LoadFrame(kMainMenu));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // Documents have to close while the template and main frame still exist, as both are
        // members destroyed after TearDown. The application's pointer is cleared for the same
        // reason, before the frame it points to ends.
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    // A null path asks for a new document. The cast holds because m_template makes TestDoc
    // objects; the result is null when the document refuses to start.
    TestDoc* NewDoc()
    {
        return static_cast<TestDoc*>(m_template->OpenDocumentFile(nullptr));
    }
    TestView* ViewOf(CDocument* doc) { return static_cast<TestView*>(doc->GetFirstView()); }
    // Reaches the frame through the first view, so the document needs at least one view.
    TestChild* FrameOf(CDocument* doc) { return static_cast<TestChild*>(ViewOf(doc)->GetParentFrame()); }
    // Control > Go of the child's menu, as the menu opens; null without it.
    QAction* GoItem()
    {
        for (QAction* top : m_main.GetMainWindow()->menuBar()->actions()) {
            if (top->text() == "&Control") {
                // Emitted by hand because the items' enabled and checked states are worked out
                // when the menu opens. Tests therefore call GoItem again after each change instead
                // of keeping the action.
                emit top->menu()->aboutToShow();
                return top->menu()->actions().front();
            }
        }
        return nullptr;
    }
    QStringList MenuTitles()
    {
        QStringList titles;
        for (QAction* a : m_main.GetMainWindow()->menuBar()->actions())
            titles << a->text();
        return titles;
    }

    // Members are destroyed in reverse order: the template first, then the main frame, then the
    // application.
    TestApp m_app;
    TestMain m_main;
    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<TestDoc, TestChild, TestView>(kChildMenu);
};

} // namespace

TEST_F(DocumentTest, NewDocumentGetsAFrameInTheMdiAreaWithOneView)
{
    TestDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    // The document is initialised before its view gets the first update, so the view finds it
    // ready.
    EXPECT_EQ(g_log, (std::vector<std::string>{"new", "initial update"}));
    EXPECT_EQ(m_template->GetDocuments(), (std::vector<CDocument*>{doc}));
    EXPECT_EQ(doc->GetDocTemplate(), m_template.get());
    ASSERT_EQ(doc->GetViews().size(), 1u);
    TestChild* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetMDIFrame(), &m_main);
    EXPECT_EQ(frame->GetActiveView(), doc->GetFirstView());
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(m_main.MDIGetActive(), frame);
    ASSERT_EQ(m_main.MDIGetArea()->subWindowList().size(), 1);
    EXPECT_EQ(m_main.MDIGetArea()->subWindowList().front()->widget(), frame->GetMainWindow());
    EXPECT_EQ(frame->GetMainWindow()->centralWidget(), doc->GetFirstView()->GetWidget());
    EXPECT_EQ(doc->GetTitle(), "Untitled1");
    EXPECT_EQ(frame->GetWindowText(), "Untitled1");
    // The number in the title counts on from one new document to the next.
    EXPECT_EQ(NewDoc()->GetTitle(), "Untitled2");
}

TEST_F(DocumentTest, OpenedDocumentIsTitledAfterItsFile)
{
    CDocument* doc = m_template->OpenDocumentFile("/data/ADCP_001.ENR");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(g_log.front(), "open /data/ADCP_001.ENR");
    EXPECT_EQ(doc->GetPathName(), "/data/ADCP_001.ENR");
    // The title drops the directory, while the path name keeps it.
    EXPECT_EQ(doc->GetTitle(), "ADCP_001.ENR");
}

TEST_F(DocumentTest, FailedNewDocumentLeavesNothingAndIsNotClosed)
{
    TestDoc::s_newResult = FALSE;
    EXPECT_EQ(NewDoc(), nullptr);
    EXPECT_TRUE(m_template->GetDocuments().empty());
    // Discarded without its close step: it never opened.
    EXPECT_EQ(g_log, (std::vector<std::string>{"new", "view deleted", "frame deleted", "doc deleted"}));
    // The frame object is already deleted at this point, but its sub-window may leave the area
    // only once events are processed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_main.MDIGetArea()->subWindowList().empty(); }));
    EXPECT_EQ(m_main.MDIGetActive(), nullptr);
}

TEST_F(DocumentTest, UpdateAllViewsPassesTheHintToEveryViewButTheSender)
{
    TestDoc* doc = NewDoc();
    TestChild* frame = FrameOf(doc);
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    // The context carries a function that makes the view, together with the document it is to
    // join. After CreateView the document lists both views.
    context.m_pNewViewClass = [] { return new TestView; };
    auto* second = static_cast<TestView*>(frame->CreateView(&context, 2, frame));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 2u);

    doc->UpdateAllViews(nullptr, 7);
    // A null sender reaches both views; with second as sender only the first view hears of it.
    // That leaves {7, 2} in the first view and {7} in the second.
    doc->UpdateAllViews(second, 2);
    EXPECT_EQ(ViewOf(doc)->m_hints, (std::vector<LPARAM>{7, 2}));
    EXPECT_EQ(ViewOf(doc)->m_senders, (std::vector<CView*>{nullptr, second}));
    EXPECT_EQ(second->m_hints, (std::vector<LPARAM>{7}));
}

TEST_F(DocumentTest, CommandsRouteViewDocumentChildMainApplication)
{
    TestDoc* doc = NewDoc();
    TestChild* frame = FrameOf(doc);
    TestView* view = ViewOf(doc);
    // From the back of the route forward, each target that starts handling
    // the command takes it from those behind it: through the main frame's
    // menu and from the child frame's own bars alike.
    const std::vector<std::pair<std::function<void()>, std::string>> route = {
        {[&] { m_app.Handle(); }, "app command"},   {[&] { m_main.Handle(); }, "main command"},
        {[&] { frame->Handle(); }, "child command"}, {[&] { doc->Handle(); }, "doc command"},
        {[&] { view->Handle(); }, "view command"},
    };
    // Handlers from earlier rounds stay mapped, so each round shows that the new target comes
    // before those behind it. Each command has to be handled once, whichever frame receives it.
    for (const auto& [handle, expected] : route) {
        handle();
        g_log.clear();
        m_main.SendMessage(WM_COMMAND, kCommand, 0);
        frame->SendMessage(WM_COMMAND, kCommand, 0);
        EXPECT_EQ(g_log, (std::vector<std::string>{expected, expected}));
    }
}

TEST_F(DocumentTest, MainFrameShowsTheActiveChildsMenuWithItsDocumentsRules)
{
    // Taken before a document is open, for comparison once the child's menu has gone again.
    const QStringList mainMenu = MenuTitles();
    ASSERT_FALSE(mainMenu.contains("&Control"));
    TestDoc* doc = NewDoc();
    ASSERT_TRUE(MenuTitles().contains("&Control"));
    ASSERT_NE(GoItem(), nullptr);
    // Greyed while nothing on the route handles it.
    EXPECT_FALSE(GoItem()->isEnabled());
    // Adding the handler is enough: the next opening of the menu finds it on the route and enables
    // the item.
    doc->Handle();
    EXPECT_TRUE(GoItem()->isEnabled());
    g_log.clear();
    GoItem()->trigger();
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc command"}));

    // Closing the last child brings the main frame's own menu back.
    FrameOf(doc)->SendMessage(WM_CLOSE);
    EXPECT_EQ(MenuTitles(), mainMenu);
}

TEST_F(DocumentTest, AnItemTheActiveChildDoesNotHandleIsGreyAndUncheckedWhateverAnotherChildSet)
{
    // Both children show the same menu.
    TestDoc* first = NewDoc();
    FrameOf(first)->HandleChecked();
    ASSERT_NE(GoItem(), nullptr);
    EXPECT_TRUE(GoItem()->isEnabled());
    EXPECT_TRUE(GoItem()->isChecked());

    // The new child becomes active and handles nothing, so the check mark and enabled state left
    // by the first child have to be cleared, not just left unset.
    TestDoc* second = NewDoc();
    ASSERT_EQ(m_main.MDIGetActive(), FrameOf(second));
    EXPECT_FALSE(GoItem()->isEnabled());
    EXPECT_FALSE(GoItem()->isChecked());

    // Switching back has to bring the first child's state again, so the item follows the active
    // child and not the last change.
    FrameOf(first)->MDIActivate();
    ASSERT_EQ(m_main.MDIGetActive(), FrameOf(first));
    EXPECT_TRUE(GoItem()->isEnabled());
    EXPECT_TRUE(GoItem()->isChecked());
}

TEST_F(DocumentTest, CascadeStaggersTheFramesByATitleBarUpToTheFarCornerWithTheActiveOnTop)
{
    m_main.GetMainWindow()->resize(900, 700);
    m_main.ShowWindow(SW_SHOWNORMAL);
    QMdiArea* area = m_main.MDIGetArea();
    // The window gets its real size only as events are processed; measuring the area earlier would
    // give a wrong room.
    ASSERT_TRUE(ProcessEventsUntil([&] { return area->viewport()->height() > 500; }));
    const QRect room = area->viewport()->rect();
    struct Case {
        int frames;
        // With 2 the offsets are 0, 1 and 2 steps, then 0 again. A value of -1 means that the test
        // works the number out from the height of the area.
        int staggers; // before the next frame starts again at the top left
    };
    // The stagger takes at most a third of the area.
    const Case cases[] = {{1, 0}, {3, 2}, {14, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames");
        std::vector<TestChild*> frames;
        for (int i = 0; i < c.frames; ++i)
            frames.push_back(FrameOf(NewDoc()));
        // The first one active, below the later ones until now.
        frames.front()->MDIActivate();
        m_main.SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(20));

        // Qt lists the bottom window first in this order, so the last entry is the one on top.
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(stack.size(), c.frames);
        EXPECT_EQ(stack.back(), frames.front()->GetSubWindow());
        // A title bar's height.
        const int step = stack.front()->widget()->y();
        EXPECT_GT(step, 10);
        // The division rounds down. With a room 600 high and a step of 20 it gives 600 / 60 = 10
        // staggers, so the twelfth frame is back at the top left.
        const int staggers = c.staggers >= 0 ? c.staggers : room.height() / (3 * step);
        // Needs at least one frame beyond the staggers, because stack[staggers] is read below.
        ASSERT_LT(staggers, c.frames);
        for (int i = 0; i < stack.size(); ++i) {
            const QRect frame = stack[i]->geometry();
            // Frames run through staggers + 1 places, from no offset to the full stagger, and then
            // start over.
            const int offset = step * (i % (staggers + 1));
            EXPECT_EQ(frame.topLeft(), QPoint(offset, offset)) << i;
            // All frames have the same size, the room less the full stagger, so that even the one
            // moved furthest still fits.
            EXPECT_EQ(frame.size(), room.size() - QSize(staggers * step, staggers * step)) << i;
            EXPECT_TRUE(room.contains(frame)) << i;
            // Its view fills it below its title bar.
            auto* child = dynamic_cast<TestChild*>(CWnd::FromWidget(stack[i]->widget()));
            ASSERT_NE(child, nullptr) << i;
            // The stagger takes at most a third of the height and the title bar one step, which
            // leaves this much for the view.
            EXPECT_GE(child->GetActiveView()->GetWidget()->height(), room.height() * 2 / 3 - step) << i;
        }
        // The last of a full stagger reaches the far corner.
        EXPECT_EQ(stack[staggers]->geometry().bottomRight(), room.bottomRight());
        CloseAllDocuments(FALSE);
        // The next case counts the sub-windows, so those of this one have to be gone first.
        ASSERT_TRUE(ProcessEventsUntil([&] { return area->subWindowList().empty(); }));
    }
}

TEST_F(DocumentTest, ClosingTheChildFrameClosesTheDocument)
{
    TestDoc* doc = NewDoc();
    g_log.clear();
    FrameOf(doc)->SendMessage(WM_CLOSE);
    // One entry each for the close step and the deletion of view, frame and document. Only the
    // ends are checked: the close step comes first, the document goes last.
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log.front(), "close");
    EXPECT_EQ(g_log.back(), "doc deleted");
    EXPECT_TRUE(m_template->GetDocuments().empty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_main.MDIGetArea()->subWindowList().empty(); }));
}

TEST_F(DocumentTest, FileCloseClosesTheDocumentFromItsOwnHandler)
{
    NewDoc();
    // Sent to the main frame and routed on to the active document, which is already deleted when
    // SendMessage returns.
    m_main.SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    EXPECT_EQ(g_log.back(), "doc deleted");
    EXPECT_TRUE(m_template->GetDocuments().empty());
}

TEST_F(DocumentTest, ClosingTheMainFrameClosesItsDocumentsFirst)
{
    NewDoc();
    NewDoc();
    // The main frame ends inside this test, before TearDown would clear the pointer.
    m_app.m_pMainWnd = nullptr;
    g_log.clear();
    m_main.SendMessage(WM_CLOSE);
    EXPECT_TRUE(m_template->GetDocuments().empty());
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "close");
    EXPECT_EQ(g_log.back(), "main destroyed");
    // With "main destroyed" as the last entry, a count of two means that both documents were
    // deleted before the main frame was torn down.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "doc deleted"), 2);
}
