// The transformation stage as a run starts it: its thread reads ENS files
// written meanwhile, writes ENX, signals the averaging stages and carries
// the ASCII output when the options choose it.

#include "app/processing/XformThread.h"

#include "core/BottomTrack.h"
#include "core/NavBlock.h"
#include "core/Profile.h"
#include "options/Options.h"
#include "tests/support/AsciiBlocks.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace testsupport;

namespace {

// Test time runs this much faster, so that the stage's 1000 and 2000 ms
// waits take a fraction of that.
constexpr double SPEED_UP = 20.0;
// Waits on the fake clock, generous in real time.
constexpr DWORD EVENT_WAIT_MS = 200'000;
// Limit in real time for polls that do not wait on the fake clock. It is as long as the event
// limit: 200,000 fake ms at 20 times the speed are 10,000 real ms.
constexpr int REAL_WAIT_MS = 10'000;
// Bits the stage adds with the default options: bins mapped, earth,
// three-beam solutions allowed, tilts used.
constexpr BYTE TRANSFORMED = 0x1F;

// A run of the stage on a fake document over a test folder.
struct StageRun {
    // Declared first, so that the clock runs before the document and its events exist and is
    // destroyed after them.
    FakeClock clock{1'700'000'000'000, SPEED_UP};
    TempDir dir;
    FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    bool running = false;

    StageRun()
    {
        doc.m_deployFileName = StageDeployName(dir);
        doc.m_nMaxFileSize = 1u << 20;
    }
    // A failed ASSERT leaves the test body early. Stopping here still ends the thread before doc,
    // whose events and options it uses, is destroyed with the members.
    ~StageRun() { Stop(); }

    // Starts the stage on its own thread and returns the id, 0 on failure. The object is on the
    // heap because it outlives this call; until the start has succeeded the unique_ptr owns it and
    // frees it.
    std::uint64_t Create()
    {
        auto xf = std::make_unique<CXformThread>();
        const std::uint64_t id = xf->Create("XFORM", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evXformDone,
                                            doc.m_deployFileName, &doc);
        if (id != 0) {
            xf.release(); // deletes itself when its thread ends
            running = true;
        }
        return id;
    }
    bool Stop()
    {
        if (!running)
            return true;
        // Cleared before the wait, so that a later Stop, such as the destructor's, returns true at
        // once and does not wait a second time, even if this wait times out.
        running = false;
        // The stop event asks the thread to end and the done event reports that it has. The tests
        // take the ENX file and the log as final after a true result, which their exact counts
        // depend on.
        doc.m_pStopEvent->SetEvent();
        return doc.m_evXformDone.Lock(EVENT_WAIT_MS);
    }
    std::vector<Bytes> Enx() const { return ReadEnsembles(doc.m_deployFileName, "ENX"); }
    bool WaitForEnx(std::size_t count) const
    {
        return WaitUntil([&] { return Enx().size() >= count; }, REAL_WAIT_MS);
    }
};

// Heading 90 from the navigation block's primary source and level tilts, a
// convex down-looking 30-degree instrument: beams (100, 200, 300, 400) mm/s
// give east 100, north 100, up 289 and error -283.
EnsembleFactory ShipEnsemble(const EnsembleOptions& base = {})
{
    EnsembleOptions eo = base;
    eo.systemConfig = 0x020A;
    eo.navBlock = true;
    EnsembleFactory f(eo);
    NavBlock nav = DefaultNavBlock();
    nav.validity = NAV_VALID_HEADING | NAV_VALID_TILTS;
    nav.heading = DegreesToBinaryAngle(90.0);
    f.Nav(nav);
    // The 30-degree geometry gives x = 100 - 200 = -100, y = 400 - 300 = 100, up = 1000 / (4 cos
    // 30) = 288.7 and error = (300 - 700) / sqrt 2 = -282.8. Turning x and y by heading 90 gives
    // east = y = 100 and north = -x = 100.
    f.BinVelocities(0, 100, 200, 300, 400);
    return f;
}

// Chooses sources that are read from the navigation block. With the leader's own pitch 1.50 and
// roll -2.50 the tilts would not be level and the figures given for ShipEnsemble would not come
// out.
void UseNavigationAngles(COptions& o)
{
    o.HeadingSource = HEADING_HDT;
    o.TiltSource = TILT_PASHR;
}

// The serial line COM9 of the options.
struct SerialLine {
    PtyPair pty;
    ScopedSerialPortMap map{"COM9=" + pty.SlavePath()};
};

void SendAsciiToCom9(COptions& o, int stage)
{
    // The list of ports is taken here, so the port map must be in force before this call; the
    // tests therefore create the map first.
    o.m_CommPP.EnumerateSerialPorts();
    o.AsciiEnsembleOutputDataType = stage;
    o.AsciiEnsembleOutputComEnable = TRUE;
    o.AsciiEnsembleOutputComPortName = "COM9";
    o.AsciiEnsembleOutputComBaudRate = 115200;
}

} // namespace

