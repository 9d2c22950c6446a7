#pragma once
// The samples that the NMEA and attitude parsers hand to the navigation
// record: a position fix, a speed with its courses, and pitch, roll and
// heading. A value counts only when its valid flag is set.

#include "platform/Types.h"

// A position fix (GGA).
class CPsn {
public:
    double m_dLatitude = 0.0;  // degrees, north positive
    double m_dLongitude = 0.0; // degrees, east positive
    double m_dTime = 0.0;      // UTC time of day of the fix, seconds
    BYTE m_bValid = 0;
    // The fix time on the PC clock (seconds since 1970), known once the
    // source's PC-minus-GPS clock offset is.
    double m_dPcTime = 0.0;
    BYTE m_bPcTimeValid = 0;
};

// Speed over ground with a first (true) and a second (magnetic) course (VTG).
class CVel {
public:
    double m_dSpeed = 0.0;   // m/s
    double m_dCourse1 = 0.0; // degrees
    double m_dCourse2 = 0.0; // degrees
    BYTE m_bValid = 0;       // the speed
    BYTE m_bCourse1Valid = 0;
    BYTE m_bCourse2Valid = 0;
};

// Attitude: pitch, roll and heading in degrees.
class CPitchRollHdg {
public:
    double m_dPitch = 0.0;
    double m_dRoll = 0.0;
    double m_dHeading = 0.0;
    BYTE m_bPitchValid = 0;
    BYTE m_bRollValid = 0;
    BYTE m_bHeadingValid = 0;
};
