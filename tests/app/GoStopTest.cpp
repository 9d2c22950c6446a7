/*
 * Drives a document's Go (OnConnect) and Stop (OnConnectClose) against real files in temporary
 * folders, and checks the message boxes, input states, run flags and files that come of it. The
 * first two tests call the number search alone on folders filled by hand; most later ones record a
 * small collection, open its option file with NewReprocess and wait with RunOver before they read
 * results or go again. Cases of a loop often share one document, so options, run numbers and stop
 * state carry over from one case to the next. The texts of message boxes gather in m_boxes, which
 * has to be cleared before a step whose texts are compared.
 */
#include "tests/app/RunTestSupport.h"

#include "platform/StringTable.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/RunFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <filesystem>
#include <functional>

using runtest::ExpectedAverages;
using runtest::EnsembleTimes;
using runtest::RunFixture;
using runtest::RunOver;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::ProcessEventsUntil;

namespace {

// Throws when the path cannot be queried at all; a path that merely does not exist gives false.
bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Ties recording and lookup to the same data folder and to deployment number 1, so a test names a
// file of a run by its extension, run number and stamp alone.
class GoStopTest : public RunFixture {
protected:
    // A recorded collection of deployment "Survey" #1: `count` raw
    // ensembles a second apart and the deployment option file that
    // reprocessing opens; its path.
    std::string RecordCollection(int count, const std::string& stamp = "")
    {
        return runtest::RecordSurvey(m_data.Dir(), m_backup.Dir(), count, stamp);
    }

    // A reprocessed file of deployment "Survey" #1.
    CDeployFileName Reprocessed(const std::string& extension, int reprocess, const std::string& stamp = "") const
    {
        // The stamp has to be the one given to RecordCollection, since the files of a run carry
        // the stamp of the raw data they came from.
        return runtest::SurveyName(m_data.Dir(), extension, 1, reprocess, stamp);
    }
};

// The search counts up from the name's number until no file uses it, and leaves the result both in
// the name and in the document's DeploymentNumber option. The document is shared by the cases, so
// both are set again for each one.
TEST_F(GoStopTest, DeploymentNumberSearchSkipsEveryNumberAFileUses)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int start;
        bool useDate;
        BOOL found;
        int number;       // the name's deployment number afterwards
        int optionNumber; // DeploymentNumber afterwards
        const char* message;
        const char* name = "Survey";
    };
    // Written with the data folder's path because the folder of a case does not exist yet; the
    // loop puts the right path in.
    const std::string full = "All deployment numbers are used for '" + m_data.Dir() +
                             "Survey'. \nTry changing the deployment name or path.";
    // In "5 and 6 used" the search starts at 5, finds an ENR file with 005 and a LOG file with
    // 006, and settles on 7: the extension and the last number of the file do not matter. In "a
    // name is no pattern" the start is 2, which "Leg*002" uses; 3 is free, although "Leg2003"
    // would match if the star were taken as a wildcard. In "all used" 998 and 999 are taken, so
    // the search fails and stays at 999.
    const Case cases[] = {
        {"free", {"Other001_000000.ENR"}, 5, false, TRUE, 5, 5, nullptr},
        {"5 and 6 used", {"Survey005_000000.ENR", "Survey006_000003.LOG"}, 5, false, TRUE, 7, 7, nullptr},
        {"a gap", {"Survey005_000000.ENR", "Survey007_000000.ENR"}, 5, false, TRUE, 6, 6, nullptr},
        {"any letter case", {"SURVEY001_000000.enr"}, 1, false, TRUE, 2, 2, nullptr},
        {"any date stamp", {"Survey_20240101T000000_001_000000.STA"}, 1, true, TRUE, 2, 2, nullptr},
        {"a dated file is not an undated one", {"Survey_20240101T000000_001_000000.STA"}, 1, false, TRUE, 1, 1,
         nullptr},
        {"reprocessed files alone do not count", {"Survey003_000_000000.ENS"}, 3, false, TRUE, 3, 3, nullptr},
        {"a name is no pattern", {"Leg*002_000000.ENR", "Leg2003_000000.ENR"}, 2, false, TRUE, 3, 3, nullptr,
         "Leg*"},
        {"all used", {"Survey998_000000.ENR", "Survey999_000000.ENR"}, 998, false, FALSE, 999, 999, full.c_str()},
    };
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, or files of earlier cases would take numbers.
        testsupport::TempDir folder;
        // One byte of content is enough, as the search is decided by file names.
        for (const std::string& name : c.files)
            folder.Write(name, "x");
        doc->m_pOptions->DeploymentNumber = c.start;
        DeployFileNameParts parts;
        parts.directory = folder.Dir();
        parts.name = c.name;
        parts.extension = "ENR";
        parts.namingType = DEPLOY_NAME_COLLECT;
        parts.deploymentNumber = c.start;
        parts.useDate = c.useDate ? 1 : 0;
        CDeployFileName name(parts);
        m_boxes.Clear();
        EXPECT_EQ(doc->FindUnusedDeploymentNumber(name), c.found);
        EXPECT_EQ(name.GetDeploymentNumber(), c.number);
        // The option follows the name even when the search fails, as the 999 of the last case
        // shows.
        EXPECT_EQ(doc->m_pOptions->DeploymentNumber, c.optionNumber);
        if (c.message) {
            std::string expected = c.message;
            // Swaps the data folder's path for that of this case's folder. The find must succeed,
            // which it does because every message in the table is built with m_data.Dir().
            expected.replace(expected.find(m_data.Dir()), m_data.Dir().size(), folder.Dir());
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{expected});
        } else {
            EXPECT_TRUE(m_boxes.Texts().empty());
        }
    }
}

