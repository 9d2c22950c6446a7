/*
 * Checks the collect and reprocess documents from the outside, through the commands and close
 * messages their frames receive and the option files they read and write. A test first makes its
 * document with NewCollect or NewReprocess, then sets options or run flags on it directly, so that
 * run states can be checked without starting a run. Update asks the command routing for the state
 * of a menu item, and FakeSheets takes the place of the option dialogs for as long as it lives.
 * MakeIoLog and ReadLogs give a run a log in a temporary folder and read it back as one text. The
 * document outlives the test body unless the test closes it, so whatever a test installs globally
 * has to be taken out again before the body ends.
 */
#include "tests/app/DocTestSupport.h"

#include "app/AppOptionHost.h"
#include "app/LogWnd.h"
#include "app/OptionSheets.h"
#include "core/KvNav.h"
#include "core/Unit.h"
#include "platform/Ini.h"
#include "platform/ui/FileDialog.h"
#include "tests/support/gui/GuiTest.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QWidget>

#include <atomic>
#include <thread>

using doctest::DocFixture;
using doctest::FakeChildFrame;
using testsupport::ProcessEventsUntil;
using testsupport::TempDir;

namespace {

// Records what the update handlers decide instead of changing a real menu item or button.
class UpdateState : public CCmdUI {
public:
    // Starts at -1 so that an item nobody touched differs from one that was disabled (0) or
    // enabled (1). m_checked starts at -1 for the same reason.
    int m_enabled = -1;
    int m_checked = -1;

protected:
    void OnEnable(BOOL on) override { m_enabled = on ? 1 : 0; }
    void OnSetCheck(int check) override { m_checked = check; }
};

// Asks `route` for the state of command `id`. A new UpdateState is made for each call, so nothing
// carries over from an earlier query.
UpdateState Update(CCmdTarget* route, UINT id)
{
    UpdateState ui;
    ui.m_nID = id;
    // TRUE disables an item for which the route has no handler, so such a command comes back as 0
    // and not as -1.
    ui.DoUpdate(route, TRUE);
    return ui;
}

// Takes the place of the program's option sheets: the constructor installs it and keeps the sheets
// it replaced, and the destructor puts those back. It is a local of the test while the document
// may close later in the fixture, so without the destructor a closing document would reach a dead
// object.
class FakeSheets : public IOptionSheets {
public:
    FakeSheets() : m_previous(SetOptionSheets(this)) {}
    ~FakeSheets() override { SetOptionSheets(m_previous); }

    bool Edit(COptions&) override
    {
        // Counted before m_onEdit runs, so an Edit that is entered again from inside the callback
        // shows up as a second count.
        ++m_edits;
        if (m_onEdit)
            m_onEdit();
        // True stands for an accepted sheet, false for a cancelled one. A change that m_onEdit
        // made to the options is left as it is in both cases.
        return m_editResult;
    }
    void ShowOptionsView(COptions&) override { m_viewOpen = true; }
    void CloseOptionsView(COptions&) override { m_viewOpen = false; }
    bool IsOptionsViewOpen(const COptions&) const override { return m_viewOpen; }
    void EditDisplayOptions(COptions&, int dataKindCode) override { m_displayCodes.push_back(dataKindCode); }

    int m_edits = 0;
    bool m_editResult = true;
    // Runs while Edit is still on the stack, which is the place of a user working in the open
    // modal sheet.
    std::function<void()> m_onEdit;
    bool m_viewOpen = false;
    std::vector<int> m_displayCodes;

private:
    IOptionSheets* m_previous;
};

// The I/O log of a run in its own folder.
std::unique_ptr<CIoLogFile> MakeIoLog(const TempDir& dir, const std::string& name)
{
    // The file name depends only on the folder, `name` and deployment 1, so two logs with the same
    // name need separate folders.
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = name;
    parts.extension = "LOG";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    return std::make_unique<CIoLogFile>(CDeployFileName(parts), 1'000'000, "I/O log for Ostrel");
}

// Everything the logs of a folder hold.
std::string ReadLogs(const TempDir& dir)
{
    // Joins the files in the order the folder lists them. Callers search the result for a text, so
    // they need not know what the log file is called.
    std::string text;
    for (const std::string& name : dir.FileNames())
        text += dir.Read(name);
    return text;
}

} // namespace

using SerialDocTest = DocFixture;

