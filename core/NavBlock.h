#pragma once
// The navigation block: the program's own data type 0x2000, 92 bytes, that
// carries the navigation of one ensemble interval. Held decoded; Read and
// Write convert from and to its little-endian bytes.

#include "platform/Types.h"

constexpr int NAV_BLOCK_SIZE = 92;

// Validity word (offset 46).
enum NavValidity : WORD {
    NAV_VALID_ANY = 0x0001,
    NAV_VALID_FIRST_FIX = 0x0002,
    NAV_VALID_SPEED = 0x0004,
    NAV_VALID_SECOND_COURSE = 0x0008,
    NAV_VALID_FIRST_COURSE = 0x0010,
    NAV_VALID_LAST_FIX = 0x0020,
    NAV_VALID_MADE_GOOD = 0x0040,
    NAV_VALID_TILTS = 0x0080,
    NAV_VALID_HEADING = 0x0100,
    NAV_VALID_TIME_STAMP = 0x0200,
    NAV_VALID_CLOCK_OFFSET = 0x0400,
    NAV_VALID_FIRST_COURSE_VEL = 0x0800,
    NAV_VALID_SECOND_COURSE_VEL = 0x1000,
    NAV_VALID_MADE_GOOD_MEAN = 0x2000,
};
// Bits that set the summary bit NAV_VALID_ANY.
constexpr WORD NAV_SUMMARY_SOURCES = 0xF9DF;

// Source mask (offset 90): set bits came from the primary source (or none).
constexpr WORD NAV_MASK_PRIMARY = 0x3FFE;
constexpr WORD NAV_MASK_BACKUP_POSITION = 0x199C;
constexpr WORD NAV_MASK_BACKUP_VELOCITY = 0xE7E3;
constexpr WORD NAV_MASK_BACKUP_TILTS = 0xFF7F;
constexpr WORD NAV_MASK_BACKUP_HEADING = 0xFEFF;

struct NavBlock {
    WORD id = 0;                 // 0: 0x2000
    BYTE day = 0;                // 2: of the position source's time stamp
    BYTE month = 0;              // 3
    WORD year = 0;               // 4: four digits
    LONG firstFixTime = 0;       // 6: UTC time of day, 1/10000 s
    LONG clockOffsetMs = 0;      // 10
    LONG firstLatitude = 0;      // 14: 180/2^31 degree
    LONG firstLongitude = 0;     // 18
    LONG lastFixTime = 0;        // 22
    LONG lastLatitude = 0;       // 26
    LONG lastLongitude = 0;      // 30
    SHORT shipSpeed = 0;         // 34: mm/s
    WORD firstCourse = 0;        // 36: binary angle
    WORD secondCourse = 0;       // 38
    SHORT speedMadeGood = 0;     // 40: mm/s
    WORD directionMadeGood = 0;  // 42: binary angle, 0 to 360
    WORD spare44 = 0;            // 44
    WORD validity = 0;           // 46
    WORD reserved48 = 0;         // 48
    LONG ensembleNumber = 0;     // 50: of the time stamp
    DWORD date = 0;              // 54: year + month << 24 + day << 16
    DWORD timeOfDay = 0;         // 58: hundredths of a second
    SHORT pitch = 0;             // 62: binary angle
    SHORT roll = 0;              // 64
    WORD heading = 0;            // 66: binary angle, 0 to 360
    WORD speedSamples = 0;       // 68
    WORD firstCourseSamples = 0; // 70
    WORD secondCourseSamples = 0;// 72
    WORD reserved74 = 0;         // 74
    WORD pitchSamples = 0;       // 76
    SHORT firstCourseNorth = 0;  // 78: mm/s
    SHORT firstCourseEast = 0;   // 80
    SHORT secondCourseNorth = 0; // 82
    SHORT secondCourseEast = 0;  // 84
    SHORT northMadeGood = 0;     // 86
    SHORT eastMadeGood = 0;      // 88
    WORD sourceMask = 0;         // 90

    // Reads or writes NAV_BLOCK_SIZE bytes.
    static NavBlock Read(const BYTE* p);
    void Write(BYTE* p) const;
};

// The summary bit recomputed: cleared, then set when any bit of
// NAV_SUMMARY_SOURCES other than itself is set.
WORD NavValidityWithSummary(WORD validity);

// Binary angles: 180/32768 degree per count. Degrees are rounded half away
// from zero in 64 bits and wrapped into 16 bits, so 360 degrees is 0 and
// -90 degrees reads back as 270.
WORD DegreesToBinaryAngle(double degrees);
// 0 to below 360 degrees.
double BinaryAngleToDegrees(WORD angle);
// -180 to below 180 degrees.
double SignedBinaryAngleToDegrees(SHORT angle);

// Positions: 180/2^31 degree per count, rounded in 64 bits and wrapped into
// 32 bits, so +180 degrees is the same count as -180.
LONG DegreesToPositionCounts(double degrees);
double PositionCountsToDegrees(LONG counts);

// A difference of two longitudes brought into (-180, 180] degrees.
double WrapLongitudeDifference(double degrees);