// For a reprocessing name the deployment number is fixed by the raw data, and the search looks for
// a free reprocess number instead. Without a matching ENR file it fails.
TEST_F(GoStopTest, ReprocessNumberSearchNeedsTheRawDataAndSkipsUsedNumbers)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool useDate;
        BOOL found;
        int reprocess;
        bool useDateAfter;
    };
    // In "earlier runs" the raw file is there and runs 000 and 001 have left an ENS and a LOG
    // file, so the next number is 2. The date flag is a wish that the raw data can turn down:
    // asked for with unstamped data it is cleared, with stamped data it stays. It is not switched
    // on for a name that did not ask, so stamped data alone is then not found.
    const Case cases[] = {
        {"no raw data", {"Survey001_000_000000.ENS"}, false, FALSE, 0, false},
        {"raw data of another deployment", {"Survey002_000000.ENR"}, false, FALSE, 0, false},
        {"first run", {"Survey001_000000.ENR"}, false, TRUE, 0, false},
        {"earlier runs", {"Survey001_000000.ENR", "Survey001_000_000000.ENS", "Survey001_001_000002.LOG"}, false,
         TRUE, 2, false},
        {"recorded without stamps", {"Survey001_000000.ENR"}, true, TRUE, 0, false},
        {"recorded with stamps", {"Survey_20240305T120000_001_000000.ENR"}, true, TRUE, 0, true},
        {"stamped raw data only", {"Survey_20240305T120000_001_000000.ENR"}, false, FALSE, 0, false},
    };
    // Recorded only to have an option file for NewReprocess to open; the searches below look in
    // folders of their own.
    const std::string kso = RecordCollection(1);
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        for (const std::string& name : c.files)
            folder.Write(name, "x");
        DeployFileNameParts parts;
        parts.directory = folder.Dir();
        parts.name = "Survey";
        parts.extension = "ENR";
        parts.namingType = DEPLOY_NAME_REPROCESS;
        parts.deploymentNumber = 1;
        parts.useDate = c.useDate ? 1 : 0;
        CDeployFileName name(parts);
        EXPECT_EQ(doc->FindUnusedDeploymentNumber(name), c.found);
        // The reprocess number is compared only after a successful search; a failed one is checked
        // by its result, the date flag and the deployment number.
        if (c.found) {
            EXPECT_EQ(name.GetReprocessNumber(), c.reprocess);
        }
        EXPECT_EQ(name.GetUseDate(), c.useDateAfter);
        EXPECT_EQ(name.GetDeploymentNumber(), 1);
    }
}

