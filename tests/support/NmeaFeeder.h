#pragma once
// A navigation sensor for tests: sends a script of NMEA sentences and Simrad
// attitude records down a pseudo-terminal, a TCP connection or UDP
// datagrams, at a chosen pace, split at chosen points, with bad checksums,
// long lines, junk and silence on request. It never sends a "$PADCP" line:
// those are the program's own.

#include "platform/Types.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PtyPair.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// The two upper-case hexadecimal digits of the exclusive OR of `body`.
std::string NmeaChecksum(std::string_view body);
// "$" body "*" checksum, then `ending`.
std::string NmeaSentence(std::string_view body, std::string_view ending = "\r\n");
// Which of the two hexadecimal digits of a bad checksum differ from the
// right ones.
enum class NmeaWrongDigit { Low, High, Both };
// The same with a checksum that does not match in the digits named, in
// lower-case hexadecimal when asked.
std::string NmeaBadChecksum(std::string_view body, std::string_view ending = "\r\n",
                            NmeaWrongDigit wrong = NmeaWrongDigit::Both, bool lowerCase = false);
// A correct sentence of exactly `length` characters before its ending
// (at least 16).
std::string NmeaLongSentence(std::size_t length, std::string_view ending = "\r\n");
// A 10-byte Simrad record; roll, pitch, heave and heading in 0.01 units.
std::string SimradRecord(BYTE status, int roll, int pitch, int heave, unsigned heading);
// `count` bytes of every value but "$", from a seeded generator.
std::string NmeaJunk(std::size_t count, unsigned seed = 1);

class NmeaFeeder {
public:
    // Where the bytes go: one call per piece; false when it could not write.
    using Sink = std::function<bool(std::string_view)>;
    static Sink ToPty(PtyPair& pty);
    static Sink ToTcp(TcpPeer& peer);
    // One datagram per piece.
    static Sink ToUdp(UdpPeer& peer, std::uint16_t port, const char* host = "127.0.0.1");

    explicit NmeaFeeder(Sink sink);
    ~NmeaFeeder();
    NmeaFeeder(const NmeaFeeder&) = delete;
    NmeaFeeder& operator=(const NmeaFeeder&) = delete;

    // The script, one item per call, sent in order. An item that would put
    // "$PADCP" into the stream fails the test and is left out.
    NmeaFeeder& Sentence(std::string_view body, std::string_view ending = "\r\n");
    NmeaFeeder& BadChecksum(std::string_view body, std::string_view ending = "\r\n");
    NmeaFeeder& LongLine(std::size_t length);
    NmeaFeeder& Junk(std::size_t count, unsigned seed = 1);
    NmeaFeeder& Simrad(BYTE status, int roll, int pitch, int heave, unsigned heading);
    // Any bytes, as given.
    NmeaFeeder& Raw(std::string_view bytes);
    // Nothing for `ms`.
    NmeaFeeder& Silence(int ms);
    // The last item goes out in pieces cut at these offsets into it.
    NmeaFeeder& SplitAt(std::vector<std::size_t> offsets);

    // The pace: `ms` between items; `pieceMs` between the pieces of a split
    // item, long enough for the reader to see them apart.
    void SetInterval(int ms) { m_intervalMs = ms; }
    void SetPieceGap(int pieceMs) { m_pieceGapMs = pieceMs; }

    // The script's bytes, once through.
    std::string ScriptBytes() const;
    // Sends the script `repeat` times here; false at the first failed write.
    bool Send(int repeat = 1);
    // Sends it on a thread of its own, `repeat` times (0: until Stop), for at
    // most `maxMs`.
    void Start(int repeat = 1, int maxMs = 60000);
    // Ends the thread at once (between pieces).
    void Stop();
    // Waits up to `ms` for the thread to finish its repeats.
    bool Wait(int ms = 10000);
    // Everything written so far, in order, and the count of failed writes.
    std::string Sent() const;
    int Failures() const { return m_failures; }

private:
    struct Item {
        std::string bytes;
        std::vector<std::size_t> cuts;
        int silenceMs = 0;
    };
    NmeaFeeder& Add(std::string bytes);
    bool SendItem(const Item& item);
    bool WriteAll(std::string_view piece);
    // Sleeps `ms` unless stopped first; false when stopped.
    bool Pause(int ms);

    Sink m_sink;
    std::vector<Item> m_items;
    int m_intervalMs = 0;
    int m_pieceGapMs = 20;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_finished = true;
    std::string m_sent;
    std::atomic<int> m_failures{0};
    std::thread m_thread;
};

} // namespace testsupport
