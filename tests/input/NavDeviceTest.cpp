// The NMEA input thread against a sensor on a pseudo-terminal, a TCP
// connection and UDP datagrams: what it records, the time-stamp lines it
// adds per ping, and what it reports when the sensor misbehaves.

#include "input/NavDevice.h"

#include "core/EnsembleTimeRecord.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testsupport::FakeClock;
using testsupport::FakeRunDocument;
using testsupport::LoopbackSettings;
using testsupport::MessageBoxRecorder;
using testsupport::NmeaFeeder;
using testsupport::NmeaSentence;
using testsupport::PtyPair;
using testsupport::ScopedSerialPortMap;
using testsupport::SimradRecord;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::ReadFileText;
using testsupport::TempDir;
using testsupport::TestDayMs;
using testsupport::UdpPeer;
using testsupport::WaitUntil;

namespace {

// Fix quality 1 and a time of 12:00:00, so a PC clock at 12:00:03 gives the offset 3.00 in the
// stamp lines. The dollar sign and the checksum are added when it is sent.
const std::string kValidGga = "GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

enum class Link { Pty, Tcp, Udp };

void PrintTo(Link link, std::ostream* os)
{
    *os << (link == Link::Pty ? "pty" : link == Link::Tcp ? "tcp" : "udp");
}

// Test names in googletest may hold only letters, digits and underscores and must be unique within
// a suite, so each link gets a plain word.
std::string LinkName(const testing::TestParamInfo<Link>& info)
{
    switch (info.param) {
    case Link::Pty:
        return "Pty";
    case Link::Tcp:
        return "Tcp";
    default:
        return "Udp";
    }
}

// Runs a CNavDevice thread against a fake run document. A test picks a clock and options, starts
// the device on a link, sends bytes through the sink, pushes time stamps to the document's queue,
// and then compares the raw files, the I/O log, the message boxes and the posted states with what
// it expects. Options, noDataTimeoutMs and shownLines must be set before the start.
class NavDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The thread ends first, while the clock, the document and the links it works with still
        // exist.
        StopDevice();
        clock.reset();
    }

    // With a speedUp of 2.0 a delay of 3000 ms takes 1500 ms of real time. Call it before the
    // device starts, so that the thread runs on this clock from its first step.
    void UseClock(std::int64_t startWallMs, double speedUp)
    {
        clock = std::make_unique<FakeClock>(startWallMs, speedUp);
    }

    COptions& Options() { return doc.GetOptions(); }

    // Port 1 carries the position source.
    void PositionOnPort1()
    {
        Options().EnableGGASource = TRUE;
        // The options number ports from 1, while the serial and network arrays of the create
        // arguments are indexed from 0.
        Options().NmeaPortForGGASource = 1;
    }

    // Used both for the name handed to the device and for the paths the tests read back, so a
    // change here keeps the two in step.
    CDeployFileName DeployName(const std::string& folder) const
    {
        DeployFileNameParts parts;
        parts.directory = folder;
        parts.name = "Survey";
        // RawPath puts the raw file's own extension in place of this one.
        parts.extension = "ENR";
        parts.namingType = DEPLOY_NAME_COLLECT;
        parts.deploymentNumber = 1;
        return CDeployFileName(parts);
    }

    // An empty folder means the main one. The port must be 1 to 3, as it is not checked: port 2
    // takes kExt[1], "N2R".
    std::string RawPath(int port, const std::string& folder = "") const
    {
        static const char* const kExt[] = {"N1R", "N2R", "N3R"};
        CDeployFileName name = DeployName(folder.empty() ? dir.Dir() : folder);
        name.SetExtension(kExt[port - 1]);
        return name.BuildFullPath();
    }

    // Reads the file anew at each call, so a wait can poll it while the thread is still writing.
    std::string Raw(int port = 1) const { return ReadFileText(RawPath(port)); }

    // Makes two lines like `line` fill a raw file (after Args); the path of
    // port 1's second raw file.
    std::string RawFilesOfTwoLines(const std::string& line)
    {
        // Args sets this limit back to 1 MiB, so calling it afterwards would undo the change.
        // Lines sent later should be as long as `line`, or the file changes at another point.
        doc.m_nMaxFileSize = static_cast<UINT>(2 * line.size() + CNmeaFileIO::RECORD_SIZE);
        CDeployFileName name = DeployName(dir.Dir());
        name.SetExtension("N1R");
        // The first file of a sequence has number 0, so 1 names the second.
        name.SetSequenceNumber(1);
        return name.BuildFullPath();
    }

    // Needs the whole file to equal `expected`, so a stray or doubled byte lets the wait run out.
    // It returns at the first match, and bytes written after that go unseen.
    bool WaitForRaw(const std::string& expected, int port = 1, int ms = 5000)
    {
        return WaitUntil([&] { return Raw(port) == expected; }, ms);
    }

    // Fills in everything except a port: the caller adds a serial or network entry before Start.
    // It also sets the size limit on the document, since that is not one of the arguments.
    NavDeviceCreateArgs Args()
    {
        NavDeviceCreateArgs args;
        args.threadName = "NMEA_IN";
        args.ownerWnd = doc.GetNotifyWnd();
        args.stopEvent = doc.m_pStopEvent.get();
        args.doneEvent = &doc.m_evNmeaDone;
        // The extension is still ENR here; the device records under N1R, N2R or N3R with the same
        // folder, name and deployment number.
        args.rawFileName = DeployName(dir.Dir());
        args.backupDirectory = backupDir.Dir();
        args.document = &doc;
        doc.m_nMaxFileSize = 1 << 20;
        return args;
    }

    // A serial port 1 on a fresh pseudo-terminal, known as COM9.
    SerialPortSettings SerialOnPty()
    {
        // The pseudo-terminal and the name map are kept in the fixture because the port may be
        // opened again by its name after a timeout, long after this function has returned.
        pty = std::make_unique<PtyPair>();
        portMap = std::make_unique<ScopedSerialPortMap>("COM9=" + pty->SlavePath());
        SerialPortSettings settings;
        settings.m_strPortName = "COM9";
        settings.m_dwBaudRate = 115200;
        settings.m_dwInQueue = 2096;
        settings.m_dwOutQueue = 128;
        return settings;
    }

    // Creates the device and starts its thread. On failure the object is deleted and `device` is
    // null again, so StopDevice returns at once instead of waiting for a thread that does not run.
    bool Start(const NavDeviceCreateArgs& args)
    {
        device = new CNavDevice;
        // The fixture owns the object: it has to outlive its thread, because StopDevice deletes it
        // after the done event.
        device->SetAutoDelete(false);
        // Both values are handed over before Create, as the thread may use them as soon as it
        // runs.
        device->SetNoDataTimeout(noDataTimeoutMs);
        device->SetNumDisplayedOnErrRecovery(shownLines);
        if (device->Create(args))
            return true;
        delete device;
        device = nullptr;
        return false;
    }

    // Port 1 on the given link; `sink` leads to it.
    bool StartOn(Link link)
    {
        NavDeviceCreateArgs args = Args();
        if (link == Link::Pty) {
            // The pseudo-terminal is made here, before Start, so that the device finds something
            // to open behind COM9.
            args.serial[0] = SerialOnPty();
            if (!Start(args))
                return false;
            sink = NmeaFeeder::ToPty(*pty);
            return true;
        }
        if (link == Link::Tcp) {
            // The device is the client, so the listener must exist first: its port number goes
            // into the settings, and the connection can be accepted only once the device has
            // started.
            listener = std::make_unique<TcpListener>();
            args.network[0] = LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener->Port(), false,
                                               doc.m_pStopEvent.get(), &doc.m_evNmeaNetDone[0]);
            if (!Start(args))
                return false;
            tcpPeer = listener->Accept();
            // The device is already running at this point; returning false leaves it to TearDown
            // to stop.
            if (!tcpPeer.IsConnected())
                return false;
            sink = NmeaFeeder::ToTcp(tcpPeer);
            return true;
        }
        // Port 0 lets the system choose a free port, which is why the sink can be made only after
        // Start, when the device can tell which port it got.
        args.network[0] = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, false,
                                           doc.m_pStopEvent.get(), &doc.m_evNmeaNetDone[0]);
        if (!Start(args))
            return false;
        udpPeer = std::make_unique<UdpPeer>();
        sink = NmeaFeeder::ToUdp(*udpPeer, device->GetNetworkLocalPort(1));
        return sink != nullptr;
    }

    // Signals the stop, waits for the thread's done event and then deletes the object, in that
    // order because the thread still uses the object until it is done. Tests may call it early to
    // look at the final state; the call in TearDown then finds a null pointer and returns.
    void StopDevice()
    {
        if (!device)
            return;
        doc.m_pStopEvent->SetEvent();
        EXPECT_EQ(WaitForSingleObject(&doc.m_evNmeaDone, 10000), WAIT_OBJECT_0);
        delete device;
        device = nullptr;
    }

    // The time counts hundredths of a second since midnight: 4320125 is 43201.25 s, which the
    // stamp line shows as 120001.25, and 100 becomes 000001.00. The date is fixed, so each line
    // carries 20240305.
    void PushStamp(int ensemble, int hundredthsOfDay)
    {
        EnsembleTimeRecord record;
        record.ensembleNumber = ensemble;
        record.timeOfDay = hundredthsOfDay;
        record.year = 2024;
        record.month = 3;
        record.day = 5;
        BYTE bytes[EnsembleTimeRecord::SIZE] = {};
        record.Write(bytes);
        doc.m_timeStampQueue.Push(bytes, sizeof bytes);
    }

    // The I/O log lines in order, and whether `expected` occur among them in
    // that order.
    bool LogHas(const std::vector<std::string>& expected, int ms = 5000)
    {
        return WaitUntil(
            [&] {
                // A fresh copy at each look, because the thread goes on adding lines during the
                // wait.
                const std::vector<std::string> lines = doc.IoLogLines();
                auto at = lines.begin();
                for (const std::string& text : expected) {
                    at = std::find(at, lines.end(), text);
                    if (at == lines.end())
                        return false;
                    // Going past the match makes a text given twice need two lines in the log;
                    // otherwise {failed, failed} would be met by a single failure.
                    ++at;
                }
                return true;
            },
            ms);
    }

    std::string LogDump() const
    {
        std::ostringstream out;
        for (const std::string& line : doc.IoLogLines())
            out << line << "\n";
        return out.str();
    }

    // Without a posted state it returns -1 as a WPARAM, so a comparison fails in the ordinary way
    // and back() is not called on an empty list.
    WPARAM LastNavState()
    {
        const auto posted = doc.Notify().MessagesOf(WM_NAV_STATE);
        return posted.empty() ? static_cast<WPARAM>(-1) : posted.back().wParam;
    }

    // Looks through the whole history, unlike LastNavState, so a failure is still found after the
    // port has recovered and posted another state.
    bool NavStatePosted(WPARAM state)
    {
        for (const auto& m : doc.Notify().MessagesOf(WM_NAV_STATE))
            if (m.wParam == state)
                return true;
        return false;
    }

    TempDir dir;
    TempDir backupDir;
    std::unique_ptr<FakeClock> clock;
    FakeRunDocument doc;
    MessageBoxRecorder boxes;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<ScopedSerialPortMap> portMap;
    std::unique_ptr<TcpListener> listener;
    TcpPeer tcpPeer;
    std::unique_ptr<UdpPeer> udpPeer;
    // Sends through pty, tcpPeer or udpPeer, so it is of use only as long as that peer exists.
    NmeaFeeder::Sink sink;
    // Null unless a device was created successfully and has not yet been stopped.
    CNavDevice* device = nullptr;
    // Start hands these two to the device; changing them later has no effect on a running one.
    int noDataTimeoutMs = 0;
    int shownLines = 10;
};

