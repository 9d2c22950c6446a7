// Whole collections with the display frames: the program driven through
// its menu commands (collect, Go, Stop, close, reopen, reprocess), a
// reprocessing run in its own frame, and a frame whose view lists hold
// recording views that must hear of every recorded ensemble in order.

#include "display/DocTemplates.h"
#include "display/frames/ChildFrame.h"
#include "display/frames/ChildFrameReprocess.h"
#include "display/views/ReprocessView.h"
#include "display/views/ViewSources.h"

#include "app/LogWnd.h"
#include "app/MainFrm.h"
#include "app/OptionSheets.h"
#include "app/OstrelApp.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/EnsTime.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "options/OptionValidation.h"
#include "platform/Ini.h"
#include "platform/ui/DocTemplate.h"
#include "tests/app/RunPeers.h"
#include "tests/app/RunTestSupport.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/FileDialogRecorder.h"
#include "tests/support/gui/GuiTest.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

using runtest::NmeaPortOpen;
using runtest::RunOver;
using runtest::RunPeers;
using testsupport::ProcessEventsUntil;

namespace {

using namespace std::chrono_literals;

// The ensemble number and clock of an ensemble: what tells two apart.
using EnsembleKey = std::pair<DWORD, double>;

EnsembleKey KeyOf(CEns& ens)
{
    CVariableLeader leader(TRUE);
    ens >> leader;
    const EnsembleClock c = leader.GetClock();
    return {leader.GetEnsembleNumber(),
            EnsembleTimeToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths)};
}

CDeployFileName Recorded(const std::string& folder, const std::string& extension, int deployment = 1,
                         int reprocess = -1)
{
    return runtest::SurveyName(folder, extension, deployment, reprocess);
}

std::vector<EnsembleKey> KeysOf(const CDeployFileName& name)
{
    std::vector<EnsembleKey> keys;
    for (const testsupport::Bytes& bytes : testsupport::ReadEnsembles(name)) {
        CEns ens;
        testsupport::LoadEnsemble(ens, bytes);
        keys.push_back(KeyOf(ens));
    }
    return keys;
}

std::size_t CountOf(const CDeployFileName& name)
{
    return testsupport::ReadEnsembles(name).size();
}

// The ensemble number of the last whole time-stamp line ("$PADCP,<number>,")
// the program wrote into a raw NMEA file; 0 while it holds none.
long LastStampedEnsemble(const CDeployFileName& name)
{
    const std::string raw = testsupport::ReadFileText(name.BuildFullPath());
    long last = 0;
    for (std::size_t at = 0, end; (end = raw.find('\n', at)) != std::string::npos; at = end + 1)
        if (raw.compare(at, 7, "$PADCP,") == 0)
            last = std::strtol(raw.c_str() + at + 7, nullptr, 10);
    return last;
}

// The clock runs fast, so that averaging intervals pass in a short test.
constexpr double CLOCK_SPEED_UP = 20.0;

class ProgramRunTest : public testing::Test {
protected:
    ~ProgramRunTest() override { m_app.ExitInstance(); }

    CSerialDoc* LastDocument(CDocTemplate* docTemplate) const
    {
        const auto& docs = docTemplate->GetDocuments();
        return docs.empty() ? nullptr : dynamic_cast<CSerialDoc*>(docs.back());
    }
    static CChildFrame* FrameOf(CDocument* doc)
    {
        return doc && doc->GetFirstView() ? dynamic_cast<CChildFrame*>(doc->GetFirstView()->GetParentFrame())
                                          : nullptr;
    }
    void Command(UINT id) { m_app.GetMainFrame()->SendMessage(WM_COMMAND, id); }
    testsupport::FakeClock m_clock{1'709'640'000'000, CLOCK_SPEED_UP};
    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    optiontest::TestOptionHost m_host{{"COM1", "COM2"}};
    testsupport::MessageBoxRecorder m_boxes{IDOK};
    testsupport::FileDialogRecorder m_dialogs;
    testsupport::TempDir m_data;
    testsupport::TempDir m_backup;
    RunPeers m_peers;
    COstrelApp m_app;
};