TEST_F(SerialDocTest, NewCollectDocumentReadsTheStartupOptionsAndMakesItsHiddenWindows)
{
    // The two files overlap on purpose. The name is in both and the user's "Leg" must win over
    // "Vendor", while the number 5 is only in the program's defaults and must survive. With the
    // user's folder this gives "/data/cruise/Leg #005".
    m_host.Write("program/Default.ini", "[File Name Components]\nDeploymentName=Vendor\nDeploymentNumber=5\n");
    m_host.Write("user/OstrelAutoConfig.INI", "[File Name Components]\nDeploymentName=Leg\nFileRecordPath=/data/cruise\n");
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDeploymentText(), "/data/cruise/Leg #005");
    EXPECT_EQ(doc->GetDeploymentTitle(), "");
    EXPECT_EQ(doc->m_deployFileName.GetNamingType(), DEPLOY_NAME_COLLECT);
    EXPECT_FALSE(doc->m_bReprocess);
    EXPECT_FALSE(doc->m_bPlayback);
    EXPECT_TRUE(doc->m_bOptionsViewEnabled);
    EXPECT_FALSE(doc->m_pOptions->m_XformPP.m_bReprocess);
    EXPECT_NE(doc->GetNotifyWnd(), nullptr);
    EXPECT_NE(doc->GetTimerWnd(), nullptr);

    // One third down the main window; the NMEA window half its width across.
    ASSERT_TRUE(doc->m_pAdcpLogWnd && doc->m_pNmeaLogWnd);
    EXPECT_EQ(doc->m_pAdcpLogWnd->GetWindowText(), "ADCP Communication");
    EXPECT_EQ(doc->m_pNmeaLogWnd->GetWindowText(), "NMEA Communication");
    // The positions fit a main window at (40, 30) that is 900 wide and 600 high, as RunFixture
    // sets it: 30 + 600 / 3 = 230 down, and 40 + 900 / 2 = 490 across for the NMEA window.
    EXPECT_EQ(doc->m_pAdcpLogWnd->GetWidget()->geometry().topLeft(), QPoint(40, 230));
    EXPECT_EQ(doc->m_pNmeaLogWnd->GetWidget()->geometry().topLeft(), QPoint(490, 230));
    EXPECT_FALSE(doc->m_pAdcpLogWnd->IsShown());
    EXPECT_FALSE(doc->m_pNmeaLogWnd->IsShown());

    EXPECT_DOUBLE_EQ(doc->GetMinWait(), 9999.0);
    EXPECT_FALSE(doc->HasInstrumentMatrix());
    EXPECT_FALSE(doc->IsUserExitLaunched());
    // Only the stop event stays set once set.
    EXPECT_TRUE(doc->m_pStopEvent->IsManualReset());
    // A timeout of 0 only polls, so WAIT_TIMEOUT means that the stop event is not set in a new
    // document.
    EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_TIMEOUT);
    // An auto-reset event is cleared by the wait it satisfies, so one SetEvent releases one waiter
    // and is then used up.
    EXPECT_FALSE(doc->m_evRawEnsReady.IsManualReset());
    EXPECT_FALSE(doc->m_evNmeaNetDone[2].IsManualReset());
}

TEST_F(SerialDocTest, ReprocessDocumentWorksInTheChosenDeploymentsFolder)
{
    // The recorded path "/gone" differs from the folder the file lies in. The document has to take
    // the folder of the chosen file, or it would look for the data where it no longer is.
    const std::string kso = m_host.Write(
        "data/Leg_009.kso", "[File Name Components]\nDeploymentName=Leg\nDeploymentNumber=9\nFileRecordPath=/gone\n");
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    const std::string folder = m_host.m_dir.Dir() + "data/";
    EXPECT_EQ(doc->m_pOptions->FileRecordPath, folder);
    EXPECT_EQ(doc->GetDeploymentText(), folder + "Leg #009");
    EXPECT_EQ(doc->m_deployFileName.GetNamingType(), DEPLOY_NAME_REPROCESS);
    EXPECT_TRUE(doc->m_bReprocess);
    EXPECT_TRUE(doc->m_pOptions->m_XformPP.m_bReprocess);
    // Reprocessing reads recorded files, so the document is ready although this deployment file
    // names no input port.
    EXPECT_TRUE(doc->IsAdcpReady());
    EXPECT_EQ(doc->m_pAdcpLogWnd, nullptr);
    EXPECT_EQ(doc->m_pNmeaLogWnd, nullptr);
}

TEST_F(SerialDocTest, NoDocumentWithoutADeploymentChoiceOrFromAFile)
{
    // An empty answer stands for a cancelled deployment dialog.
    EXPECT_EQ(NewReprocess(""), nullptr);
    EXPECT_TRUE(m_reprocess->GetDocuments().empty());
    // The collect template accepts only a new document, made with a null path. Any file name, even
    // that of a recording, has to fail.
    EXPECT_EQ(m_collect->OpenDocumentFile("/data/Leg_001.ENR"), nullptr);
    EXPECT_TRUE(m_collect->GetDocuments().empty());
    // Neither got far enough to save start-up options.
    EXPECT_EQ(m_host.Read("user/OstrelAutoConfig.INI"), "");
    // The child windows may need the event loop before they are gone, so this polls instead of
    // looking once.
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_main.MDIGetArea()->subWindowList().empty(); }));
}

