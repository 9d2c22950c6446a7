/*
 * Packs an ensemble's date and time of day into integers and folds a clock offset that spans
 * midnight back into half a day.
 */
#include "core/AdcpTimeStamp.h"

#include <cmath>

namespace {

constexpr double HALF_DAY_SECONDS = 43200.0;
constexpr double DAY_SECONDS = 86400.0;

} // namespace

void CAdcpTimeStamp::SetDate(int year, int month, int day)
{
    if (year < 1900 || year > 0xFFFF || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    // 15 March 2024 packs to 0x030F07E8; with the month on top, packed dates don't compare in
    // calendar order.
    m_dwDate = static_cast<DWORD>(year) | (static_cast<DWORD>(day) << 16) | (static_cast<DWORD>(month) << 24);
}

void CAdcpTimeStamp::GetDate(int& year, int& month, int& day) const
{
    year = static_cast<int>(m_dwDate & 0xFFFF);
    day = static_cast<int>((m_dwDate >> 16) & 0xFF);
    month = static_cast<int>((m_dwDate >> 24) & 0xFF);
}

void CAdcpTimeStamp::SetTime(int hour, int minute, int second, int hundredths)
{
    m_dwTimeOfDay = static_cast<DWORD>(hour * 360000 + minute * 6000 + second * 100 + hundredths);
}

bool CAdcpTimeStamp::SetClockOffset(double seconds)
{
    // NaN would fail every comparison below and be stored as valid.
    if (!std::isfinite(seconds))
        return false;
    // An offset of -86390 s becomes 10 s; either half-day end is refused.
    if (seconds <= -HALF_DAY_SECONDS)
        seconds += DAY_SECONDS;
    else if (seconds > HALF_DAY_SECONDS)
        seconds -= DAY_SECONDS;
    if (seconds <= -HALF_DAY_SECONDS || seconds >= HALF_DAY_SECONDS)
        return false;
    m_dClockOffset = seconds;
    m_bOffsetValid = 1;
    return true;
}
