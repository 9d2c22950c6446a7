/*
 * Reads, corrects and screens the velocity, echo and quality cells of one profile set in place, so
 * a rejected velocity is overwritten in the ensemble itself and later readers of that buffer see
 * it as bad. Extraction into CProfile reads the fixed leader first, and its bin count then sizes
 * the parts and bounds the screening loops. The screens need that binding and do nothing without
 * velocities. They skip velocities already bad, so what one screen rejects changes what a later
 * one judges.
 */
#include "core/Profile.h"

#include "core/DataTypeBinding.h"
#include "core/FixedLeader.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CBinBeam::CBinBeam(WORD baseId, BOOL firstSet, int width)
    : m_wBaseId(baseId), m_wPresent(0), m_wId(firstSet ? baseId : static_cast<WORD>(baseId + 1)), m_pData(nullptr),
      m_nBins(0), m_nWidth(width)
{
}

CBinBeam::~CBinBeam()
{
    m_wPresent = 0;
}

void CBinBeam::SelectSet(BOOL firstSet)
{
    // The second set's id is the base id plus one. The part counts as absent until the next Bind,
    // because m_pData may still point at the other set's cells.
    m_wId = firstSet ? m_wBaseId : static_cast<WORD>(m_wBaseId + 1);
    m_wPresent = 0;
}

void CBinBeam::Bind(CEns& ens, int bins)
{
    m_wPresent = 0;
    m_nBins = std::clamp(bins, 0, PROFILE_MAX_BINS);
    int size;
    // The 2 stands for the data type's id ahead of the cells: 30 bins need 2 + 30 x 4 x 2 = 242
    // bytes for velocity and 122 for a byte-valued part.
    m_pData = BindDataType(ens, m_wId, 2 + m_nBins * PROFILE_BEAMS * m_nWidth, size);
    m_wPresent = m_pData ? 1 : 0;
}

CEns& operator>>(CEns& ens, CBinBeam& part)
{
    CFixedLeader leader(part.IsFirstSet());
    ens >> leader;
    int bins = leader.GetBinCount();
    if (!leader.IsPresent()) {
        // Without a leader the part is taken for what it holds.
        const int size = ens.data_type_size(part.GetDataTypeId());
        // Inverse of the size asked for in Bind: 242 bytes of velocity give 240 / 8 = 30 bins. A
        // remainder too short for a full bin is dropped, and a size below 2 gives no bins.
        bins = std::max(0, size - 2) / (PROFILE_BEAMS * part.GetValueWidth());
    }
    part.Bind(ens, bins);
    return ens;
}

void CProfileVelocity::GetBin(int bin, double velocities[PROFILE_BEAMS]) const
{
    for (int k = 0; k < PROFILE_BEAMS; ++k)
        velocities[k] = Holds(bin, k) ? get_le16s(Cell(bin, k)) / 1000.0 : 0.0;
}

bool CProfileVelocity::GetBeam(int beam, SHORT* values, int n) const
{
    if (beam < 0 || beam >= PROFILE_BEAMS || n < 0)
        return false;
    // Asking for more bins than are bound still succeeds: with 30 bound and n = 40, the last 10
    // values are filled as bad.
    const bool ok = m_wPresent && n < 256;
    const int held = ok ? std::min(n, m_nBins) : 0;
    for (int b = 0; b < held; ++b)
        values[b] = get_le16s(Cell(b, beam));
    std::fill(values + held, values + n, BAD_VELOCITY);
    return ok;
}

void CProfileVelocity::SubtractReference(LONG ref1, LONG ref2, LONG ref3, LONG ref4, int n)
{
    if (!m_wPresent)
        return;
    const LONG refs[PROFILE_BEAMS] = {ref1, ref2, ref3, ref4};
    const int bins = std::clamp(n, 0, m_nBins);
    for (int k = 0; k < PROFILE_BEAMS; ++k) {
        for (int b = 0; b < bins; ++b) {
            // Tested before the cell is read, since -32768 is a marker here and must not be
            // subtracted as a speed.
            if (refs[k] == BAD_VELOCITY) {
                SetVelocity(b, k, BAD_VELOCITY);
                continue;
            }
            const SHORT v = GetVelocity(b, k);
            if (is_bad_value(v))
                continue;
            // Limited so that a wild reference cannot wrap into the bad value.
            const long long d = static_cast<long long>(v) - refs[k];
            // A velocity of -30000 with a reference of 5000 gives -35000, which is stored as
            // -32767.
            SetVelocity(b, k, static_cast<SHORT>(std::clamp<long long>(d, -32767, 32767)));
        }
    }
}

bool CProfileAmplitude::GetBeam(int beam, SHORT* values, int n) const
{
    if (beam < 0 || beam >= PROFILE_BEAMS || n < 0 || n >= 256)
        return false;
    const int held = m_wPresent ? std::min(n, m_nBins) : 0;
    for (int b = 0; b < held; ++b)
        values[b] = *Cell(b, beam);
    // A widened byte lies in 0 to 255, so the bad value cannot be mistaken for a reading.
    std::fill(values + held, values + n, BAD_VELOCITY);
    return m_wPresent != 0;
}

CProfile::CProfile(BOOL firstSet)
    : m_velocity(firstSet), m_amplitude(firstSet), m_correlation(firstSet), m_status(firstSet),
      m_percentGood(firstSet), m_nBins(0)
{
}

CProfile::~CProfile()
{
    Clear();
}

