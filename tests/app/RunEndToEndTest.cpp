// Whole runs of the collect and reprocess documents: the fake instrument on
// COM1 (or over UDP) and a navigation sensor on COM2, pseudo-terminals,
// through every stage to the recording files, then a reprocessing run over
// the recording.

#include "tests/app/RunTestSupport.h"
#include "tests/app/RunPeers.h"

#include "app/LogWnd.h"
#include "app/processing/AsciiOutput.h"
#include "core/VariableLeader.h"
#include "input/NavFileRecord.h"
#include "options/SerialPortList.h"
#include "platform/StringTable.h"
#include "tests/support/AsciiBlocks.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

using runtest::EnsembleTimes;
using runtest::ExpectedAverages;
using runtest::RunFixture;
using runtest::RunOver;
using testsupport::Bytes;
using testsupport::FakeInstrument;
using testsupport::NmeaFeeder;
using testsupport::ProcessEventsUntil;
using testsupport::PtyPair;
using testsupport::ReplyFault;
using testsupport::ReadFileText;
using testsupport::ScopedSerialPortMap;

namespace {

constexpr double SHORT_INTERVAL_S = 4.0;
constexpr double LONG_INTERVAL_S = 10.0;

// A name of deployment "Survey": collected, or reprocessed with a number.
CDeployFileName RunName(const std::string& folder, const std::string& extension, int deployment = 1,
                        int reprocess = -1)
{
    return runtest::SurveyName(folder, extension, deployment, reprocess);
}

std::size_t CountOf(const CDeployFileName& name)
{
    return testsupport::ReadEnsembles(name).size();
}

std::size_t NavRecords(const CDeployFileName& name)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(name.BuildFullPath(), error);
    return error ? 0 : static_cast<std::size_t>(size / NavFileRecord::SIZE);
}

// A raw NMEA file split into what the sensor sent and the number of the
// program's own time-stamp lines.
std::pair<std::string, std::size_t> SplitRawNmea(const std::string& raw)
{
    std::string sensor;
    std::size_t stamps = 0;
    std::size_t at = 0;
    while (at < raw.size()) {
        std::size_t end = raw.find('\n', at);
        end = end == std::string::npos ? raw.size() : end + 1;
        if (raw.compare(at, 6, "$PADCP") == 0)
            ++stamps;
        else
            sensor.append(raw, at, end - at);
        at = end;
    }
    return {sensor, stamps};
}

std::vector<DWORD> EnsembleNumbers(const CDeployFileName& name)
{
    std::vector<DWORD> numbers;
    for (const Bytes& bytes : testsupport::ReadEnsembles(name)) {
        CEns ens;
        testsupport::LoadEnsemble(ens, bytes);
        CVariableLeader leader(TRUE);
        ens >> leader;
        numbers.push_back(leader.GetEnsembleNumber());
    }
    return numbers;
}

class RunEndToEndTest : public RunFixture {
protected:
    ~RunEndToEndTest() override
    {
        if (m_feeder)
            m_feeder->Stop();
    }

    // A fresh instrument on COM1 that answers its first `ensembles` pings;
    // `adcpMissing` replaces its line with a device that does not exist;
    // `com3` is the device of COM3, by default one that is gone.
    void Connect(int ensembles, bool adcpMissing = false, const std::string& com3 = "")
    {
        m_instrument.reset();
        m_portMap.reset();
        m_adcpLine = std::make_unique<PtyPair>();
        if (!m_nmeaLine)
            m_nmeaLine = std::make_unique<PtyPair>();
        const std::string adcpDevice = adcpMissing ? m_data.File("no-such-device") : m_adcpLine->SlavePath();
        // COM3 is listed but its device is gone, as an adapter pulled out.
        m_portMap = std::make_unique<ScopedSerialPortMap>("COM1=" + adcpDevice + ":COM2=" + m_nmeaLine->SlavePath() +
                                                          ":COM3=" + (com3.empty() ? m_data.File("no-such-port") : com3));
        m_instrument = std::make_unique<FakeInstrument>(*m_adcpLine);
        AnswerPings(ensembles);
    }

    // A fresh instrument on a UDP port of its own that announces itself to
    // the program's `linkPort`; the navigation sensor stays on COM2.
    void ConnectUdp(std::uint16_t linkPort, int ensembles, std::set<DWORD> silent)
    {
        m_instrument.reset();
        m_portMap.reset();
        m_nmeaLine = std::make_unique<PtyPair>();
        m_portMap = std::make_unique<ScopedSerialPortMap>("COM2=" + m_nmeaLine->SlavePath());
        m_instrument = FakeInstrument::UdpOnOwnPort(linkPort);
        AnswerPings(ensembles, std::move(silent));
    }

    // The instrument is a Caspen answering its first `ensembles` pings but
    // the silent ones.
    void AnswerPings(int ensembles, std::set<DWORD> silent = {})
    {
        m_instrument->SetIdentity("Caspen");
        m_answered = 0;
        m_instrument->SetEnsembleSource([this, ensembles, silent](DWORD number) {
            if (number > static_cast<DWORD>(ensembles) || silent.count(number))
                return Bytes();
            ++m_answered;
            testsupport::EnsembleOptions o;
            o.bins = 6;
            testsupport::EnsembleFactory f(o);
            f.EnsembleNumber(number);
            return f.Build();
        });
    }

