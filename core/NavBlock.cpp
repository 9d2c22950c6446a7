/*
 * Converts the navigation block between its 92 little-endian bytes and the decoded struct, and
 * holds the scalings its fields use. Read and Write go field by field at fixed offsets, so the
 * struct's own padding and the host's byte order do not matter. The angle and position helpers map
 * degrees to integer counts that wrap at a full turn.
 */
#include "core/NavBlock.h"

#include "core/Rounding.h"
#include "platform/Endian.h"

#include <cmath>

namespace {

constexpr double BINARY_ANGLE_DEGREES = 180.0 / 32768.0;
constexpr double POSITION_COUNT_DEGREES = 180.0 / 2147483648.0;

} // namespace

// The caller must supply NAV_BLOCK_SIZE readable bytes, as no length is checked here. The id is
// copied without being compared with 0x2000. Offsets must stay in step with Write.
NavBlock NavBlock::Read(const BYTE* p)
{
    NavBlock b;
    b.id = get_le16(p + 0);
    b.day = p[2];
    b.month = p[3];
    b.year = get_le16(p + 4);
    b.firstFixTime = get_le32s(p + 6);
    b.clockOffsetMs = get_le32s(p + 10);
    b.firstLatitude = get_le32s(p + 14);
    b.firstLongitude = get_le32s(p + 18);
    b.lastFixTime = get_le32s(p + 22);
    b.lastLatitude = get_le32s(p + 26);
    b.lastLongitude = get_le32s(p + 30);
    // Speeds and tilts use the signed reader because they can be negative, while courses and
    // headings are unsigned over the full circle.
    b.shipSpeed = get_le16s(p + 34);
    b.firstCourse = get_le16(p + 36);
    b.secondCourse = get_le16(p + 38);
    b.speedMadeGood = get_le16s(p + 40);
    b.directionMadeGood = get_le16(p + 42);
    b.spare44 = get_le16(p + 44);
    b.validity = get_le16(p + 46);
    b.reserved48 = get_le16(p + 48);
    b.ensembleNumber = get_le32s(p + 50);
    b.date = get_le32(p + 54);
    b.timeOfDay = get_le32(p + 58);
    b.pitch = get_le16s(p + 62);
    b.roll = get_le16s(p + 64);
    b.heading = get_le16(p + 66);
    b.speedSamples = get_le16(p + 68);
    b.firstCourseSamples = get_le16(p + 70);
    b.secondCourseSamples = get_le16(p + 72);
    b.reserved74 = get_le16(p + 74);
    b.pitchSamples = get_le16(p + 76);
    b.firstCourseNorth = get_le16s(p + 78);
    b.firstCourseEast = get_le16s(p + 80);
    b.secondCourseNorth = get_le16s(p + 82);
    b.secondCourseEast = get_le16s(p + 84);
    b.northMadeGood = get_le16s(p + 86);
    b.eastMadeGood = get_le16s(p + 88);
    b.sourceMask = get_le16(p + 90);
    return b;
}

// The fields cover all 92 bytes without a gap, so an uninitialised buffer ends up fully written.
// Spare and reserved words are written too, which lets a block that was read go back unchanged.
void NavBlock::Write(BYTE* p) const
{
    put_le16(p + 0, id);
    p[2] = day;
    p[3] = month;
    put_le16(p + 4, year);
    // The casts to unsigned keep the bit pattern, so negative values survive the round trip.
    put_le32(p + 6, static_cast<DWORD>(firstFixTime));
    put_le32(p + 10, static_cast<DWORD>(clockOffsetMs));
    put_le32(p + 14, static_cast<DWORD>(firstLatitude));
    put_le32(p + 18, static_cast<DWORD>(firstLongitude));
    put_le32(p + 22, static_cast<DWORD>(lastFixTime));
    put_le32(p + 26, static_cast<DWORD>(lastLatitude));
    put_le32(p + 30, static_cast<DWORD>(lastLongitude));
    put_le16(p + 34, static_cast<WORD>(shipSpeed));
    put_le16(p + 36, firstCourse);
    put_le16(p + 38, secondCourse);
    put_le16(p + 40, static_cast<WORD>(speedMadeGood));
    put_le16(p + 42, directionMadeGood);
    put_le16(p + 44, spare44);
    put_le16(p + 46, validity);
    put_le16(p + 48, reserved48);
    put_le32(p + 50, static_cast<DWORD>(ensembleNumber));
    put_le32(p + 54, date);
    put_le32(p + 58, timeOfDay);
    put_le16(p + 62, static_cast<WORD>(pitch));
    put_le16(p + 64, static_cast<WORD>(roll));
    put_le16(p + 66, heading);
    put_le16(p + 68, speedSamples);
    put_le16(p + 70, firstCourseSamples);
    put_le16(p + 72, secondCourseSamples);
    put_le16(p + 74, reserved74);
    put_le16(p + 76, pitchSamples);
    put_le16(p + 78, static_cast<WORD>(firstCourseNorth));
    put_le16(p + 80, static_cast<WORD>(firstCourseEast));
    put_le16(p + 82, static_cast<WORD>(secondCourseNorth));
    put_le16(p + 84, static_cast<WORD>(secondCourseEast));
    put_le16(p + 86, static_cast<WORD>(northMadeGood));
    put_le16(p + 88, static_cast<WORD>(eastMadeGood));
    put_le16(p + 90, sourceMask);
}

WORD NavValidityWithSummary(WORD validity)
{
    // NAV_SUMMARY_SOURCES contains the summary bit itself, so a stale one must be cleared before
    // the test. The last fix, time stamp and clock offset bits are outside the mask: 0x0220 stays
    // 0x0220, while 0x0100 becomes 0x0101.
    WORD v = static_cast<WORD>(validity & ~NAV_VALID_ANY);
    if (v & NAV_SUMMARY_SOURCES)
        v |= NAV_VALID_ANY;
    return v;
}

WORD DegreesToBinaryAngle(double degrees)
{
    // For example, -90 degrees is -16384 counts, which wraps to 49152 and reads back as 270.
    return RoundWrap16(degrees / BINARY_ANGLE_DEGREES);
}

double BinaryAngleToDegrees(WORD angle)
{
    return angle * BINARY_ANGLE_DEGREES;
}

// Reads the same counts as a signed value, as pitch and roll need: the bits of 49152 are -16384
// here, giving -90 degrees.
double SignedBinaryAngleToDegrees(SHORT angle)
{
    return angle * BINARY_ANGLE_DEGREES;
}

LONG DegreesToPositionCounts(double degrees)
{
    // 45 degrees becomes 536870912 counts. 180 degrees would be 2^31, one past the largest LONG,
    // and so wraps to the count for -180.
    return static_cast<LONG>(RoundWrap32(degrees / POSITION_COUNT_DEGREES));
}

double PositionCountsToDegrees(LONG counts)
{
    return counts * POSITION_COUNT_DEGREES;
}

double WrapLongitudeDifference(double degrees)
{
    // fmod of an infinity would give NaN; infinities and NaN are handed back as they came.
    if (!std::isfinite(degrees))
        return degrees;
    double d = std::fmod(degrees, 360.0); // (-360, 360)
    // One correction is enough because fmod leaves less than a full turn: 350 becomes -10. The
    // uneven comparisons keep 180 and turn -180 into 180, so opposite meridians have a single
    // result.
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}