TEST_F(SerialDocTest, OnlyTheUsersOwnOptionsBecomeStartupOptions)
{
    auto* collect = NewCollect();
    ASSERT_NE(collect, nullptr);
    collect->m_pOptions->DeploymentName = "Mine";
    // SendMessage returns only after the close has been handled, so the start-up file can be read
    // straight away.
    FrameOf(collect)->SendMessage(WM_CLOSE);
    EXPECT_TRUE(m_collect->GetDocuments().empty());
    EXPECT_NE(m_host.Read("user/OstrelAutoConfig.INI").find("DeploymentName=Mine"), std::string::npos);

    // A deployment's options stay out of the start-up file.
    const std::string kso = m_host.Write("data/Cruise7_001.kso", "[File Name Components]\nDeploymentName=Cruise7\n");
    auto* reprocess = NewReprocess(kso);
    ASSERT_NE(reprocess, nullptr);
    FrameOf(reprocess)->SendMessage(WM_CLOSE);
    EXPECT_TRUE(m_reprocess->GetDocuments().empty());
    const std::string startup = m_host.Read("user/OstrelAutoConfig.INI");
    EXPECT_EQ(startup.find("Cruise7"), std::string::npos);
    // Finding "Mine" as well shows that closing the reprocess document left the earlier options in
    // place, and not merely that its own name is missing from an emptied file.
    EXPECT_NE(startup.find("DeploymentName=Mine"), std::string::npos);
}

TEST_F(SerialDocTest, ClosingDuringARunStopsItFirst)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    int stops = 0;
    bool stillConnected = false;
    // Called when the document is told to stop. It notes the connection state at that moment,
    // which shows that the stop comes before the run is taken down.
    doc->m_onStop = [&] {
        ++stops;
        stillConnected = doc->IsConnected() != FALSE;
    };
    // Only the flag is set and no thread is started, which is enough for the close to treat the
    // document as running.
    SerialDocRunState::SetConnected(*doc, TRUE);
    FrameOf(doc)->SendMessage(WM_CLOSE);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(stillConnected);
    EXPECT_TRUE(m_collect->GetDocuments().empty());
}

TEST_F(SerialDocTest, DeploymentInfoTellsWhichInputsCanRun)
{
    // One set of inputs per row. The last two columns are the expected answers for the ADCP and
    // for navigation.
    struct Case {
        BOOL adcpCom;
        const char* adcpPort;
        BOOL adcpNet;
        int sim;
        BOOL reprocess;
        BOOL nmeaCom;
        const char* nmeaPort;
        BOOL adcpReady;
        BOOL nmeaReady;
    };
    // A serial input counts only when it is enabled and its port is present. The ADCP is also
    // ready with a network input, with simulation type 2 but not 1, or when reprocessing. In these
    // rows navigation gets ready through its serial port alone.
    const Case cases[] = {
        {TRUE, "COM1", FALSE, 0, FALSE, TRUE, "COM2", TRUE, TRUE},
        {TRUE, "COM7", FALSE, 0, FALSE, TRUE, "COM7", FALSE, FALSE}, // ports not present
        {FALSE, "COM1", FALSE, 0, FALSE, FALSE, "COM2", FALSE, FALSE},
        {FALSE, "None", TRUE, 0, FALSE, TRUE, "None", TRUE, FALSE},
        {FALSE, "None", FALSE, 2, FALSE, FALSE, "None", TRUE, FALSE},
        {FALSE, "None", FALSE, 1, FALSE, FALSE, "None", FALSE, FALSE},
        {FALSE, "None", FALSE, 0, TRUE, FALSE, "None", TRUE, FALSE},
    };
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    COptions& o = *doc->m_pOptions;
    o.DeploymentName = "Leg";
    o.DeploymentNumber = 12;
    o.FileRecordPath = "/data";
    for (const Case& c : cases) {
        o.AdcpComEnable = c.adcpCom;
        o.AdcpComPortName = c.adcpPort;
        o.AdcpEthernetEnable = c.adcpNet;
        o.AdcpSimCollectionType = c.sim;
        doc->m_bReprocess = c.reprocess;
        o.NmeaNavComEnable = c.nmeaCom;
        o.NmeaNavComPortName = c.nmeaPort;
        // The options were written directly and not through a dialog or a loaded file, so the
        // refresh has to be called by hand before readiness and the deployment text are read.
        doc->RefreshDeploymentInfo();
        EXPECT_EQ(doc->IsAdcpReady(), c.adcpReady) << c.adcpPort << c.sim << c.reprocess;
        EXPECT_EQ(doc->IsNmeaReady(), c.nmeaReady) << c.nmeaPort;
        EXPECT_EQ(doc->GetDeploymentText(), "/data/Leg #012");
    }
}

TEST_F(SerialDocTest, ResponseDelayIsTheReceiveTimeLessTheLastPingTime)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    doc->SetReceiveTime(100.5);
    EXPECT_DOUBLE_EQ(doc->GetReceiveTime(), 100.5);
    // No ping has been set yet, so the last ping time counts as 0 and the delay equals the whole
    // receive time: 100.5 - 0 = 100.5.
    EXPECT_DOUBLE_EQ(doc->GetResponseDelay(), 100.5);
    doc->SetPingTime(200.0);
    doc->SetReceiveTime(200.75);
    // 200.75 - 200.0 = 0.75. The ping time is set before the receive time, the order of a real
    // exchange.
    EXPECT_DOUBLE_EQ(doc->GetResponseDelay(), 0.75);
    doc->SetMinWait(0.5);
    EXPECT_DOUBLE_EQ(doc->GetMinWait(), 0.5);
}

