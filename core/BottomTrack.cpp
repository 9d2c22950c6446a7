/*
 * Reads, writes and screens bottom-track values directly in the bound ensemble's buffer. The
 * extraction operator finds the data type and picks its form; until that succeeds, getters return
 * 0 or the bad velocity and setters do nothing. The screens work through these accessors, so a
 * rejection changes the ensemble bytes at once and later screens see it, which makes their order
 * matter. Nothing here updates the ensemble's checksum.
 */
#include "core/BottomTrack.h"

#include "core/DataTypeBinding.h"
#include "platform/Endian.h"

#include <cmath>
#include <cstdint>

WORD CBottomTrack::Word(int offset) const
{
    return m_bPresent ? get_le16(m_pData + offset) : 0;
}

void CBottomTrack::SetWord(int offset, WORD value)
{
    if (m_bPresent)
        put_le16(m_pData + offset, value);
}

SHORT CBottomTrack::Velocity(int offset, int beam) const
{
    return (m_bPresent && IsBeam(beam)) ? get_le16s(m_pData + offset + 2 * beam) : BAD_VELOCITY;
}

void CBottomTrack::SetVelocityAt(int offset, int beam, SHORT value)
{
    if (m_bPresent && IsBeam(beam))
        put_le16(m_pData + offset + 2 * beam, static_cast<WORD>(value));
}

DWORD CBottomTrack::GetRange(int beam) const
{
    if (!m_bPresent || !IsBeam(beam))
        return 0;
    DWORD range = get_le16(m_pData + BT_RANGE_LOW + 2 * beam);
    // The high byte carries ranges past 65535 cm: 70000 cm is stored as low word 4464 and high
    // byte 1.
    if (!m_bShortForm)
        range += static_cast<DWORD>(m_pData[BT_RANGE_HIGH + beam]) << 16;
    return range;
}

bool CBottomTrack::GetRanges(DWORD ranges[BT_BEAMS]) const
{
    for (int k = 0; k < BT_BEAMS; ++k)
        ranges[k] = GetRange(k);
    return m_bPresent != 0;
}

void CBottomTrack::SetRange(int beam, DWORD cm)
{
    if (!m_bPresent || !IsBeam(beam))
        return;
    put_le16(m_pData + BT_RANGE_LOW + 2 * beam, static_cast<WORD>(cm & 0xFFFF));
    // The short form may end before these bytes, so there a range keeps only its low 16 bits and
    // 70000 cm would read back as 4464.
    if (!m_bShortForm)
        m_pData[BT_RANGE_HIGH + beam] = static_cast<BYTE>((cm >> 16) & 0xFF);
}

void CBottomTrack::ScreenOnBytes(int velocityOffset, int byteOffset, BYTE threshold, bool clearRange)
{
    if (!m_bPresent)
        return;
    for (int k = 0; k < BT_BEAMS; ++k) {
        // A beam already bad keeps its range, and a value equal to the threshold passes.
        if (is_bad_value(Velocity(velocityOffset, k)) || BeamByte(byteOffset, k) >= threshold)
            continue;
        SetVelocityAt(velocityOffset, k, BAD_VELOCITY);
        if (clearRange)
            SetRange(k, 0);
    }
}

void CBottomTrack::ScreenCorrelation(BYTE threshold)
{
    ScreenOnBytes(BT_VELOCITY, BT_CORRELATION, threshold, true);
}

void CBottomTrack::ScreenAmplitude(BYTE threshold)
{
    ScreenOnBytes(BT_VELOCITY, BT_AMPLITUDE, threshold, true);
}

void CBottomTrack::ScreenRefLayerCorrelation(BYTE threshold)
{
    ScreenOnBytes(BT_REF_VELOCITY, BT_REF_CORRELATION, threshold, false);
}

void CBottomTrack::ScreenRefLayerAmplitude(BYTE threshold)
{
    ScreenOnBytes(BT_REF_VELOCITY, BT_REF_INTENSITY, threshold, false);
}

void CBottomTrack::MarkAllBad(int velocityOffset)
{
    for (int k = 0; k < BT_BEAMS; ++k)
        SetVelocityAt(velocityOffset, k, BAD_VELOCITY);
}

void CBottomTrack::MarkVelocityBad()
{
    MarkAllBad(BT_VELOCITY);
}

void CBottomTrack::MarkRefLayerVelocityBad()
{
    MarkAllBad(BT_REF_VELOCITY);
}

