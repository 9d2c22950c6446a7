// The program's start as its command line drives it, with the templates of
// the program: a plain start, a file to play back, the command start against
// an instrument that pings by itself, and the automatic start.

#include "app/DlgAutostart.h"
#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/PlaybackDoc.h"
#include "app/ReprocessDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/VariableLeader.h"
#include "display/DocTemplates.h"
#include "options/Options.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/View.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/FileDialogRecorder.h"
#include "tests/support/gui/GuiTest.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QShortcut>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testsupport::FakeInstrument;
using testsupport::ProcessEventsUntil;

namespace {

// Runs the whole application against temporary folders, with message boxes recorded instead of
// shown. A test first stores options or queues dialog answers, then calls Start, which runs
// InitInstance to its end, and afterwards looks at the documents, boxes and files left behind.
class StartUpTest : public ::testing::Test {
protected:
    // Ends the application also when a failed ASSERT left the test early. A test that has already
    // called ExitInstance itself resets m_app, so that it is not called a second time here.
    ~StartUpTest() override
    {
        if (m_app)
            m_app->ExitInstance();
    }

    // The application, started with these arguments after the program's name.
    BOOL Start(const std::vector<std::string>& arguments)
    {
        // The assignment destroys an application still held from an earlier start, so a test that
        // starts twice calls ExitInstance on the first one beforehand.
        m_app = std::make_unique<COstrelApp>();
        m_app->SetDocTemplateRegistration(RegisterDocTemplates);
        // The first entry stands for the program's name, as in argv, so the arguments proper begin
        // at index 1.
        std::vector<std::string> line{"ostrel"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        m_app->SetCommandLine(line);
        return m_app->InitInstance();
    }

    // The start-up options of the user, as Options > Edit would leave them.
    void StoreStartupOptions(const std::function<void(COptions&)>& change) const
    {
        // Defaults are loaded first and the stored settings after them, so `change` only has to
        // set the fields a test cares about. Call it before Start, which is when the program reads
        // these options.
        COptions o;
        o.LoadDefaultIni();
        o.LoadStartupConfig();
        change(o);
        o.SaveStartupConfig();
    }

    // Stored start-up options of an automatic start that records deployment
    // `name` into `folder` from the instrument on UDP.
    void StoreAutomaticCollection(const FakeInstrument& instrument, const std::string& folder,
                                  const std::string& name) const
    {
        // Turns the serial port off and Ethernet on, so the collection can only come from the fake
        // instrument. The port is read from the running instrument, which must therefore exist
        // before the options are stored.
        StoreStartupOptions([&](COptions& o) {
            o.FileRecordPath = folder;
            o.DeploymentName = name;
            o.ADCPSetupMethod = 2;
            o.AdcpComEnable = FALSE;
            o.AdcpComPortName = "None";
            o.AdcpEthernetEnable = TRUE;
            o.AdcpEthernetConnectionTypeTcpUdp = 2;
            o.AdcpEthernetServiceTypeServerClient = 1;
            o.AdcpIpAddy = FakeInstrument::UDP_HOST;
            o.AdcpEthernetPort = instrument.Port();
        });
    }

    // Joined into one string for failure output: when a connection does not come up, the log shows
    // what the program told the user.
    std::string ShownTexts() const
    {
        std::string all;
        for (const std::string& text : m_boxes.Texts())
            all += text + "\n";
        return all;
    }

    // Goes through the process-wide list of templates, so a document opened through an unexpected
    // template is found too. The pointers hold only as long as the documents stay open.
    std::vector<CDocument*> AllDocuments() const
    {
        std::vector<CDocument*> all;
        for (CDocTemplate* t : CDocTemplate::GetAllTemplates())
            all.insert(all.end(), t->GetDocuments().begin(), t->GetDocuments().end());
        return all;
    }

    // The ENR files of the folder whose names begin with `name`.
    static std::vector<std::string> RawFiles(const std::string& folder, const std::string& name)
    {
        std::vector<std::string> found;
        // With an error code the iterator does not throw for a folder that cannot be opened; the
        // result is then an empty list, which a polling caller simply tries again.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string file = entry.path().filename().string();
            // Finding `name` at position 0 makes this a prefix test: "Leg1" accepts "Leg1_x.ENR"
            // but also "Leg10_x.ENR". The extension is compared with its case, so ".enr" does not
            // count.
            if (file.rfind(name, 0) == 0 && entry.path().extension() == ".ENR")
                found.push_back(entry.path().string());
        }
        // The directory iterator gives no fixed order; sorting makes front() the lowest name on
        // every call.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Gives the ensemble numbers in the order ReadEnsembles returns them, one per ensemble. A
    // fresh CEns and leader for each means that nothing carries over from the one before. Tests
    // call it repeatedly while the program is still recording.
    static std::vector<DWORD> EnsembleNumbers(const std::string& firstFile)
    {
        std::vector<DWORD> numbers;
        for (const testsupport::Bytes& bytes : testsupport::ReadEnsembles(CDeployFileName(firstFile))) {
            CEns ens;
            testsupport::LoadEnsemble(ens, bytes);
            CVariableLeader leader;
            ens >> leader;
            numbers.push_back(leader.GetEnsembleNumber());
        }
        return numbers;
    }

    // The order of these members matters. The folder exists before the environment variable names
    // it, and m_app comes last so that it is destroyed first, while the folders, the variables and
    // the box recorder it relies on are still there.
    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    testsupport::ScopedEnv m_registry{"OSTREL_REGISTRY_FILE", nullptr};
    testsupport::MessageBoxRecorder m_boxes{IDOK};
    testsupport::TempDir m_data;
    std::unique_ptr<COstrelApp> m_app;
};

// An instrument on UDP that pings every 100 ms without being asked.
std::unique_ptr<FakeInstrument> FreeRunningInstrument()
{
    auto instrument = FakeInstrument::Udp();
    instrument->SetIdentity("Caspen");
    testsupport::EnsembleOptions options;
    options.bins = 6;
    instrument->SetEnsembleOptions(options);
    instrument->SetFreeRunPeriodMs(100);
    // Comes after the settings, so the first ensemble already has them. At one ping per 100 ms,
    // the five ensembles a test waits for take about half a second, well inside its limit of 30
    // seconds.
    instrument->StartPinging();
    return instrument;
}

// Presses `button` of the countdown dialog once it shows.
void AnswerCountdown(int button)
{
    // Has to be called before Start: the countdown is modal, so InitInstance does not return until
    // it closes, and only a function queued beforehand can press the button. A failed ASSERT in
    // here leaves the lambda, not the test.
    testsupport::RunInNextModalLoop([button] {
        auto* dialog = dynamic_cast<CDlgAutostart*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        testsupport::Click(*dialog, button);
    });
}

} // namespace

TEST_F(StartUpTest, APlainStartOpensNoDocumentAndShowsTheMainWindow)
{
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(AllDocuments().empty());
    ASSERT_NE(m_app->GetMainFrame(), nullptr);
    EXPECT_TRUE(m_app->GetMainFrame()->IsWindowVisible());
    // With no document open the title is the bare product name.
    EXPECT_EQ(m_app->GetMainFrame()->GetWindowText(), m_app->GetProductName());
    ASSERT_NE(m_app->GetRecentFileList(), nullptr);
    // This is the number of slots, not of files in the list; the list is that long even on a first
    // start.
    EXPECT_EQ(m_app->GetRecentFileList()->GetSize(), 10);
    // The option files' folder exists from the first start on.
    EXPECT_EQ(GetProfileString("Settings", "OptionFileLoadDir"), GetHomeFolder());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(StartUpTest, TheSevenTemplatesKeepTheLastOfEachKind)
{
    ASSERT_TRUE(Start({}));
    // The list is shared by the whole process, so the count of seven also relies on applications
    // of earlier tests having taken their templates out of it.
    const std::vector<CDocTemplate*>& all = CDocTemplate::GetAllTemplates();
    ASSERT_EQ(all.size(), 7u);
    // Made in the order playback x3, reprocess, collect x3.
    std::vector<std::string> kinds;
    for (CDocTemplate* t : all) {
        // All seven share one resource id, which therefore cannot tell them apart; the kind has to
        // come from a document they make.
        EXPECT_EQ(t->GetResourceId(), IDR_DOCUMENT);
        std::unique_ptr<CDocument> doc(t->CreateNewDocument());
        t->RemoveDocument(doc.get());
        // Reprocess is tried before CSerialDoc, so a document that passes both casts counts as
        // reprocess.
        kinds.push_back(dynamic_cast<CPlaybackDoc*>(doc.get())    ? "playback"
                        : dynamic_cast<CReprocessDoc*>(doc.get()) ? "reprocess"
                        : dynamic_cast<CSerialDoc*>(doc.get())    ? "collect"
                                                                   : "?");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"playback", "playback", "playback", "reprocess", "collect", "collect",
                                               "collect"}));
    // Indices 0 to 2 are playback, 3 is reprocess and 4 to 6 are collect, so the members must
    // point at 2, 3 and 6, the last of each group.
    EXPECT_EQ(m_app->m_pPlaybackTemplate, all[2]);
    EXPECT_EQ(m_app->m_pReprocessTemplate, all[3]);
    EXPECT_EQ(m_app->m_pCollectTemplate, all[6]);
}