TEST_F(SerialDocTest, InstrumentMatrixIsCopiedInAndOutWithItsPresence)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    double matrix[16];
    // Gives each element a value of its own, from -3.0 at index 0 to 15 * 0.5 - 3.0 = 4.5 at index
    // 15, so checking both ends shows a shifted or short copy.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i * 0.5 - 3.0;
    double out[16] = {};
    // Without a matrix the call returns false, so a caller has to test the result before using
    // `out`.
    EXPECT_FALSE(doc->GetInstrumentMatrix(out));
    doc->SetInstrumentMatrix(matrix);
    matrix[0] = 99.0; // the document holds its own copy
    ASSERT_TRUE(doc->GetInstrumentMatrix(out));
    EXPECT_DOUBLE_EQ(out[0], -3.0);
    EXPECT_DOUBLE_EQ(out[15], 4.5);
    doc->ClearInstrumentMatrix();
    EXPECT_FALSE(doc->HasInstrumentMatrix());
}

TEST_F(SerialDocTest, NavigationIsNeededWhenASourceIsReadFromAnNmeaPort)
{
    // The first row has everything off. The others mostly change one source from there, so a
    // failing row points at the source that was misjudged.
    struct Case {
        BOOL gga, ggaBackup, vtg, vtgBackup;
        int heading;
        BOOL backupHeadingOn;
        int backupHeading;
        int tilt;
        BOOL backupTiltOn;
        int backupTilt;
        bool needed;
    };
    // Heading ids 1-3, 5-7 and 9-11 and tilt ids 1, 3-5 and 7-10 come from a port.
    const Case cases[] = {
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 0, FALSE, 0, false},
        {TRUE, FALSE, FALSE, FALSE, 0, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, TRUE, FALSE, FALSE, 0, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, FALSE, TRUE, FALSE, 0, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, FALSE, FALSE, TRUE, 0, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 1, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 4, FALSE, 0, 2, FALSE, 0, false},
        {FALSE, FALSE, FALSE, FALSE, 8, FALSE, 0, 6, FALSE, 0, false},
        {FALSE, FALSE, FALSE, FALSE, 11, FALSE, 0, 0, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 5, 0, FALSE, 0, false}, // backup off
        {FALSE, FALSE, FALSE, FALSE, 0, TRUE, 5, 0, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 3, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 10, FALSE, 0, true},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 11, FALSE, 0, false},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 0, FALSE, 7, false},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 0, TRUE, 7, true},
        {FALSE, FALSE, FALSE, FALSE, 0, FALSE, 0, 0, TRUE, 6, false},
    };
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    COptions& o = *doc->m_pOptions;
    int row = 0;
    for (const Case& c : cases) {
        o.EnableGGASource = c.gga;
        o.EnableGGABackupSource = c.ggaBackup;
        o.EnableVTGSource = c.vtg;
        o.EnableTVGBackupSource = c.vtgBackup;
        o.HeadingSource = c.heading;
        // A backup heading or tilt id counts only while its own switch is on: backup heading 5
        // gives false with the switch off and true with it on.
        o.EnableBackupHeadingSource = c.backupHeadingOn;
        o.BackupHeadingSource = c.backupHeading;
        o.TiltSource = c.tilt;
        o.EnableBackupTiltSource = c.backupTiltOn;
        o.BackupTiltSource = c.backupTilt;
        // The rows have no names, so the message gives the index, counted from 0, to find the
        // failing one.
        EXPECT_EQ(doc->IsNavigationNeeded(), c.needed) << "row " << row;
        ++row;
    }
}