// Go works out the file size limit, then looks for raw data, and gives up before it opens a log,
// starts a thread or tells the frame that it is initializing.
TEST_F(GoStopTest, GoWithoutRawDataEndsBeforeAnythingIsCreated)
{
    struct Case {
        double megabytes;
        UINT bytes;
    };
    // Megabytes are turned into bytes by 1048576: 25.0 gives 26214400 and 0.5 gives 524288. A
    // negative size becomes 0 and does not wrap round in the unsigned field.
    const Case cases[] = {{25.0, 26214400u}, {0.5, 524288u}, {-1.0, 0u}};
    const std::string kso = RecordCollection(1);
    // Only the raw data goes; the option file stays, so the document still opens and the failure
    // is left to Go.
    std::filesystem::remove(RecordedFile("ENR"));
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    for (const Case& c : cases) {
        doc->m_pOptions->MaximumFileSize = c.megabytes;
        m_boxes.Clear();
        doc->OnConnect();
        EXPECT_EQ(doc->m_nMaxFileSize, c.bytes);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Can't find raw data files!\nRecording path information "
                                                            "may not be set correctly\nCheck options."});
        EXPECT_FALSE(doc->IsConnected());
        EXPECT_FALSE(doc->HasLiveThreads());
        EXPECT_EQ(doc->m_pIoLog, nullptr);
        EXPECT_TRUE(FrameOf(doc)->m_processingTexts.empty());
    }
    // The KSP file would be the trace of a run that got as far as creating files. Checked once
    // after the loop, since none of the refused runs may leave one.
    EXPECT_FALSE(Exists(Reprocessed("KSP", 0).BuildFullPath()));
}

