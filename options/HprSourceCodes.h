#pragma once
// The codes of the heading and tilt source options (HeadingSource,
// BackupHeadingSource, TiltSource, BackupTiltSource): where heading, pitch
// and roll come from. Any other code means no heading or no tilts.

enum HeadingSourceCode : int {
    HEADING_ADCP_COMPASS = 0,
    HEADING_HDT = 1,
    HEADING_HDG = 2,
    HEADING_PKVID = 3,
    HEADING_FIXED = 4,
    HEADING_PASHR = 5,
    HEADING_PASHR_ATT = 6,
    HEADING_PASHR_AT2 = 7,
    HEADING_GYRO = 8,
    HEADING_SIMRAD = 9,
    HEADING_PKVID_ADCP = 10,
    HEADING_CUSTOM = 11,
};

enum TiltSourceCode : int {
    TILT_ADCP_SENSOR = 0,
    TILT_PKVID = 1,
    TILT_FIXED = 2,
    TILT_PASHR = 3,
    TILT_PASHR_ATT = 4,
    TILT_PASHR_AT2 = 5,
    TILT_GYRO = 6,
    TILT_SIMRAD = 7,
    TILT_PKVID_ADCP = 8,
    TILT_PPLAR = 9,
    TILT_CUSTOM = 10,
};

// The source comes in on an NMEA port, as NMEA sentences or Simrad records.
constexpr bool IsHeadingSourceOnPort(int code)
{
    return (code >= HEADING_HDT && code <= HEADING_PKVID) || (code >= HEADING_PASHR && code <= HEADING_PASHR_AT2) ||
           (code >= HEADING_SIMRAD && code <= HEADING_CUSTOM);
}

constexpr bool IsTiltSourceOnPort(int code)
{
    return code == TILT_PKVID || (code >= TILT_PASHR && code <= TILT_PASHR_AT2) ||
           (code >= TILT_SIMRAD && code <= TILT_CUSTOM);
}
