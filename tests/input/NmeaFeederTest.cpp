// The NMEA feeder against the real ports, read through the stream framing:
// what the feeder sends is what a reader on the far end frames, however the
// feeder cuts it.

#include "input/NmeaIO.h"

#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::LoopbackSettings;
using testsupport::NmeaFeeder;
using testsupport::NmeaSentence;
using testsupport::PtyPair;
using testsupport::ScopedSerialPortMap;
using testsupport::TcpListener;
using testsupport::TcpPeer;
using testsupport::UdpPeer;

namespace {

// The framing over a device's bytes.
class DeviceNmeaIO : public CNmeaIO {
public:
    explicit DeviceNmeaIO(std::function<int(void*, int)> read) : m_read(std::move(read)) {}
    // The framing is told at every call that the port is ready, so an idle port shows itself by
    // what Read brings, and Collect does the waiting.
    bool IsReady() override { return true; }
    int Read(void* buffer, int count) override { return m_read(buffer, count); }

private:
    std::function<int(void*, int)> m_read;
};

// The pitch flag alone decides between a Simrad record and a line. Rounding to whole hundredths
// lets the tests compare text exactly: a roll of -1.5 becomes -150 even if the double is a hair
// off.
std::string Describe(const CNmeaIO& io)
{
    const CPitchRollHdg& a = io.GetPitchRollHdg();
    if (a.m_bPitchValid)
        return "R " + std::to_string(std::lround(a.m_dRoll * 100)) + " " + std::to_string(std::lround(a.m_dPitch * 100))
               + " " + std::to_string(std::lround(a.m_dHeading * 100));
    return io.GetNmea().GetText();
}

// Frames records until `count` came or `ms` passed.
std::vector<std::string> Collect(CNmeaIO& io, size_t count, int ms = 5000)
{
    std::vector<std::string> got;
    // The steady clock does not move with changes to the system time. On a timeout the short list
    // is returned, so the caller's comparison fails and shows what did come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        bool newBytes = false;
        // New bytes without a sentence mean more may be framed at once, so the loop goes straight
        // on; it sleeps when neither came.
        if (io.ReadSentence(newBytes))
            got.push_back(Describe(io));
        else if (!newBytes)
            std::this_thread::sleep_for(2ms);
    }
    return got;
}

SerialPortSettings Com9()
{
    SerialPortSettings settings;
    // The name must match the left side of the ScopedSerialPortMap entry, which leads it to the
    // slave side of the pty.
    settings.m_strPortName = "COM9";
    settings.m_dwBaudRate = 115200;
    settings.m_dwInQueue = 4096;
    settings.m_dwOutQueue = 1024;
    return settings;
}

std::string Text(std::string_view body)
{
    return NmeaSentence(body, "");
}

// A script with everything the feeder can do to a stream of sentences, and
// what a reader takes from it.
void ScriptSentences(NmeaFeeder& feeder)
{
    feeder.Sentence("HEHDT,1.0,T").SplitAt({3, 10});
    feeder.Junk(40, 7);
    feeder.BadChecksum("HEHDT,2.0,T");
    feeder.LongLine(250);
    feeder.Sentence("GPZDA,1", "\r");
    feeder.Silence(30);
    // A lone LF ends this line as the lone CR ended the one before. $HEHDT,3.0,T is 12 characters,
    // so the cut falls just before the checksum.
    feeder.Sentence("HEHDT,3.0,T", "\n").SplitAt({12});
    feeder.Sentence("HEHDT,4.0,T");
}

// The junk, the sentence with the wrong checksum and the overlong line have no entry, so the
// reader has to drop them without losing the sentence that follows.
const std::vector<std::string> kScriptTaken = {Text("HEHDT,1.0,T"), Text("GPZDA,1"), Text("HEHDT,3.0,T"),
                                               Text("HEHDT,4.0,T")};

} // namespace

TEST(NmeaFeederTest, SentencesReachASerialLineInPieces)
{
    PtyPair pty;
    ScopedSerialPortMap map("COM9=" + pty.SlavePath());
    CIOSerial serial;
    const SerialPortSettings settings = Com9();
    ASSERT_TRUE(serial.Open(&settings)) << serial.GetErrorText();
    DeviceNmeaIO io([&](void* b, int n) { return serial.Read(b, n); });
    io.SetDataType(NMEA_DATA_TEXT);

    NmeaFeeder feeder(NmeaFeeder::ToPty(pty));
    ScriptSentences(feeder);
    feeder.Start();
    EXPECT_EQ(Collect(io, kScriptTaken.size()), kScriptTaken);
    // The script has to be finished before its byte counts are compared.
    ASSERT_TRUE(feeder.Wait());
    EXPECT_EQ(feeder.Sent(), feeder.ScriptBytes());
    EXPECT_EQ(feeder.Failures(), 0);
}

