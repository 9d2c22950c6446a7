/*
 * Gives bounds-checked access to the vertical beam's cells, leader and range inside an ensemble's
 * buffer. Each extraction operator looks up one data type, requires a minimum size and sets the
 * presence flag; the cell types also derive their cell count from the size found. Readers and
 * writers test that flag, and cell access also tests the count, before touching the pointer, so
 * binding has to come first. Cells start at byte 2, after the ID.
 */
#include "core/VerticalBeam.h"

#include "core/DataTypeBinding.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells of `width` bytes that a data type of `size` bytes holds after its ID.
int CellsHeld(int size, int width)
{
    // A velocity type of 62 bytes holds (62 - 2) / 2 = 30 cells. A partial last cell is dropped by
    // the integer division.
    return std::min(VB_MAX_CELLS, std::max(0, (size - 2) / width));
}

// The value truncated toward zero and limited to [lo, hi]; false for NaN.
bool TruncateInto(double value, double lo, double hi, double& out)
{
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    // Infinities are fine: they become lo or hi.
    if (std::isnan(value))
        return false;
    out = std::clamp(std::trunc(value), lo, hi);
    return true;
}

} // namespace

bool CVerticalBeamVelocity::GetCell(int cell, double& value) const
{
    // A number outside the range leaves `value` untouched, while an absent cell within it sets
    // BAD_VELOCITY; both return false.
    if (cell < 0 || cell > VB_MAX_CELLS)
        return false;
    if (!m_wPresent || cell >= m_nCells) {
        value = BAD_VELOCITY;
        return false;
    }
    value = get_le16s(m_pData + 2 + 2 * cell);
    return true;
}

bool CVerticalBeamVelocity::GetColumn(double* values, int n) const
{
    if (n < 0 || n > VB_MAX_CELLS)
        return false;
    // When absent, held is 0 and the whole column is filled with BAD_VELOCITY. A bound type with
    // fewer than n cells still returns true, its tail filled the same way.
    const int held = m_wPresent ? std::min(n, m_nCells) : 0;
    for (int c = 0; c < held; ++c)
        values[c] = get_le16s(m_pData + 2 + 2 * c);
    std::fill(values + held, values + n, static_cast<double>(BAD_VELOCITY));
    return m_wPresent != 0;
}

bool CVerticalBeamVelocity::SetCell(int cell, double value)
{
    double v;
    // The limits come before the conversion so that it cannot overflow: 40000.7 is stored as
    // 32767, and -3.9 as -3.
    if (cell < 0 || cell > VB_MAX_CELLS || !m_wPresent || cell >= m_nCells ||
        !TruncateInto(value, INT16_MIN, INT16_MAX, v))
        return false;
    put_le16(m_pData + 2 + 2 * cell, static_cast<WORD>(static_cast<SHORT>(v)));
    return true;
}

bool CVerticalBeamAmplitude::GetCell(int cell, double& value) const
{
    if (cell < 0 || cell > VB_MAX_CELLS)
        return false;
    if (!m_wPresent || cell >= m_nCells) {
        // The marker lies outside 0 to 255, so it can't be mistaken for a stored byte.
        value = BAD_VELOCITY;
        return false;
    }
    value = m_pData[2 + cell];
    return true;
}

bool CVerticalBeamAmplitude::GetColumn(double* values, int n) const
{
    if (n < 0 || n > VB_MAX_CELLS)
        return false;
    const int held = m_wPresent ? std::min(n, m_nCells) : 0;
    for (int c = 0; c < held; ++c)
        values[c] = m_pData[2 + c];
    std::fill(values + held, values + n, static_cast<double>(BAD_VELOCITY));
    return m_wPresent != 0;
}

bool CVerticalBeamAmplitude::SetCell(int cell, double value)
{
    double v;
    if (cell < 0 || cell > VB_MAX_CELLS || !m_wPresent || cell >= m_nCells || !TruncateInto(value, 0, 255, v))
        return false;
    m_pData[2 + cell] = static_cast<BYTE>(v);
    return true;
}

WORD CVerticalBeamLeader::Word(int offset) const
{
    return m_wPresent ? get_le16(m_pData + offset) : 0;
}

void CVerticalBeamLeader::SetPingCount(WORD pings)
{
    if (m_wPresent)
        put_le16(m_pData + 4, pings);
}

DWORD CVerticalBeamRange::GetRange() const
{
    return m_wPresent ? get_le32(m_pData + 4) : 0;
}

BYTE CVerticalBeamRange::GetStatus() const
{
    return m_wPresent ? m_pData[8] : 0;
}

void CVerticalBeamRange::SetRange(DWORD millimetres)
{
    if (m_wPresent)
        put_le32(m_pData + 4, millimetres);
}

CEns& operator>>(CEns& ens, CVerticalBeamVelocity& vb)
{
    int size;
    // BindDataType may fail, so the flag is cleared before the call and set again only for a
    // non-null pointer.
    vb.m_wPresent = 0;
    vb.m_pData = BindDataType(ens, DT_VB_VELOCITY, 2, size);
    vb.m_nCells = vb.m_pData ? CellsHeld(size, 2) : 0;
    vb.m_wPresent = vb.m_pData ? 1 : 0;
    return ens;
}

CEns& operator>>(CEns& ens, CVerticalBeamAmplitude& vb)
{
    int size;
    vb.m_wPresent = 0;
    // The ID comes from the object, so correlation and percent good bind through this same
    // operator.
    vb.m_pData = BindDataType(ens, vb.m_wId, 2, size);
    vb.m_nCells = vb.m_pData ? CellsHeld(size, 1) : 0;
    vb.m_wPresent = vb.m_pData ? 1 : 0;
    return ens;
}

CEns& operator>>(CEns& ens, CVerticalBeamLeader& leader)
{
    int size;
    leader.m_wPresent = 0;
    // The minimum of 14 bytes covers the last word read, at offset 12.
    leader.m_pData = BindDataType(ens, DT_VB_LEADER, CVerticalBeamLeader::MIN_SIZE, size);
    leader.m_wPresent = leader.m_pData ? 1 : 0;
    return ens;
}

CEns& operator>>(CEns& ens, CVerticalBeamRange& range)
{
    int size;
    range.m_wPresent = 0;
    // Nine bytes reach just past the status byte at offset 8.
    range.m_pData = BindDataType(ens, DT_VERTICAL_RANGE, CVerticalBeamRange::MIN_SIZE, size);
    range.m_wPresent = range.m_pData ? 1 : 0;
    return ens;
}