TEST(XformStageTest, TurnsEnsFilesIntoEnxWithEarthVelocitiesAndPassesEarthDataThrough)
{
    StageRun run;
    UseNavigationAngles(run.o);
    // Started before the screening stage has written anything.
    ASSERT_NE(run.Create(), 0u);
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.IsOpen());

    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    run.doc.m_evEnsReady.SetEvent();
    ASSERT_TRUE(run.WaitForEnx(1));
    EXPECT_TRUE(run.doc.m_evEnxReadyShort.Lock(EVENT_WAIT_MS));
    EXPECT_TRUE(run.doc.m_evEnxReadyLong.Lock(EVENT_WAIT_MS));

    EnsembleOptions earth;
    // Already in earth coordinates, so the stage has nothing to transform and the bytes must
    // arrive unchanged as the second ensemble.
    earth.coordTransform = COORD_EARTH;
    const Bytes earthBytes = ShipEnsemble(earth).Build();
    EnsembleOptions noPercentGood;
    noPercentGood.percentGood = false;
    ASSERT_TRUE(ens.Write(earthBytes));
    ASSERT_TRUE(ens.Write(ShipEnsemble(noPercentGood).Build()));
    // A single signal covers two ensembles, so the stage has to read on to the end of the file and
    // not take one ensemble per event.
    run.doc.m_evEnsReady.SetEvent();
    ASSERT_TRUE(run.WaitForEnx(3));
    ASSERT_TRUE(run.Stop());

    const std::vector<Bytes> enx = run.Enx();
    ASSERT_EQ(enx.size(), 3u);
    EXPECT_EQ(enx[1], earthBytes);
    for (int i : {0, 2}) {
        CEns out;
        LoadEnsemble(out, enx[i]);
        CFixedLeader fl;
        CVariableLeader vl;
        CProfile p;
        CBottomTrack bt;
        out >> fl >> vl >> p >> bt;
        EXPECT_EQ(fl.GetCoordTransform(), TRANSFORMED) << i;
        EXPECT_DOUBLE_EQ(vl.GetHeading(), 90.0) << i;
        EXPECT_DOUBLE_EQ(vl.GetPitch(), 0.0) << i;
        EXPECT_DOUBLE_EQ(vl.GetRoll(), 0.0) << i;
        ASSERT_TRUE(p.m_percentGood.IsPresent()) << i;
        // The factory's bottom track has the same beam velocities as cell 0.
        const int earthVelocity[4] = {100, 100, 289, -283};
        // In earth coordinates the fourth field counts the four-beam solutions. With four good
        // beams the whole share falls there and the other three stay 0.
        const int percentGood[4] = {0, 0, 0, 100};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(p.m_velocity.GetVelocity(0, k), earthVelocity[k]) << i << " beam " << k;
            EXPECT_EQ(p.m_percentGood.GetValue(0, k), percentGood[k]) << i << " beam " << k;
            EXPECT_EQ(bt.GetVelocity(k), earthVelocity[k]) << i << " beam " << k;
        }
    }
}

