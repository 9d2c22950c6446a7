/*
 * Reads and writes the variable leader's fields directly in the ensemble's buffer. The extraction
 * operator must bind the leader first; it finds the data type by ID and sets the presence flag
 * that the byte and word accessors test. While unbound, reads give 0 and writes are dropped.
 * Multi-byte fields are little-endian and pass through Word and SetWord.
 */
#include "core/VariableLeader.h"

#include "core/DataTypeBinding.h"
#include "core/EnsTime.h"
#include "core/Rounding.h"
#include "platform/Endian.h"

#include <cmath>

CVariableLeader::CVariableLeader(BOOL broadBand)
    : m_wPresent(0), m_pData(nullptr), m_wId(broadBand ? DT_VARIABLE_LEADER : DT_VARIABLE_LEADER_2), m_nSize(0)
{
}

WORD CVariableLeader::Word(int offset) const
{
    return m_wPresent ? get_le16(m_pData + offset) : 0;
}

void CVariableLeader::SetWord(int offset, WORD value)
{
    if (m_wPresent)
        put_le16(m_pData + offset, value);
}

EnsembleClock CVariableLeader::GetClock() const
{
    EnsembleClock c;
    c.year = Byte(4);
    c.month = Byte(5);
    c.day = Byte(6);
    c.hour = Byte(7);
    c.minute = Byte(8);
    c.second = Byte(9);
    c.hundredths = Byte(10);
    return c;
}

void CVariableLeader::SetClock(const EnsembleClock& c)
{
    SetByte(4, c.year);
    SetByte(5, c.month);
    SetByte(6, c.day);
    SetByte(7, c.hour);
    SetByte(8, c.minute);
    SetByte(9, c.second);
    SetByte(10, c.hundredths);
}

double CVariableLeader::GetTimeSeconds() const
{
    // Keeps an unbound leader's zero bytes from being converted as if they were a date.
    if (!m_wPresent)
        return 0.0;
    const EnsembleClock c = GetClock();
    return EnsembleTimeToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths);
}

BYTE EnsembleYearByte(int year)
{
    const int twoDigits = year % 100;
    // The round trip through FixYear proves that a reader will recover the same year from the two
    // digits.
    if (year >= 0 && FixYear(twoDigits) == year)
        return static_cast<BYTE>(twoDigits);
    return ENS_YEAR_UNKNOWN;
}

bool CVariableLeader::SetTimeSeconds(double seconds)
{
    if (!m_wPresent || !std::isfinite(seconds))
        return false;
    const double whole = std::floor(seconds);
    // Half a hundredth is added so that the later truncation rounds. A fraction of 0.344 becomes
    // 0.349 and stores 34; 0.997 becomes 1.002 and takes the carry branch, where the shifted time
    // supplies the next second, minute or even day.
    const double fraction = seconds - whole + 0.005;
    struct tm local {};
    BYTE hundredths;
    if (fraction >= 1.0) {
        SecondsToLocalTime(seconds + 0.005, local);
        hundredths = 0;
    } else {
        SecondsToLocalTime(seconds, local);
        hundredths = static_cast<BYTE>(fraction * 100.0);
    }
    EnsembleClock c;
    c.year = EnsembleYearByte(local.tm_year);
    c.month = static_cast<BYTE>(local.tm_mon + 1);
    c.day = static_cast<BYTE>(local.tm_mday);
    c.hour = static_cast<BYTE>(local.tm_hour);
    c.minute = static_cast<BYTE>(local.tm_min);
    c.second = static_cast<BYTE>(local.tm_sec);
    c.hundredths = hundredths;
    SetClock(c);
    return true;
}

DWORD CVariableLeader::GetEnsembleNumber() const
{
    return (static_cast<DWORD>(Byte(11)) << 16) + Word(2);
}

void CVariableLeader::SetEnsembleNumber(DWORD number)
{
    // 70000 is stored as 4464 in the word and 1 in byte 11, since 65536 + 4464 = 70000.
    SetWord(2, static_cast<WORD>(number & 0xFFFF));
    SetByte(11, static_cast<BYTE>((number >> 16) & 0xFF));
}

void CVariableLeader::SetHeading(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    std::int64_t hundredths = RoundHalfAway(d * 100.0);
    // Rounding can reach a full circle after the wrap: -0.001 becomes 359.999, then 36000
    // hundredths, which must be stored as 0.
    if (hundredths >= 36000)
        hundredths -= 36000;
    SetWord(18, static_cast<WORD>(hundredths));
}

void CVariableLeader::SetPitch(double degrees)
{
    SetWord(20, static_cast<WORD>(RoundToShort(degrees * 100.0)));
}

void CVariableLeader::SetRoll(double degrees)
{
    SetWord(22, static_cast<WORD>(RoundToShort(degrees * 100.0)));
}

CEns& operator>>(CEns& ens, CVariableLeader& leader)
{
    // Cleared first, so the leader counts as unbound until the new lookup has succeeded.
    leader.m_wPresent = 0;
    leader.m_pData = BindDataType(ens, leader.m_wId, CVariableLeader::MIN_SIZE, leader.m_nSize);
    leader.m_wPresent = leader.m_pData ? 1 : 0;
    return ens;
}