class NavDeviceLinkTest : public NavDeviceTest, public ::testing::WithParamInterface<Link> {};

} // namespace

// Builds up the expected bytes step by step and compares the whole file after each step, which
// checks the place of the stamp lines among the sensor's bytes as well as their text.
TEST_P(NavDeviceLinkTest, RecordsEveryByteAndOneStampLinePerPingWithTheOffsetAfterAValidGga)
{
    UseClock(TestDayMs(12, 0, 3), 1.0);
    PositionOnPort1();
    // Stamps are held back until the ADCP runs, so without this the stamp lines would not be
    // written.
    doc.m_bAdcpRunning = true;
    ASSERT_TRUE(StartOn(GetParam())) << LogDump();

    NmeaFeeder feeder(sink);
    // The script mixes split sentences, different line ends, junk bytes, a wrong checksum and an
    // overlong line; all of it must reach the file unchanged.
    feeder.Sentence("HEHDT,123.4,T").SplitAt({4, 11});
    feeder.Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", "\r");
    feeder.Raw("\x01junk\xA0\n");
    // The same sentence as the later fix, differing in its checksum: it is recorded but must not
    // yield an offset.
    feeder.BadChecksum(kValidGga);
    feeder.LongLine(250);
    feeder.Sentence("HEHDT,124.0,T", "\n");
    ASSERT_TRUE(feeder.Send());
    std::string expected = feeder.ScriptBytes();
    // The sensor's bytes must be in the file before the stamp is pushed, or the stamp line could
    // land in the middle of them.
    ASSERT_TRUE(WaitForRaw(expected)) << LogDump();

    // No offset yet: the only GGA so far had a wrong checksum.
    PushStamp(1, 4320125);
    expected += "$PADCP,1,20240305,120001.25\r\n";
    EXPECT_EQ(WaitForSingleObject(&doc.m_evNmeaRawReady, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(WaitForRaw(expected)) << Raw();

    // The PC clock is 3 s ahead of the GPS time of the fix.
    clock->SetWallMs(TestDayMs(12, 0, 3));
    // The clock runs on at real speed, so it is set again right before the send; time spent on the
    // steps above would otherwise be added to the offset.
    NmeaFeeder fix(sink);
    fix.Sentence(kValidGga);
    ASSERT_TRUE(fix.Send());
    expected += fix.ScriptBytes();
    ASSERT_TRUE(WaitForRaw(expected)) << Raw();

    // Two stamps pushed together must still give one line each: 4320250 is 12:00:02.50 and 4320375
    // is 12:00:03.75, both followed by the offset 3.00.
    PushStamp(2, 4320250);
    PushStamp(3, 4320375);
    expected += "$PADCP,2,20240305,120002.50,3.00\r\n$PADCP,3,20240305,120003.75,3.00\r\n";
    EXPECT_TRUE(WaitForRaw(expected)) << Raw();
    EXPECT_EQ(LastNavState(), NAV_STATE_RUNNING) << LogDump();
}

INSTANTIATE_TEST_SUITE_P(Links, NavDeviceLinkTest, ::testing::Values(Link::Pty, Link::Tcp, Link::Udp), LinkName);

// On such a port a record is not written as it arrives: it is held until a stamp comes, and a
// newer record replaces it. Of the three sent first, only 0x92 is in the file, right before the
// line of ping 7.
TEST_F(NavDeviceTest, AnAttitudePortRecordsTheNewestSimradRecordBeforeEachStampLine)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    Options().HeadingSource = 9;
    Options().NMEAPortForHeadingSource = 1;
    // The test follows the port through the text of its log window, so it asks for far more than
    // the usual 10 lines.
    shownLines = 1000;
    doc.m_bAdcpRunning = true;
    ASSERT_TRUE(StartOn(Link::Tcp)) << LogDump();
    EXPECT_TRUE(doc.m_bNmeaNetRunning[0]);

    // The raw file cannot show that a record has arrived, since nothing is written before the next
    // stamp; the log window can.
    const auto waitShown = [&](const std::string& text) {
        return WaitUntil([&] { return doc.NmeaLogText().find(text) != std::string::npos; });
    };
    NmeaFeeder first(sink);
    first.Simrad(0x90, 100, -200, 5, 1000).Simrad(0x91, 110, -210, 6, 1100).Simrad(0x92, 120, -220, 7, 1200);
    // Cuts the stream inside the first record, so the port has to put a record together from two
    // pieces.
    first.SplitAt({3});
    ASSERT_TRUE(first.Send());
    ASSERT_TRUE(waitShown("NMEA 1 - 0x9092    120   -220      7   1200\r\n")) << doc.NmeaLogText();

    PushStamp(7, 4320000);
    std::string expected = SimradRecord(0x92, 120, -220, 7, 1200) + "$PADCP,7,20240305,120000.00\r\n";
    ASSERT_TRUE(WaitForRaw(expected)) << Raw().size();

    // A ping without a new record gets its stamp line alone.
    PushStamp(8, 4320100);
    expected += "$PADCP,8,20240305,120001.00\r\n";
    ASSERT_TRUE(WaitForRaw(expected)) << Raw().size();

    NmeaFeeder second(sink);
    second.Simrad(0x93, -5, 5, 0, 35999);
    ASSERT_TRUE(second.Send());
    // The record must have been taken in before the stamp is pushed, or ping 9 would get its line
    // alone, as ping 8 did.
    ASSERT_TRUE(waitShown("0x9093"));
    PushStamp(9, 4320200);
    expected += SimradRecord(0x93, -5, 5, 0, 35999) + "$PADCP,9,20240305,120002.00\r\n";
    EXPECT_TRUE(WaitForRaw(expected)) << Raw().size();
}

// The ADCP flag is left off at first. The stamp must stay in the queue during that time and be
// neither written nor dropped.
TEST_F(NavDeviceTest, WritesNothingAndWaitsForTheAdcpWhileItIsNotRunning)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    ASSERT_TRUE(StartOn(Link::Pty));
    NmeaFeeder feeder(sink);
    feeder.Sentence("HEHDT,1.0,T");
    ASSERT_TRUE(feeder.Send());
    ASSERT_TRUE(WaitForRaw(feeder.ScriptBytes()));

    PushStamp(1, 100);
    EXPECT_EQ(WaitForSingleObject(&doc.m_evNmeaRawReady, 300), WAIT_TIMEOUT);
    EXPECT_EQ(Raw(), feeder.ScriptBytes());

    // The stamp pushed earlier now gets its line, although no new one was pushed.
    doc.m_bAdcpRunning = true;
    EXPECT_TRUE(WaitForRaw(feeder.ScriptBytes() + "$PADCP,1,20240305,000001.00\r\n"));
}