    // A sensor on COM2 giving position, velocity and heading.
    void StartSensor()
    {
        m_feeder = std::make_unique<NmeaFeeder>(NmeaFeeder::ToPty(*m_nmeaLine));
        m_feeder->Sentence("GPGGA,120000.00,6000.0000,N,00500.0000,E,1,08,1.0,10.0,M,40.0,M,,")
            .Sentence("GPVTG,45.0,T,,M,5.0,N,9.3,K")
            .Sentence("HEHDT,45.0,T");
        m_feeder->SetInterval(5);
        m_feeder->Start(0, 120000);
    }

    void CollectOptions(COptions& o) const { runtest::RunPeers::CollectOptions(o, m_data.Dir(), m_backup.Dir()); }

    static bool NmeaPortOpen(CSerialDoc* doc) { return runtest::NmeaPortOpen(doc); }

    // Go with `pings` ensembles recorded into `dir`, the sensor sending:
    // the collecting document, or null (with the failure added) when the
    // run did not start cleanly. `beforeSensor` runs between Go and the
    // sensor's start, while no ensemble can be screened for want of
    // navigation.
    CSerialDoc* StartCollection(const std::string& dir, int pings, const std::function<void()>& beforeSensor = {})
    {
        Connect(pings);
        CSerialDoc* doc = NewCollect();
        if (!doc) {
            ADD_FAILURE() << "no collect document";
            return nullptr;
        }
        runtest::RunPeers::CollectOptions(*doc->m_pOptions, dir, m_backup.Dir());
        doc->OnConnect();
        if (!m_boxes.Texts().empty() || !doc->IsConnected() || !NmeaPortOpen(doc)) {
            ADD_FAILURE() << "Go failed: " << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
            return nullptr;
        }
        if (beforeSensor)
            beforeSensor();
        StartSensor();
        return doc;
    }

    // What the recording holds, as far as the run must settle before Stop.
    auto Recorded(int deployment = 1) const
    {
        const auto [sensor, stamps] = SplitRawNmea(ReadFileText(RunName(m_data.Dir(), "N1R", deployment).BuildFullPath()));
        return std::make_tuple(CountOf(RunName(m_data.Dir(), "ENR", deployment)),
                               CountOf(RunName(m_data.Dir(), "ENS", deployment)),
                               CountOf(RunName(m_data.Dir(), "ENX", deployment)), sensor, stamps,
                               NavRecords(RunName(m_data.Dir(), "NMS", deployment)));
    }

    // Waits until the recording satisfies `done` and stays unchanged for a
    // while (many ping periods of the program clock).
    template <class Done>
    bool Settles(Done done)
    {
        auto last = Recorded();
        auto since = std::chrono::steady_clock::now();
        return ProcessEventsUntil(
            [&] {
                const auto now = Recorded();
                if (now != last) {
                    last = now;
                    since = std::chrono::steady_clock::now();
                    return false;
                }
                return done(now) && std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
            },
            std::chrono::seconds(60));
    }

    void ExpectIdleAfterStop(CSerialDoc* doc)
    {
        // Every thread ended within its wait.
        EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_IDLE);
        EXPECT_EQ(m_main.m_nNavState, INPUT_STATE_IDLE);
        EXPECT_FALSE(doc->HasLiveThreads());
        EXPECT_FALSE(doc->IsConnected());
        EXPECT_FALSE(doc->m_bStopRequested);
        EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_TIMEOUT);
        EXPECT_EQ(doc->m_pIoLog, nullptr);
    }

    std::unique_ptr<PtyPair> m_adcpLine;
    std::unique_ptr<PtyPair> m_nmeaLine;
    std::unique_ptr<ScopedSerialPortMap> m_portMap;
    std::unique_ptr<FakeInstrument> m_instrument;
    std::unique_ptr<NmeaFeeder> m_feeder;
    std::atomic<int> m_answered{0};
};

// The whole run as it stands, and with the ASCII output of the raw or the
// transformation stage on a serial port that does not exist: that output
// alone is lost, and tried again while the run records.
struct WholeRunCase {
    const char* name;
    int asciiStage; // the stage whose ASCII output is missing; -1: none
    const char* shownAtGo;
};

const WholeRunCase WHOLE_RUN_CASES[] = {
    {"Off", -1, ""},
    {"XformOnAMissingPort", ASCII_STAGE_XFORM, "XFORM: Can't open ascii serial port!"},
    {"RawOnAMissingPort", ASCII_STAGE_ADCP, "ADCP: Can't open ascii serial port!"},
};

class WholeRunTest : public RunEndToEndTest, public ::testing::WithParamInterface<WholeRunCase> {
protected:
    WholeRunTest()
    {
        if (AsciiPortMissing())
            m_lister = SetSerialPortLister([] { return std::vector<std::string>{"COM1", "COM2", "COM3"}; });
    }
    ~WholeRunTest() override
    {
        if (AsciiPortMissing())
            SetSerialPortLister(m_lister);
    }

    static bool AsciiPortMissing() { return GetParam().asciiStage >= 0; }

    void WholeRunOptions(COptions& o) const
    {
        CollectOptions(o);
        if (AsciiPortMissing()) {
            o.AsciiEnsembleOutputDataType = GetParam().asciiStage;
            o.AsciiEnsembleOutputComEnable = TRUE;
            o.AsciiEnsembleOutputComPortName = "COM3";
        }
    }