TEST_F(StartUpTest, AFileNamedOnTheCommandLineIsPlayedBackUnlessAutostartIsGiven)
{
    const std::string bytes = testsupport::RecordedEnsembles(3);
    const std::string path = m_data.Write("Leg001_000000.ENR", bytes);

    ASSERT_TRUE(Start({path}));
    ASSERT_EQ(m_app->m_pPlaybackTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CPlaybackDoc*>(m_app->m_pPlaybackTemplate->GetFirstDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "Leg001_000000.ENR");
    ASSERT_NE(doc->GetFirstView(), nullptr);
    auto* frame = dynamic_cast<CMDIChildWnd*>(doc->GetFirstView()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(m_app->GetMainFrame()->MDIGetActive(), frame);
    // Opened before the main window showed, it still takes the room of
    // the window's area.
    const QMdiArea* area = m_app->GetMainFrame()->MDIGetArea();
    ASSERT_NE(area, nullptr);
    // More than half in both directions tells a frame laid out in the area from one left at a
    // small initial size, without fixing exact pixels.
    EXPECT_GT(frame->GetWidget()->width(), area->width() / 2);
    EXPECT_GT(frame->GetWidget()->height(), area->height() / 2);
    // It heads the recent files.
    EXPECT_EQ((*m_app->GetRecentFileList())[0], path);
    EXPECT_TRUE(m_boxes.Texts().empty());
    m_app->ExitInstance();
    m_app.reset();

    // With AUTOSTART the countdown comes instead; "No" leaves nothing open.
    AnswerCountdown(IDC_AUTOSTART_NO);
    // Answering "No" still gives a successful start: the program stays open. That no document
    // exists shows that the path after AUTOSTART was not played back either.
    ASSERT_TRUE(Start({"AUTOSTART", path}));
    EXPECT_TRUE(AllDocuments().empty());
}

TEST_F(StartUpTest, TheCommandStartRecordsWhatAPingingInstrumentSendsAndSendsItNothing)
{
    // The user's own settings, which the command line must leave alone.
    StoreStartupOptions([](COptions& o) {
        // These values differ from what the command line asks for below, so a run that saved its
        // own settings would show in the checks at the end.
        o.FileRecordPath = "/srv/survey/";
        o.DeploymentName = "Stored";
        o.ADCPSetupMethod = 0;
        o.AdcpComPortName = "COM1";
    });
    auto instrument = FreeRunningInstrument();
    // Makes sure the instrument is already pinging before the program connects, which is the
    // situation under test.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return instrument->EnsemblesSent() > 0; }));
    const std::string run = m_data.Dir() + "run/";
    std::filesystem::create_directory(run);

    // The path supplies two options: its folder becomes the record path and "Leg1", the name
    // without extension, becomes the deployment name. The test writes no Leg1.txt; the path alone
    // is enough for this start.
    ASSERT_TRUE(Start({"CMDS:" + run + "Leg1.txt", "UDP:" + std::to_string(instrument->Port())}));
    ASSERT_EQ(m_app->m_pCollectTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CSerialDoc*>(m_app->m_pCollectTemplate->GetFirstDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->IsConnected()) << ShownTexts();
    EXPECT_EQ(doc->m_pOptions->FileRecordPath, run);
    EXPECT_EQ(doc->m_pOptions->DeploymentName, "Leg1");

    // Kept outside the lambda so that the list from the last poll is still there after the wait.
    // Waiting has to process events, because the program records in this same thread's event loop.
    std::vector<std::string> files;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            files = RawFiles(run, "Leg1");
            return !files.empty() && EnsembleNumbers(files.front()).size() >= 5;
        },
        std::chrono::seconds(30)));
    // Read again, as more ensembles may have arrived since the poll. With at least five numbers
    // there are four or more comparisons; strictly rising means no ensemble is stored twice or out
    // of order, while gaps are allowed.
    const std::vector<DWORD> numbers = EnsembleNumbers(files.front());
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_GT(numbers[i], numbers[i - 1]);

    // Ends the program while it is still collecting, so that the halt happens here and the checks
    // on the instrument below cover it too.
    m_app->ExitInstance();
    m_app.reset();
    EXPECT_EQ(m_boxes.Texts().back(), "Note: data collection halted, ADCP remains actively pinging");
    // Listening only: not one byte went to the instrument, before or at Stop.
    EXPECT_EQ(instrument->Received(), "");
    EXPECT_EQ(instrument->Wakeups(), 0);
    EXPECT_TRUE(instrument->IsPinging());
    // The stored settings are as the user left them.
    COptions stored;
    stored.LoadStartupConfig();
    EXPECT_EQ(stored.FileRecordPath, "/srv/survey/");
    EXPECT_EQ(stored.DeploymentName, "Stored");
    EXPECT_EQ(stored.ADCPSetupMethod, 0);
    EXPECT_EQ(stored.AdcpComPortName, "COM1");
    // The run itself used UDP, so a false value here shows that its Ethernet setting stayed with
    // the document.
    EXPECT_FALSE(stored.AdcpEthernetEnable);
}