TEST_F(ProgramRunTest, CollectsStopsReopensAndReprocessesThroughItsCommands)
{
    constexpr int kPings = 8;
    m_peers.Connect(kPings);
    m_app.SetDocTemplateRegistration(RegisterDocTemplates);
    ASSERT_TRUE(m_app.InitInstance());

    Command(ID_FILE_COLLECT);
    CSerialDoc* doc = LastDocument(m_app.m_pCollectTemplate);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(FrameOf(doc), nullptr);
    EXPECT_EQ(FrameOf(doc)->m_frameState.m_strSection, "Wnd State Collect Child Frame");
    // What the user sets on the communication page.
    RunPeers::CollectOptions(*doc->m_pOptions, m_data.Dir(), m_backup.Dir());
    Command(ID_CONTROL_GO);
    ASSERT_TRUE(doc->IsConnected());
    ASSERT_TRUE(NmeaPortOpen(doc));
    m_peers.StartSensor();
    const std::string dir = m_data.Dir();
    // Stop ends the navigation input where it is: the run goes on until the
    // raw NMEA file holds the last ping's time stamp, without which the
    // reprocessing has no navigation for the last ensemble.
    std::size_t raw = 0;
    long stamped = 0;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            raw = CountOf(Recorded(dir, "ENR"));
            stamped = LastStampedEnsemble(Recorded(dir, "N1R"));
            return raw == kPings && stamped >= kPings;
        },
        60s))
        << "ENR " << raw << ", last time stamp of the N1R for ensemble " << stamped;
    Command(ID_CONTROL_STOP);
    ASSERT_TRUE(RunOver(doc));
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Closing the window closes the document; the next one starts from the
    // options the first one left.
    FrameOf(doc)->SendMessage(WM_CLOSE);
    ProcessEventsUntil([this] { return m_app.m_pCollectTemplate->GetDocuments().empty(); });
    ASSERT_TRUE(m_app.m_pCollectTemplate->GetDocuments().empty());
    m_peers.Connect(4);
    Command(ID_FILE_COLLECT);
    doc = LastDocument(m_app.m_pCollectTemplate);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_pOptions->AdcpComPortName, "COM1");
    Command(ID_CONTROL_GO);
    ASSERT_TRUE(doc->IsConnected());
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(Recorded(dir, "ENR", 2)) >= 3; }, 60s));
    Command(ID_CONTROL_STOP);
    ASSERT_TRUE(RunOver(doc));
    FrameOf(doc)->SendMessage(WM_CLOSE);
    ProcessEventsUntil([this] { return m_app.m_pCollectTemplate->GetDocuments().empty(); });
    m_peers.StopSensor();

    // Reprocessing the first deployment ends by itself.
    m_dialogs.Answer(Recorded(dir, "KSO").BuildFullPath());
    Command(ID_FILE_REPROCESS);
    CSerialDoc* reprocess = LastDocument(m_app.m_pReprocessTemplate);
    ASSERT_NE(reprocess, nullptr);
    ASSERT_NE(FrameOf(reprocess), nullptr);
    EXPECT_EQ(FrameOf(reprocess)->m_frameState.m_strSection, "Wnd State Reprocess Child Frame");
    Command(ID_CONTROL_GO);
    ASSERT_TRUE(RunOver(reprocess));
    EXPECT_EQ(CountOf(Recorded(dir, "ENS", 1, 0)), static_cast<std::size_t>(kPings));
    EXPECT_EQ(CountOf(Recorded(dir, "ENX", 1, 0)), static_cast<std::size_t>(kPings));
    EXPECT_GE(CountOf(Recorded(dir, "STA", 1, 0)), 1u);
    EXPECT_GE(CountOf(Recorded(dir, "LTA", 1, 0)), 1u);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// A reprocessing run in its frame: the view names the deployment, and the