TEST_F(SerialDocTest, UserExitStartsTheViewerOncePerRunWithItsArgumentVector)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    std::vector<std::vector<std::string>> started;
    // The launcher may be called from either thread below, so the result it returns is atomic. 0
    // means that the process started.
    std::atomic<int> result{0};
    // Replaces the real process start. It keeps each argument vector, so the test can check both
    // the number of starts and the exact arguments.
    doc->SetProcessLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return result.load();
    });

    // Nothing prepared: nothing to start.
    doc->LaunchUserExit();
    EXPECT_TRUE(started.empty());

    doc->PrepareUserExit("/opt/durlin/Durlin", "/data/My Leg_001.STA", 10);
    // The command text joins the arguments with spaces and does not quote them, so it cannot be
    // split back when a path holds a space. The last number is filled to four digits: 10 becomes
    // "-M0010".
    EXPECT_EQ(doc->GetUserExitCommand(), "/opt/durlin/Durlin /data/My Leg_001.STA -M0010");
    EXPECT_FALSE(doc->IsUserExitLaunched());
    // The feeds of several kinds reach their first ensemble at once.
    std::thread a([&] { doc->LaunchUserExit(); });
    std::thread b([&] { doc->LaunchUserExit(); });
    a.join();
    b.join();
    doc->LaunchUserExit();
    // Two racing calls and a later third one must give a single start. The test-and-set of the
    // launched state therefore has to be one step, or both threads could get through.
    ASSERT_EQ(started.size(), 1u);
    // The path "/data/My Leg_001.STA" stays one argument in spite of its space.
    EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/durlin/Durlin", "/data/My Leg_001.STA", "-M0010"}));
    EXPECT_TRUE(doc->IsUserExitLaunched());

    // The next run starts it again.
    doc->PrepareUserExit("/opt/durlin/Durlin", "/data/My Leg_002.STA", 10);
    EXPECT_FALSE(doc->IsUserExitLaunched());
    doc->LaunchUserExit();
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(SerialDocTest, FailedUserExitIsLoggedWithItsReasonAndTriedAgain)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    TempDir logs;
    // Failures are written to the I/O log, so the document needs one before the first launch.
    doc->m_pIoLog = MakeIoLog(logs, "Run");
    int err = ENOENT;
    int calls = 0;
    doc->SetProcessLauncher([&](const std::vector<std::string>&) {
        ++calls;
        return err;
    });
    // Prepared once for all the failures below: a failed start leaves the exit prepared and not
    // launched, so the next LaunchUserExit tries again.
    doc->PrepareUserExit("/opt/Durlin", "/data/Leg_001.ENR", 5);
    // Error codes of the launcher with the reason each must give in the log. EPERM stands for the
    // codes without a text of their own.
    const std::pair<int, const char*> failures[] = {
        {ENOENT, "The file was not found."}, {ENOTDIR, "The path is invalid."},
        {ENOEXEC, "The .exe file is invalid."}, {ENOMEM, "The system is out of memory or resources."},
        {EPERM, "Unknown error."},
    };
    for (const auto& [code, reason] : failures) {
        err = code;
        doc->LaunchUserExit();
        EXPECT_FALSE(doc->IsUserExitLaunched());
        // The log keeps the earlier failures, so this searches for the message with its own reason
        // and does not compare the whole text.
        EXPECT_NE(ReadLogs(logs).find(std::string("Can't open the Durlin application! "
                                                  "</opt/Durlin /data/Leg_001.ENR -M0005> ") +
                                      reason),
                  std::string::npos)
            << reason;
    }
    err = 0;
    doc->LaunchUserExit();
    doc->LaunchUserExit();
    EXPECT_TRUE(doc->IsUserExitLaunched());
    // Five failures and one success make 6. The second call after the success must not reach the
    // launcher.
    EXPECT_EQ(calls, 6);

    // With recording disabled nothing is written.
    const std::string before = ReadLogs(logs);
    doc->m_pOptions->m_RecSetup.RecordingDisabled = TRUE;
    // Preparing again clears the launched state. Without it LaunchUserExit would have nothing to
    // start, and the unchanged log would prove nothing about disabled recording.
    doc->PrepareUserExit("/opt/Durlin", "/data/Leg_002.ENR", 5);
    err = ENOENT;
    doc->LaunchUserExit();
    EXPECT_EQ(ReadLogs(logs), before);
}

TEST_F(SerialDocTest, NavigationSourceChangesGoToTheNmeaLogAndTheIoLogs)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    // Without an I/O log (recording disabled) nothing is shown.
    CSerialDoc::LogNmeaSourceSwitch(NAV_ITEM_POSITION, NAV_SOURCE_PRIMARY, 1, static_cast<CRunDocument*>(doc));
    EXPECT_FALSE(doc->m_pNmeaLogWnd->IsShown());

    TempDir primary;
    TempDir backup;
    // Both logs are called "Run", so each gets a folder of its own. The last loop expects every
    // message in both.
    doc->m_pIoLog = MakeIoLog(primary, "Run");
    doc->m_pIoLogBackup = MakeIoLog(backup, "Run");
    doc->m_pOptions->EnableDualRecordDir = TRUE;
    // `first` and `second` depend on the callback. For a source switch they are the source and 1
    // for unavailable or 0 for available again; for a field source they are the chosen source and
    // the first ensemble it applies to.
    struct Case {
        bool switchCallback;
        int item;
        LONG first;
        LONG second;
        const char* text;
    };
    const Case cases[] = {
        {true, NAV_ITEM_POSITION, NAV_SOURCE_PRIMARY, 1, "GGA data is now unavailable from its primary source"},
        {true, NAV_ITEM_VELOCITY, NAV_SOURCE_BACKUP, 0, "VTG data can now be read from its backup source"},
        {true, NAV_ITEM_HEADING, NAV_SOURCE_BACKUP, 1, "NMEA Heading data is now unavailable from its backup source"},
        {false, NAV_ITEM_TILTS, NAV_CHOSEN_NONE, 1234,
         "NO NMEA Tilt data will be stored in the NAV field starting with ens 1234"},
        {false, NAV_ITEM_POSITION, NAV_CHOSEN_BACKUP, 7, "BACKUP GGA data will be stored in the NAV field starting with ens 7"},
        {false, NAV_ITEM_HEADING, NAV_CHOSEN_PRIMARY, 2000000,
         "PRIMARY NMEA Heading data will be stored in the NAV field starting with ens 2000000"},
    };
    // Called on the screening stage's thread.
    const NavMonitorCallback sourceSwitch = &CSerialDoc::LogNmeaSourceSwitch;
    const NavMonitorCallback fieldSource = &CSerialDoc::LogNavFieldSource;
    // The callbacks get the document as a void pointer, so the address has to be that of the
    // CRunDocument base. A void pointer keeps no type, and the address of another base or of the
    // derived class could differ.
    void* context = static_cast<CRunDocument*>(doc);
    std::thread worker([&] {
        for (const Case& c : cases)
            (c.switchCallback ? sourceSwitch : fieldSource)(c.item, c.first, c.second, context);
    });
    worker.join();
    EXPECT_TRUE(doc->m_pNmeaLogWnd->IsShown());
    // The lines reach the window through the event loop, so the test must run it after the worker
    // has ended. It waits for one entry more than there are messages; the messages themselves must
    // be the first six.
    ASSERT_TRUE(ProcessEventsUntil([&] { return doc->m_pNmeaLogWnd->GetLines().size() > std::size(cases); }));
    const std::vector<std::string> lines = doc->m_pNmeaLogWnd->GetLines();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i], cases[i].text);
        EXPECT_NE(ReadLogs(primary).find(std::string(cases[i].text) + "\n"), std::string::npos) << cases[i].text;
        EXPECT_NE(ReadLogs(backup).find(std::string(cases[i].text) + "\n"), std::string::npos) << cases[i].text;
    }
}

