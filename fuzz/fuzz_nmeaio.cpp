// Arbitrary bytes as an NMEA or attitude stream, delivered in chunks whose
// sizes and whose stream type follow from the first byte: the framing always
// ends, never holds more than its buffer, and delivers exactly what it
// delivers from the whole stream at once, however the bytes arrive.

#include "input/NmeaIO.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using Stream = testsupport::MemoryStream<CNmeaIO>;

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
        if (io.GetHeldBytes().size() > static_cast<std::size_t>(CNmeaIO::BUFFER_SIZE))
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
    if (got != expected)
        std::abort();

    const int detected = CNmeaIO::DetectDataType(data, static_cast<int>(size));
    if (detected != NMEA_DATA_UNKNOWN && detected != NMEA_DATA_TEXT && detected != NMEA_DATA_SIMRAD)
        std::abort();
    return 0;
}