// A bad checksum may cost one ensemble but must not stop the reading: number 3 behind it still has
// to be found.
TEST(XformStageTest, ADamagedEnsembleIsSkippedAndTheNextOneTransformed)
{
    StageRun run;
    UseNavigationAngles(run.o);
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    Bytes damaged = ShipEnsemble().EnsembleNumber(2).Build();
    CorruptChecksum(damaged);
    ASSERT_TRUE(ens.Write(ShipEnsemble().EnsembleNumber(1).Build()));
    ASSERT_TRUE(ens.WriteBytes(damaged));
    ASSERT_TRUE(ens.Write(ShipEnsemble().EnsembleNumber(3).Build()));
    // The three ensembles lie in the file before the thread starts and no ready event is raised,
    // so the stage has to look into the file by itself.
    ASSERT_NE(run.Create(), 0u);
    ASSERT_TRUE(run.WaitForEnx(2));
    ASSERT_TRUE(run.Stop());
    const std::vector<Bytes> enx = run.Enx();
    ASSERT_EQ(enx.size(), 2u);
    for (int i : {0, 1}) {
        CEns out;
        LoadEnsemble(out, enx[i]);
        CVariableLeader vl;
        out >> vl;
        EXPECT_EQ(vl.GetEnsembleNumber(), i == 0 ? 1u : 3u);
    }
}

TEST(XformStageTest, AnEnxThatCannotBeOpenedLosesThatEnsembleOnlyAndStillSignals)
{
    StageRun run;
    UseNavigationAngles(run.o);
    CDeployFileName enxName = run.doc.m_deployFileName;
    enxName.SetExtension("ENX");
    const std::string blocked = enxName.BuildFullPath();
    ASSERT_TRUE(std::filesystem::create_directory(blocked));

    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    EnsembleFactory first = ShipEnsemble();
    ASSERT_TRUE(ens.Write(first.EnsembleNumber(1).Build()));
    ASSERT_NE(run.Create(), 0u);
    // Besides checking the signals, these waits make sure that the stage is through with ensemble
    // 1 before the directory goes. Removed earlier, it might let ensemble 1 into the file, and the
    // count of 1 below would fail.
    EXPECT_TRUE(run.doc.m_evEnxReadyShort.Lock(EVENT_WAIT_MS));
    EXPECT_TRUE(run.doc.m_evEnxReadyLong.Lock(EVENT_WAIT_MS));

    std::filesystem::remove(blocked);
    EnsembleFactory second = ShipEnsemble();
    ASSERT_TRUE(ens.Write(second.EnsembleNumber(2).Build()));
    run.doc.m_evEnsReady.SetEvent();
    ASSERT_TRUE(run.WaitForEnx(1));
    ASSERT_TRUE(run.Stop());
    const std::vector<Bytes> enx = run.Enx();
    ASSERT_EQ(enx.size(), 1u);
    CEns out;
    LoadEnsemble(out, enx[0]);
    CVariableLeader vl;
    out >> vl;
    EXPECT_EQ(vl.GetEnsembleNumber(), 2u);
}

TEST(XformStageTest, SendsEveryEnxEnsembleToTheAsciiSerialOutputWhenItIsTheChosenStage)
{
    // Declared before run and so destroyed after it: the thread has been stopped by the time the
    // line closes.
    SerialLine line;
    StageRun run;
    UseNavigationAngles(run.o);
    SendAsciiToCom9(run.o, ASCII_STAGE_XFORM);
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_NE(run.Create(), 0u);
    ASSERT_TRUE(run.WaitForEnx(1));

    // The expected text is formatted from the ensemble read back out of ENX, so the line must
    // carry the transformed data and not the ENS input.
    const std::string expected = AsciiBlockOf(run.Enx()[0], run.o);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(line.pty.Receive(expected.size(), REAL_WAIT_MS), expected);
    ASSERT_TRUE(run.Stop());
    EXPECT_TRUE(run.doc.IoLogLines().empty());
}

TEST(XformStageTest, AnotherChosenStageLeavesTheAsciiOutputAlone)
{
    SerialLine line;
    StageRun run;
    UseNavigationAngles(run.o);
    SendAsciiToCom9(run.o, ASCII_STAGE_STAVG);
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_NE(run.Create(), 0u);
    ASSERT_TRUE(run.WaitForEnx(1));
    ASSERT_TRUE(run.Stop());
    EXPECT_EQ(line.pty.Receive(1, 300), "");
}