void CBottomTrack::ScreenAllOn(int velocityOffset, int beam, double limit)
{
    const SHORT v = Velocity(velocityOffset, beam);
    // Velocities are in mm/s and the limit in m/s: with a limit of 1.0, -1200 gives 1.2 and
    // rejects all four, while exactly 1000 passes.
    if (m_bPresent && !is_bad_value(v) && limit < std::fabs(v / 1000.0))
        MarkAllBad(velocityOffset);
}

void CBottomTrack::ScreenErrorVelocity(double limit)
{
    ScreenAllOn(BT_VELOCITY, 3, limit);
}

void CBottomTrack::ScreenVerticalVelocity(double limit)
{
    ScreenAllOn(BT_VELOCITY, 2, limit);
}

void CBottomTrack::ScreenRefLayerErrorVelocity(double limit)
{
    ScreenAllOn(BT_REF_VELOCITY, 3, limit);
}

void CBottomTrack::ScreenRefLayerVerticalVelocity(double limit)
{
    ScreenAllOn(BT_REF_VELOCITY, 2, limit);
}

void CBottomTrack::ScreenRangeOutlier(UINT percent)
{
    if (!m_bPresent)
        return;
    // 64 bits keep the product of percent and mean below from wrapping.
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    DWORD shortest = 0;
    int shortestBeam = -1;
    for (int k = 0; k < BT_BEAMS; ++k) {
        if (is_bad_value(GetVelocity(k)))
            continue;
        const DWORD range = GetRange(k);
        sum += range;
        ++count;
        // A range too long to be the shortest still counts in the sum and so raises the mean.
        if (range < BT_RANGE_NEVER_SHORTEST && (shortestBeam < 0 || range < shortest)) {
            shortest = range;
            shortestBeam = k;
        }
    }
    // Needs three good beams, so the mean covers at least two others. A good beam with range 0
    // stops the screen without rejecting anything.
    if (count < 3 || shortestBeam < 0 || shortest == 0)
        return;
    // Ranges 1000, 2900, 3000 and 3100 at 50 percent give a mean of 3000 and a limit of 1500, so
    // the 1000 cm beam loses range and velocity.
    const std::uint64_t meanOfOthers = (sum - shortest) / (count - 1);
    const std::uint64_t limit = percent * meanOfOthers / 100;
    if (shortest < limit) {
        SetRange(shortestBeam, 0);
        SetVelocity(shortestBeam, BAD_VELOCITY);
    }
}

void CBottomTrack::ScreenRefLayerFish(BYTE threshold)
{
    if (!m_bPresent)
        return;
    // The starting values lie at or outside the byte range, so the first good echo becomes the
    // smallest, and the largest too unless it is 0.
    int largest = 0, largestBeam = -1;
    int smallest = 256, smallestBeam = -1;
    int good = 0;
    for (int k = 0; k < BT_BEAMS; ++k) {
        if (is_bad_value(GetRefVelocity(k)))
            continue;
        const int e = GetRefIntensity(k);
        ++good;
        if (e > largest) {
            largest = e;
            largestBeam = k;
        }
        if (e < smallest) {
            smallest = e;
            smallestBeam = k;
        }
    }
    if (good < 3)
        return;
    int second = 256, secondBeam = -1;
    for (int k = 0; k < BT_BEAMS; ++k) {
        if (k == largestBeam || k == smallestBeam)
            continue;
        const int e = GetRefIntensity(k);
        if (e < second) {
            second = e;
            secondBeam = k;
        }
    }
    // At most two beams are rejected. With four good beams, echoes 120, 118, 60 and 50 and a
    // threshold of 50, the differences 70 and 60 reject both weak beams.
    if (largest - smallest <= threshold)
        return;
    SetRefVelocity(smallestBeam, BAD_VELOCITY);
    if (secondBeam >= 0 && largest - second > threshold)
        SetRefVelocity(secondBeam, BAD_VELOCITY);
}

CEns& operator>>(CEns& ens, CBottomTrack& bt)
{
    // Cleared first so that a failed bind leaves the object absent instead of pointing at an
    // earlier ensemble's data.
    bt.m_bPresent = 0;
    bt.m_pData = BindDataType(ens, DT_BOTTOM_TRACK, CBottomTrack::MIN_SIZE, bt.m_nSize);
    if (bt.m_pData) {
        // The last high range byte sits at offset 80, so only a size above 80 holds all four.
        bt.m_bShortForm = bt.m_nSize <= BT_SHORT_FORM_MAX_SIZE ? 1 : 0;
        bt.m_bPresent = 1;
    }
    return ens;
}
