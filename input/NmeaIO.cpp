/*
 * Cuts text lines and binary attitude records out of a byte stream that arrives in arbitrary
 * pieces. ReadSentence fills m_buffer and TakeRecord searches it, with FindLine or FindRecord by
 * the data type, stores the result in m_nmea or m_attitude and removes the used bytes. The finders
 * are static and keep no state, so they work on a caller's buffer too, such as one filled by
 * ReadChunk, which does not touch m_buffer.
 */
#include "input/NmeaIO.h"

#include "core/EnsTime.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kStampStart = "$PADCP,";

constexpr int ROLL_OFFSET = 2;
constexpr int PITCH_OFFSET = 4;
constexpr int HEAVE_OFFSET = 6;
constexpr int HEADING_OFFSET = 8;

// The line that begins with the "$" at bytes[0]: complete, partial, or none
// when a byte rules it out.
NmeaFrame LineAt(std::span<const BYTE> bytes)
{
    const int n = static_cast<int>(bytes.size());
    for (int j = 1; j < n; ++j) {
        const BYTE b = bytes[j];
        if (b == '\n')
            return {NmeaFrame::COMPLETE, 0, j + 1, j};
        // A CR at the end of the bytes completes the line without waiting for an LF. "$A\r\n"
        // gives length 4 and "$A\r" length 3, both with textLength 2.
        if (b == '\r')
            return {NmeaFrame::COMPLETE, 0, j + 1 < n && bytes[j + 1] == '\n' ? j + 2 : j + 1, j};
        if (b == 0 || b == '$' || b >= 0x90)
            return {};
    }
    return {NmeaFrame::PARTIAL, 0, 0, 0};
}

NmeaFrame At(NmeaFrame frame, int offset)
{
    // LineAt counts from its own "$", so the start is moved to the place in the whole buffer.
    if (frame.status != NmeaFrame::NONE)
        frame.start = offset;
    return frame;
}

} // namespace

bool SimradAttitudeRecord::IsValid(const BYTE* p)
{
    // Reads up to the tenth byte whatever the status, so the caller must have them all. The angle
    // limits are in hundredths: 18000 is 180.00 degrees, and a heading of 36000 still passes.
    const int roll = get_le16s(p + ROLL_OFFSET);
    const int pitch = get_le16s(p + PITCH_OFFSET);
    const int heave = get_le16s(p + HEAVE_OFFSET);
    return IsStatus(p[0]) && p[1] == SYNC && roll >= -18000 && roll <= 18000 && pitch >= -18000 && pitch <= 18000
           && heave >= -2000 && heave <= 2000 && get_le16(p + HEADING_OFFSET) < 36001;
}

bool SimradAttitudeRecord::Decode(const BYTE* p, CPitchRollHdg& attitude)
{
    // A record may be valid, with status 0x00 or 0xA0 for instance, and still be refused here. The
    // ranges are not tested again, so IsValid has to come first.
    if (p[0] < 0x90 || p[0] > 0x99)
        return false;
    attitude.m_dRoll = get_le16s(p + ROLL_OFFSET) / 100.0;
    attitude.m_dPitch = get_le16s(p + PITCH_OFFSET) / 100.0;
    attitude.m_dHeading = get_le16(p + HEADING_OFFSET) / 100.0;
    attitude.m_bRollValid = 1;
    attitude.m_bPitchValid = 1;
    attitude.m_bHeadingValid = 1;
    return true;
}

CNmeaIO::CNmeaIO() = default;

CNmeaIO::~CNmeaIO() = default;

int CNmeaIO::ReadChunk(BYTE* buffer, int size, int& position)
{
    // Stamped before the tests, so a call that returns 0 also moves the time.
    m_dPcTime = GetNowSeconds();
    if (!buffer || position < 0 || position >= size || !IsReady())
        return 0;
    const int n = Read(buffer + position, size - position);
    if (n <= 0)
        return 0;
    const int taken = std::min(n, size - position);
    position += taken;
    return taken;
}

int CNmeaIO::CheckRecord(const BYTE* bytes, int count)
{
    if (count <= 0)
        return 0;
    if (bytes[0] == '$') {
        // Only the program's stamp lines pass through a stream of records.
        const size_t known = std::min<size_t>(static_cast<size_t>(count), kStampStart.size());
        // Compares only what has arrived: "$PAD" may still become a stamp line, "$GP" is refused
        // at once.
        if (std::memcmp(bytes, kStampStart.data(), known) != 0)
            return -1;
        if (known < kStampStart.size())
            return 0;
        const NmeaFrame line = LineAt({bytes, static_cast<size_t>(count)});
        return line.status == NmeaFrame::COMPLETE ? line.length : line.status == NmeaFrame::PARTIAL ? 0 : -1;
    }
    if (!SimradAttitudeRecord::IsStatus(bytes[0]) || (count >= 2 && bytes[1] != SimradAttitudeRecord::SYNC))
        return -1;
    if (count < SimradAttitudeRecord::SIZE)
        return 0;
    return SimradAttitudeRecord::IsValid(bytes) ? SimradAttitudeRecord::SIZE : -1;
}