TEST_F(SerialDocTest, CommandsAreEnabledByTheRunState)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* route = FrameOf(doc);
    // The rows amount to this rule: Go is enabled when reprocessing, whatever the other flags say,
    // and otherwise only when the ADCP is ready and no run is connected.
    struct GoCase {
        BOOL adcpReady, connected, reprocess;
        int enabled;
    };
    const GoCase goCases[] = {
        {TRUE, FALSE, FALSE, 1}, {TRUE, TRUE, FALSE, 0}, {FALSE, FALSE, FALSE, 0},
        {FALSE, TRUE, TRUE, 1},  {FALSE, FALSE, TRUE, 1},
    };
    for (const GoCase& c : goCases) {
        SerialDocRunState::SetAdcpReady(*doc, c.adcpReady);
        SerialDocRunState::SetConnected(*doc, c.connected);
        doc->m_bReprocess = c.reprocess;
        for (UINT id : {ID_CONTROL_GO, IDC_COLLECT_GO, IDC_REPROCESS_GO}) {
            EXPECT_EQ(Update(route, id).m_enabled, c.enabled) << id;
            // The command is sent even when it is disabled. The counter may then not move, which
            // shows that the state blocks the command itself and not just its menu item. When
            // enabled it must rise by exactly one.
            const int before = doc->m_nGo;
            route->SendMessage(WM_COMMAND, id, 0);
            EXPECT_EQ(doc->m_nGo - before, c.enabled) << id;
        }
    }
    // The last rows left the reprocess flag set; the checks below are for a collect document.
    doc->m_bReprocess = FALSE;

    // Stop: while the ADCP screening runs, or while the run is connected
    // without it (a Go that failed after its input threads started).
    for (bool running : {false, true}) {
        for (BOOL connected : {FALSE, TRUE}) {
            doc->m_bScreenAdcpRunning = running;
            SerialDocRunState::SetConnected(*doc, connected);
            for (UINT id : {ID_CONTROL_STOP, IDC_COLLECT_STOP, IDC_REPROCESS_STOP})
                EXPECT_EQ(Update(route, id).m_enabled, running || connected ? 1 : 0) << id;
        }
    }
    // The loop ended with the screening flag set, so after this line that flag alone has to let
    // the Stop command through.
    SerialDocRunState::SetConnected(*doc, FALSE);
    route->SendMessage(WM_COMMAND, ID_CONTROL_STOP, 0);
    EXPECT_EQ(doc->m_nStop, 1);
    // No thread stands behind the flag: closing must not wait for one.
    doc->m_bScreenAdcpRunning = false;

    for (BOOL connected : {FALSE, TRUE}) {
        SerialDocRunState::SetConnected(*doc, connected);
        for (BOOL modified : {FALSE, TRUE}) {
            // Load and Edit need only that no run is connected. Save As also needs modified
            // options, and editing the display options stays possible in all four combinations.
            doc->m_pOptions->m_bOptionsModified = modified;
            EXPECT_EQ(Update(route, ID_OPTIONS_LOAD).m_enabled, connected ? 0 : 1);
            EXPECT_EQ(Update(route, ID_OPTIONS_EDIT).m_enabled, connected ? 0 : 1);
            EXPECT_EQ(Update(route, ID_OPTIONS_SAVE_AS).m_enabled, !connected && modified ? 1 : 0);
            EXPECT_EQ(Update(route, ID_OPTIONS_EDIT_DISPLAY).m_enabled, 1);
        }
    }
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW,
                    ID_WINDOW_NEW, ID_WINDOW_ARRANGE})
        EXPECT_EQ(Update(route, id).m_enabled, 0) << id;
}