TEST_F(NavDeviceTest, WithRecordingDisabledWritesNoFileButStillSignalsEachBatchOfStamps)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    doc.m_bAdcpRunning = true;
    NavDeviceCreateArgs args = Args();
    args.noRecord = true;
    args.serial[0] = SerialOnPty();
    ASSERT_TRUE(Start(args));
    NmeaFeeder feeder(NmeaFeeder::ToPty(*pty));
    feeder.Sentence("HEHDT,1.0,T");
    ASSERT_TRUE(feeder.Send());
    // With no raw file to look at, the log window is what shows that the sentence has arrived.
    ASSERT_TRUE(WaitUntil([&] { return doc.NmeaLogText().find("HEHDT") != std::string::npos; }));

    PushStamp(1, 100);
    EXPECT_EQ(WaitForSingleObject(&doc.m_evNmeaRawReady, 5000), WAIT_OBJECT_0);
    // Stopping first means the thread can no longer create a file or log a line after the checks.
    StopDevice();
    EXPECT_TRUE(dir.FileNames().empty());
    // Even the message about opening the serial port, which a recording device logs, must be
    // absent.
    EXPECT_TRUE(doc.IoLogLines().empty());
}

TEST_F(NavDeviceTest, DualFoldersRecordTheSameBytesTwice)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    doc.m_bAdcpRunning = true;
    NavDeviceCreateArgs args = Args();
    // Args has already named the backup folder; this flag is what turns the second recording on.
    args.backup = true;
    args.serial[0] = SerialOnPty();
    ASSERT_TRUE(Start(args));
    NmeaFeeder feeder(NmeaFeeder::ToPty(*pty));
    feeder.Sentence("HEHDT,1.0,T");
    ASSERT_TRUE(feeder.Send());
    ASSERT_TRUE(WaitForRaw(feeder.ScriptBytes()));
    PushStamp(1, 100);
    const std::string expected = feeder.ScriptBytes() + "$PADCP,1,20240305,000001.00\r\n";
    ASSERT_TRUE(WaitForRaw(expected));
    EXPECT_EQ(ReadFileText(RawPath(1, backupDir.Dir())), expected);
}