// Runs the same collection twice on one document, once undated and once with a stamp, and lets
// each run end without Stop. The second run must take number 1 because the files of run 0 are
// still there.
TEST_F(GoStopTest, ReprocessingRunNumbersItsFilesAndEndsByItself)
{
    struct Case {
        const char* what;
        std::string stamp;
    };
    const Case cases[] = {{"undated", ""}, {"dated", "_20240305T120000_"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int kEnsembles = 12;
        const std::string kso = RecordCollection(kEnsembles, c.stamp);
        auto* doc = NewReprocess(kso);
        ASSERT_NE(doc, nullptr);
        // Half a megabyte is 524288 bytes, the limit expected in the display feed below.
        doc->m_pOptions->MaximumFileSize = 0.5;
        doc->m_pOptions->UserDurlinEnable = TRUE;
        // File type 3 selects the STA file, whose path appears in the expected user exit command.
        doc->m_pOptions->UserDurlinFileType = 3;
        doc->m_pOptions->UserDurlinPath = "/opt/Durlin";
        // The interval of 10 shows up in the command padded to four digits, as " -M0010".
        doc->m_pOptions->UserDurlinUpdateInterval = 10;
        runtest::FeedFrame* frame = FrameOf(doc);

        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            m_boxes.Clear();
            doc->OnConnect();
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
            EXPECT_TRUE(doc->IsConnected());
            EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_RUNNING);
            EXPECT_EQ(m_main.m_nNavState, INPUT_STATE_RUNNING);
            // The title carries the deployment number, not the reprocess number, so it is the same
            // for both runs.
            EXPECT_EQ(doc->GetDeploymentTitle(), "Survey 001");
            EXPECT_EQ(doc->GetUserExitCommand(),
                      "/opt/Durlin " + Reprocessed("STA", run, c.stamp).BuildFullPath() + " -M0010");
            // Only the screened ensembles are shown, and that feed never
            // starts the user exit.
            ASSERT_EQ(frame->m_starts.size(), static_cast<size_t>(run + 1));
            // Taken anew in each run: the next start may move the vector's elements and leave an
            // older reference dangling.
            const doctest::ViewThreadStart& feed = frame->m_starts.back();
            EXPECT_EQ(feed.kind, VIEW_KIND_SHORT);
            EXPECT_EQ(feed.path, Reprocessed("ENS", run, c.stamp).BuildFullPath());
            EXPECT_EQ(feed.mode.nOpenFlags, static_cast<UINT>(FOM_READ | FOM_BINARY));
            EXPECT_EQ(feed.mode.nMaxFileSize, 524288u);
            EXPECT_EQ(feed.doc, nullptr);
            EXPECT_EQ(feed.done, &doc->m_evShortViewDone);

            ASSERT_TRUE(RunOver(doc));
            EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_IDLE);
            // A wait of zero only polls the event. WAIT_TIMEOUT means that it is not set, so a run
            // that ended by itself leaves no stop request behind for the next Go.
            EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_TIMEOUT);
            EXPECT_EQ(doc->m_pIoLog, nullptr);
            // The resets add up over the runs: one entry after the first, two after the second,
            // each for the short average display.
            EXPECT_EQ(frame->m_resets, std::vector<int>(static_cast<size_t>(run + 1), VIEW_KIND_SHORT));

            // The expected numbers of averages are worked out from the times in the run's own ENX
            // file, with 4.0 for the STA file and 10.0 for the LTA file, and are not written here
            // as constants.
            const std::vector<double> times = EnsembleTimes(Reprocessed("ENX", run, c.stamp));
            EXPECT_EQ(testsupport::ReadEnsembles(Reprocessed("ENS", run, c.stamp)).size(),
                      static_cast<size_t>(kEnsembles));
            EXPECT_EQ(times.size(), static_cast<size_t>(kEnsembles));
            EXPECT_EQ(testsupport::ReadEnsembles(Reprocessed("STA", run, c.stamp)).size(),
                      ExpectedAverages(times, 4.0));
            EXPECT_EQ(testsupport::ReadEnsembles(Reprocessed("LTA", run, c.stamp)).size(),
                      ExpectedAverages(times, 10.0));
            const std::string ksp = Reprocessed("KSP", run, c.stamp).BuildFullPath();
            ASSERT_TRUE(Exists(ksp));
            EXPECT_NE(m_data.Read(std::filesystem::path(ksp).filename()).find("DeploymentName=Survey"),
                      std::string::npos);
        }
        // The frame keeps its texts over both runs, so each group of three appears twice and in
        // order.
        EXPECT_EQ(frame->m_processingTexts,
                  (std::vector<std::string>{"Initializing . . .", "Closing . . .", "Done!", "Initializing . . .",
                                            "Closing . . .", "Done!"}));
        // The document is closed before its files are removed, and the emptied folder lets the
        // next case record and number its runs from 0 again.
        FrameOf(doc)->SendMessage(WM_CLOSE);
        for (const std::string& name : m_data.FileNames())
            std::filesystem::remove(m_data.File(name));
    }
}

// Covers a Go during a run, which must change nothing, and then a Go whose display fails to start,
// which must still process the data.
TEST_F(GoStopTest, GoIsRefusedWhileTheEarlierRunStillRuns)
{
    const std::string kso = RecordCollection(30);
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    doc->OnConnect();
    // The refusal below can only be tested while the screening thread counts as running, so the
    // test stops here if it does not.
    ASSERT_TRUE(doc->m_bScreenAdcpRunning);
    m_boxes.Clear();
    doc->OnConnect();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("The previous run has not ended yet"), std::string::npos);
    // The message names the thread that holds the new run back.
    EXPECT_NE(m_boxes.Texts()[0].find("SCREEN_ADCP"), std::string::npos);
    // The refused Go takes no run number, writes no file and starts no second display feed.
    EXPECT_FALSE(Exists(Reprocessed("KSP", 1).BuildFullPath()));
    EXPECT_EQ(FrameOf(doc)->m_starts.size(), 1u);

    ASSERT_TRUE(RunOver(doc));
    // A display that cannot start is reported; the run goes on without it.
    FrameOf(doc)->m_bStartResult = FALSE;
    m_boxes.Clear();
    doc->OnConnect();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Could not start the short average profile display"});
    // This run gets number 1, the one after the first run's 0, because the refused Go between them
    // used none.
    EXPECT_TRUE(Exists(Reprocessed("KSP", 1).BuildFullPath()));
    ASSERT_TRUE(RunOver(doc));
    EXPECT_EQ(testsupport::ReadEnsembles(Reprocessed("ENS", 1)).size(), 30u);
}