TEST_F(SerialDocTest, CommunicationCommandsToggleTheLogWindows)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* route = FrameOf(doc);
    // Pairs each command with the window it toggles. The document still owns the windows; these
    // pointers are only borrowed.
    const std::pair<UINT, CLogWnd*> windows[] = {{ID_VIEW_ADCP_COMM, doc->m_pAdcpLogWnd.get()},
                                                 {ID_VIEW_NMEA_COMM, doc->m_pNmeaLogWnd.get()}};
    for (const auto& [id, wnd] : windows) {
        EXPECT_EQ(Update(route, id).m_enabled, 1);
        EXPECT_EQ(Update(route, id).m_checked, 0);
        route->SendMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(wnd->IsShown());
        // The check mark has to follow the window's visibility, which is why it is asked for again
        // after each toggle.
        EXPECT_EQ(Update(route, id).m_checked, 1);
        route->SendMessage(WM_COMMAND, id, 0);
        EXPECT_FALSE(wnd->IsShown());
    }

    // A reprocess document has no log windows.
    auto* reprocess = NewReprocess(m_host.Write("data/Leg_001.kso", "[File Name Components]\n"));
    ASSERT_NE(reprocess, nullptr);
    EXPECT_EQ(Update(FrameOf(reprocess), ID_VIEW_ADCP_COMM).m_enabled, 0);
    EXPECT_EQ(Update(FrameOf(reprocess), ID_VIEW_NMEA_COMM).m_enabled, 0);
}

TEST_F(SerialDocTest, OptionsLoadAppliesTheNewDisplayUnitsAndScales)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    // Values that no default is expected to match, so the checks after the load can tell a reset
    // scale from one left alone.
    frame->m_scales = {40.0, 3.0, 12.5, 0.25};
    // The codes are listed in the key names themselves, so the value 2 means knots for velocity
    // and ft for depth.
    m_host.AnswerDialog(m_host.Write("mine/Survey.ini", "[Reference Velocity Options]\n"
                                                         "RefVelUnitVel(0:mm/s,1:m/s,2:knots,3:ft/s)=2\n"
                                                         "RefVelUnitDepth(0:m,1:cm,2:ft)=2\n"
                                                         "[File Name Components]\nDeploymentName=Loaded\n"));
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_LOAD, 0);
    EXPECT_EQ(frame->m_nVelUnit, VEL_UNIT_KNOTS);
    EXPECT_EQ(frame->m_nDepthUnit, DEPTH_UNIT_FT);
    // A span in the old unit would be wrong in the new one, so both spans go to the default of the
    // loaded unit and both offsets return to 0.
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelSpan, CUnitVel().GetDefaultScale(VEL_UNIT_KNOTS));
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthSpan, CUnitDepth().GetDefaultScale(DEPTH_UNIT_FT));
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dVelOffset, 0.0);
    EXPECT_DOUBLE_EQ(frame->m_scales.m_dDepthOffset, 0.0);
    EXPECT_NE(doc->GetDeploymentText().find("Loaded"), std::string::npos);
    EXPECT_EQ(ViewOf(doc)->m_hints.back(), HINT_UNITS_CHANGED);

    // A cancelled choice changes nothing.
    const std::size_t updates = ViewOf(doc)->m_hints.size();
    m_host.AnswerDialog("");
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_LOAD, 0);
    EXPECT_EQ(ViewOf(doc)->m_hints.size(), updates);
}

TEST_F(SerialDocTest, OptionsSaveAsAndLoadGoThroughTheProgramsFileDialog)
{
    m_app.ReadVersionInfo();
    // This test needs the program's own option host and its file dialogs, so it replaces the one
    // the fixture installed until the end of the body.
    CAppOptionHost host(m_app);
    IOptionHost* previousHost = SetOptionHost(&host);
    struct Shown {
        std::string title;
        QFileDialog::AcceptMode mode;
        QStringList filters;
    };
    std::vector<Shown> shown;
    std::string answer;
    // Runs in place of showing the dialog, and its return value is taken as the dialog's result.
    // `answer` is captured by reference, so setting it before a command decides what the next
    // dialog does; empty means cancelled.
    FileDialogHook previousHook = SetFileDialogHook([&](QFileDialog& dialog) {
        shown.push_back({dialog.windowTitle().toStdString(), dialog.acceptMode(), dialog.nameFilters()});
        if (answer.empty())
            return static_cast<int>(QDialog::Rejected);
        dialog.selectFile(QString::fromStdString(answer));
        return static_cast<int>(QDialog::Accepted);
    });

    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    doc->m_pOptions->DeploymentName = "Saved Leg";
    // Save As is disabled while the options are unmodified, and the command would then never open
    // the dialog.
    doc->m_pOptions->m_bOptionsModified = TRUE;
    // Given without an extension, yet the options are expected in "leg.ini", so saving has to add
    // it.
    answer = m_home.Dir() + "leg";
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_SAVE_AS, 0);
    const std::string saved = m_home.File("leg.ini");
    EXPECT_EQ(GetPrivateProfileValue(saved, "File Name Components", "DeploymentName"), "Saved Leg");
    EXPECT_EQ(GetPrivateProfileValue(saved, "Version Info", "OstrelVersion"), m_app.GetVersion());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mode, QFileDialog::AcceptSave);
    // Only the start of the title is compared; what follows the bracket is left open.
    EXPECT_EQ(shown[0].title.rfind("Save Ostrel Settings To File (", 0), 0u) << shown[0].title;
    EXPECT_EQ(shown[0].filters, (QStringList{"User Option Files (*.ini)", "All Files (*)"}));

    doc->m_pOptions->DeploymentName = "Changed";
    answer = saved;
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_LOAD, 0);
    EXPECT_EQ(doc->m_pOptions->DeploymentName, "Saved Leg");
    // The title is the bare file name without its folder.
    EXPECT_EQ(doc->m_pOptions->m_strOptionFileTitle, "leg.ini");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(shown[1].title, "Load Ostrel Options From File:");
    EXPECT_EQ(shown[1].filters, (QStringList{"User Option Files (*.ini)", "Deployment Option Files (*.kso)",
                                             "All Files (*)"}));

    // Cancelled, nothing changes.
    doc->m_pOptions->DeploymentName = "Kept";
    answer.clear();
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_LOAD, 0);
    EXPECT_EQ(doc->m_pOptions->DeploymentName, "Kept");
    EXPECT_EQ(shown.size(), 3u);

    // The hook's captures and `host` are locals, while the fixture still closes the document after
    // the body, so both have to be put back here.
    SetFileDialogHook(previousHook);
    SetOptionHost(previousHost);
}