namespace {

struct StatusCase {
    const char* name;
    int expectedKind; // of port 1 by the options
    // Sent one after the other, each once the port has logged the text of
    // the one before.
    std::vector<std::string> pieces;
    // The test indexes the texts by piece, so fewer texts than pieces would run past the end. The
    // last piece may have several.
    std::vector<std::string> texts; // one per piece at least
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string StatusCaseName(const testing::TestParamInfo<StatusCase>& info)
{
    return info.param.name;
}

// Differs from kValidGga only in the fix quality, 0 for no fix, so the sentence is well formed and
// its checksum right, yet the port must report it as invalid.
const std::string kNoFix = "GPGGA,120000.00,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,";

class NavDeviceStatusTest : public NavDeviceTest, public ::testing::WithParamInterface<StatusCase> {};

} // namespace

TEST_P(NavDeviceStatusTest, ReportsWhatTheSensorSends)
{
    const StatusCase& c = GetParam();
    // Four times real speed, so that waits the port measures by this clock pass sooner.
    UseClock(TestDayMs(12, 0, 0), 4.0);
    if (c.expectedKind == NMEA_DATA_SIMRAD) {
        Options().TiltSource = 7;
        Options().NMEAPortForTiltSource = 1;
    } else {
        PositionOnPort1();
    }
    ASSERT_TRUE(StartOn(Link::Pty));
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        ASSERT_TRUE(pty->Send(c.pieces[i]));
        // The next piece comes once the port has looked at this one and
        // said so, however long that takes on a busy machine.
        if (i + 1 < c.pieces.size()) {
            // The braces make a vector from two iterators: after piece 0 it holds the first text,
            // after piece 1 the first two.
            ASSERT_TRUE(LogHas({c.texts.begin(), c.texts.begin() + static_cast<std::ptrdiff_t>(i) + 1})) << LogDump();
        }
    }
    EXPECT_TRUE(LogHas(c.texts)) << LogDump();
    // The state is posted just after the text is logged.
    EXPECT_TRUE(WaitUntil([&] { return NavStatePosted(NAV_STATE_FAILED); }));
}