// The warnings only inform: the run starts and goes to its end in every case.
TEST_F(GoStopTest, GoWarnsOfSimulationAndOfDisabledRecording)
{
    const std::string simulation = "================================\r\n====== SIMULATION MODE IS ACTIVE======\r\n"
                                   "================================\r\n\r\n NO REAL DATA WILL BE COLLECTED";
    const std::string noRecording = "================================\r\n======= RECORDING DISABLED =======\r\n"
                                    "================================\r\n\r\n DATA WILL NOT BE RECORDED";
    struct Case {
        int adcpSimulation;
        BOOL nmeaSimulation;
        BOOL recordingDisabled;
        std::vector<std::string> shown;
    };
    // Either kind of simulation brings up the same text. When recording is disabled as well, the
    // simulation box comes first and the recording box second.
    const Case cases[] = {
        {0, FALSE, FALSE, {}},
        {1, FALSE, FALSE, {simulation}},
        {0, TRUE, FALSE, {simulation}},
        {0, FALSE, TRUE, {noRecording}},
        {1, FALSE, TRUE, {simulation, noRecording}},
    };
    const std::string kso = RecordCollection(3);
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    // Counts only the runs that leave files. The first three cases take numbers 0, 1 and 2; the
    // last two record nothing, so both look for files of number 3 and must find none.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(run);
        doc->m_pOptions->AdcpSimCollectionType = c.adcpSimulation;
        doc->m_pOptions->NMEAFakeDataEnable = c.nmeaSimulation;
        doc->m_pOptions->m_RecSetup.RecordingDisabled = c.recordingDisabled;
        m_boxes.Clear();
        doc->OnConnect();
        EXPECT_EQ(m_boxes.Texts(), c.shown);
        EXPECT_TRUE(doc->IsConnected());
        // Nothing of the run is written without recording.
        EXPECT_EQ(doc->m_pIoLog == nullptr, c.recordingDisabled != FALSE);
        ASSERT_TRUE(RunOver(doc));
        // Run files must exist exactly when recording is on. RunOver comes first, so files written
        // late in the run would be seen too.
        EXPECT_EQ(Exists(Reprocessed("KSP", run).BuildFullPath()), !c.recordingDisabled);
        EXPECT_EQ(Exists(Reprocessed("LOG", run).BuildFullPath()), !c.recordingDisabled);
        // A run without files leaves its number free.
        if (!c.recordingDisabled)
            ++run;
    }
}