// Processing bar tells the run's progress from Go to its end by itself.
TEST_F(ProgramRunTest, ReprocessingRunShowsItsProgressInTheReprocessFrame)
{
    // Numbers above 65535: the leader's high byte counts.
    constexpr DWORD kFirst = 69990;
    constexpr int kCount = 40;
    const std::string dir = m_data.Dir();
    const std::string kso = runtest::RecordSurvey(dir, m_backup.Dir(), kCount, "", kFirst);
    m_app.SetDocTemplateRegistration(RegisterDocTemplates);
    ASSERT_TRUE(m_app.InitInstance());

    m_dialogs.Answer(kso);
    Command(ID_FILE_REPROCESS);
    CSerialDoc* doc = LastDocument(m_app.m_pReprocessTemplate);
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CChildFrameReprocess*>(FrameOf(doc));
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CReprocessView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->m_shortViews[0], view);
    EXPECT_EQ(frame->m_shortViews[1], nullptr);
    EXPECT_EQ(view->GetProcessingDeploymentText(), "Processing Deployment:  " + dir + "Survey #001");
    EXPECT_EQ(frame->GetProcessingText(), "");

    Command(ID_CONTROL_GO);
    ASSERT_TRUE(doc->IsConnected());
    std::vector<std::string> texts{frame->GetProcessingText()};
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::string text = frame->GetProcessingText();
            if (texts.back() != text)
                texts.push_back(text);
            return !doc->IsConnected() && !doc->HasLiveThreads();
        },
        60s));
    EXPECT_EQ(texts.front(), "Initializing . . .");
    EXPECT_EQ(texts.back(), "Done!");
    // The stop may be seen on its way.
    std::size_t end = texts.size() - 1;
    if (end > 1 && texts[end - 1] == "Closing . . .")
        --end;
    ASSERT_GE(end, 2u);
    // In between, the numbers of the ensembles announced, in their order.
    std::vector<int> numbers;
    for (std::size_t i = 1; i < end; ++i) {
        int number = 0;
        char extra = 0;
        EXPECT_EQ(std::sscanf(texts[i].c_str(), "Ens %d%c", &number, &extra), 1) << texts[i];
        numbers.push_back(number);
    }
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_GE(numbers.front(), static_cast<int>(kFirst));
    EXPECT_LT(numbers.back(), static_cast<int>(kFirst) + kCount);
    EXPECT_TRUE(m_boxes.Texts().empty());

    // The feed's last announcement may still wait in the queue when the run ends.
    view->SendMessage(WM_NEW_ENSEMBLE, FeedParam(&frame->m_shortThread), 0);
    EXPECT_EQ(frame->GetProcessingText(), "Done!");
}

// Sheets that record the page each edit would open on.
class StartPageSheets : public IOptionSheets {
public:
    bool Edit(COptions& options) override
    {
        m_startPages.push_back(options.m_OptionsSheet.m_nStartPage);
        return false;
    }
    void ShowOptionsView(COptions&) override {}
    void CloseOptionsView(COptions&) override {}
    bool IsOptionsViewOpen(const COptions&) const override { return false; }
    void EditDisplayOptions(COptions&, int) override {}

    std::vector<int> m_startPages;
};

TEST_F(ProgramRunTest, ReprocessingEarlyVersionOptionsWarnsAndOpensTheTransformPage)
{
    const std::string kso = runtest::RecordSurvey(m_data.Dir(), m_backup.Dir(), 3);
    // Written before option tables had versions.
    ASSERT_TRUE(WritePrivateProfileString("Version Info", "Option Table Version", "0", kso.c_str()));
    m_app.SetDocTemplateRegistration(RegisterDocTemplates);
    ASSERT_TRUE(m_app.InitInstance());
    StartPageSheets sheets;
    IOptionSheets* previous = SetOptionSheets(&sheets);

    m_dialogs.Answer(kso);
    Command(ID_FILE_REPROCESS);
    CSerialDoc* doc = LastDocument(m_app.m_pReprocessTemplate);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"The data was collected with an early version of Ostrel\n\n"
                                                        "Options on the Transform page have changed\n\n"
                                                        "Please confirm that the options are correct"});
    EXPECT_TRUE(sheets.m_startPages.empty());
    // The processing settings open once the window stands.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !sheets.m_startPages.empty(); }));
    EXPECT_EQ(sheets.m_startPages, std::vector<int>{static_cast<int>(OptionSheetPage::Transformation)});

    // A current option file opens without either.
    m_boxes.Clear();
    sheets.m_startPages.clear();
    m_dialogs.Answer(runtest::RecordSurvey(m_data.Dir(), m_backup.Dir(), 3));
    Command(ID_FILE_REPROCESS);
    testsupport::ProcessEventsFor(200ms);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(sheets.m_startPages.empty());
    SetOptionSheets(previous);
}

