// Arbitrary bytes as an NMEA or attitude stream, delivered in chunks whose
// sizes and whose stream type follow from the first byte: the framing always
// ends, never holds more than its buffer, delivers exactly what it delivers
// from the whole stream at once, however the bytes arrive, and that is what
// a plain scan of the stream finds:
// - a line runs from "$" to LF, or to CR and the LF after it; NUL, "$" or a
//   byte of 0x90 or above before its end rules it out and the hunt goes on
//   after the "$"; a line that does not end within the 1024 bytes of the
//   buffer is dropped whole;
// - text streams hand on the valid lines, unknown ones only "$PADCP" lines;
// - attitude streams hand on 10-byte records (status 0x00 or 0x90 to 0xAF,
//   0x90, fields in range; only statuses 0x90 to 0x99 decoded) and valid
//   lines beginning "$PADCP,"; mixed streams hand on nothing.

#include "input/NmeaIO.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using Stream = testsupport::MemoryStream<CNmeaIO>;

// The framing's receive buffer: the longest line it can hold.
constexpr std::size_t kBuffer = 1024;

std::string Describe(const CNmeaIO& io)
{
    const CPitchRollHdg& a = io.GetPitchRollHdg();
    if (a.m_bPitchValid)
        return "R" + std::to_string(a.m_dRoll) + "," + std::to_string(a.m_dPitch) + "," + std::to_string(a.m_dHeading);
    return "L" + io.GetNmea().GetText();
}

// Reads until the source is used up and nothing more is framed.
void ReadAll(Stream& io, std::vector<std::string>& got)
{
    for (;;) {
        bool newBytes = false;
        const bool taken = io.ReadSentence(newBytes);
        if (io.GetHeldBytes().size() > kBuffer)
            std::abort();
        if (taken) {
            CNmea line = io.GetNmea();
            const bool isLine = !io.GetPitchRollHdg().m_bPitchValid;
            if (isLine && !line.IsValid())
                std::abort();
            got.push_back(Describe(io));
        } else if (!newBytes) {
            return;
        }
    }
}

int Le16s(const BYTE* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

enum class Line { Complete, Partial, RuledOut, TooLong };

// The line at the "$" at p[0]: its length through its end, and the length
// of its text.
Line LineAt(const BYTE* p, std::size_t n, std::size_t& length, std::size_t& text)
{
    for (std::size_t j = 1; j < n; ++j) {
        if (j >= kBuffer)
            return Line::TooLong;
        if (p[j] == '\n' || p[j] == '\r') {
            text = j;
            length = p[j] == '\r' && j + 1 < n && p[j + 1] == '\n' ? j + 2 : j + 1;
            return Line::Complete;
        }
        if (p[j] == 0 || p[j] == '$' || p[j] >= 0x90)
            return Line::RuledOut;
    }
    return n >= kBuffer ? Line::TooLong : Line::Partial;
}

bool IsStatus(BYTE b) { return b == 0x00 || (b >= 0x90 && b <= 0xAF); }

bool IsRecord(const BYTE* p)
{
    const int roll = Le16s(p + 2), pitch = Le16s(p + 4), heave = Le16s(p + 6);
    return IsStatus(p[0]) && p[1] == 0x90 && roll >= -18000 && roll <= 18000 && pitch >= -18000 && pitch <= 18000 &&
           heave >= -2000 && heave <= 2000 && (p[8] | p[9] << 8) <= 36000;
}

std::vector<std::string> Scan(int type, const BYTE* p, std::size_t n)
{
    std::vector<std::string> found;
    if (type == NMEA_DATA_MIXED)
        return found;
    auto takeLine = [&](std::size_t at, std::size_t text) {
        CNmea line(std::string_view(reinterpret_cast<const char*>(p + at), text));
        if (line.IsValid() && (type != NMEA_DATA_UNKNOWN || line.GetType() == NMEA_PADCP))
            found.push_back("L" + line.GetText());
    };
    for (std::size_t i = 0; i < n;) {
        std::size_t length = 0, text = 0;
        if (p[i] == '$') {
            const std::string_view stamp = "$PADCP,";
            if (type == NMEA_DATA_SIMRAD &&
                std::string_view(reinterpret_cast<const char*>(p + i), std::min(n - i, stamp.size())) !=
                    stamp.substr(0, std::min(n - i, stamp.size()))) {
                ++i;
                continue;
            }
            if (type == NMEA_DATA_SIMRAD && n - i < stamp.size())
                break;
            const Line line = LineAt(p + i, n - i, length, text);
            if (line == Line::Partial)
                break;
            if (line == Line::TooLong) {
                i += kBuffer;
                continue;
            }
            if (line == Line::RuledOut) {
                ++i;
                continue;
            }
            takeLine(i, text);
            i += length;
        } else if (type == NMEA_DATA_SIMRAD && IsStatus(p[i]) && (i + 1 >= n || p[i + 1] == 0x90)) {
            if (n - i < 10)
                break;
            if (!IsRecord(p + i)) {
                ++i;
                continue;
            }
            if (p[i] >= 0x90 && p[i] <= 0x99)
                found.push_back("R" + std::to_string(Le16s(p + i + 2) / 100.0) + "," +
                                std::to_string(Le16s(p + i + 4) / 100.0) + "," +
                                std::to_string((p[i + 8] | p[i + 9] << 8) / 100.0));
            i += 10;
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int type = data[0] & 3;
    unsigned seed = data[0] >> 2;
    ++data;
    --size;
    const std::span<const BYTE> bytes(data, size);

    Stream whole;
    whole.SetDataType(type);
    whole.Arrive(bytes);
    std::vector<std::string> expected;
    ReadAll(whole, expected);

    Stream chunked;
    chunked.SetDataType(type);
    std::vector<std::string> got;
    for (std::size_t at = 0; at < size;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(1 + (seed >> 16) % 64, size - at);
        chunked.Arrive(bytes.subspan(at, chunk));
        at += chunk;
        ReadAll(chunked, got);
        if (chunked.Unread() != 0)
            std::abort();
    }
    if (got != expected || expected != Scan(type, data, size))
        std::abort();

    const int detected = CNmeaIO::DetectDataType(data, static_cast<int>(size));
    if (detected != NMEA_DATA_UNKNOWN && detected != NMEA_DATA_TEXT && detected != NMEA_DATA_SIMRAD)
        std::abort();
    return 0;
}