    // What a Go showed: nothing, or the missing ASCII port once (a
    // reprocessing run has no raw stage).
    void ExpectShownAtGo(bool reprocessing = false)
    {
        const std::vector<std::string> shown = m_boxes.Texts();
        m_boxes.Clear();
        std::string all;
        for (const std::string& text : shown)
            all += "[" + text + "]\n";
        if (!AsciiPortMissing() || (reprocessing && GetParam().asciiStage == ASCII_STAGE_ADCP)) {
            EXPECT_TRUE(shown.empty()) << all;
            return;
        }
        ASSERT_EQ(shown.size(), 1u) << all;
        EXPECT_EQ(shown[0].rfind(GetParam().shownAtGo, 0), 0u) << shown[0];
    }

    SerialPortLister m_lister;
};

TEST_P(WholeRunTest, CollectionRecordsEveryStageAndReprocessingRedoesIt)
{
    constexpr int kPings = 20;
    Connect(kPings);
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    WholeRunOptions(*doc->m_pOptions);
    doc->m_pOptions->EnableDualRecordDir = TRUE;

    doc->OnConnect();
    ExpectShownAtGo();
    ASSERT_TRUE(doc->IsConnected());
    EXPECT_TRUE(doc->m_bAdcpRunning && doc->m_bNmeaRunning && doc->m_bScreenAdcpRunning &&
                doc->m_bScreenNavRunning && doc->m_bXformRunning && doc->m_bShortAvgRunning &&
                doc->m_bLongAvgRunning);
    EXPECT_EQ(doc->GetDeploymentTitle(), "Survey 001");
    ASSERT_EQ(FrameOf(doc)->m_starts.size(), 3u);
    EXPECT_EQ(FrameOf(doc)->m_starts[0].path, RunName(m_data.Dir(), "ENR").BuildFullPath());
    EXPECT_EQ(FrameOf(doc)->m_starts[1].path, RunName(m_data.Dir(), "STA").BuildFullPath());
    EXPECT_EQ(FrameOf(doc)->m_starts[2].path, RunName(m_data.Dir(), "LTA").BuildFullPath());
    EXPECT_EQ(doc->GetFirstView() ? dynamic_cast<doctest::RecordingView*>(doc->GetFirstView())->m_hints.back() : 0,
              HINT_DISPLAYS_STARTED);

    ASSERT_TRUE(NmeaPortOpen(doc));
    StartSensor();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_answered == kPings; }, std::chrono::seconds(60)));
    // The instrument falls silent: its next ping goes unanswered and the
    // thread, unable to wake it, pings no more.
    ReplyFault silent(ReplyFault::Silence);
    silent.times = -1;
    m_instrument->FailCommand(FakeInstrument::WAKE, silent);
    m_feeder->Stop();
    const std::string sent = m_feeder->Sent();
    ASSERT_TRUE(Settles([&](const auto& r) {
        const auto& [enr, ens, enx, sensor, stamps, nms] = r;
        return enr == kPings && ens == kPings && enx == kPings && sensor == sent && nms == stamps;
    }));
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);
    EXPECT_EQ(FrameOf(doc)->m_resets, (std::vector<int>{VIEW_KIND_RAW, VIEW_KIND_SHORT, VIEW_KIND_LONG}));
    EXPECT_FALSE(FrameOf(doc)->m_bScalesFromData);

    const std::string dir = m_data.Dir();
    std::vector<DWORD> expectedNumbers;
    for (DWORD n = 1; n <= kPings; ++n)
        expectedNumbers.push_back(n);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENR")), expectedNumbers);
    const auto [sensor, stamps] = SplitRawNmea(ReadFileText(RunName(dir, "N1R").BuildFullPath()));
    EXPECT_EQ(sensor, sent);
    EXPECT_GE(stamps, static_cast<std::size_t>(kPings));
    EXPECT_EQ(NavRecords(RunName(dir, "NMS")), stamps);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENS")), expectedNumbers);
    const std::vector<double> times = EnsembleTimes(RunName(dir, "ENX"));
    EXPECT_EQ(times.size(), static_cast<std::size_t>(kPings));
    EXPECT_EQ(CountOf(RunName(dir, "STA")), ExpectedAverages(times, SHORT_INTERVAL_S));
    EXPECT_EQ(CountOf(RunName(dir, "LTA")), ExpectedAverages(times, LONG_INTERVAL_S));

    const std::string log = ReadFileText(RunName(dir, "LOG").BuildFullPath());
    EXPECT_EQ(log.rfind("I/O log for Ostrel Version 7.8.9\r\n[", 0), 0u) << log;
    EXPECT_NE(log.find("]: CS\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]: ADCPCOMMTMO:"), std::string::npos) << log;
    // The missing output was logged once, not at every retry.
    std::size_t missing = 0;
    for (std::size_t at = log.find("Can't open ascii serial port!"); at != std::string::npos;
         at = log.find("Can't open ascii serial port!", at + 1))
        ++missing;
    EXPECT_EQ(missing, AsciiPortMissing() ? 1u : 0u) << log;

    // The backup folder holds a second copy of the raw recording, the log
    // and the deployment options.
    const std::string backup = m_backup.Dir();
    for (const char* extension : {"ENR", "N1R", "KSO"})
        EXPECT_EQ(ReadFileText(RunName(backup, extension).BuildFullPath()),
                  ReadFileText(RunName(dir, extension).BuildFullPath()))
            << extension;
    const std::string backupLog = ReadFileText(RunName(backup, "LOG").BuildFullPath());
    EXPECT_EQ(std::count(backupLog.begin(), backupLog.end(), '\n'), std::count(log.begin(), log.end(), '\n'));

    // The deployment option file holds every option of the run.
    const std::string kso = RunName(dir, "KSO").BuildFullPath();
    ASSERT_TRUE(std::filesystem::exists(kso));
    {
        COptions recorded;
        recorded.SetFileName(kso);
        recorded.ReadAll(true);
        for (const OptionEntry& entry : doc->m_pOptions->GetOptionTable()) {
            if (!entry.member || entry.type == OptionType::TableVer || entry.type == OptionType::ProgVer)
                continue;
            std::string mine;
            std::string theirs;
            const bool mineWritten = doc->m_pOptions->GetOptionText(entry, mine);
            const OptionEntry* other = recorded.FindOption(entry.id);
            ASSERT_NE(other, nullptr);
            const bool theirsWritten = recorded.GetOptionText(*other, theirs);
            EXPECT_EQ(mineWritten, theirsWritten) << LoadStringText(entry.key);
            EXPECT_EQ(mine, theirs) << LoadStringText(entry.key);
        }
    }

    // A second run after Stop takes the next deployment number.
    Connect(5);
    doc->OnConnect();
    ExpectShownAtGo();
    EXPECT_EQ(doc->m_pOptions->DeploymentNumber, 2);
    EXPECT_EQ(doc->GetDeploymentTitle(), "Survey 002");
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(RunName(dir, "ENR", 2)) >= 3; }, std::chrono::seconds(60)));
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);
    EXPECT_TRUE(std::filesystem::exists(RunName(dir, "KSO", 2).BuildFullPath()));
    EXPECT_EQ(CountOf(RunName(dir, "ENR")), static_cast<std::size_t>(kPings)); // the first run's files stay
    m_feeder->Stop();

    // Reprocessing the first deployment ends by itself with its own files.
    auto* reprocess = NewReprocess(kso);
    ASSERT_NE(reprocess, nullptr);
    m_boxes.Clear();
    reprocess->OnConnect();
    ExpectShownAtGo(true);
    ASSERT_TRUE(RunOver(reprocess));
    ExpectIdleAfterStop(reprocess);
    EXPECT_EQ(FrameOf(reprocess)->m_processingTexts.back(), "Done!");
    EXPECT_EQ(NavRecords(RunName(dir, "NMS", 1, 0)), stamps);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENS", 1, 0)), expectedNumbers);
    const std::vector<double> again = EnsembleTimes(RunName(dir, "ENX", 1, 0));
    EXPECT_EQ(again, times);
    EXPECT_EQ(CountOf(RunName(dir, "STA", 1, 0)), ExpectedAverages(again, SHORT_INTERVAL_S));
    EXPECT_EQ(CountOf(RunName(dir, "LTA", 1, 0)), ExpectedAverages(again, LONG_INTERVAL_S));
    EXPECT_TRUE(std::filesystem::exists(RunName(dir, "KSP", 1, 0).BuildFullPath()));
    EXPECT_TRUE(std::filesystem::exists(RunName(dir, "LOG", 1, 0).BuildFullPath()));
}