// A view of a feed: it copies each announced ensemble at once and counts
// the ends of its feed.
class RecordingFeedView : public CView, public IFeedView {
public:
    RecordingFeedView()
    {
        MapMessage(WM_NEW_ENSEMBLE, [this](WPARAM wParam, LPARAM) {
            CEns ens;
            FeedFromParam(wParam)->TakeEnsemble(ens);
            m_keys.push_back(KeyOf(ens));
            return 0;
        });
    }
    void OnFeedEnded() override { ++m_nEnded; }

    std::vector<EnsembleKey> m_keys;
    int m_nEnded = 0;
};

// True when every key seen is a recorded one, in recorded order: a view
// copies the newest ensemble when its message arrives, so a view that falls
// behind sees a later ensemble twice and skips the one between.
bool FollowsTheRecording(const std::vector<EnsembleKey>& seen, const std::vector<EnsembleKey>& recorded)
{
    auto at = recorded.begin();
    for (const EnsembleKey& key : seen) {
        at = std::find(at, recorded.end(), key);
        if (at == recorded.end())
            return false;
    }
    return true;
}

// One recording view per kind, side by side.
class FeedFrame : public CChildFrame {
public:
    BOOL CreateViews(LPCREATESTRUCT, CCreateContext* context) override
    {
        if (!m_wndMainHider.CreateHider(this, 1, 3, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
            return FALSE;
        auto make = [] { return static_cast<CView*>(new RecordingFeedView); };
        for (int c = 0; c < 3; ++c)
            m_views[static_cast<std::size_t>(c)] = CreatePane(m_wndMainHider, 0, c, make, 200, 100, context);
        m_rawViews[0] = m_views[0];
        m_shortViews[0] = m_views[1];
        m_longViews[0] = m_views[2];
        return m_views[0] && m_views[1] && m_views[2];
    }
    RecordingFeedView* View(int i) const { return dynamic_cast<RecordingFeedView*>(m_views[static_cast<std::size_t>(i)]); }
};

class FeedRunTest : public testing::Test, public runtest::RunWorld {
protected:
    FeedRunTest()
    {
        EXPECT_TRUE(m_main.LoadFrame(IDR_MAINFRAME));
        m_app.m_pMainWnd = &m_main;
    }
    ~FeedRunTest() override
    {
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }
    CSerialDoc* NewCollect() { return dynamic_cast<CSerialDoc*>(m_template->OpenDocumentFile(nullptr)); }
    static FeedFrame* FrameOf(CDocument* doc)
    {
        return dynamic_cast<FeedFrame*>(doc->GetFirstView()->GetParentFrame());
    }

    RunPeers m_peers;
    COstrelApp m_app;
    CMainFrame m_main;
    std::unique_ptr<CMultiDocTemplate> m_template =
        CMultiDocTemplate::Make<CSerialDoc, FeedFrame, CView>(IDR_DOCUMENT);
};

TEST_F(FeedRunTest, EveryRecordedEnsembleReachesTheViewsOfItsKindInOrder)
{
    constexpr int kPings = 30;
    m_peers.Connect(kPings);
    CSerialDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    RunPeers::CollectOptions(*doc->m_pOptions, m_data.Dir(), m_backup.Dir());
    doc->m_pOptions->NmeaNavComEnable = FALSE;
    doc->m_pOptions->EnableGGASource = FALSE;
    doc->m_pOptions->EnableVTGSource = FALSE;
    doc->OnConnect();
    ASSERT_TRUE(doc->IsConnected()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    FeedFrame* frame = FrameOf(doc);
    const std::string dir = m_data.Dir();
    // Until every ensemble recorded was announced: all the raw ones, and the
    // averages that closed while the instrument pinged. The raw recording is
    // complete once the instrument was pinged past its last answer; a
    // loaded machine may let the link time out on an answer, and the
    // ensemble it gives up is not recorded.
    std::string state;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::size_t enr = CountOf(Recorded(dir, "ENR"));
            const std::size_t sta = CountOf(Recorded(dir, "STA"));
            const std::size_t lta = CountOf(Recorded(dir, "LTA"));
            state = "pinged " + std::to_string(m_peers.Instrument().LastEnsembleNumber()) + ", ENR " +
                    std::to_string(enr) + " seen " + std::to_string(frame->View(0)->m_keys.size()) + ", STA " +
                    std::to_string(sta) + " seen " + std::to_string(frame->View(1)->m_keys.size()) + ", LTA " +
                    std::to_string(lta) + " seen " + std::to_string(frame->View(2)->m_keys.size());
            return m_peers.Instrument().LastEnsembleNumber() > static_cast<DWORD>(kPings) && enr > 0 &&
                   frame->View(0)->m_keys.size() == enr && sta > 0 && lta > 0 &&
                   frame->View(1)->m_keys.size() == sta && frame->View(2)->m_keys.size() == lta;
        },
        60s))
        << state;
    doc->OnConnectClose();
    ASSERT_TRUE(RunOver(doc));