// Log lines are compared whole, so the texts must keep the exact wording and spelling the device
// logs. In each case the first text tells of a failure, which is why the test looks for
// NAV_STATE_FAILED at any point in the history.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavDeviceStatusTest,
    ::testing::Values(
        StatusCase{"UnrecognizableThenSentences",
                   NMEA_DATA_TEXT,
                   {std::string(300, 'x'), NmeaSentence("HEHDT,1.0,T")},
                   {"NMEA 1 - Receiving unrecognizable data", "NMEA 1 - Receving correct type of data"}},
        StatusCase{"SimradOnASentencePort",
                   NMEA_DATA_TEXT,
                   {SimradRecord(0x90, 1, 2, 3, 4) + SimradRecord(0x90, 1, 2, 3, 5)},
                   {"NMEA 1 - Receiving unexpected type of data"}},
        StatusCase{"SentencesOnASimradPort",
                   NMEA_DATA_SIMRAD,
                   {NmeaSentence("HEHDT,1.0,T")},
                   {"NMEA 1 - Receiving unexpected type of data"}},
        StatusCase{"InvalidThenValidGga",
                   NMEA_DATA_TEXT,
                   {NmeaSentence(kNoFix), NmeaSentence(kValidGga)},
                   {"NMEA 1 - Invalid GGA data", "NMEA 1 - Receving valid GGA data"}}),
    StatusCaseName);

namespace {

struct SilenceCase {
    Link link;
    // What the port logs when it is opened or restarted, without the "NMEA 1 - " in front.
    const char* reopened;
};

void PrintTo(const SilenceCase& c, std::ostream* os)
{
    *os << c.reopened;
}

class NavDeviceSilenceTest : public NavDeviceTest, public ::testing::WithParamInterface<SilenceCase> {};

} // namespace

TEST_P(NavDeviceSilenceTest, ASilentPortTimesOutAndIsOpenedAgain)
{
    // At twenty times real speed the timeout of 2000 ms is over in about 100 ms.
    UseClock(TestDayMs(12, 0, 0), 20.0);
    PositionOnPort1();
    noDataTimeoutMs = 2000;
    ASSERT_TRUE(StartOn(GetParam().link));
    NmeaFeeder feeder(sink);
    feeder.Sentence("HEHDT,1.0,T");
    ASSERT_TRUE(feeder.Send());
    ASSERT_TRUE(WaitForRaw(feeder.ScriptBytes()));

    const std::string reopened = std::string("NMEA 1 - ") + GetParam().reopened;
    // The same text is expected on both sides of the timeout line: once from the start, and once
    // more because the port was opened again.
    EXPECT_TRUE(LogHas({reopened, "NMEA 1 - Timeout; check communication and power cables!", reopened})) << LogDump();
    EXPECT_TRUE(NavStatePosted(NAV_STATE_FAILED));
}

INSTANTIATE_TEST_SUITE_P(Links, NavDeviceSilenceTest,
                         ::testing::Values(SilenceCase{Link::Pty, "Opening serial port... Successful"},
                                           SilenceCase{Link::Tcp, "Data gathering cycle restarted."}),
                         [](const testing::TestParamInfo<SilenceCase>& info) {
                             // The texts in `reopened` hold spaces and dots, which a test name may
                             // not contain, so the name comes from the link.
                             return info.param.link == Link::Pty ? std::string("Pty") : std::string("Tcp");
                         });