TEST(XformStageTest, AsciiNetworkErrorsAreLoggedPerEnsembleAndTheNetworkEndsWithTheStage)
{
    StageRun run;
    UseNavigationAngles(run.o);
    run.o.AsciiEnsembleOutputDataType = ASCII_STAGE_XFORM;
    run.o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
    // A UDP server that no one has spoken to has nobody to send to.
    run.o.BinaryEnsembleOutputAsciiConType = CONNECTION_UDP;
    run.o.BinaryEnsembleOutputAsciiSvcType = SERVICE_SERVER;
    // Port 0 lets the system choose a free port, so that test runs do not collide.
    run.o.BinaryEnsembleOutputAsciiIPPortNumber = 0;
    run.o.BinaryEnsOutAsciiIp = "0.0.0.0";
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_NE(run.Create(), 0u);
    EXPECT_TRUE(run.doc.m_bAsciiNetRunning.load());
    ASSERT_TRUE(run.WaitForEnx(2));
    ASSERT_TRUE(run.Stop());
    EXPECT_TRUE(run.doc.m_evAsciiNetDone.Lock(EVENT_WAIT_MS));

    const std::vector<std::string> log = run.doc.IoLogLines();
    // Two ensembles give two lines: a send that finds no receiver is reported each time, unlike an
    // output that will not open, which is logged once.
    ASSERT_EQ(log.size(), 2u);
    for (const std::string& line : log)
        EXPECT_EQ(line.rfind("Error in ensemble ASCII output: ", 0), 0u) << line;
}

TEST(XformStageTest, CreateShowsWhyTheThreadCouldNotStartAndStartsNothing)
{
    struct Case {
        const char* name;
        std::string threadName;
        bool noDocument;
        const char* message;
    };
    const Case cases[] = {
        {"no thread name", "", false, "Can't create thread ()!"},
        {"no document", "XFORM", true, "Can't create thread (XFORM)!"},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        StageRun run;
        // An ensemble lies ready, so a stage that ran in spite of the failure would leave an ENX
        // behind.
        EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
        ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
        auto xf = std::make_unique<CXformThread>();
        // Called directly and not through run.Create, because the arguments vary. run.running
        // stays false, so the destructor does not wait for a thread that was not started, and xf
        // remains the owner.
        const std::uint64_t id = xf->Create(c.threadName, run.doc.GetNotifyWnd(), run.doc.m_pStopEvent.get(),
                                            &run.doc.m_evXformDone, run.doc.m_deployFileName,
                                            c.noDocument ? nullptr : &run.doc);
        EXPECT_EQ(id, 0u) << c.name;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_FALSE(run.doc.m_evXformDone.Lock(500)) << c.name;
        EXPECT_TRUE(run.Enx().empty()) << c.name;
    }
}

TEST(XformStageTest, AnAsciiOutputThatWillNotOpenIsShownOnceAndTheStageWritesEnxAllTheSame)
{
    struct Case {
        const char* name;
        bool netToAnyAddress;
        const char* failure;
    };
    const Case cases[] = {
        {"UDP client to the any-address", true, "XFORM: Can't open Ascii Ethernet device! "},
        {"serial port on a plain file", false, "XFORM: Can't open ascii serial port! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        StageRun run;
        UseNavigationAngles(run.o);
        TempDir portDir;
        std::unique_ptr<ScopedSerialPortMap> map;
        if (c.netToAnyAddress) {
            run.o.AsciiEnsembleOutputDataType = ASCII_STAGE_XFORM;
            run.o.BinaryEnsembleOutputAsciiNetEnable = TRUE;
            run.o.BinaryEnsembleOutputAsciiConType = CONNECTION_UDP;
            run.o.BinaryEnsembleOutputAsciiSvcType = SERVICE_CLIENT;
            run.o.BinaryEnsOutAsciiIp = "0.0.0.0";
        } else {
            // An ordinary file is no terminal, so it cannot be set up as a serial port.
            map = std::make_unique<ScopedSerialPortMap>("COM9=" + portDir.Write("notaport", ""));
            SendAsciiToCom9(run.o, ASCII_STAGE_XFORM);
        }
        EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
        ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
        ASSERT_NE(run.Create(), 0u);
        ASSERT_TRUE(run.WaitForEnx(1));
        // Several retries later the second ensemble is written as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The 300 real ms are 6,000 ms on the fake clock, enough for several attempts to open the
        // output before this ensemble arrives.
        ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
        run.doc.m_evEnsReady.SetEvent();
        ASSERT_TRUE(run.WaitForEnx(2));
        ASSERT_TRUE(run.Stop());

        const std::vector<std::string> shown = boxes.Texts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.failure, 0), 0u) << shown[0];
        EXPECT_FALSE(run.doc.m_bAsciiNetRunning.load());
        const std::vector<std::string> log = run.doc.IoLogLines();
        ASSERT_EQ(log.size(), 1u) << "logged once, not per retry";
        EXPECT_EQ(log[0].rfind(c.failure, 0), 0u) << log[0];
    }
}

