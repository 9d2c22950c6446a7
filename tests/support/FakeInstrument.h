#pragma once
// An ADCP instrument for tests, at the far end of a pseudo-terminal pair
// (a serial line), a TCP connection or UDP datagrams. It runs a thread of
// its own from construction to destruction and speaks the command protocol
// the link relies on:
//
// - Wake-up: "===" (three '=' in a row; the "=======" of a network link
//   counts once) or Break() wakes it at any time. It stops pinging, drops
//   the partly received command and anything it was still sending, and
//   sends its banner, which names the maker, the model word and the firmware
//   version and ends with ">". The log records a wake-up as WAKE.
// - Commands: every CR- or LF-ended line is one command (an empty line too,
//   answered with a bare prompt). The answer is the echo of the command,
//   "\r\n", the reply lines each ended by "\r\n", and ">". Queries answer in
//   their forms: "WP?" "WP = 00001 ...", "NP?", "EZ?" "EZ = 1111101 ...",
//   "CB?" "CB = 411 ...", "PS3" the transformation matrix under the title
//   "Instrument Transformation Matrix" (rows of four values, with four more
//   integer columns for the TolMar and Pellin models). "WPn", "NPn", "EZ...",
//   "CB..." and "CF..." change what the queries answer; "CB..." switches the
//   line settings only after its answer has gone out.
// - Pinging: "CS" is not answered. In manual mode (a "CF" whose first digit
//   is 0) each "CS" pings one ensemble after the ping delay; otherwise "CS"
//   starts free-running pings, one per period, until the next wake-up or
//   "CSTOP". While free-running it hears nothing but a wake-up.
//   Ensembles come from EnsembleFactory (numbers counting from 1) or from a
//   source the test sets.
// - Faults: a reply fault for a command (exact text, or a prefix ending in
//   '*'; WAKE for the banner) answers ERR, stays silent (and does not act on
//   the command), leaves out the prompt, replies slowly, sends an overlong
//   reply or a text of the test's own. Ensemble faults split, corrupt, truncate or lead ensembles with
//   garbage.
//
// Serial lines: a pseudo-terminal carries no break, so only "===" or
// Break() wakes it there. The instrument compares the program's line
// settings (rate, parity, stop bits of the pty) with its own: while they
// differ it hears only garbage (dropped, counted) and its own bytes arrive
// as 0xFF, as on a real line.
// Network: TcpServer() listens on 127.0.0.1 for a link that is a TCP client;
// TcpClient(port) connects to a link that serves. Udp() is bound to
// UDP_HOST:Port() sharing the port with the link, which must be a UDP
// server on the same port serving host UDP_HOST; it answers to 127.0.0.1 on
// that port and sends at most UDP_DATAGRAM bytes per datagram.
// UdpOnOwnPort(linkPort) is bound to a port of its own on 127.0.0.1 and,
// until it has heard anyone, announces itself with the one-byte datagram
// UDP_ANNOUNCE to 127.0.0.1:linkPort every UDP_ANNOUNCE_PERIOD_MS; it
// answers the sender of the last datagram it received (nobody before).
//
// Delays are on the program clock (platform/Clock.h): with a FakeClock, use
// a speed-up factor, not the frozen mode. Every setter and observer is safe
// from any thread.

#include "core/IOSocket.h"
#include "tests/support/EnsembleFactory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PtyPair;

struct ReplyFault {
    enum Kind {
        None,     // a normal reply, only delayed when asked
        Err,      // echo and an "ERR ..." line, with the prompt
        Silence,  // nothing at all; the command has no effect
        NoPrompt, // the normal reply without its ">"
        Overlong, // exactly `length` characters ("x"), then ">"
        Custom,   // `text` as it stands
    };
    ReplyFault() = default;
    ReplyFault(Kind k) : kind(k) {} // NOLINT: a kind alone is a fault
    static ReplyFault Delayed(int ms)
    {
        ReplyFault f;
        f.delayMs = ms;
        return f;
    }
    static ReplyFault OverlongReply(std::size_t characters)
    {
        ReplyFault f(Overlong);
        f.length = characters;
        return f;
    }
    static ReplyFault CustomReply(std::string reply)
    {
        ReplyFault f(Custom);
        f.text = std::move(reply);
        return f;
    }

    Kind kind = None;
    int delayMs = 0;        // before the first character
    int charGapMs = 0;      // between characters
    std::size_t length = 0; // Overlong
    std::string text;       // Custom
    int times = 1;          // matching commands affected; -1: every one
};

