/*
 * Gives typed access to a fixed leader in place: binding stores a pointer into the ensemble's
 * buffer, and getters and setters then work directly on those bytes. Beam angle and frequency are
 * decoded from the system configuration word on each call.
 */
#include "core/FixedLeader.h"

#include "core/DataTypeBinding.h"
#include "platform/Endian.h"

namespace {

struct FrequencyEntry {
    WORD code;
    int hz;
};
constexpr WORD FREQUENCY_TABLE_END = 0xFFFF;

constexpr FrequencyEntry FREQUENCIES_47_66[] = {
    {2, 307200}, {3, 491520}, {4, 983040}, {FREQUENCY_TABLE_END, 0}};
constexpr FrequencyEntry FREQUENCIES_DEFAULT[] = {
    {6, 38400}, {0, 76800}, {1, 153600}, {2, 307200}, {3, 614400}, {4, 1228800}, {5, 2457600}, {FREQUENCY_TABLE_END, 0}};
// Firmware 61 reports a single frequency whatever its code says.
constexpr int FREQUENCY_FIRMWARE_61 = 44000;

int LookUpFrequency(const FrequencyEntry* table, WORD code)
{
    // The end marker cannot match a real code, since the caller masks codes to 0 to 7.
    for (; table->code != FREQUENCY_TABLE_END; ++table)
        if (table->code == code)
            return table->hz;
    return 0;
}

} // namespace

CFixedLeader::CFixedLeader(BOOL broadBand)
    : m_bPresent(0), m_pData(nullptr), m_wId(broadBand ? DT_FIXED_LEADER : DT_FIXED_LEADER_2), m_nSize(0)
{
}

WORD CFixedLeader::Word(int offset) const
{
    // Offsets are not checked here: binding asks for MIN_SIZE bytes, and the last word, at 40,
    // ends at byte 41.
    return m_bPresent ? get_le16(m_pData + offset) : 0;
}

void CFixedLeader::SetWord(int offset, WORD value)
{
    if (m_bPresent)
        put_le16(m_pData + offset, value);
}

double CFixedLeader::GetBeamAngle() const
{
    if (!m_bPresent)
        return 0.0;
    switch ((GetSystemConfig() >> 8) & 0x0F) {
    case 0:
        return 15.0;
    case 1:
        return 20.0;
    case 3:
        return 40.0;
    case 7:
        return 25.0;
    default:
        return 30.0;
    }
}

int CFixedLeader::GetFrequency() const
{
    if (!m_bPresent)
        return 0;
    // A configuration of 0x0103 has code 3: 491520 Hz for versions 47 and 66, 614400 Hz by
    // default.
    const WORD code = GetSystemConfig() & 0x07;
    switch (GetCpuVersion()) {
    case 47:
    case 66:
        return LookUpFrequency(FREQUENCIES_47_66, code);
    case 61:
        return FREQUENCY_FIRMWARE_61;
    default:
        return LookUpFrequency(FREQUENCIES_DEFAULT, code);
    }
}

CEns& operator>>(CEns& ens, CFixedLeader& leader)
{
    // Cleared first, so a failed bind does not leave the previous ensemble's leader in use.
    leader.m_bPresent = 0;
    leader.m_pData = BindDataType(ens, leader.m_wId, CFixedLeader::MIN_SIZE, leader.m_nSize);
    leader.m_bPresent = leader.m_pData ? 1 : 0;
    return ens;
}