TEST(XformStageTest, TheAsciiSerialOutputStartsWorkingWhenItsPortAppears)
{
    // The port was there when the options listed it and is gone at Go, as a
    // USB adapter that was pulled out.
    PtyPair pty;
    TempDir portDir;
    // COM9 maps to a symbolic link and not to the pty itself. Removing and restoring the link
    // takes the port away and brings it back while the pty stays open.
    const std::string device = portDir.File("com9");
    std::filesystem::create_symlink(pty.SlavePath(), device);
    ScopedSerialPortMap map("COM9=" + device);
    MessageBoxRecorder boxes;
    StageRun run;
    UseNavigationAngles(run.o);
    SendAsciiToCom9(run.o, ASCII_STAGE_XFORM);
    // The order matters: the options list the port while it exists, and the stage's first attempt
    // to open it has to fail.
    std::filesystem::remove(device);

    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_NE(run.Create(), 0u);
    ASSERT_TRUE(run.WaitForEnx(1));
    ASSERT_EQ(boxes.Texts().size(), 1u);

    std::filesystem::create_symlink(pty.SlavePath(), device);
    // An ensemble written before the port is open again might not reach the line, so the test
    // waits for the log to report the opening.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> log = run.doc.IoLogLines();
            return !log.empty() && log.back() == "XFORM: Ascii serial port open.\n";
        },
        REAL_WAIT_MS));
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    run.doc.m_evEnsReady.SetEvent();
    ASSERT_TRUE(run.WaitForEnx(2));

    const std::string expected = AsciiBlockOf(run.Enx()[1], run.o);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(pty.Receive(expected.size(), REAL_WAIT_MS), expected);
    ASSERT_TRUE(run.Stop());
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST(XformStageTest, TheAsciiSerialOutputWhoseCableIsPulledMidRunResumesWhenItIsPluggedBack)
{
    SerialLine line;
    StageRun run;
    UseNavigationAngles(run.o);
    SendAsciiToCom9(run.o, ASCII_STAGE_XFORM);
    EnsFileWriter ens(run.doc.m_deployFileName, "ENS");
    ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
    ASSERT_NE(run.Create(), 0u);
    ASSERT_TRUE(run.WaitForEnx(1));
    const std::string first = AsciiBlockOf(run.Enx()[0], run.o);
    EXPECT_EQ(line.pty.Receive(first.size(), REAL_WAIT_MS), first);

    line.pty.Unplug();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
        run.doc.m_evEnsReady.SetEvent();
    }
    ASSERT_TRUE(run.WaitForEnx(4));
    line.pty.Plug();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> log = run.doc.IoLogLines();
            return !log.empty() && log.back() == "XFORM: Ascii serial port open.\n";
        },
        REAL_WAIT_MS));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ens.Write(ShipEnsemble().Build()));
        run.doc.m_evEnsReady.SetEvent();
    }
    ASSERT_TRUE(run.WaitForEnx(6));

    const std::vector<Bytes> enx = run.Enx();
    // Ensemble 0 was sent before the break and 1 to 3 fell into it, so the text still to come is
    // that of 4 and 5.
    const std::string expected = AsciiBlockOf(enx[4], run.o) + AsciiBlockOf(enx[5], run.o);
    // Asks for one byte more than expected. Blocks held back for ensembles 1 to 3 and sent after
    // the reopening would show up as a surplus; a correct run uses up the 300 ms.
    EXPECT_EQ(line.pty.Receive(expected.size() + 1, 300), expected);
    ASSERT_TRUE(run.Stop());
    // One error line stands for three ensembles: after the first failed write nothing more is
    // logged until the port opens again.
    EXPECT_EQ(run.doc.IoLogLines(), (std::vector<std::string>{"Error in ensemble ASCII output: Input/output error",
                                                              "XFORM: Ascii serial port open.\n"}));
}