// Go makes a missing folder only when it is the default recording path and is in use. A folder
// that the user typed in is left missing.
TEST_F(GoStopTest, GoCreatesTheBuiltInRecordingFoldersOfANewAccountButNoFolderTheUserChose)
{
    testsupport::TempDir account;
    // Has to be set before the documents are made, because the default recording path is derived
    // from HOME. It also keeps the test out of the real home folder.
    testsupport::ScopedEnv home("HOME", account.Path().c_str());
    const std::string builtIn = account.Dir() + "Measurements";
    const std::string chosen = account.Dir() + "Chosen";
    struct Case {
        const char* what;
        std::string primary;
        std::string backup;
        BOOL dual;
        bool builtInMade;
    };
    // The trailing separator must not hide that the path is the built-in one. The backup path
    // counts only with dual recording on: the same built-in backup is made with dual TRUE and not
    // with FALSE.
    const Case cases[] = {
        {"built-in primary", builtIn, m_backup.Dir(), FALSE, true},
        {"built-in primary, as stored with its separator", builtIn + "/", m_backup.Dir(), FALSE, true},
        {"built-in backup", m_data.Dir(), builtIn, TRUE, true},
        {"built-in backup while single", m_data.Dir(), builtIn, FALSE, false},
        {"chosen primary", chosen, m_backup.Dir(), FALSE, false},
        {"chosen backup", m_data.Dir(), chosen, TRUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are removed first, so that what exists afterwards was made by this case's
        // Go.
        std::filesystem::remove_all(builtIn);
        std::filesystem::remove_all(chosen);
        auto* doc = NewCollect();
        ASSERT_NE(doc, nullptr);
        COptions& o = *doc->m_pOptions;
        // Confirms that the path built here is the default the options really use; otherwise the
        // cases would not be testing the built-in folder.
        ASSERT_EQ(std::string(o.FindOption(OPT_FileRecordPath)->def), builtIn);
        o.FileRecordPath = c.primary;
        o.FileRecordBackupPath = c.backup;
        o.m_RecSetup.EnableDualRecordDir = c.dual;
        doc->OnConnect();
        doc->OnConnectClose();
        EXPECT_EQ(std::filesystem::is_directory(builtIn), c.builtInMade);
        EXPECT_FALSE(std::filesystem::exists(chosen));
        // Each case makes its own document, so this one is closed here. The reference to its
        // options must not be used after this.
        doc->OnCloseDocument();
    }
}

// The free deployment is looked for in the primary folder only, so the
// backup's I/O log name may hold a pipe: Go refuses it at once, as a log that
// cannot be opened, instead of waiting in its open for a reader.
TEST_F(GoStopTest, GoRefusesAPipeAtTheBackupLogNameAtOnce)
{
    const std::string kso = RecordCollection(3);
    auto* doc = NewReprocess(kso);
    ASSERT_NE(doc, nullptr);
    doc->m_pOptions->m_RecSetup.EnableDualRecordDir = TRUE;
    // The pipe takes exactly the name that run 0 of deployment 1 would give its backup log, so Go
    // meets it when it opens that file.
    const std::string pipe = m_backup.Fifo(
        std::filesystem::path(runtest::SurveyName(m_backup.Dir(), "LOG", 1, 0).BuildFullPath()).filename());
    testsupport::FifoOpenGuard guard(pipe);
    m_boxes.Clear();
    doc->OnConnect();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Error while opening file \"" + pipe + "\"!"});
    EXPECT_FALSE(doc->IsConnected());
    EXPECT_FALSE(doc->HasLiveThreads());
    // Neither log may stay open: when the backup cannot be opened, the primary is given up with
    // it.
    EXPECT_EQ(doc->m_pIoLog, nullptr);
    EXPECT_EQ(doc->m_pIoLogBackup, nullptr);
    // Reached with a live run only if the checks above failed, which does not end the test; the
    // run is then stopped here.
    if (doc->IsConnected())
        doc->OnConnectClose();
}

// Stop is called without a Go before it, which shows that the note depends on the setup method and
// not on a run in progress. Both inputs still end as idle.
TEST_F(GoStopTest, StopNotesThatAnInstrumentSetUpFromTheCommandLineKeepsPinging)
{
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    doc->m_pOptions->ADCPSetupMethod = 2;
    doc->OnConnectClose();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Note: data collection halted, ADCP remains actively pinging"});
    EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_IDLE);
    EXPECT_EQ(m_main.m_nNavState, INPUT_STATE_IDLE);
}