// Everything the I/O log of deployment "Survey" #1 holds with `text`.
std::size_t LogLinesWith(const std::string& dir, const std::string& text)
{
    const std::string log = ReadFileText(RunName(dir, "LOG").BuildFullPath());
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

TEST_F(RunEndToEndTest, CollectionWithTheAsciiCablePulledAndPluggedBackRecordsAllAndSendsAgain)
{
    constexpr int kPings = 120;
    PtyPair cable;
    const SerialPortLister lister =
        SetSerialPortLister([] { return std::vector<std::string>{"COM1", "COM2", "COM3"}; });
    Connect(kPings, false, cable.SlavePath());
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    COptions& o = *doc->m_pOptions;
    CollectOptions(o);
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_ADCP;
    o.AsciiEnsembleOutputComEnable = TRUE;
    o.AsciiEnsembleOutputComPortName = "COM3";
    o.AsciiEnsembleOutputComBaudRate = 115200;

    doc->OnConnect();
    EXPECT_TRUE(m_boxes.Texts().empty());
    ASSERT_TRUE(doc->IsConnected());
    ASSERT_TRUE(NmeaPortOpen(doc));
    StartSensor();
    const std::string dir = m_data.Dir();
    std::string before;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            before += cable.Receive(1 << 16, 5);
            return std::count(before.begin(), before.end(), ASCII_ETX) >= 3;
        },
        std::chrono::seconds(60)));

    cable.Unplug();
    ASSERT_TRUE(ProcessEventsUntil([&] { return LogLinesWith(dir, "Error in ensemble ASCII output: ") > 0; },
                                   std::chrono::seconds(60)));
    const std::size_t recordedWhileOut = CountOf(RunName(dir, "ENR"));
    cable.Plug();
    // The far end reads all the while, as a logger on the line would.
    std::string after;
    const auto drain = [&] { after += cable.Receive(1 << 16, 5); };
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            drain();
            return LogLinesWith(dir, "ADCP: Ascii serial port open.") > 0;
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            drain();
            return m_answered == kPings;
        },
        std::chrono::seconds(60)));
    ReplyFault silent(ReplyFault::Silence);
    silent.times = -1;
    m_instrument->FailCommand(FakeInstrument::WAKE, silent);
    m_feeder->Stop();
    ASSERT_TRUE(Settles([&](const auto& r) {
        drain();
        const auto& [enr, ens, enx, sensor, stamps, nms] = r;
        return enr == kPings && ens == kPings && enx == kPings;
    }));
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);
    SetSerialPortLister(lister);

    // Nothing is lost from the recording.
    std::vector<DWORD> expectedNumbers;
    for (DWORD n = 1; n <= kPings; ++n)
        expectedNumbers.push_back(n);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENR")), expectedNumbers);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENS")), expectedNumbers);
    EXPECT_EQ(CountOf(RunName(dir, "ENX")), static_cast<std::size_t>(kPings));

    // The line plugged back carries the blocks of the ensembles recorded
    // since its return, up to the last, one after the other.
    drain();
    const std::size_t blocks = static_cast<std::size_t>(std::count(after.begin(), after.end(), ASCII_ETX));
    ASSERT_GT(blocks, 0u);
    const std::vector<Bytes> enr = testsupport::ReadEnsembles(RunName(dir, "ENR"));
    ASSERT_LE(blocks, enr.size() - recordedWhileOut);
    std::string expected;
    for (std::size_t i = enr.size() - blocks; i < enr.size(); ++i)
        expected += testsupport::AsciiBlockOf(enr[i], o);
    EXPECT_EQ(after, expected);
    // One line when the cable went, one when it came back.
    EXPECT_EQ(LogLinesWith(dir, "Error in ensemble ASCII output: "), 1u);
    EXPECT_EQ(LogLinesWith(dir, "ADCP: Ascii serial port open."), 1u);
}