struct EnsembleFault {
    enum Kind {
        Split,    // `pieces` parts, `gapMs` apart
        Corrupt,  // one byte in the middle changed, checksum left stale
        Truncate, // only the first `keep` bytes (0: half)
        Garbage,  // `garbage` sent just before the ensemble
    };
    EnsembleFault() = default;
    EnsembleFault(Kind k) : kind(k) {} // NOLINT: a kind alone is a fault

    Kind kind = Split;
    int pieces = 2;
    int gapMs = 50;
    std::size_t keep = 0;
    std::string garbage = "\x11junk\x7F\x22";
    int times = 1; // ensembles affected; -1: every one
};

class FakeInstrument {
public:
    // The log entry of a wake-up, and the fault pattern of the banner.
    static constexpr const char* WAKE = "<wake>";
    static constexpr const char* UDP_HOST = "127.0.0.2";
    static constexpr std::size_t UDP_DATAGRAM = 1024;
    static constexpr char UDP_ANNOUNCE = '\0';
    static constexpr int UDP_ANNOUNCE_PERIOD_MS = 1000;

    // Serial: the far end of the pair, which must outlive the instrument.
    explicit FakeInstrument(PtyPair& line);
    static std::unique_ptr<FakeInstrument> TcpServer();
    static std::unique_ptr<FakeInstrument> TcpClient(std::uint16_t linkPort);
    static std::unique_ptr<FakeInstrument> Udp();
    static std::unique_ptr<FakeInstrument> UdpOnOwnPort(std::uint16_t linkPort);
    ~FakeInstrument();
    FakeInstrument(const FakeInstrument&) = delete;
    FakeInstrument& operator=(const FakeInstrument&) = delete;

    // The network port (0 on a serial line).
    std::uint16_t Port() const;
    // The link's settings for this instrument (raw, 1000 ms connect wait):
    // a TCP client, a TCP server on `linkPort`, or the UDP server (on its
    // link port, serving host 127.0.0.1, for UdpOnOwnPort).
    CIOSocketSettings LinkSettings(std::uint16_t linkPort = 0) const;

    // --- What it is ---
    // Banner: "<maker> <model> ...", "Firmware Version <firmware>".
    void SetIdentity(const std::string& model, const std::string& maker = "Fjordvik Acoustics",
                     const std::string& firmware = "51.40");
    // Replaces the whole banner (sent as given, prompt included or not).
    void SetBanner(const std::string& banner);
    // Adds "Not Pinging" to the banner when it was not pinging at the wake.
    void SetReportsPingState(bool reports);
    void SetEcho(bool echo);
    // Query answers without "=": "WP 00001".
    void SetBlankForm(bool blank);
    void SetQueryValue(const std::string& key, int value); // "WP", "NP"
    void SetSensorSource(const std::string& digits);       // what "EZ?" answers
    void SetCbCode(WORD code);
    void SetMatrix(const std::array<double, 16>& matrix);

    // --- Pinging ---
    // Starts pinging as if a "CS" had come (free-running unless manual).
    void StartPinging();
    void SetManualMode(bool manual);
    void SetFreeRunPeriodMs(int ms);
    void SetPingDelayMs(int ms);
    void SetEnsembleOptions(const EnsembleOptions& options);
    void SetEnsembleSource(std::function<Bytes(DWORD number)> source);

    // --- Faults ---
    void FailCommand(const std::string& pattern, const ReplyFault& fault);
    void FailEnsembles(const EnsembleFault& fault);
    // A line break, as a serial port's break would give.
    void Break();
    // Sends bytes as they are, after whatever is still going out.
    void SendRaw(const std::string& bytes);

    // --- What it saw and did ---
    std::vector<std::string> Commands() const;
    // Every byte received, as it came.
    std::string Received() const;
    int Wakeups() const;
    int EnsemblesSent() const;
    DWORD LastEnsembleNumber() const;
    std::size_t GarbledBytes() const;
    // UdpOnOwnPort: the announcements sent so far.
    int Announcements() const;
    bool IsPinging() const;
    bool IsManualMode() const;
    WORD CbCode() const;
    std::string SensorSource() const;
    // Waits (real time) until the log holds `count` commands, or until the
    // command has been received.
    bool WaitForCommands(std::size_t count, int ms = 5000) const;
    bool WaitForCommand(const std::string& command, int ms = 5000) const;
    bool WaitForEnsembles(int count, int ms = 5000) const;
    bool WaitIdle(int ms = 5000) const; // nothing left to send
    void ClearLog();

    class Transport;

private:
    explicit FakeInstrument(std::unique_ptr<Transport> transport);
    struct State;
    void Run();

    std::unique_ptr<Transport> m_transport;
    std::unique_ptr<State> m_state;
};

} // namespace testsupport