void CProfile::Clear()
{
    m_velocity.Clear();
    m_amplitude.Clear();
    m_correlation.Clear();
    m_status.Clear();
    m_percentGood.Clear();
    m_vbVelocity = CVerticalBeamVelocity();
    m_vbAmplitude = CVerticalBeamAmplitude();
    m_vbCorrelation = CVerticalBeamCorrelation();
    m_vbPercentGood = CVerticalBeamPercentGood();
}

void CProfile::SelectSet(BOOL firstSet)
{
    m_velocity.SelectSet(firstSet);
    m_amplitude.SelectSet(firstSet);
    m_correlation.SelectSet(firstSet);
    m_status.SelectSet(firstSet);
    m_percentGood.SelectSet(firstSet);
}

CEns& operator>>(CEns& ens, CProfile& profile)
{
    // Cleared before the early returns, so that an ensemble without a usable leader leaves no part
    // pointing at the previous one and no bins to loop over.
    profile.Clear();
    profile.m_nBins = 0;
    if (!ens.valid_flag())
        return ens;
    CFixedLeader leader(profile.IsFirstSet());
    ens >> leader;
    if (!leader.IsPresent())
        return ens;
    profile.m_nBins = leader.GetBinCount();
    if (profile.m_nBins == 0)
        return ens;
    profile.m_velocity.Bind(ens, profile.m_nBins);
    profile.m_amplitude.Bind(ens, profile.m_nBins);
    profile.m_correlation.Bind(ens, profile.m_nBins);
    profile.m_status.Bind(ens, profile.m_nBins);
    profile.m_percentGood.Bind(ens, profile.m_nBins);
    ens >> profile.m_vbVelocity >> profile.m_vbAmplitude >> profile.m_vbCorrelation >> profile.m_vbPercentGood;
    return ens;
}

void CProfile::ScreenOnBytes(const CProfileAmplitude& bytes, BYTE threshold)
{
    if (!m_velocity.IsPresent() || !bytes.IsPresent())
        return;
    // A byte equal to the threshold passes, so a threshold of 0 rejects nothing.
    for (int b = 0; b < m_nBins; ++b)
        for (int k = 0; k < PROFILE_BEAMS; ++k)
            if (!is_bad_value(m_velocity.GetVelocity(b, k)) && bytes.GetValue(b, k) < threshold)
                m_velocity.SetVelocity(b, k, BAD_VELOCITY);
}

void CProfile::ScreenCorrelation(BYTE threshold)
{
    ScreenOnBytes(m_correlation, threshold);
}

void CProfile::ScreenAmplitude(BYTE threshold)
{
    ScreenOnBytes(m_amplitude, threshold);
}

void CProfile::ScreenBinsOn(int beam, double limit, BYTE pg1, BYTE pg2, BYTE pg3, BYTE pg4)
{
    if (!m_velocity.IsPresent())
        return;
    for (int b = 0; b < m_nBins; ++b) {
        const SHORT v = m_velocity.GetVelocity(b, beam);
        // The sign does not matter and the limit itself passes: with a limit of 1.0, -1200 mm/s
        // rejects the bin and 1000 does not. A bin whose deciding value is already bad is left as
        // it is.
        if (is_bad_value(v) || !(limit < std::fabs(v / 1000.0)))
            continue;
        m_velocity.MarkBinBad(b);
        if (m_percentGood.IsPresent())
            m_percentGood.SetBin(b, pg1, pg2, pg3, pg4);
    }
}

void CProfile::ScreenErrorVelocity(double limit)
{
    ScreenBinsOn(3, limit, 0, 100, 0, 0);
}

void CProfile::ScreenVerticalVelocity(double limit)
{
    ScreenBinsOn(2, limit, 0, 0, 100, 0);
}

void CProfile::ScreenFish(BYTE threshold)
{
    if (!m_velocity.IsPresent() || !m_amplitude.IsPresent())
        return;
    bool rejectWhole = false;
    for (int b = 0; b < m_nBins; ++b) {
        // The bin after a wholly rejected one is rejected without looking at its echoes. The flag
        // is then dropped, so the rejection does not run on down the profile.
        if (rejectWhole) {
            m_velocity.MarkBinBad(b);
            if (m_percentGood.IsPresent())
                m_percentGood.ClearBin(b);
            rejectWhole = false;
            continue;
        }
        int largest = 0, largestBeam = -1;
        int smallest = 256, smallestBeam = -1;
        int good = 0;
        for (int k = 0; k < PROFILE_BEAMS; ++k) {
            if (is_bad_value(m_velocity.GetVelocity(b, k)))
                continue;
            const int a = m_amplitude.GetValue(b, k);
            ++good;
            if (a > largest) {
                largest = a;
                largestBeam = k;
            }
            if (a < smallest) {
                smallest = a;
                smallestBeam = k;
            }
        }
        if (good <= 2)
            continue;
        // Weaker echo of the two beams left over. With echoes 120, 118, 60, 115 and a threshold of
        // 50, only the third beam goes bad, as 120 - 115 is within it. With 120, 60, 65, 115 the
        // difference 120 - 65 = 55 exceeds it too, and the whole bin goes.
        int others = 256;
        for (int k = 0; k < PROFILE_BEAMS; ++k)
            if (k != largestBeam && k != smallestBeam)
                others = std::min<int>(others, m_amplitude.GetValue(b, k));
        if (largest - smallest <= threshold)
            continue;
        m_velocity.SetVelocity(b, smallestBeam, BAD_VELOCITY);
        if (largest - others > threshold) {
            m_velocity.MarkBinBad(b);
            rejectWhole = true;
        }
    }
}
