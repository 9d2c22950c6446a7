/*
 * Packs a ping's number and local time into a fixed byte layout and unpacks it again; Write and
 * Read must keep the same offsets.
 */
#include "core/EnsembleTimeRecord.h"

#include "platform/Endian.h"

void EnsembleTimeRecord::Write(BYTE* p) const
{
    put_le32(p, static_cast<DWORD>(ensembleNumber));
    put_le32(p + 4, static_cast<DWORD>(timeOfDay));
    put_le16(p + 8, year);
    put_le16(p + 10, month);
    put_le16(p + 12, day);
}

EnsembleTimeRecord EnsembleTimeRecord::Read(const BYTE* p)
{
    EnsembleTimeRecord r;
    r.ensembleNumber = get_le32s(p);
    r.timeOfDay = get_le32s(p + 4);
    r.year = get_le16(p + 8);
    r.month = get_le16(p + 10);
    r.day = get_le16(p + 12);
    return r;
}

// At 23:59:59.995 the rounding gives 8640000, one more than the last hundredth of the day, while
// the date stays that of the reading.
EnsembleTimeRecord EnsembleTimeRecord::FromLocalTime(std::int32_t ensembleNumber, const LocalClockReading& time)
{
    EnsembleTimeRecord r;
    r.ensembleNumber = ensembleNumber;
    // Milliseconds to hundredths, rounded half up: .996 s gives a whole 100.
    r.timeOfDay = (time.hour * 3600 + time.minute * 60 + time.second) * 100 + (time.millisecond + 5) / 10;
    r.year = static_cast<WORD>(time.year);
    r.month = static_cast<WORD>(time.month);
    r.day = static_cast<WORD>(time.day);
    return r;
}

EnsembleTimeRecord EnsembleTimeRecord::Now(std::int32_t ensembleNumber)
{
    // A single reading supplies both date and time, so they cannot fall on different sides of
    // midnight.
    return FromLocalTime(ensembleNumber, ReadLocalClock());
}