TEST_F(NavDeviceTest, AVanishedSerialDeviceFailsToOpenEveryRetryAndStillStopsAtOnce)
{
    UseClock(TestDayMs(12, 0, 0), 2.0);
    PositionOnPort1();
    noDataTimeoutMs = 200;
    ASSERT_TRUE(StartOn(Link::Pty));
    // The port must have been open once before its device goes; otherwise the test would cover a
    // port that never opened.
    ASSERT_TRUE(LogHas({"NMEA 1 - Opening serial port... Successful"}));
    pty.reset(); // the device node goes with it

    const std::string failed = "NMEA 1 - Opening serial port... *** FAILED ***";
    // Two failures in a row show that the port tries again after the first.
    ASSERT_TRUE(LogHas({failed, failed}, 10000)) << LogDump();
    EXPECT_EQ(LastNavState(), NAV_STATE_FAILED);

    // Inside the retry delay of 3000 ms (1500 ms of real time here).
    doc.m_pStopEvent->SetEvent();
    // The limit of 1000 ms is shorter than the 1500 ms the retry delay lasts, so the wait succeeds
    // only if the stop cuts that delay short. StopDevice would not show this, as it allows 10 s.
    ASSERT_EQ(WaitForSingleObject(&doc.m_evNmeaDone, 1000), WAIT_OBJECT_0);
    delete device;
    // Keeps TearDown from waiting for the thread and deleting the object a second time.
    device = nullptr;
}

TEST_F(NavDeviceTest, ABurstIsRecordedWholeWhileProcessingIsSkipped)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    ASSERT_TRUE(StartOn(Link::Tcp));
    NmeaFeeder warmUp(sink);
    // One recorded line proves the connection is up, so that the burst meets a port already at
    // work.
    warmUp.Sentence("HEHDT,0.5,T");
    ASSERT_TRUE(warmUp.Send());
    ASSERT_TRUE(WaitForRaw(warmUp.ScriptBytes()));

    std::string burst;
    for (int i = 0; burst.size() < 20000; ++i)
        burst += NmeaSentence("HEHDT," + std::to_string(i % 360) + ".0,T");
    // Sent in one piece, to arrive faster than the port can process it line by line. Processing
    // may be skipped, but the recorded bytes must still be complete.
    ASSERT_TRUE(tcpPeer.Send(burst));
    EXPECT_TRUE(WaitForRaw(warmUp.ScriptBytes() + burst)) << Raw().size();
    EXPECT_TRUE(LogHas({"NMEA 1 - Receiving too much data - Skipping some processing",
                        "NMEA 1 - Resuming full data processing"}))
        << LogDump();
}

namespace {

// The lines of a raw NMEA file, each with its end.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // Without a further line end, find gives npos and the minimum falls back to the last
        // character, so an unfinished last line is kept: "a\nb" gives "a\n" and "b". Empty text
        // does not enter the loop, so size() - 1 cannot wrap around.
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

} // namespace