// The bytes of an ensemble file are its ensembles, one after the other,
// with nothing torn between them.
void ExpectOnlyWholeEnsembles(const CDeployFileName& name)
{
    const std::vector<Bytes> ensembles = testsupport::ReadEnsembles(name);
    Bytes joined;
    for (const Bytes& e : ensembles)
        joined.insert(joined.end(), e.begin(), e.end());
    const std::string text = ReadFileText(name.BuildFullPath());
    EXPECT_EQ(Bytes(text.begin(), text.end()), joined) << name.BuildFullPath();
}

// Every line of a raw NMEA file is whole: a sentence or a time stamp from
// its "$" to its line feed.
void ExpectOnlyWholeNmeaLines(const std::string& path)
{
    const std::string text = ReadFileText(path);
    ASSERT_FALSE(text.empty()) << path;
    EXPECT_EQ(text.back(), '\n') << path;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
        const std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.rfind('$'), 0u) << path << ": " << line;
        at = end + 1;
    }
}

// Every entry of an I/O log is whole: each time stamp starts a line (a
// torn entry would run into the stamp of the next), and the file ends with
// a line feed.
void ExpectOnlyWholeLogEntries(const std::string& path)
{
    const std::string text = ReadFileText(path);
    ASSERT_FALSE(text.empty()) << path;
    EXPECT_EQ(text.back(), '\n') << path;
    const std::regex stamp(R"(\[\d{4}/\d\d/\d\d, \d\d:\d\d:\d\d\.\d{3}\]: )");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), stamp); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        EXPECT_TRUE(at > 0 && text[at - 1] == '\n') << path << " at " << at << ": " << text.substr(at - 40, 80);
    }
}