TEST_F(StartUpTest, AutostartWithYesStartsACollectionOfTheStoredOptions)
{
    auto instrument = FreeRunningInstrument();
    const std::string folder = m_data.Dir();
    StoreAutomaticCollection(*instrument, folder, "Auto");

    AnswerCountdown(IDC_AUTOSTART_YES);
    // Lower case with a leading slash is accepted just like the plain AUTOSTART used by the other
    // tests.
    ASSERT_TRUE(Start({"/autostart"}));
    // The flag is zero and the document connected as soon as Start returns, so the collection
    // begins within InitInstance and not later from the event loop.
    EXPECT_EQ(m_app->m_bAutoStart, 0);
    ASSERT_EQ(m_app->m_pCollectTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CSerialDoc*>(m_app->m_pCollectTemplate->GetFirstDocument());
    ASSERT_TRUE(doc->IsConnected()) << ShownTexts();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::vector<std::string> files = RawFiles(folder, "Auto");
            return !files.empty() && EnsembleNumbers(files.front()).size() >= 3;
        },
        std::chrono::seconds(30)));
}

TEST_F(StartUpTest, ACancelledCountdownOrAStartWithoutCollectDocumentEndsTheProgram)
{
    AnswerCountdown(IDCANCEL);
    // Cancel makes InitInstance return FALSE, which ends the program, whereas "No" lets it go on
    // without a document. It is the user's choice, so no box is shown.
    EXPECT_FALSE(Start({"AUTOSTART"}));
    EXPECT_TRUE(AllDocuments().empty());
    EXPECT_TRUE(m_boxes.Texts().empty());
    m_app->ExitInstance();

    // No collect template: neither start can make its document.
    for (const char* argument : {"AUTOSTART", "CMDS:AUTO"}) {
        m_boxes.Clear();
        // Built by hand because Start would register the templates, and this case needs an
        // application without them.
        m_app = std::make_unique<COstrelApp>();
        m_app->SetCommandLine({"ostrel", argument});
        // Only the automatic start shows a countdown. An answer queued for the command start would
        // wait for a modal loop that is not part of that start.
        if (std::string(argument) == "AUTOSTART")
            AnswerCountdown(IDC_AUTOSTART_YES);
        EXPECT_FALSE(m_app->InitInstance()) << argument;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Data collect mode could not start."}) << argument;
        m_app->ExitInstance();
    }
    // The last application has already been ended in the loop; without the reset the fixture's
    // destructor would call ExitInstance on it again.
    m_app.reset();
}

