/*
 * Appends received bytes and single records to the current file of a sequence, reads them back,
 * and counts lost data in lines. Both appends check for a full file first and skip the write when
 * it still cannot take more. AppendReceived carries the state of the line left open from one write
 * to the next; DropReceived only reads that state, and AppendRecord neither reads nor changes it.
 */
#include "input/NmeaFileIO.h"

#include <algorithm>

CNmeaFileIO::CNmeaFileIO() = default;

CNmeaFileIO::~CNmeaFileIO() = default;

bool CNmeaFileIO::AppendReceived(const void* bytes, int count)
{
    const auto* p = static_cast<const BYTE*>(bytes);
    bool afterCr = m_bAfterCr;
    bool open = m_bLineOpen;
    bool ownLine = false;   // the open line began in this write
    bool continues = false; // this write holds bytes of the line left open
    int started = 0;
    for (int i = 0; i < count; ++i) {
        // This LF belongs to the CR before it, which may have been the last byte of the previous
        // write.
        if (p[i] == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = false;
        if (!open) {
            open = ownLine = true;
            ++started;
        } else if (!ownLine) {
            continues = true;
        }
        if (p[i] == '\r' || p[i] == '\n') {
            open = false;
            afterCr = p[i] == '\r';
        }
    }
    // The number of lines at stake if this write fails. After "A\r\nB" (two), the write "C\r\n"
    // puts one at stake, the line that B began, or none when B was already lost.
    const int records = started + (continues && !m_bOpenLineLost ? 1 : 0);
    const bool written = !(IsRollOver() && IsFullAfterRollOver(records)) && WriteRecords(bytes, count, records);
    // Once a line begins in this write, an earlier loss no longer concerns the open line.
    m_bOpenLineLost = open && (!written || (!ownLine && m_bOpenLineLost));
    m_bAfterCr = afterCr;
    m_bLineOpen = open;
    return written;
}

bool CNmeaFileIO::AppendRecord(const void* bytes, int count)
{
    return !(IsRollOver() && IsFullAfterRollOver(1)) && WriteRecords(bytes, count, 1);
}

void CNmeaFileIO::DropReceived(const void* bytes, int count)
{
    const auto* p = static_cast<const BYTE*>(bytes);
    bool afterCr = m_bAfterCr;
    bool first = true;
    int ended = 0;
    for (int i = 0; i < count; ++i) {
        const bool lf = p[i] == '\n';
        if (lf && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = p[i] == '\r';
        if (!afterCr && !lf)
            continue;
        // The line left open by the last write, whose loss was counted then.
        if (!(first && m_bLineOpen && m_bOpenLineLost))
            ++ended;
        first = false;
    }
    if (ended > 0)
        CountFailedWrite(ended);
}

bool CNmeaFileIO::Fail()
{
    return CKvFile::Fail();
}

void CNmeaFileIO::ClearError()
{
    ClearState();
}

int CNmeaFileIO::NotGood()
{
    // Both bits may be set, giving 3.
    return (IsEof() ? 1 : 0) | (CKvFile::Fail() ? 2 : 0);
}

int CNmeaFileIO::Read(void* buffer, int count)
{
    return CSequencingFile::Read(buffer, count);
}

bool CNmeaFileIO::Write(const void* buffer, int count)
{
    return CSequencingFile::Write(buffer, count);
}

bool CNmeaFileIO::Flush()
{
    return CKvFile::Flush();
}

bool CNmeaFileIO::IsReady()
{
    return CSequencingFile::IsReady();
}

bool CNmeaFileIO::IsFull()
{
    return IsRollOver() && IsFullAfterRollOver();
}

std::int64_t CNmeaFileIO::SharedRecordEnd(std::int64_t common)
{
    constexpr int CHUNK = 4096;
    BYTE bytes[CHUNK];
    // Searches backwards in chunks: for 5000 common bytes it reads 904 to 5000, then 0 to 904. No
    // line end, or a failed seek, gives 0.
    for (std::int64_t hi = common; hi > 0;) {
        const std::int64_t lo = std::max<std::int64_t>(hi - CHUNK, 0);
        if (!SeekTo(lo))
            return 0;
        const int got = Read(bytes, static_cast<int>(hi - lo));
        for (int i = got - 1; i >= 0; --i)
            if (bytes[i] == '\n' || bytes[i] == '\r')
                return lo + i + 1;
        hi = lo;
    }
    return 0;
}

int CNmeaFileIO::GetRecordSize()
{
    return RECORD_SIZE;
}
