#pragma once
// One reading of the PC clock (under the global time lock) as local date and
// time with milliseconds, for the recording files' date stamps, log lines and
// ping time records.

struct LocalClockReading {
    int year = 0;  // four digits
    int month = 0; // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalClockReading ReadLocalClock();