TEST(NmeaFeederTest, SimradRecordsSplitAcrossReadsReachASerialLine)
{
    PtyPair pty;
    ScopedSerialPortMap map("COM9=" + pty.SlavePath());
    CIOSerial serial;
    const SerialPortSettings settings = Com9();
    ASSERT_TRUE(serial.Open(&settings)) << serial.GetErrorText();
    DeviceNmeaIO io([&](void* b, int n) { return serial.Read(b, n); });
    io.SetDataType(NMEA_DATA_SIMRAD);

    NmeaFeeder feeder(NmeaFeeder::ToPty(pty));
    feeder.Simrad(0x90, -150, 250, -10, 12345).SplitAt({1, 5});
    feeder.Simrad(0xA0, 1, 1, 1, 1); // no attitude in this status
    feeder.Simrad(0x99, 100, -100, 0, 9000).SplitAt({9});
    feeder.Send();
    // The third value of a record is not in the text. A result for the 0xA0 record would take the
    // second place in the list and fail the comparison.
    EXPECT_EQ(Collect(io, 2), (std::vector<std::string>{"R -150 250 12345", "R 100 -100 9000"}));
}

TEST(NmeaFeederTest, SentencesReachATcpClientInPieces)
{
    TcpListener listener;
    CIOEthernet port;
    // The listener comes first because its port number goes into the client's settings; Accept can
    // pick up the connection once Open has made it.
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", listener.Port(), true);
    ASSERT_TRUE(port.Open(&s)) << port.GetErrorText();
    TcpPeer peer = listener.Accept();
    ASSERT_TRUE(peer.IsConnected());
    DeviceNmeaIO io([&](void* b, int n) { return port.ReadFromDevice(b, n); });
    io.SetDataType(NMEA_DATA_TEXT);

    NmeaFeeder feeder(NmeaFeeder::ToTcp(peer));
    ScriptSentences(feeder);
    feeder.Start();
    EXPECT_EQ(Collect(io, kScriptTaken.size()), kScriptTaken);
    ASSERT_TRUE(feeder.Wait());
    port.Close();
}

TEST(NmeaFeederTest, SentencesReachAUdpServerOneDatagramPerPiece)
{
    CIOEthernet port;
    // Port 0 lets the system choose a free one, so the feeder can be aimed only after Open, when
    // GetLocalPort tells the real number.
    const CIOSocketSettings s = LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, 0, true);
    ASSERT_TRUE(port.Open(&s)) << port.GetErrorText();
    UdpPeer peer;
    DeviceNmeaIO io([&](void* b, int n) { return port.ReadFromDevice(b, n); });
    io.SetDataType(NMEA_DATA_TEXT);

    NmeaFeeder feeder(NmeaFeeder::ToUdp(peer, port.GetDevice()->GetLocalPort()));
    ScriptSentences(feeder);
    feeder.Start();
    EXPECT_EQ(Collect(io, kScriptTaken.size()), kScriptTaken);
    ASSERT_TRUE(feeder.Wait());
    port.Close();
}

TEST(NmeaFeederTest, RepeatsAtItsPaceUntilStoppedAndNeverSendsAStampLine)
{
    std::vector<std::string> writes;
    std::mutex lock;
    NmeaFeeder feeder([&](std::string_view bytes) {
        // The feeder writes from its own thread while the test counts the writes, so both sides
        // take the lock.
        std::lock_guard guard(lock);
        writes.emplace_back(bytes);
        return true;
    });
    EXPECT_NONFATAL_FAILURE(feeder.Raw("$PADCP,1,20240131,120000.00\r\n"), "never sends");
    // The first part is accepted and the second refused, because joined they would spell a stamp
    // line; $PAD therefore stays in the script as its first item.
    EXPECT_NONFATAL_FAILURE(feeder.Raw("$PAD").Raw("CP,1\r\n"), "never sends");
    EXPECT_EQ(feeder.ScriptBytes(), "$PAD");

    feeder.Sentence("HEHDT,1.0,T");
    feeder.SetInterval(20);
    const auto started = std::chrono::steady_clock::now();
    feeder.Start(0);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard guard(lock);
        return writes.size() >= 6;
    }));
    feeder.Stop();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Six writes are two items three times over, with a pause before all but the first.
    EXPECT_GE(elapsed, 5 * 20ms);
    const std::string sent = feeder.Sent();
    // Further writes may come between the sixth one and Stop, so the check looks at the first two
    // passes and leaves the tail open.
    EXPECT_EQ(sent.substr(0, 2 * feeder.ScriptBytes().size()), feeder.ScriptBytes() + feeder.ScriptBytes());
}