TEST_F(NavDeviceTest, AfterAFullDiskTheLogCountsTheLinesMissingFromTheRawFile)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    doc.m_bAdcpRunning = true;
    ASSERT_TRUE(StartOn(Link::Pty));
    NmeaFeeder before(sink);
    before.Sentence("HEHDT,0.5,T");
    ASSERT_TRUE(before.Send());
    ASSERT_TRUE(WaitForRaw(before.ScriptBytes()));
    // Collects all that should have been recorded, in order, including the stamp lines; the file
    // is checked against it at the end.
    std::string sent = before.ScriptBytes();
    {
        // The disk is full. A burst fills the port's buffer again and again,
        // so that whole buffers of lines fail at once, and pings give their
        // time stamps.
        testsupport::ScopedFileSizeLimit disk(Raw().size());
        std::string burst;
        for (int i = 0; burst.size() < 12000; ++i)
            burst += NmeaSentence("HEHDT," + std::to_string(i % 360) + ".0,T");
        ASSERT_TRUE(pty->Send(burst));
        sent += burst;
        // The burst must have left the pseudo-terminal before the stamps are pushed, to match the
        // order in which `sent` lists them.
        ASSERT_TRUE(pty->WaitReadByProgram());
        for (int n = 1; n <= 3; ++n) {
            PushStamp(n, 100 * n);
            // The event comes even though the stamp line could not be written, so processing that
            // waits for it is not held up by a full disk.
            ASSERT_EQ(WaitForSingleObject(&doc.m_evNmeaRawReady, 5000), WAIT_OBJECT_0);
            // n stands for 100 * n hundredths, thus n seconds; the five zeros in front are right
            // only while n has one digit.
            sent += "$PADCP," + std::to_string(n) + ",20240305,00000" + std::to_string(n) + ".00\r\n";
        }
        // The size limit equals the length of the file, so not even part of a line may have been
        // added.
        EXPECT_EQ(Raw(), before.ScriptBytes());
    }
    // Room again: what the port still held and the next line go in.
    NmeaFeeder after(sink);
    after.Sentence("HEHDT,9.5,T");
    ASSERT_TRUE(after.Send());
    sent += after.ScriptBytes();
    const std::string& next = after.ScriptBytes();
    // How many lines were lost is not known beforehand, so the wait looks only for the newest line
    // at the end of the file.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string raw = Raw();
        return raw.size() >= next.size() && raw.compare(raw.size() - next.size(), next.size(), next) == 0;
    })) << Raw().size();

    // The file holds whole lines of those sent, in their order; the log
    // tells how many of them are missing.
    const std::vector<std::string> sentLines = LinesOf(sent);
    const std::vector<std::string> rawLines = LinesOf(Raw());
    auto from = sentLines.begin();
    for (const std::string& line : rawLines) {
        // Searching on from the previous match checks that the file's lines occur in `sent` in the
        // same order. Headings repeat after 360 lines, so stepping past each match is needed to
        // keep a repeated line from counting twice.
        from = std::find(from, sentLines.end(), line);
        ASSERT_NE(from, sentLines.end()) << line;
        ++from;
    }
    // Cannot wrap below zero: the loop above has matched each line of the file with a different
    // line sent.
    const std::size_t missing = sentLines.size() - rawLines.size();
    EXPECT_GT(missing, 100u);
    const std::string path = RawPath(1);
    EXPECT_TRUE(LogHas({"Error while writing file \"" + path + "\"!",
                        "Writing file \"" + path + "\" again: " + std::to_string(missing) +
                            " records were not written."}))
        << LogDump();
    const std::vector<std::string> log = doc.IoLogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("Error while writing file", 0) == 0; }),
              1);
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// A raw file full to its size whose next file cannot be made: the line of
// that moment is lost, logged once as a failed write of the file the thread
// stays on, and counted once the next file takes the line after it.
TEST_F(NavDeviceTest, ALineLostAtAFileChangeIsLoggedOnceAndCounted)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    NavDeviceCreateArgs args = Args();
    args.serial[0] = SerialOnPty();
    // Called after Args, which would reset the size limit. The headings 100.0 to 103.0 have equal
    // lengths, so the file is full after exactly two lines.
    const std::string next = RawFilesOfTwoLines(NmeaSentence("HEHDT,100.0,T"));
    std::filesystem::create_directory(next);
    ASSERT_TRUE(Start(args));
    sink = NmeaFeeder::ToPty(*pty);
    // Returns the bytes sent, or an empty string if sending failed, which makes the comparisons
    // that use it fail.
    const auto send = [&](int n) {
        NmeaFeeder feeder(sink);
        feeder.Sentence("HEHDT," + std::to_string(100 + n) + ".0,T");
        return feeder.Send() ? feeder.ScriptBytes() : std::string();
    };
    std::string first = send(0);
    first += send(1);
    ASSERT_TRUE(WaitForRaw(first)) << LogDump();
    send(2);
    const std::string path = RawPath(1);
    ASSERT_TRUE(LogHas({"Error while writing file \"" + path + "\"!"})) << LogDump();
    std::filesystem::remove(next);
    const std::string later = send(3);
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(next) == later; }, 5000)) << ReadFileText(next);
    EXPECT_TRUE(LogHas({"Error while writing file \"" + path + "\"!",
                        "Writing file \"" + path + "\" again: 1 record was not written."}))
        << LogDump();
    EXPECT_EQ(Raw(), first);
}

// The next raw file cannot be made until Stop, while the sensor sends more
// than the port's buffer holds: each pass loses the line it takes, the
// buffer fills meanwhile, and what it holds at Stop is lost too. Every line
// sent after the file filled is told as lost.
TEST_F(NavDeviceTest, LinesStillHeldAtStopWhileTheRawFileCannotBeWrittenAreCounted)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    NavDeviceCreateArgs args = Args();
    args.serial[0] = SerialOnPty();
    const std::string line = NmeaSentence("HEHDT,100.0,T");
    const std::string next = RawFilesOfTwoLines(line);
    dir.Fifo(std::filesystem::path(next).filename().string());
    testsupport::FifoOpenGuard guard(next);
    ASSERT_TRUE(Start(args));
    ASSERT_TRUE(pty->Send(line + line));
    // The file must be full before the burst starts, so that each line of the burst needs the next
    // file and is lost. This is what lets `lines` be the exact count.
    ASSERT_TRUE(WaitForRaw(line + line)) << LogDump();

    std::string burst;
    int lines = 0;
    // Two and a half times the port's buffer, so the buffer cannot hold the burst at once and
    // lines are lost both during the run and at the stop.
    for (; burst.size() < 5 * CNavDevice::BUFFER_SIZE / 2; ++lines)
        burst += NmeaSentence("HEHDT," + std::to_string(lines % 360) + ".0,T");
    ASSERT_TRUE(pty->Send(burst));
    // Bytes still in the pseudo-terminal at the stop would not have reached the device and would
    // be missing from its count.
    ASSERT_TRUE(pty->WaitReadByProgram());
    StopDevice();

    const std::string path = RawPath(1);
    EXPECT_EQ(Raw(), line + line);
    // Writing did not resume, so the count comes with the closing of the file instead of a message
    // that the file is being written again.
    EXPECT_TRUE(LogHas({"Error while writing file \"" + path + "\"!",
                        "Closing file \"" + path + "\": " + std::to_string(lines) + " records were not written."}))
        << LogDump();
    EXPECT_EQ(guard.Stop(), "");
}

