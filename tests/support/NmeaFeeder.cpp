/*
 * Builds sentences, records and junk as plain strings, and plays a script of them into a sink. The
 * adding methods go through Add, which guards the content, while Silence stores an item without
 * bytes. Send plays the script on the caller's thread; Start runs Send round by round on a thread
 * of its own. A mutex guards the stop and finished flags and the sent bytes, but not the script or
 * the pace, so set those before Start and leave them alone until the thread has ended.
 */
#include "tests/support/NmeaFeeder.h"

#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

constexpr std::string_view kStamp = "$PADCP";

BYTE Xor(std::string_view body)
{
    BYTE sum = 0;
    for (const char c : body)
        sum ^= static_cast<BYTE>(c);
    return sum;
}

std::string Hex(BYTE value, bool lowerCase = false)
{
    char text[3];
    std::snprintf(text, sizeof text, lowerCase ? "%02x" : "%02X", value);
    return text;
}

} // namespace

std::string NmeaChecksum(std::string_view body)
{
    return Hex(Xor(body));
}

std::string NmeaSentence(std::string_view body, std::string_view ending)
{
    return "$" + std::string(body) + "*" + NmeaChecksum(body) + std::string(ending);
}

std::string NmeaBadChecksum(std::string_view body, std::string_view ending, NmeaWrongDigit wrong, bool lowerCase)
{
    // Flips the lowest bit of one or both digits, so each chosen digit surely differs: a right sum
    // of 4F becomes 4E (Low), 5F (High) or 5E (Both).
    const BYTE flip = wrong == NmeaWrongDigit::Low ? 0x01 : wrong == NmeaWrongDigit::High ? 0x10 : 0x11;
    return "$" + std::string(body) + "*" + Hex(static_cast<BYTE>(Xor(body) ^ flip), lowerCase) + std::string(ending);
}

std::string NmeaLongSentence(std::size_t length, std::string_view ending)
{
    // "$" body "*hh": the body fills the rest.
    std::string body = "GPTXT,01,01,02,";
    // The 4 are "$", "*" and the two digits. Length 20 leaves 16 for the body, so one letter is
    // added to the 15-character start; length 16 leaves 12 and the start is cut to "GPTXT,01,01,".
    const std::size_t bodyLength = std::max<std::size_t>(length, 16) - 4;
    while (body.size() < bodyLength)
        body += static_cast<char>('A' + body.size() % 26);
    body.resize(bodyLength);
    return NmeaSentence(body, ending);
}

