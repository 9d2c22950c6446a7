#pragma once
// The ensemble time stamp of one NMEA source: the ping's ensemble number,
// its local date and time of day, and the source's PC-minus-GPS clock
// offset, as read from the time-stamp lines of the raw NMEA files.

#include "platform/Types.h"

class CAdcpTimeStamp {
public:
    CAdcpTimeStamp() = default;
    virtual ~CAdcpTimeStamp() = default;
    CAdcpTimeStamp(const CAdcpTimeStamp&) = default;
    CAdcpTimeStamp& operator=(const CAdcpTimeStamp&) = default;

    // Copies every field.
    void Copy(const CAdcpTimeStamp& other) { *this = other; }

    // Stores the packed date only for year >= 1900, month 1-12, day 1-31.
    void SetDate(int year, int month, int day);
    void GetDate(int& year, int& month, int& day) const;
    // Hundredths of a second of the day.
    void SetTime(int hour, int minute, int second, int hundredths);
    // Moves the offset by one day toward zero when it lies at -43200 s or
    // below or above 43200 s; stores it and marks it valid when it then
    // lies strictly between the two, else leaves it as it was (false).
    bool SetClockOffset(double seconds);

    LONG m_lEnsembleNumber = 0;
    DWORD m_dwDate = 0;      // year in the low 16 bits, day bits 16-23, month bits 24-31
    DWORD m_dwTimeOfDay = 0; // hundredths of a second
    double m_dClockOffset = 0.0;
    BYTE m_bValid = 0;
    BYTE m_bOffsetValid = 0;
};