TEST_F(StartUpTest, RefusedPortsAndBaudRatesAreNamedInOneBoxAndNothingStarts)
{
    // Refused arguments do not end the program: the start succeeds and leaves the main window
    // without a document.
    ASSERT_TRUE(Start({"CMDS:AUTO", "COM:70000", "BAUD:-9600"}));
    EXPECT_TRUE(AllDocuments().empty());
    // One box names every refused argument.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("\"COM:70000\""), std::string::npos) << m_boxes.Texts()[0];
    EXPECT_NE(m_boxes.Texts()[0].find("\"BAUD:-9600\": the baud rate must be one of"), std::string::npos)
        << m_boxes.Texts()[0];
    // A refused argument does not reach the member: the rate stays at 9600 and the port at 0.
    EXPECT_EQ(m_app->m_nCmdBaudRate, 9600);
    EXPECT_NE(m_boxes.Texts()[0].find("No data collection is started."), std::string::npos);
    EXPECT_EQ(m_app->m_nCmdComPort, 0);
}

// "BAUD:" belongs to the command start: the automatic start goes on, with
// the refusal shown over its countdown.
TEST_F(StartUpTest, ARefusedArgumentShowsOverTheCountdownAndTheAutomaticStartGoesOn)
{
    // The start records into the test's folder from an instrument of its
    // own, not into the built-in folder from the machine's first port.
    auto instrument = FreeRunningInstrument();
    StoreAutomaticCollection(*instrument, m_data.Dir(), "Auto");
    std::vector<std::string> shownInCountdown;
    // The refusal is looked for while the countdown is still open, by processing events inside its
    // modal loop. The texts are copied before Yes is pressed, so boxes that the collection might
    // show later are not counted.
    testsupport::RunInNextModalLoop([&] {
        auto* dialog = dynamic_cast<CDlgAutostart*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_boxes.Texts().empty(); }));
        shownInCountdown = m_boxes.Texts();
        testsupport::Click(*dialog, IDC_AUTOSTART_YES);
    });
    ASSERT_TRUE(Start({"AUTOSTART", "BAUD:9601"}));
    ASSERT_EQ(shownInCountdown.size(), 1u) << ShownTexts();
    // Comparing with position 0 checks that the text begins this way; the list of allowed rates
    // that follows is left open.
    EXPECT_EQ(shownInCountdown[0].rfind("Refused on the command line:\n\"BAUD:9601\": the baud rate must be one of", 0),
              0u)
        << shownInCountdown[0];
    // This sentence belongs to a refused command start. Here it would be wrong, since the
    // automatic start carries on.
    EXPECT_EQ(shownInCountdown[0].find("No data collection is started."), std::string::npos) << shownInCountdown[0];
    // 9601 is refused outright, not rounded to the nearest rate.
    EXPECT_EQ(m_app->m_nCmdBaudRate, 9600);
    // Yes made the collect document and pressed Go.
    EXPECT_EQ(m_app->m_bAutoStart, 0);
    ASSERT_EQ(m_app->m_pCollectTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CSerialDoc*>(m_app->m_pCollectTemplate->GetFirstDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsConnected()) << ShownTexts();
}

