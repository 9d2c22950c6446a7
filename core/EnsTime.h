#pragma once
// The program's clock functions. Every reading of the PC clock and every
// conversion to local time happens under one global lock, so that threads
// never see each other's half-done conversions; one rule turns two-digit
// years into four-digit ones everywhere.
//
// Broken-down times handed out here are `struct tm` with one difference from
// the C library: tm_year holds the four-digit year (2024, not 124). Never
// pass such a record back to mktime.

#include "platform/Event.h"
#include "platform/Types.h"

#include <ctime>

// The global time lock. Held only around a clock read and a conversion.
CCriticalSection& GetTimeLock();

// Takes the clock once under the lock at start-up; keeps nothing.
void InitTimeBase();

// 1900 and above kept; 90 to 1899 plus 1900; below 90 plus 2000.
int FixYear(int year);

// Seconds since 1970 UTC with the milliseconds as fraction.
double GetNowSeconds();
// Local time now (four-digit year) and the milliseconds of the clock.
void GetLocalTimeMs(struct tm& local, int& milliseconds);
// Local time of the whole seconds (the fraction cut off), four-digit year.
void SecondsToLocalTime(double seconds, struct tm& local);
// UTC minus local time in whole hours, as seconds (minutes of a zone are
// not counted).
long GetUtcOffsetSeconds();
// Seconds of the start of the current local day.
double GetLocalMidnightSeconds();
// An ensemble clock (local time, two-digit year) as seconds plus
// hundredths / 100.
double EnsembleTimeToSeconds(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second, BYTE hundredths);

// Ensemble clocks to seconds as EnsembleTimeToSeconds gives them, with one
// system conversion per hour of clock time instead of one per ensemble: the
// start of the hour is converted, and the minutes and seconds are added to
// it, for every hour in which the zone's offset does not change. Each
// thread keeps its own.
class CEnsembleTimeCache {
public:
    double ToSeconds(BYTE year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second, BYTE hundredths);

private:
    bool m_bKnown = false;
    // The hour converted last, and whether its clock runs evenly.
    BYTE m_hour[4] = {};
    bool m_bEven = false;
    time_t m_hourStart = 0;
};