// The values go low byte first, negative ones in two's complement: a roll of -150 is 0xFF6A and is
// sent as 6A FF.
std::string SimradRecord(BYTE status, int roll, int pitch, int heave, unsigned heading)
{
    BYTE record[10] = {status, 0x90};
    put_le16(record + 2, static_cast<WORD>(roll));
    put_le16(record + 4, static_cast<WORD>(pitch));
    put_le16(record + 6, static_cast<WORD>(heave));
    put_le16(record + 8, static_cast<WORD>(heading));
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// The same seed gives the same bytes. Leaving out "$" means junk can never begin a sentence.
std::string NmeaJunk(std::size_t count, unsigned seed)
{
    std::string junk;
    junk.reserve(count);
    while (junk.size() < count) {
        seed = seed * 1103515245u + 12345u;
        const char c = static_cast<char>(seed >> 16);
        if (c != '$')
            junk += c;
    }
    return junk;
}

// The sinks made here keep a reference, so the pty or peer must outlive the feeder.
NmeaFeeder::Sink NmeaFeeder::ToPty(PtyPair& pty)
{
    return [&pty](std::string_view bytes) { return pty.Send(bytes); };
}

NmeaFeeder::Sink NmeaFeeder::ToTcp(TcpPeer& peer)
{
    return [&peer](std::string_view bytes) { return peer.Send(bytes); };
}

NmeaFeeder::Sink NmeaFeeder::ToUdp(UdpPeer& peer, std::uint16_t port, const char* host)
{
    return [&peer, port, host](std::string_view bytes) { return peer.SendTo(port, bytes, host); };
}

NmeaFeeder::NmeaFeeder(Sink sink) : m_sink(std::move(sink)) {}

NmeaFeeder::~NmeaFeeder()
{
    Stop();
}

NmeaFeeder& NmeaFeeder::Add(std::string bytes)
{
    // Also across the seam of a repeated script.
    const std::string script = ScriptBytes() + bytes;
    // Doubling the script finds a stamp that only repeating would form, such as a script that
    // starts with "DCP" and ends with "$PA". Checking the joined items also finds one split
    // between two of them.
    if ((script + script).find(kStamp) != std::string::npos) {
        ADD_FAILURE() << "the feeder never sends " << kStamp;
        return *this;
    }
    m_items.push_back({std::move(bytes), {}, 0});
    return *this;
}

NmeaFeeder& NmeaFeeder::Sentence(std::string_view body, std::string_view ending)
{
    return Add(NmeaSentence(body, ending));
}

NmeaFeeder& NmeaFeeder::BadChecksum(std::string_view body, std::string_view ending)
{
    return Add(NmeaBadChecksum(body, ending));
}

NmeaFeeder& NmeaFeeder::LongLine(std::size_t length)
{
    return Add(NmeaLongSentence(length));
}

NmeaFeeder& NmeaFeeder::Junk(std::size_t count, unsigned seed)
{
    return Add(NmeaJunk(count, seed));
}

NmeaFeeder& NmeaFeeder::Simrad(BYTE status, int roll, int pitch, int heave, unsigned heading)
{
    return Add(SimradRecord(status, roll, pitch, heave, heading));
}

NmeaFeeder& NmeaFeeder::Raw(std::string_view bytes)
{
    return Add(std::string(bytes));
}

NmeaFeeder& NmeaFeeder::Silence(int ms)
{
    m_items.push_back({{}, {}, ms});
    return *this;
}

NmeaFeeder& NmeaFeeder::SplitAt(std::vector<std::size_t> offsets)
{
    if (m_items.empty()) {
        ADD_FAILURE() << "SplitAt needs an item before it";
        return *this;
    }
    Item& item = m_items.back();
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // Cuts at the ends would make empty pieces. For a 10-byte item, offsets 7, 0, 3, 3 and 50
    // leave 3 and 7.
    std::erase_if(offsets, [&](std::size_t at) { return at == 0 || at >= item.bytes.size(); });
    item.cuts = std::move(offsets);
    return *this;
}

std::string NmeaFeeder::ScriptBytes() const
{
    std::string bytes;
    for (const Item& item : m_items)
        bytes += item.bytes;
    return bytes;
}

// wait_for returns the predicate, so true means that the time passed without a stop. Stop wakes it
// early through m_wake.
bool NmeaFeeder::Pause(int ms)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return m_stop; });
}

bool NmeaFeeder::WriteAll(std::string_view piece)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return false;
    }
    // The sink runs without the lock, so a slow write does not hold up Sent or Stop's request.
    // Only a refused write counts as a failure; a stop does not.
    if (!m_sink(piece)) {
        ++m_failures;
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_sent.append(piece);
    return true;
}

bool NmeaFeeder::SendItem(const Item& item)
{
    if (item.silenceMs > 0)
        return Pause(item.silenceMs);
    std::size_t from = 0;
    // With cuts 3 and 7 in 10 bytes, the loop sends 0-3 and 3-7, each followed by the piece gap,
    // and the last line sends 7-10.
    for (const std::size_t cut : item.cuts) {
        if (!WriteAll(std::string_view(item.bytes).substr(from, cut - from)) || !Pause(m_pieceGapMs))
            return false;
        from = cut;
    }
    return WriteAll(std::string_view(item.bytes).substr(from));
}

bool NmeaFeeder::Send(int repeat)
{
    for (int round = 0; round < repeat; ++round)
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // The pause comes before every item but the very first, so Send does not wait after
            // the last one.
            if ((round > 0 || i > 0) && m_intervalMs > 0 && !Pause(m_intervalMs))
                return false;
            if (!SendItem(m_items[i]))
                return false;
        }
    return true;
}

void NmeaFeeder::Start(int repeat, int maxMs)
{
    // An earlier thread must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    Stop();
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_finished = false;
    }
    m_thread = std::thread([this, repeat, maxMs] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        for (int round = 0; repeat == 0 || round < repeat; ++round) {
            if (std::chrono::steady_clock::now() >= deadline || !Send(1))
                break;
            // Send(1) does not pause before its first item, so the gap between rounds is made
            // here.
            if (m_intervalMs > 0 && !Pause(m_intervalMs))
                break;
        }
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_wake.notify_all();
    });
}

void NmeaFeeder::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined without the lock, which the thread needs to leave Pause and to set m_finished.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    // Cleared again so that a later Send on the caller's thread is not refused by WriteAll.
    m_stop = false;
}

// True at once when no thread was started. It is also true after a stop or a failed write, so look
// at Failures or Sent to learn whether all went out.
bool NmeaFeeder::Wait(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; });
}

std::string NmeaFeeder::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

} // namespace testsupport