// The records the log says were not written to `path`, over every time it
// was written again.
std::size_t LostRecordsLogged(const std::string& log, const std::string& path)
{
    const std::string head = "Writing file \"" + path + "\" again: ";
    std::size_t lost = 0;
    for (std::size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
        lost += std::stoul(log.substr(at + head.size()));
    return lost;
}

TEST_F(RunEndToEndTest, CollectionOnADiskThatFillsUpKeepsItsFilesWholeAndRecordsAgainWhenSpaceReturns)
{
    testsupport::SmallFileSystem disk(8u << 20);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Failure();
    constexpr int kPings = 160;
    Connect(kPings);
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    runtest::RunPeers::CollectOptions(*doc->m_pOptions, disk.Dir(), m_backup.Dir());
    doc->OnConnect();
    ASSERT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    ASSERT_TRUE(doc->IsConnected());
    ASSERT_TRUE(NmeaPortOpen(doc));
    StartSensor();
    const std::string dir = disk.Dir();
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(RunName(dir, "LTA")) >= 1; }, std::chrono::seconds(60)));

    // The disk fills: one box for the run, the ADCP indicator shows the
    // failure, and the instrument goes on being read.
    ASSERT_TRUE(disk.Fill());
    const int answeredAtFull = m_answered;
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_boxes.Texts().empty() && m_answered >= answeredAtFull + 20; },
                                   std::chrono::seconds(60)));
    EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_FAILED);
    const std::size_t rawWhileFull = CountOf(RunName(dir, "ENR"));

    // Space returns: recording goes on by itself.
    disk.MakeRoom();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_answered == kPings; }, std::chrono::seconds(60)));
    ReplyFault silent(ReplyFault::Silence);
    silent.times = -1;
    m_instrument->FailCommand(FakeInstrument::WAKE, silent);
    m_feeder->Stop();
    std::string state;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::vector<DWORD> numbers = EnsembleNumbers(RunName(dir, "ENR"));
            const std::vector<DWORD> screened = EnsembleNumbers(RunName(dir, "ENS"));
            const std::size_t transformed = CountOf(RunName(dir, "ENX"));
            state = "ENR " + std::to_string(numbers.size()) + " up to " +
                    std::to_string(numbers.empty() ? 0 : numbers.back()) + ", ENS " + std::to_string(screened.size()) +
                    ", ENX " + std::to_string(transformed);
            // A stage that lagged when the disk filled lost records of its own;
            // it has caught up once it holds the last ping.
            const std::vector<DWORD> transformedNumbers = EnsembleNumbers(RunName(dir, "ENX"));
            return !numbers.empty() && numbers.back() == static_cast<DWORD>(kPings) && !screened.empty() &&
                   screened.back() == numbers.back() && !transformedNumbers.empty() &&
                   transformedNumbers.back() == numbers.back();
        },
        std::chrono::seconds(60)))
        << state;
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);

    const std::vector<std::string> shown = m_boxes.Texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error while writing file \"", 0), 0u) << shown[0];
    EXPECT_GT(CountOf(RunName(dir, "ENR")), rawWhileFull);
    EXPECT_LT(CountOf(RunName(dir, "ENR")), static_cast<std::size_t>(kPings));
    for (const char* extension : {"ENR", "ENS", "ENX", "STA", "LTA"})
        ExpectOnlyWholeEnsembles(RunName(dir, extension));
    ExpectOnlyWholeNmeaLines(RunName(dir, "N1R").BuildFullPath());
    EXPECT_EQ(std::filesystem::file_size(RunName(dir, "NMS").BuildFullPath()) % NavFileRecord::SIZE, 0u);
    const std::string logPath = RunName(dir, "LOG").BuildFullPath();
    ExpectOnlyWholeLogEntries(logPath);
    const std::string log = ReadFileText(logPath);
    // Each later file holds what its stage read but the records the full disk
    // refused it, and the log tells how many those were.
    const std::pair<const char*, const char*> stages[] = {{"ENR", "ENS"}, {"ENS", "ENX"}};
    for (const auto& [input, output] : stages) {
        const std::vector<DWORD> read = EnsembleNumbers(RunName(dir, input));
        const std::vector<DWORD> written = EnsembleNumbers(RunName(dir, output));
        EXPECT_TRUE(std::includes(read.begin(), read.end(), written.begin(), written.end())) << output;
        EXPECT_EQ(read.size() - written.size(), LostRecordsLogged(log, RunName(dir, output).BuildFullPath()))
            << output << "\n" << log;
    }
    // The raw files tell what they lost.
    for (const char* extension : {"ENR", "N1R"})
        EXPECT_NE(log.find("Writing file \"" + RunName(dir, extension).BuildFullPath() + "\" again: "),
                  std::string::npos)
            << extension << "\n" << log;
    // What the raw file lacks across the time it was full (an ensemble the
    // link lost under load would be missing elsewhere, and is no write).
    const std::vector<DWORD> numbers = EnsembleNumbers(RunName(dir, "ENR"));
    ASSERT_GT(numbers.size(), rawWhileFull);
    ASSERT_GT(rawWhileFull, 0u);
    const DWORD gap = numbers[rawWhileFull] - numbers[rawWhileFull - 1] - 1;
    EXPECT_GT(gap, 0u);
    const std::string missing = std::to_string(gap) + " records were not written.";
    EXPECT_NE(log.find("Writing file \"" + RunName(dir, "ENR").BuildFullPath() + "\" again: " + missing),
              std::string::npos)
        << log;
}

