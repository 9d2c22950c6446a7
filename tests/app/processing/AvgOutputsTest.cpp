// The outputs of the averaging stages on real lines: pseudo-terminals for
// the serial ports and TCP peers on loopback.

#include "tests/app/processing/AvgStageTestSupport.h"

#include "app/processing/BinaryOutput.h"
#include "core/IOTcp.h"
#include "tests/support/AsciiBlocks.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace stagetest;
using testsupport::PtyPair;
using testsupport::RefusingPort;
using testsupport::ScopedSerialPortMap;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::WaitUntil;

namespace {

// Runs the binary, ASCII and speed log outputs over pseudo-terminals and loopback TCP, and
// compares the bytes arriving at the far end with those expected. The first tests drive
// CBinaryOutput and its length check directly. The stage tests set the options, start the stages,
// write ensembles through an EnxWriter, wait until they are read and stop. They then rebuild the
// expected bytes from the STA or LTA records on disk, so the recorded files are the reference for
// the outputs. The port map has to be in place before the serial ports are enumerated, and the
// options are set before the stages start.
struct SerialLine {
    // Must stay declared before map, whose initializer calls pty.SlavePath(): members are
    // initialized in declaration order.
    PtyPair pty;
    ScopedSerialPortMap map{"COM9=" + pty.SlavePath()};
};

void EnableBinarySerial(COptions& o)
{
    // Enumerated while the caller's port map is alive, so that COM9 leads to the pseudo-terminal.
    o.m_CommPP.EnumerateSerialPorts();
    o.BinaryEnsembleOutputComEnable = TRUE;
    o.BinaryEnsembleOutputComPortName = "COM9";
    o.BinaryEnsembleOutputComBaudRate = 115200;
}

// The output takes the client role, so the test owns the other end: a listener that accepts, or a
// port that refuses.
void EnableBinaryTcpClient(COptions& o, std::uint16_t port)
{
    o.BinaryEnsembleOutputNetEnable = TRUE;
    o.BinaryEnsembleOutputConType = CONNECTION_TCP;
    o.BinaryEnsembleOutputSvcType = SERVICE_CLIENT;
    o.BinaryEnsembleOutputIPPortNumber = port;
    o.BinaryEnsembleOutputIPAddress = "127.0.0.1";
}

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Matches any part of a line, so callers can leave out a prefix or the line ending.
bool HasLogLine(const FakeRunDocument& doc, const std::string& text)
{
    for (const std::string& line : doc.IoLogLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int CountLogLines(const FakeRunDocument& doc, const std::string& text)
{
    int n = 0;
    for (const std::string& line : doc.IoLogLines())
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

TEST(BinaryOutputTest, SendsTheEnsembleWholeToTheSerialLineAndTheTcpPeer)
{
    SerialLine line;
    TcpListener listener;
    COptions o;
    EnableBinarySerial(o);
    EnableBinaryTcpClient(o, listener.Port());
    // Starts unsignalled and is manual-reset, so once set it stays set until the Lock after Close
    // looks at it.
    CEvent done(FALSE, TRUE);
    CBinaryOutput out;
    bool netOpened = false;
    ASSERT_TRUE(out.Open(o, nullptr, &done, &netOpened)) << out.GetOpenFailure();
    EXPECT_TRUE(netOpened);
    EXPECT_EQ(out.GetSerialDevice().GetSerial()->GetBaudRate(), 115200u);
    EXPECT_EQ(out.GetSerialDevice().GetSerial()->GetInQueue(), 8196u);
    EXPECT_EQ(out.GetSerialDevice().GetSerial()->GetOutQueue(), 8196u);
    EXPECT_EQ(out.GetNetworkDevice().GetSettings().m_nTimeout, 1000);
    TcpPeer peer = listener.Accept();
    ASSERT_TRUE(peer.IsConnected());
    auto* tcp = dynamic_cast<CIOTcp*>(out.GetNetworkDevice().GetDevice());
    ASSERT_NE(tcp, nullptr);
    // The peer's Accept can return before the device has registered the connection. Writing
    // earlier could miss the peer, so the test waits for the count.
    ASSERT_TRUE(WaitUntil([&] { return tcp->GetConnectionCount() == 1; }));

    // Byte count 998: 1000 bytes with the checksum, nothing added.
    const Bytes bytes = testsupport::EnsembleBuilder()
                            .Add(testsupport::PatternDataType(DT_FIXED_LEADER, 59))
                            .PadToByteCount(998)
                            .Build();
    ASSERT_EQ(bytes.size(), 1000u);
    CEns ens;
    LoadEnsemble(ens, bytes);
    EXPECT_TRUE(out.Write(ens));
    // Asks for one byte more than expected: anything sent after the ensemble would show up as a
    // mismatch. The 300 limits the wait when nothing more comes.
    EXPECT_EQ(line.pty.Receive(1001, 300), Text(bytes));
    EXPECT_EQ(peer.Receive(1001, 300), Text(bytes));

    // Open again leaves open devices as they are.
    CIOSocket* inner = out.GetNetworkDevice().GetDevice();
    EXPECT_TRUE(out.Open(o, nullptr, &done, &netOpened));
    // Still true from the first call, so this also shows that Open resets the flag when it opens
    // no network device.
    EXPECT_FALSE(netOpened);
    EXPECT_EQ(out.GetNetworkDevice().GetDevice(), inner);

    out.Close();
    EXPECT_TRUE(done.Lock(3000));
    EXPECT_TRUE(peer.WaitClosedByOtherSide());
}

TEST(BinaryOutputTest, AnEnsembleShorterThanItsByteCountIsNotSent)
{
    Bytes bytes = testsupport::EnsembleBuilder().Add(testsupport::PatternDataType(DT_FIXED_LEADER, 59)).Build();
    CEns whole;
    LoadEnsemble(whole, bytes);
    EXPECT_EQ(BinaryEnsembleLength(whole), static_cast<int>(bytes.size()));

    // The byte count leaves out the two checksum bytes, so size + 10 claims 12 bytes more than are
    // loaded. The length is then 0, as for an empty ensemble.
    testsupport::SetByteCount(bytes, static_cast<WORD>(bytes.size() + 10));
    CEns cut;
    LoadEnsemble(cut, bytes);
    EXPECT_EQ(BinaryEnsembleLength(cut), 0);
    EXPECT_EQ(BinaryEnsembleLength(CEns()), 0);
}

using AvgOutputStageTest = AvgStageTest;

TEST_F(AvgOutputStageTest, LongTermStageSendsEveryAverageAsItsLtaRecord)
{
    SerialLine line;
    TcpListener listener;
    EnableBinarySerial(Opt());
    EnableBinaryTcpClient(Opt(), listener.Port());
    StartStages();
    TcpPeer peer = listener.Accept();
    ASSERT_TRUE(peer.IsConnected());
    // Time for the stage's device to take the connection in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    EnxWriter writer(m_doc, m_dir);
    // At 50 s spacing the 13th and the 25th ensemble each close an average; the remaining ones
    // make up the third record.
    writer.Write(EnxSequence(30));
    ASSERT_TRUE(WaitRead(30));
    Stop();

    // Read after Stop, so that the record of the last, unfinished average is in the file too.
    const std::vector<CEns> lta = ReadRecords(m_dir, "LTA");
    ASSERT_EQ(lta.size(), 3u);
    const std::string expected = RecordBytes(lta);
    // Nothing from the short-term stage, nothing added.
    EXPECT_EQ(line.pty.Receive(expected.size() + 1, 300), expected);
    EXPECT_EQ(peer.Receive(expected.size() + 1, 300), expected);
    // The running flag is still set after Stop; it is the done event that reports the end.
    EXPECT_TRUE(m_doc.m_bBinaryNetRunning);
    EXPECT_TRUE(IsSignalled(m_doc.m_evBinaryNetDone));
    EXPECT_TRUE(peer.WaitClosedByOtherSide());
}

TEST_F(AvgOutputStageTest, AnOutputThatCannotOpenIsRetriedWhileRecordingGoesOn)
{
    SerialLine line;
    // This port refuses throughout the test, so the serial line has to recover, and the output has
    // to be logged as open, without a TCP peer.
    RefusingPort absent;
    EnableBinarySerial(Opt());
    EnableBinaryTcpClient(Opt(), absent.Port());
    // Another program holds the port.
    CIOSerial holder;
    const SerialPortSettings settings = BinarySerialSettings(Opt());
    ASSERT_TRUE(holder.Open(&settings));

    StartStages();
    EnxWriter writer(m_doc, m_dir);
    // The 13th ensemble closes the first long-term average.
    writer.Write(EnxSequence(13));
    // The first average reaches its file while the output is still closed, so a failed open does
    // not hold up recording.
    ASSERT_TRUE(WaitUntil([&] { return ReadRecords(m_dir, "LTA").size() == 1; }));
    EXPECT_TRUE(HasLogLine(m_doc, "LTAVG: Can't open binary ensemble output"));

    // Frees the port. The long timeout leaves room for several of the stage's retries.
    holder.Close(0);
    ASSERT_TRUE(WaitUntil([&] { return HasLogLine(m_doc, "LTAVG: Binary ensemble output open."); }, 10000));
    writer.Write(EnxSequence(17, 50.0, 13));
    ASSERT_TRUE(WaitRead(30));
    Stop();

    const std::vector<CEns> lta = ReadRecords(m_dir, "LTA");
    ASSERT_EQ(lta.size(), 3u);
    // Starts at the second record: the first was made while the port was taken and is not sent
    // later.
    const std::string expected = RecordBytes(lta, 1);
    EXPECT_EQ(line.pty.Receive(expected.size() + 1, 300), expected);
    // Retried every second, logged once.
    EXPECT_EQ(CountLogLines(m_doc, "Can't open binary ensemble output"), 1);
}

TEST_F(AvgOutputStageTest, ShortTermStageCarriesTheAsciiOutputAndTheSpeedLogWhenChosen)
{
    PtyPair ascii;
    PtyPair speed;
    // One map string carries both ports, with the entries separated by a colon.
    ScopedSerialPortMap map("COM8=" + ascii.SlavePath() + ":COM9=" + speed.SlavePath());
    Opt().m_CommPP.EnumerateSerialPorts();
    Opt().AsciiEnsembleOutputDataType = ASCII_STAGE_STAVG;
    Opt().AsciiEnsembleOutputComEnable = TRUE;
    Opt().AsciiEnsembleOutputComPortName = "COM8";
    Opt().AsciiEnsembleOutputComBaudRate = 115200;
    Opt().SpeedLogComEnable = TRUE;
    Opt().SpeedLogComPortName = "COM9";
    Opt().SpeedLogDataSource = "STA";

    StartStages();
    EnxWriter writer(m_doc, m_dir);
    writer.Write(EnxSequence(7));
    ASSERT_TRUE(WaitRead(7));
    Stop();

    std::vector<CEns> sta = ReadRecords(m_dir, "STA");
    ASSERT_EQ(sta.size(), 3u);
    std::string blocks;
    std::string sentences;
    CSpeedLog log;
    log.m_setup.m_pOptions = &Opt();
    for (CEns& r : sta) {
        const std::string block = testsupport::AsciiBlockOf(r, Opt());
        ASSERT_FALSE(block.empty());
        blocks += block;
        char buffer[SPEED_LOG_SENTENCE_BUFFER];
        // The order matters, because all sentences of all records are compared as one string: VBW,
        // DBT, HDT, ZDA for each record.
        for (auto format : {&CSpeedLog::FormatVbw, &CSpeedLog::FormatDbt, &CSpeedLog::FormatHdt, &CSpeedLog::FormatZda}) {
            const int n = (log.*format)(r, sizeof buffer, buffer);
            // Every format has to yield a sentence here; otherwise a missing one would be absent
            // from the expectation too and go unnoticed.
            ASSERT_GT(n, 0);
            sentences.append(buffer, static_cast<size_t>(n));
        }
    }
    // The long-term stage carries neither.
    EXPECT_EQ(ascii.Receive(blocks.size() + 1, 300), blocks);
    EXPECT_EQ(speed.Receive(sentences.size() + 1, 300), sentences);
}

namespace {

// What one serial output of an averaging stage sends for a record.
std::string AsciiBlockFor(CEns& record, COptions& o)
{
    return testsupport::AsciiBlockOf(record, o);
}

// Same sentence order as in the test above, but a format that yields nothing for the record is
// skipped instead of failing.
std::string SpeedLogSentencesOf(CEns& record, COptions& o)
{
    CSpeedLog log;
    log.m_setup.m_pOptions = &o;
    std::string sentences;
    char buffer[SPEED_LOG_SENTENCE_BUFFER];
    for (auto format : {&CSpeedLog::FormatVbw, &CSpeedLog::FormatDbt, &CSpeedLog::FormatHdt, &CSpeedLog::FormatZda}) {
        const int n = (log.*format)(record, sizeof buffer, buffer);
        if (n > 0)
            sentences.append(buffer, static_cast<size_t>(n));
    }
    return sentences;
}

// The options are not needed; the parameter is there to fit the function pointer in CableCase.
std::string RecordBytesOf(CEns& record, COptions&)
{
    return std::string(reinterpret_cast<const char*>(record.buffer()), record.length());
}

// Uses COM9, like the other cable cases, because that is the one port SerialLine maps.
void AsciiOnShortTermStage(COptions& o)
{
    o.AsciiEnsembleOutputDataType = ASCII_STAGE_STAVG;
    o.AsciiEnsembleOutputComEnable = TRUE;
    o.AsciiEnsembleOutputComPortName = "COM9";
    o.AsciiEnsembleOutputComBaudRate = 115200;
}

void SpeedLogOnShortTermStage(COptions& o)
{
    o.SpeedLogComEnable = TRUE;
    o.SpeedLogComPortName = "COM9";
    o.SpeedLogDataSource = "STA";
}

// One serial output of an averaging stage, what it sends for a record and
// the two lines it logs when its cable is pulled and plugged back.
struct CableCase {
    const char* name;
    void (*enable)(COptions&);
    const char* extension;
    std::string (*sent)(CEns&, COptions&);
    // The wait matches this as a substring, but the final check compares whole log lines, so the
    // text must be exact, including whether it ends in a newline.
    const char* failure;
    const char* recovery;
};

const CableCase CABLE_CASES[] = {
    {"AsciiOutput", AsciiOnShortTermStage, "STA", AsciiBlockFor,
     "Error in ensemble ASCII output: Input/output error", "STAVG: Ascii serial port open.\n"},
    {"SpeedLog", SpeedLogOnShortTermStage, "STA", SpeedLogSentencesOf,
     "STAVG: Error in speed log output: Input/output error\n", "STAVG: Speed log output open.\n"},
    {"BinaryOutput", EnableBinarySerial, "LTA", RecordBytesOf,
     "LTAVG: Error in binary ensemble output: Input/output error\n", "LTAVG: Binary ensemble output open.\n"},
};

class AvgOutputCableTest : public AvgStageTest, public ::testing::WithParamInterface<CableCase> {};

} // namespace

// Three phases of 13 ensembles: line working, line pulled, line back. Only records made after the
// recovery are expected at the far end.
TEST_P(AvgOutputCableTest, ASerialOutputWhoseCableIsPulledIsReopenedWhenItIsPluggedBack)
{
    const CableCase& c = GetParam();
    SerialLine line;
    Opt().m_CommPP.EnumerateSerialPorts();
    c.enable(Opt());
    StartStages();
    EnxWriter writer(m_doc, m_dir);
    // 13 ensembles 50 s apart close at least one average of either stage.
    writer.Write(EnxSequence(13));
    ASSERT_TRUE(WaitRead(13));

    line.pty.Unplug();
    // The third argument continues the sequence after the ensembles already written. The stage
    // notices the missing line when it tries to send, so enough ensembles follow to close another
    // average.
    writer.Write(EnxSequence(13, 50.0, 13));
    ASSERT_TRUE(WaitRead(26));
    ASSERT_TRUE(WaitUntil([&] { return HasLogLine(m_doc, c.failure); }));

    line.pty.Plug();
    ASSERT_TRUE(WaitUntil([&] { return HasLogLine(m_doc, c.recovery); }, 10000));
    // Counted after the recovery is logged and before more ensembles are written, so the index
    // separates records lost with the line from those that must arrive.
    const std::size_t before = ReadRecords(m_dir, c.extension).size();
    writer.Write(EnxSequence(13, 50.0, 26));
    ASSERT_TRUE(WaitRead(39));
    Stop();

    std::vector<CEns> records = ReadRecords(m_dir, c.extension);
    // Asks for at least two new records, so the check covers continued sending and not just the
    // first write after reopening.
    ASSERT_GT(records.size(), before + 1);
    std::string expected;
    for (std::size_t i = before; i < records.size(); ++i)
        expected += c.sent(records[i], Opt());
    EXPECT_EQ(line.pty.Receive(expected.size() + 1, 300), expected);
    // Logged once when the line went and once when it came back.
    EXPECT_EQ(m_doc.IoLogLines(), (std::vector<std::string>{c.failure, c.recovery}));
}

INSTANTIATE_TEST_SUITE_P(SerialOutputs, AvgOutputCableTest, ::testing::ValuesIn(CABLE_CASES),
                         [](const ::testing::TestParamInfo<CableCase>& info) { return std::string(info.param.name); });