// A thread that outlives its wait keeps the stop event set and the logs open
// until it is seen to end; until then Go is refused.
TEST_F(GoStopTest, ThreadPastItsLimitKeepsTheRunsStopAndLogs)
{
    // The two functions return references to a thread's running flag and its done event, so one
    // loop body can play the part of any of the threads.
    struct Case {
        const char* name;
        std::function<std::atomic<bool>&(CSerialDoc&)> flag;
        std::function<CEvent&(CSerialDoc&)> done;
        int navState;
        int adcpState;
        BOOL stillConnected;
    };
    // The return types are spelled out because a deduced one would be a copy, and an atomic cannot
    // be copied. Only NMEA_IN and ADCP turn an input state to failed, and only NMEA_IN leaves the
    // document connected. The name "NMEA 2" counts from 1, so it belongs to index 1 of the arrays.
    const Case cases[] = {
        {"NMEA_IN", [](CSerialDoc& d) -> std::atomic<bool>& { return d.m_bNmeaRunning; },
         [](CSerialDoc& d) -> CEvent& { return d.m_evNmeaDone; }, INPUT_STATE_FAILED, INPUT_STATE_IDLE, TRUE},
        {"ADCP", [](CSerialDoc& d) -> std::atomic<bool>& { return d.m_bAdcpRunning; },
         [](CSerialDoc& d) -> CEvent& { return d.m_evAdcpDone; }, INPUT_STATE_IDLE, INPUT_STATE_FAILED, FALSE},
        {"SCREEN_ADCP", [](CSerialDoc& d) -> std::atomic<bool>& { return d.m_bScreenAdcpRunning; },
         [](CSerialDoc& d) -> CEvent& { return d.m_evScreenAdcpDone; }, INPUT_STATE_IDLE, INPUT_STATE_IDLE, FALSE},
        {"LTAVG", [](CSerialDoc& d) -> std::atomic<bool>& { return d.m_bLongAvgRunning; },
         [](CSerialDoc& d) -> CEvent& { return d.m_evLongAvgDone; }, INPUT_STATE_IDLE, INPUT_STATE_IDLE, FALSE},
        {"NMEA 2 network input", [](CSerialDoc& d) -> std::atomic<bool>& { return d.m_bNmeaNetRunning[1]; },
         [](CSerialDoc& d) -> CEvent& { return d.m_evNmeaNetDone[1]; }, INPUT_STATE_IDLE, INPUT_STATE_IDLE, FALSE},
    };
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    UseRecordingFolder(*doc->m_pOptions);
    // Leaves the options without an ADCP input, so the last Go of each case ends at validation and
    // starts no real threads.
    doc->m_pOptions->AdcpComEnable = FALSE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run whose thread does not end.
        SerialDocRunState::SetConnected(*doc, TRUE);
        // No thread stands behind the flag, so nothing sets the done event and Stop has to run
        // into its time limit.
        c.flag(*doc) = true;
        // No Go has opened a log here, so one is made by hand in the data folder to see whether
        // Stop keeps it.
        CDeployFileName logName = doc->m_deployFileName;
        logName.SetDirectory(m_data.Dir());
        logName.SetExtension("LOG");
        doc->m_pIoLog = std::make_unique<CIoLogFile>(logName, 100000, "I/O log");

        doc->OnConnectClose();
        EXPECT_EQ(m_main.m_nNavState, c.navState);
        EXPECT_EQ(m_main.m_nAdcpState, c.adcpState);
        EXPECT_EQ(doc->IsConnected(), c.stillConnected);
        EXPECT_TRUE(doc->HasLiveThreads());
        // The stop event must stay set, as it is what tells the late thread to end.
        EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_OBJECT_0);
        EXPECT_TRUE(doc->m_bStopRequested);
        EXPECT_NE(doc->m_pIoLog, nullptr);

        m_boxes.Clear();
        doc->OnConnect();
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        // The name stands directly between the colon and the closing bracket, so it is the only
        // thread listed; those of earlier cases are no longer counted.
        EXPECT_NE(m_boxes.Texts()[0].find(std::string("still running: ") + c.name + ")"), std::string::npos)
            << m_boxes.Texts()[0];
        // The refused Go must not reset the event, or the late thread would lose its order to
        // stop. The event has been polled once already, so it also has to stay set when a wait
        // succeeds.
        EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_OBJECT_0);

        // Once it ended, Go starts afresh (and here stops at the options,
        // which name no ADCP input).
        c.done(*doc).SetEvent();
        m_boxes.Clear();
        // The test never clears the running flag itself: Go does, on seeing the done event. Stop
        // state and log are cleared before the options are checked, so they are fresh even though
        // this Go fails there.
        doc->OnConnect();
        EXPECT_FALSE(doc->HasLiveThreads());
        EXPECT_FALSE(doc->IsConnected());
        EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_TIMEOUT);
        EXPECT_FALSE(doc->m_bStopRequested);
        EXPECT_EQ(doc->m_pIoLog, nullptr);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{LoadStringText(IDS_VALIDATE_NO_ADCP_PORT)});
    }
}

} // namespace