TEST_F(RunEndToEndTest, CollectionWhoseRecordingFolderIsRemovedShowsTheFailureAtOnceAndRecordsAgainInTheFolderMadeAgain)
{
    testsupport::RecordingFolder folder;
    const std::string dir = folder.Dir();
    CSerialDoc* doc = StartCollection(dir, 1000);
    ASSERT_NE(doc, nullptr);
    // What every stage has written into the recording folder.
    std::string state;
    const auto everyStageRecords = [&](std::size_t atLeast) {
        const std::size_t counts[] = {
            CountOf(RunName(dir, "ENR")),    CountOf(RunName(dir, "ENS")),
            CountOf(RunName(dir, "ENX")),    CountOf(RunName(dir, "STA")),
            NavRecords(RunName(dir, "NMS")), SplitRawNmea(ReadFileText(RunName(dir, "N1R").BuildFullPath())).second};
        state = "ENR, ENS, ENX, STA, NMS, N1R stamps:";
        for (const std::size_t n : counts)
            state += " " + std::to_string(n);
        return std::all_of(std::begin(counts), std::end(counts), [&](std::size_t n) { return n >= atLeast; });
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return everyStageRecords(1); }, std::chrono::seconds(60))) << state;

    // The next ensemble shows it: the ADCP indicator fails and the box tells
    // why, while the instrument goes on being read.
    folder.TakeAway(testsupport::TakeAway::REMOVE_FOLDER, dir);
    const int answeredAtRemoval = m_answered;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_main.m_nAdcpState == INPUT_STATE_FAILED && !m_boxes.Texts().empty(); },
                           std::chrono::seconds(60)));
    EXPECT_LE(m_answered - answeredAtRemoval, 2);
    EXPECT_NE(m_boxes.Texts()[0].find("its folder was removed"), std::string::npos) << m_boxes.Texts()[0];
    const int answeredAtFailure = m_answered;
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_answered >= answeredAtFailure + 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_FAILED);

    // Only the user makes the folder again; then every stage records there.
    ASSERT_TRUE(folder.MakeAgain());
    ASSERT_TRUE(ProcessEventsUntil([&] { return everyStageRecords(2); }, std::chrono::seconds(60))) << state;
    EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_RUNNING);
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);

    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    for (const char* extension : {"ENR", "ENS", "ENX", "STA"})
        ExpectOnlyWholeEnsembles(RunName(dir, extension));
    const std::string log = ReadFileText(RunName(dir, "LOG").BuildFullPath());
    // The raw files tell what they lost.
    for (const char* extension : {"ENR", "N1R"})
        EXPECT_GT(LostRecordsLogged(log, RunName(dir, extension).BuildFullPath()), 0u) << extension << "\n" << log;
    EXPECT_NE(log.find(" of this log w"), std::string::npos) << log;
}

// The screened file is taken away and a folder put at its name: from then
// on until Stop no ensemble of that stage can be written. Stop tells how
// many were lost, naming the file, although no write worked again.
TEST_F(RunEndToEndTest, CollectionWhoseScreenedFileCannotBeWrittenUntilStopLogsTheLossAtStop)
{
    testsupport::TempDir folder;
    const std::string dir = folder.Dir();
    CSerialDoc* doc = StartCollection(dir, 1000);
    ASSERT_NE(doc, nullptr);
    const std::string ens = RunName(dir, "ENS").BuildFullPath();
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(RunName(dir, "ENS")) >= 2; }, std::chrono::seconds(60)));

    std::filesystem::remove(ens);
    std::filesystem::create_directory(ens);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_boxes.Texts().empty(); }, std::chrono::seconds(60)));
    const int answeredAtFailure = m_answered;
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_answered >= answeredAtFailure + 3; }, std::chrono::seconds(60)));
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);

    const std::string log = ReadFileText(RunName(dir, "LOG").BuildFullPath());
    EXPECT_EQ(log.find("Writing file \"" + ens + "\" again"), std::string::npos) << log;
    const std::string head = "Closing file \"" + ens + "\": ";
    const std::size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GE(std::stoi(log.substr(at + head.size())), 1) << log;
    EXPECT_NE(log.find(" not written.", at), std::string::npos) << log;
}

// Right after Go, before the first ensemble reaches them, a pipe is put at
// the first screened and the first short-average file: those stages cannot
// make their file. Each tells it as any recording loss, naming the file,
// with the count once the screened file can be made (the pipe taken away)
// and, for the averages, at Stop.
TEST_F(RunEndToEndTest, CollectionWhoseFirstScreenedAndAverageFilesCannotBeMadeTellsTheirLosses)
{
    constexpr int kPings = 24;
    testsupport::TempDir folder;
    const std::string dir = folder.Dir();
    const std::string ens = RunName(dir, "ENS").BuildFullPath();
    const std::string sta = RunName(dir, "STA").BuildFullPath();
    // Made before the sensor starts, so that no ensemble has been screened
    // yet (files there before Go would make it start deployment 2).
    bool pipesMade = true;
    CSerialDoc* doc = StartCollection(dir, kPings, [&] {
        for (const std::string& path : {ens, sta}) {
            const bool made = ::mkfifo(path.c_str(), 0600) == 0;
            EXPECT_TRUE(made) << path << ": " << std::strerror(errno);
            pipesMade = pipesMade && made;
        }
    });
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(pipesMade);
    // Should a stage wait in the open of a pipe, the test fails instead of hanging.
    testsupport::FifoOpenGuard ensGuard(ens, 20000), staGuard(sta, 20000);
    const std::string log = RunName(dir, "LOG").BuildFullPath();
    const auto logHas = [&](const std::string& text) { return ReadFileText(log).find(text) != std::string::npos; };
    ASSERT_TRUE(ProcessEventsUntil([&] { return logHas("Error while writing file \"" + ens + "\"!"); },
                                   std::chrono::seconds(60)))
        << ReadFileText(log);
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(RunName(dir, "ENR")) >= 8; }, std::chrono::seconds(60)));
    std::filesystem::remove(ens);
    // Every ensemble of the instrument is then in the screened file or
    // counted as lost from it.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return CountOf(RunName(dir, "ENR")) == kPings &&
                   CountOf(RunName(dir, "ENS")) + LostRecordsLogged(ReadFileText(log), ens) == kPings;
        },
        std::chrono::seconds(60)))
        << ReadFileText(log);
    ASSERT_TRUE(ProcessEventsUntil([&] { return logHas("Error while writing file \"" + sta + "\"!"); },
                                   std::chrono::seconds(60)))
        << ReadFileText(log);
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);
    EXPECT_FALSE(ensGuard.Stop().size() + staGuard.Stop().size()) << "a stage wrote into a pipe";

    const std::string text = ReadFileText(log);
    EXPECT_GE(LostRecordsLogged(text, ens), 1u) << text;
    EXPECT_NE(text.find("CEnsProcThread::OutputEnsemble - Could not open output file \"" + sta + "\""),
              std::string::npos)
        << text;
    const std::string closing = "Closing file \"" + sta + "\": ";
    const std::size_t at = text.find(closing);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GE(std::stoi(text.substr(at + closing.size())), 1) << text;
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find(ens), std::string::npos) << m_boxes.Texts()[0];
}