TEST_F(SerialDocTest, EditingOptionsRefreshesTheDeploymentAndCannotNest)
{
    FakeSheets sheets;
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    // Changes an option as a user would in the sheet and then sends the Edit command again from
    // inside Edit. If the document let it through, this callback would call itself without end.
    sheets.m_onEdit = [&] {
        doc->m_pOptions->DeploymentName = "Edited";
        // The modal sheet's event loop lets the command come again.
        frame->SendMessage(WM_COMMAND, ID_OPTIONS_EDIT, 0);
    };
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_EDIT, 0);
    EXPECT_EQ(sheets.m_edits, 1);
    EXPECT_NE(doc->GetDeploymentText().find("Edited"), std::string::npos);

    sheets.m_editResult = false;
    // The option is changed but Edit returns false, so the document must not take the new name
    // into its deployment text.
    sheets.m_onEdit = [&] { doc->m_pOptions->DeploymentName = "Cancelled"; };
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_EDIT, 0);
    EXPECT_EQ(doc->GetDeploymentText().find("Cancelled"), std::string::npos);

    // The processing bar's settings button edits between runs and shows the
    // read-only view while one runs.
    sheets.m_onEdit = nullptr;
    frame->SendMessage(WM_COMMAND, IDC_PROCESSING_SETTINGS, 0);
    // The accepted edit, the cancelled one and this one make 3. The nested command was not
    // counted.
    EXPECT_EQ(sheets.m_edits, 3);
    // Setting this flag is enough for the button to switch from editing to toggling the read-only
    // view, so the edit count has to stay at 3 from here on.
    doc->m_bScreenAdcpRunning = true;
    frame->SendMessage(WM_COMMAND, IDC_PROCESSING_SETTINGS, 0);
    EXPECT_TRUE(sheets.m_viewOpen);
    frame->SendMessage(WM_COMMAND, IDC_PROCESSING_SETTINGS, 0);
    EXPECT_FALSE(sheets.m_viewOpen);
    EXPECT_EQ(sheets.m_edits, 3);
    // Cleared because no screening thread exists, and the document is still to be closed by the
    // fixture.
    doc->m_bScreenAdcpRunning = false;
}

TEST_F(SerialDocTest, OptionsViewAndDisplayOptionsUseTheSheets)
{
    FakeSheets sheets;
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    EXPECT_EQ(Update(frame, ID_OPTIONS_VIEW).m_enabled, 1);
    EXPECT_EQ(Update(frame, ID_OPTIONS_VIEW).m_checked, 0);
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_VIEW, 0);
    EXPECT_TRUE(sheets.m_viewOpen);
    EXPECT_EQ(Update(frame, ID_OPTIONS_VIEW).m_checked, 1);
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_VIEW, 0);
    EXPECT_FALSE(sheets.m_viewOpen);
    // With the view disabled for the document, the command itself has to be disabled as well.
    doc->m_bOptionsViewEnabled = FALSE;
    EXPECT_EQ(Update(frame, ID_OPTIONS_VIEW).m_enabled, 0);

    // The frame knows which kind of data it shows, and its code has to reach the sheets unchanged.
    frame->m_nDataKindCode = 3;
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_EDIT_DISPLAY, 0);
    EXPECT_EQ(sheets.m_displayCodes, (std::vector<int>{3}));

    // The document closes its read-only view when it goes.
    doc->m_bOptionsViewEnabled = TRUE;
    // The view was toggled shut above, so one command opens it again. The enabling flag has to be
    // restored first, or the command would be dropped.
    frame->SendMessage(WM_COMMAND, ID_OPTIONS_VIEW, 0);
    ASSERT_TRUE(sheets.m_viewOpen);
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(sheets.m_viewOpen);
}