NmeaFrame CNmeaIO::FindLine(std::span<const BYTE> bytes, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(bytes.size()); ++i) {
        if (bytes[i] != '$')
            continue;
        const NmeaFrame line = LineAt(bytes.subspan(i));
        // A partial line also ends the search, so a line still arriving is kept rather than
        // skipped.
        if (line.status != NmeaFrame::NONE)
            return At(line, i);
    }
    return {};
}

NmeaFrame CNmeaIO::FindRecord(std::span<const BYTE> bytes, int from)
{
    const int n = static_cast<int>(bytes.size());
    for (int i = std::max(from, 0); i < n; ++i) {
        if (bytes[i] != '$' && !SimradAttitudeRecord::IsStatus(bytes[i]))
            continue;
        const std::span<const BYTE> candidate = bytes.subspan(i);
        const int length = CheckRecord(candidate.data(), n - i);
        if (length > 0)
            return bytes[i] == '$' ? At(LineAt(candidate), i) : NmeaFrame{NmeaFrame::COMPLETE, i, length, 0};
        if (length == 0)
            return {NmeaFrame::PARTIAL, i, 0, 0};
    }
    return {};
}

int CNmeaIO::DetectDataType(const BYTE* bytes, int count)
{
    const std::span<const BYTE> all(bytes, static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == '$') {
            // Unlike the finders, this passes over unfinished candidates and goes on; a line's
            // checksum is not looked at.
            if (LineAt(all.subspan(i)).status == NmeaFrame::COMPLETE)
                return NMEA_DATA_TEXT;
        } else if (count - i >= SimradAttitudeRecord::SIZE && SimradAttitudeRecord::IsValid(bytes + i)) {
            return NMEA_DATA_SIMRAD;
        }
    }
    return NMEA_DATA_UNKNOWN;
}

void CNmeaIO::Remove(int count)
{
    count = std::clamp(count, 0, m_nCount);
    std::memmove(m_buffer, m_buffer + count, static_cast<size_t>(m_nCount - count));
    std::memset(m_buffer + m_nCount - count, 0, static_cast<size_t>(count));
    m_nCount -= count;
}

bool CNmeaIO::TakeRecord()
{
    for (;;) {
        // A type that matches neither branch leaves the frame at NONE, and the held bytes are
        // dropped.
        NmeaFrame frame;
        if (m_nDataType == NMEA_DATA_TEXT || m_nDataType == NMEA_DATA_UNKNOWN)
            frame = FindLine(GetHeldBytes());
        else if (m_nDataType == NMEA_DATA_SIMRAD)
            frame = FindRecord(GetHeldBytes());

        // A partial frame is moved to the front of the buffer so that the rest has room: with 60
        // bytes held and the frame at 40, 20 remain.
        if (frame.status != NmeaFrame::COMPLETE) {
            if (frame.status == NmeaFrame::NONE)
                Remove(m_nCount);
            else if (frame.start > 0)
                Remove(frame.start);
            else if (m_nCount == BUFFER_SIZE)
                Remove(m_nCount); // a line longer than the buffer cannot be taken
            return false;
        }

        const BYTE* record = m_buffer + frame.start;
        bool counts = false;
        if (record[0] == '$') {
            // The text is copied before Remove shifts the buffer. A line that then does not count
            // has still replaced the earlier sentence, so m_nmea is meaningful only after a true
            // result.
            m_nmea.SetText(std::string_view(reinterpret_cast<const char*>(record), static_cast<size_t>(frame.textLength)));
            counts = m_nmea.IsValid() && (m_nDataType != NMEA_DATA_UNKNOWN || m_nmea.GetType() == NMEA_PADCP);
            if (counts) {
                m_attitude.m_bPitchValid = 0;
                m_attitude.m_bRollValid = 0;
                m_attitude.m_bHeadingValid = 0;
            }
        } else {
            // Decoded aside, so that a refused record leaves the last attitude alone.
            CPitchRollHdg decoded;
            counts = SimradAttitudeRecord::Decode(record, decoded);
            if (counts) {
                m_attitude = decoded;
                m_nmea.SetText({});
            }
        }
        Remove(frame.start + frame.length);
        if (counts)
            return true;
    }
}

bool CNmeaIO::ReadSentence(bool& newBytes)
{
    newBytes = false;
    // Records already held go out first, one a call, before more is read.
    if (TakeRecord())
        return true;
    if (!IsReady() || m_nCount >= BUFFER_SIZE)
        return false;
    const int n = Read(m_buffer + m_nCount, BUFFER_SIZE - m_nCount);
    if (n <= 0)
        return false;
    m_nCount += std::min(n, BUFFER_SIZE - m_nCount);
    newBytes = true;
    return TakeRecord();
}