TEST_F(StartUpTest, HelpAndTheHelpKeyOpenTheUserGuideWithTheDesktopsOpener)
{
    ASSERT_TRUE(Start({}));
    std::vector<std::vector<std::string>> started;
    int failure = 0;
    // Takes the place of starting a real process: it notes the arguments and returns `failure`.
    // Both are captured by reference, so changing `failure` later changes what the next launch
    // reports.
    m_app->SetLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return failure;
    });
    // Help looks for the guide in this folder, so the test decides whether it is there by writing
    // the file or not.
    m_app->m_strProgramFolder = m_data.Dir();
    const std::string guide = m_data.Dir() + "Ostrel Users Guide.html";
    CMainFrame* main = m_app->GetMainFrame();

    // Not installed: said so, nothing started.
    main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], "The user guide \"" + guide + "\" is missing.");

    m_data.Write("Ostrel Users Guide.html", "<html></html>");
    m_boxes.Clear();
    main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
    QShortcut* helpKey = nullptr;
    for (QShortcut* s : main->GetMainWindow()->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_F1))
            helpKey = s;
    ASSERT_NE(helpKey, nullptr);
    // Fires the shortcut's signal directly, which needs neither keyboard focus nor a real key
    // press.
    emit helpKey->activated();
    const std::vector<std::string> expected{"xdg-open", guide};
    // Exactly two launches, one from the menu and one from F1; the earlier try without a guide
    // added none.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{expected, expected}));
    EXPECT_TRUE(m_boxes.Texts().empty());

    // No opener on the desktop.
    failure = ENOENT;
    main->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0].rfind("The user guide \"" + guide + "\" cannot be opened", 0), 0u);
}