namespace {

struct CreateFailureCase {
    const char* name;
    int port;
    // Selects what the test breaks; everything else about the port is set up so that it can be
    // opened.
    const char* problem; // "raw", "backup", "serial" or "network"
    std::string text;    // without the path
};

void PrintTo(const CreateFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class NavDeviceCreateTest : public NavDeviceTest, public ::testing::WithParamInterface<CreateFailureCase> {};

} // namespace

TEST_P(NavDeviceCreateTest, FailsWithItsMessageAndLeavesNothingOpen)
{
    const CreateFailureCase& c = GetParam();
    const std::string problem = c.problem;
    NavDeviceCreateArgs args = Args();
    const int i = c.port - 1;
    // Stays empty for the serial and network cases, whose messages name no output file.
    std::string path;
    // Holds a port open for the network case: the device is told to serve on the same port, which
    // is taken.
    TcpListener busy;
    if (problem == "serial") {
        portMap = std::make_unique<ScopedSerialPortMap>("COM9=" + dir.File("no-such-device"));
        args.serial[i] = SerialPortSettings{};
        args.serial[i]->m_strPortName = "COM9";
    } else if (problem == "network") {
        args.network[i] = LoopbackSettings(CONNECTION_TCP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, busy.Port(), false,
                                           doc.m_pStopEvent.get(), &doc.m_evNmeaNetDone[i]);
    } else {
        // A UDP port chosen by the system can be opened, which leaves the output file as the
        // reason for the failure.
        args.network[i] = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, false,
                                           doc.m_pStopEvent.get(), &doc.m_evNmeaNetDone[i]);
        if (problem == "raw") {
            args.rawFileName = DeployName(dir.Dir() + "missing/");
            path = RawPath(c.port, dir.Dir() + "missing/");
        } else {
            args.backup = true;
            args.backupDirectory = dir.Dir() + "missing/";
            path = RawPath(c.port, args.backupDirectory);
        }
    }

    EXPECT_FALSE(Start(args));
    std::string expected = path.empty() ? c.text : c.text + "\n'" + path + "'";
    if (problem == "serial")
        expected += "\n" + dir.File("no-such-device") + ": " + std::strerror(ENOENT);
    // Comparing the whole list also checks that a single box was shown.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{expected + "\nCheck options and restart."});
    EXPECT_FALSE(doc.m_bNmeaNetRunning[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavDeviceCreateTest,
    ::testing::Values(CreateFailureCase{"NavRaw", 1, "raw", "Could not open Nav output file! [stat=2]"},
                      CreateFailureCase{"RphBackup", 2, "backup", "Could not open backup RPH output file! [stat=2]"},
                      CreateFailureCase{"Nmea3Raw", 3, "raw", "Could not open NMEA 3 output file! [stat=2]"},
                      CreateFailureCase{"NavSerial", 1, "serial", "Can't open Nav serial port!"},
                      CreateFailureCase{"Port3Network", 3, "network", "Can't initialize 3 ethernet!"}),
    [](const testing::TestParamInfo<CreateFailureCase>& info) { return std::string(info.param.name); });

// A serial port whose device does not open says, after the words of every
// failed open, which device its name maps to and the system's cause: in the
// box before the advice, and in the I/O log.
TEST_F(NavDeviceTest, ASerialPortThatDoesNotOpenNamesItsDeviceAndTheCause)
{
    const char* const kinds[] = {"Nav", "RPH", "3"};
    for (int port = 1; port <= 3; ++port) {
        const testsupport::UnopenableDevice& device = testsupport::kUnopenableDevices[port - 1];
        SCOPED_TRACE(std::string(kinds[port - 1]) + " on a " + device.name + " device");
        const std::string path = testsupport::MakeUnopenableDevice(dir, device, "device" + std::to_string(port));
        // The mapping lasts for one pass of the loop, so each port gets COM4 with its own device
        // behind it.
        ScopedSerialPortMap map("COM4=" + path);
        NavDeviceCreateArgs args = Args();
        args.serial[port - 1] = SerialPortSettings{};
        args.serial[port - 1]->m_strPortName = "COM4";
        boxes.Clear();
        // The document and its log are shared by the three passes, so the lines already there are
        // skipped in the check below.
        const std::size_t logged = doc.IoLogLines().size();

        EXPECT_FALSE(Start(args));
        const std::string expected = std::string("Can't open ") + kinds[port - 1] + " serial port!\n" + path + ": " +
                                     std::strerror(device.error);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{expected + "\nCheck options and restart."});
        const std::vector<std::string> log = doc.IoLogLines();
        // Exactly one new line is expected, and it lacks the advice to check the options, which
        // belongs to the box.
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logged), log.end()),
                  std::vector<std::string>{expected});
    }
}

TEST_F(NavDeviceTest, ASimulatedPortReplaysItsFileOverAndOver)
{
    UseClock(TestDayMs(12, 0, 0), 1.0);
    PositionOnPort1();
    const std::string replay = NmeaSentence("HEHDT,1.0,T") + NmeaSentence(kValidGga);
    Options().NMEAFakeDataEnable = TRUE;
    Options().NMEAFakeDataFilename = dir.Write("SimNav.nmr", replay);
    NavDeviceCreateArgs args = Args();
    args.serial[0] = SerialPortSettings{};
    args.serial[0]->m_strPortName = "COM1";
    ASSERT_TRUE(Start(args)) << LogDump();

    // The replay has no end, so the file may already be longer than three rounds when it is read;
    // the check therefore compares just that much from its start.
    ASSERT_TRUE(WaitUntil([&] { return Raw().size() >= 3 * replay.size(); })) << LogDump();
    EXPECT_EQ(Raw().substr(0, 3 * replay.size()), replay + replay + replay);
    EXPECT_EQ(LastNavState(), NAV_STATE_SIMULATED);
}