INSTANTIATE_TEST_SUITE_P(AsciiOutput, WholeRunTest, ::testing::ValuesIn(WHOLE_RUN_CASES),
                         [](const ::testing::TestParamInfo<WholeRunCase>& info) { return std::string(info.param.name); });

TEST_F(RunEndToEndTest, GoAfterAFailedGoRunsNormally)
{
    // The ADCP port cannot be opened: the NMEA thread that had started is
    // stopped again and the failure shown.
    Connect(100, true);
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    CollectOptions(*doc->m_pOptions);
    doc->OnConnect();
    const std::vector<std::string> shown = m_boxes.Texts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("CAdcp::Create: ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Initialization failure: [Adcp Input]!");
    EXPECT_EQ(m_main.m_nAdcpState, INPUT_STATE_FAILED);
    EXPECT_FALSE(doc->IsConnected());
    EXPECT_FALSE(doc->HasLiveThreads());
    EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(FrameOf(doc)->m_starts.empty());

    // With the instrument there, the next Go runs and keeps running.
    Connect(100);
    m_boxes.Clear();
    doc->OnConnect();
    ASSERT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    EXPECT_EQ(WaitForSingleObject(doc->m_pStopEvent.get(), 0), WAIT_TIMEOUT);
    const CDeployFileName raw = RunName(m_data.Dir(), "ENR", doc->m_pOptions->DeploymentNumber);
    ASSERT_TRUE(ProcessEventsUntil([&] { return CountOf(raw) >= 5; }, std::chrono::seconds(60)));
    EXPECT_TRUE(doc->m_bAdcpRunning && doc->m_bNmeaRunning && doc->m_bScreenAdcpRunning);
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);
}

// The program serves UDP for an instrument on a port of its own, with the
// instrument's host given or the any-address; either way the instrument is
// found by its announcements.
class RunOverUdpTest : public RunEndToEndTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RunOverUdpTest, CollectionRecordsEveryStageAndComesBackFromSilence)
{
    constexpr int kPings = 12;
    constexpr DWORD kSilentPing = 6;
    const std::uint16_t port = testsupport::FreeUdpPort();
    ConnectUdp(port, kPings, {kSilentPing});
    auto* doc = NewCollect();
    ASSERT_NE(doc, nullptr);
    COptions& o = *doc->m_pOptions;
    CollectOptions(o);
    o.AdcpComEnable = FALSE;
    o.AdcpEthernetEnable = TRUE;
    o.AdcpEthernetConnectionTypeTcpUdp = CONNECTION_UDP;
    o.AdcpEthernetServiceTypeServerClient = SERVICE_SERVER;
    o.AdcpIpAddy = GetParam();
    o.AdcpEthernetPort = port;
    // One unanswered ping is 15 s of silence; the re-wake follows.
    o.TimeoutNoEns = 15000;

    doc->OnConnect();
    ASSERT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    ASSERT_TRUE(doc->IsConnected());
    ASSERT_TRUE(NmeaPortOpen(doc));
    StartSensor();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_answered == kPings - 1; }, std::chrono::seconds(60)));
    m_feeder->Stop();
    const std::string sent = m_feeder->Sent();
    ASSERT_TRUE(Settles([&](const auto& r) {
        const auto& [enr, ens, enx, sensor, stamps, nms] = r;
        return enr == kPings - 1 && ens == enr && enx == enr && sensor == sent && nms == stamps;
    }));
    doc->OnConnectClose();
    ExpectIdleAfterStop(doc);

    // Stop woke the instrument out of its pinging, and nothing followed.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_instrument->Commands().back() == FakeInstrument::WAKE; }));
    const std::vector<std::string> commands = m_instrument->Commands();
    EXPECT_EQ(commands.front(), FakeInstrument::WAKE);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_instrument->Commands().size(), commands.size());

    const std::string dir = m_data.Dir();
    std::vector<DWORD> expectedNumbers;
    for (DWORD n = 1; n <= kPings; ++n)
        if (n != kSilentPing)
            expectedNumbers.push_back(n);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENR")), expectedNumbers);
    EXPECT_EQ(EnsembleNumbers(RunName(dir, "ENS")), expectedNumbers);
    EXPECT_EQ(CountOf(RunName(dir, "ENX")), expectedNumbers.size());
    const std::string log = ReadFileText(RunName(dir, "LOG").BuildFullPath());
    EXPECT_NE(log.find("]: ADCPCOMMTMO:"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Hosts, RunOverUdpTest, ::testing::Values("127.0.0.1", "0.0.0.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "0.0.0.0" ? std::string("AnyAddress")
                                                                         : std::string("HostGiven");
                         });

} // namespace