TEST_F(StartUpTest, HelpSaysSoWhenTheDesktopsOpenerFindsNoProgramForTheGuide)
{
    ASSERT_TRUE(Start({}));
    m_app->m_strProgramFolder = m_data.Dir();
    const std::string guide = m_data.Write("Ostrel Users Guide.html", "<html></html>");
    // Exit status 0 means the opener did its work; 3 is its answer when it finds no program for
    // the file.
    for (const int status : {0, 3}) {
        SCOPED_TRACE(status);
        // The desktop's opener, as it answers with and without a browser.
        testsupport::FakePrograms programs;
        programs.Add("xdg-open", status);
        m_boxes.Clear();
        m_app->GetMainFrame()->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
        ASSERT_TRUE(programs.WaitForCalls("xdg-open", 1));
        EXPECT_EQ(programs.Calls("xdg-open"), std::vector<std::vector<std::string>>{{guide}});
        if (status == 0) {
            // That no box comes can only be checked by giving it time to appear. The opener ends
            // after the command has returned, so looking at once would prove nothing.
            testsupport::ProcessEventsFor(std::chrono::milliseconds(200));
            EXPECT_TRUE(m_boxes.Texts().empty());
            continue;
        }
        // WaitForCalls only shows that the opener was started; its exit status reaches the program
        // later, through the event loop.
        ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !m_boxes.Texts().empty(); }));
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"The user guide \"" + guide +
                                                            "\" cannot be opened: the desktop's opener (xdg-open) "
                                                            "found no program to show it (exit status 3).\nOpen the "
                                                            "file in a web browser."});
    }
}

TEST_F(StartUpTest, AboutShowsTheIconNameAndVersionOfTheProgram)
{
    ASSERT_TRUE(Start({}));
    std::string caption, name, version;
    bool icon = false;
    // Queued before the command, because SendMessage does not return until the dialog is closed.
    // The texts are copied out while its controls exist and compared afterwards.
    testsupport::RunInNextModalLoop([&] {
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        caption = dialog->GetWindowText();
        name = dialog->GetDlgItemText(IDC_ABOUT_NAME);
        version = dialog->GetDlgItemText(IDC_ABOUT_VERSION);
        auto* label = qobject_cast<QLabel*>(dialog->GetDlgItem(IDC_ABOUT_ICON));
        // A control that is missing or is not a QLabel gives a null pointer and counts as no icon.
        icon = label && !label->pixmap().isNull();
        testsupport::Click(*dialog, IDOK);
    });
    m_app->GetMainFrame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_EQ(caption, "About Ostrel");
    EXPECT_EQ(name, "Ostrel");
    EXPECT_EQ(version, m_app->GetVersion());
    EXPECT_EQ(version.rfind("Version ", 0), 0u);
    EXPECT_TRUE(icon);
}

