#pragma once
// The record that the ADCP side hands to the NMEA input thread for every
// ping: the ensemble number and the PC's local time of the ping. 16 bytes,
// little-endian, as it travels through the time-stamp queue.

#include "core/LocalClock.h"
#include "platform/Types.h"

#include <cstdint>

struct EnsembleTimeRecord {
    static constexpr int SIZE = 16;

    std::int32_t ensembleNumber = 0;
    // Local time of day in hundredths of a second since midnight.
    std::int32_t timeOfDay = 0;
    WORD year = 0;
    WORD month = 0;
    WORD day = 0;

    // Writes the 16 bytes; the two spare bytes are left as they are.
    void Write(BYTE* p) const;
    static EnsembleTimeRecord Read(const BYTE* p);

    // The record of a ping at the given local time.
    static EnsembleTimeRecord FromLocalTime(std::int32_t ensembleNumber, const LocalClockReading& time);
    // The record of a ping now, from one reading of the PC clock.
    static EnsembleTimeRecord Now(std::int32_t ensembleNumber);
};
