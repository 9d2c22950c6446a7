/*
 * Fills a LocalClockReading from a single GetLocalTimeMs call, so its fields share one instant;
 * tm_mon counts from 0, hence the added 1.
 */
#include "core/LocalClock.h"

#include "core/EnsTime.h"

LocalClockReading ReadLocalClock()
{
    struct tm local {};
    int milliseconds = 0;
    GetLocalTimeMs(local, milliseconds);
    LocalClockReading r;
    r.year = local.tm_year;
    r.month = local.tm_mon + 1;
    r.day = local.tm_mday;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    r.second = local.tm_sec;
    r.millisecond = milliseconds;
    return r;
}