TEST_F(StartUpTest, RecentFilesOpenAsPlaybackAndAFileGoneSinceLeavesTheList)
{
    const std::string first = m_data.Write("Leg001_000000.ENR", testsupport::RecordedEnsembles(1));
    const std::string second = m_data.Write("Leg002_000000.ENR", testsupport::RecordedEnsembles(1));
    ASSERT_TRUE(Start({first}));
    ASSERT_NE(m_app->OpenDocumentFile(second.c_str()), nullptr);
    CRecentFileList& list = *m_app->GetRecentFileList();
    // The newest file comes first: slot 0 holds the second file and slot 1 the first.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], second);
    // Closed so that the single document counted after the next command is the one it opened.
    CloseAllDocuments(FALSE);

    CMainFrame* main = m_app->GetMainFrame();
    // Slot 1 is the first file here. Opening it moves it to the head, which pushes the second file
    // down to slot 1.
    main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
    ASSERT_EQ(m_app->m_pPlaybackTemplate->GetDocuments().size(), 1u);
    EXPECT_EQ(m_app->m_pPlaybackTemplate->GetFirstDocument()->GetPathName(), first);
    EXPECT_EQ(list[0], first);
    CloseAllDocuments(FALSE);

    // A slot of the list that holds no file; one beyond the list does nothing.
    m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 5);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Invalid filename"});
    m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 12);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);

    // The playback document says why the file did not open; it leaves the list.
    std::filesystem::remove(second);
    m_boxes.Clear();
    // Slot 1 now means the second file, the one just deleted. The entry has to go from the list in
    // memory and from the stored profile, where slot 1 is "File2".
    main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
    EXPECT_TRUE(m_app->m_pPlaybackTemplate->GetDocuments().empty());
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find(second), std::string::npos) << m_boxes.Texts()[0];
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(GetProfileString("Recent File List", "File2"), "");

    // So does an entry that has become a folder since.
    std::filesystem::remove(first);
    std::filesystem::create_directory(first);
    m_boxes.Clear();
    // Only the first file is left, in slot 0. Its path still exists but is a folder, so testing
    // for existence alone would not be enough to refuse it.
    main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
    EXPECT_TRUE(m_app->m_pPlaybackTemplate->GetDocuments().empty());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Can't open file '" + first + "'"});
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(StartUpTest, AFolderOnTheCommandLineIsRefusedWithTheMessageAndNothingOpens)
{
    // The refusal does not end the program: the start succeeds and the one box names the path just
    // as it was given.
    ASSERT_TRUE(Start({m_data.Path()}));
    EXPECT_TRUE(AllDocuments().empty());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Can't open file '" + m_data.Path() + "'"});
}

TEST_F(StartUpTest, CollectAndReprocessFromTheMenuOpenTheirDocuments)
{
    ASSERT_TRUE(Start({}));
    CMainFrame* main = m_app->GetMainFrame();
    main->SendMessage(WM_COMMAND, ID_FILE_COLLECT, 0);
    ASSERT_EQ(m_app->m_pCollectTemplate->GetDocuments().size(), 1u);
    CDocument* collect = m_app->m_pCollectTemplate->GetFirstDocument();
    // The cast alone would not tell collecting from reprocessing, so the document is asked as
    // well.
    EXPECT_FALSE(dynamic_cast<CSerialDoc*>(collect)->IsReprocessing());
    ASSERT_NE(collect->GetFirstView(), nullptr);
    EXPECT_TRUE(collect->GetFirstView()->GetParentFrame()->IsWindowVisible());

    // Reprocessing asks for the deployment first; without one nothing opens.
    testsupport::FileDialogRecorder dialogs;
    dialogs.Cancel();
    main->SendMessage(WM_COMMAND, ID_FILE_REPROCESS, 0);
    // One dialog shows that the command was carried out as far as the question, so the missing
    // document comes from the cancel and not from a command that was ignored.
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(m_app->m_pReprocessTemplate->GetDocuments().empty());
}

TEST_F(StartUpTest, TheBuildPlacesTheUserGuideWhereHelpLooksForIt)
{
    ASSERT_TRUE(Start({}));
    std::vector<std::string> opened;
    // Only the launcher is replaced here. The program folder keeps its own value, so the guide is
    // looked for beside the test's executable, where the build has to put it.
    m_app->SetLauncher([&](const std::vector<std::string>& argv) {
        opened = argv;
        return 0;
    });
    m_app->GetMainFrame()->SendMessage(WM_COMMAND, ID_HELP, 0);
    EXPECT_TRUE(m_boxes.Texts().empty()) << ShownTexts();
    const std::string guide = GetExecutableFolder() + "Ostrel Users Guide.html";
    EXPECT_EQ(opened, (std::vector<std::string>{"xdg-open", guide}));
    // A file that cannot be opened gives an empty text, so the search for the title fails as well.
    // Finding the title shows that it is the guide and not just a file of that name.
    std::ifstream file(guide);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<title>Ostrel User's Guide</title>"), std::string::npos);
}