    // Every ensemble was announced once; the last announcement of the raw
    // feed found the last one recorded.
    const std::vector<EnsembleKey> raw = KeysOf(Recorded(dir, "ENR"));
    const std::vector<EnsembleKey>& rawSeen = frame->View(0)->m_keys;
    ASSERT_EQ(rawSeen.size(), raw.size());
    EXPECT_TRUE(FollowsTheRecording(rawSeen, raw));
    EXPECT_TRUE(rawSeen.back() == raw.back());
    // Stop closes the open intervals after the feeds ended: the views have
    // every average but those.
    for (auto [view, extension] : {std::pair{1, "STA"}, std::pair{2, "LTA"}}) {
        const std::vector<EnsembleKey> recorded = KeysOf(Recorded(dir, extension));
        const std::vector<EnsembleKey>& seen = frame->View(view)->m_keys;
        ASSERT_LE(seen.size(), recorded.size()) << extension;
        EXPECT_TRUE(FollowsTheRecording(seen, recorded)) << extension;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame->View(i)->m_nEnded, 1) << i;
    for (CViewThread* feed : {&frame->m_rawThread, &frame->m_shortThread, &frame->m_longThread})
        EXPECT_FALSE(feed->IsRunning());
}

// Closing the window during a run stops the run; the frame goes only once
// its feeds have ended.
TEST_F(FeedRunTest, ClosingTheDocumentDuringARunStopsItBeforeTheFrameGoes)
{
    m_peers.Connect(1000);
    CSerialDoc* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    RunPeers::CollectOptions(*doc->m_pOptions, m_data.Dir(), m_backup.Dir());
    doc->m_pOptions->NmeaNavComEnable = FALSE;
    doc->m_pOptions->EnableGGASource = FALSE;
    doc->m_pOptions->EnableVTGSource = FALSE;
    doc->OnConnect();
    ASSERT_TRUE(doc->IsConnected()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    FeedFrame* frame = FrameOf(doc);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->View(0)->m_keys.size() >= 3; }, 60s));
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_template->GetDocuments().empty(); }, 60s));
    // Messages still queued for the views go nowhere.
    testsupport::ProcessEventsFor(300ms);
}

} // namespace
