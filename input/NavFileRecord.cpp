/*
 * Encodes and checks the fixed-size record; one test, CanStartRecord, judges both whole records
 * and the growing prefixes CNavIO collects.
 */
#include "input/NavFileRecord.h"

#include "platform/Endian.h"

void NavFileRecord::Write(BYTE* p) const
{
    p[0] = SYNC_FIRST;
    p[1] = SYNC_SECOND;
    put_le16(p + LENGTH_OFFSET, SIZE);
    body.Write(p + BODY_OFFSET);
    // Comes last because the sum covers the bytes stored above.
    put_le16(p + SUM_OFFSET, Sum(p));
}

bool NavFileRecord::Read(const BYTE* p, NavFileRecord& record)
{
    // A full-length span makes this test include the sum.
    if (!CanStartRecord(std::span<const BYTE>(p, SIZE)))
        return false;
    record.body = NavBlock::Read(p + BODY_OFFSET);
    return true;
}

WORD NavFileRecord::Sum(const BYTE* p)
{
    unsigned sum = 0;
    for (int i = 0; i < SUM_OFFSET; ++i)
        sum += p[i];
    return static_cast<WORD>(sum);
}

bool NavFileRecord::CanStartRecord(std::span<const BYTE> bytes)
{
    const std::size_t n = bytes.size();
    if (n > static_cast<std::size_t>(SIZE))
        return false;
    // A field is tested only once its bytes are there: an empty span passes, and 3 bytes are
    // judged on the sync pair alone.
    if (n >= 1 && bytes[0] != SYNC_FIRST)
        return false;
    if (n >= 2 && bytes[1] != SYNC_SECOND)
        return false;
    if (n >= LENGTH_OFFSET + 2 && get_le16(bytes.data() + LENGTH_OFFSET) != SIZE)
        return false;
    if (n == static_cast<std::size_t>(SIZE) && get_le16(bytes.data() + SUM_OFFSET) != Sum(bytes.data()))
        return false;
    return true;
}
