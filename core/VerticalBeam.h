#pragma once
// Accessors of the vertical beam: its velocity and byte-valued cells, its
// leader and the vertical range to the bottom. Each points into the bound
// ensemble's buffer and reaches only the cells its data type holds.

#include "core/Ens.h"

// Cells a vertical-beam column can have.
constexpr int VB_MAX_CELLS = 255;
// Vertical-range status bits that make the range usable.
constexpr BYTE VB_RANGE_USABLE_MASK = 0x03;

class CVerticalBeamVelocity {
public:
    CVerticalBeamVelocity() = default;

    bool IsPresent() const { return m_wPresent != 0; }
    // Cells the bound data type holds (at most VB_MAX_CELLS).
    int GetCellCount() const { return m_wPresent ? m_nCells : 0; }

    // False for a cell above 255; -32768 and false when the cell is absent.
    bool GetCell(int cell, double& value) const;
    // The first n cells; false without writing for n above 255. Absent
    // cells read -32768; the result is false when the data type is absent.
    bool GetColumn(double* values, int n) const;
    // Stores the value truncated toward zero and limited to 16 bits signed;
    // false for an absent cell or a NaN.
    bool SetCell(int cell, double value);

private:
    friend CEns& operator>>(CEns& ens, CVerticalBeamVelocity& vb);
    WORD m_wPresent = 0;
    BYTE* m_pData = nullptr;
    int m_nCells = 0;
};

// The byte-valued vertical-beam data types share one form: amplitude,
// correlation and percent good.
class CVerticalBeamAmplitude {
public:
    CVerticalBeamAmplitude() : CVerticalBeamAmplitude(DT_VB_AMPLITUDE) {}

    bool IsPresent() const { return m_wPresent != 0; }
    WORD GetDataTypeId() const { return m_wId; }
    int GetCellCount() const { return m_wPresent ? m_nCells : 0; }
    // Address of the first cell; null when absent. GetCellCount cells follow.
    const BYTE* GetCells() const { return m_wPresent ? m_pData + 2 : nullptr; }

    bool GetCell(int cell, double& value) const;
    bool GetColumn(double* values, int n) const;
    // Stores the value truncated toward zero and limited to 0-255.
    bool SetCell(int cell, double value);

protected:
    explicit CVerticalBeamAmplitude(WORD id) : m_wId(id) {}

private:
    friend CEns& operator>>(CEns& ens, CVerticalBeamAmplitude& vb);
    WORD m_wPresent = 0;
    BYTE* m_pData = nullptr;
    WORD m_wId;
    int m_nCells = 0;
};

class CVerticalBeamCorrelation : public CVerticalBeamAmplitude {
public:
    CVerticalBeamCorrelation() : CVerticalBeamAmplitude(DT_VB_CORRELATION) {}
};

class CVerticalBeamPercentGood : public CVerticalBeamAmplitude {
public:
    CVerticalBeamPercentGood() : CVerticalBeamAmplitude(DT_VB_PERCENT_GOOD) {}
};

class CVerticalBeamLeader {
public:
    static constexpr int MIN_SIZE = 14;

    bool IsPresent() const { return m_wPresent != 0; }
    // Fields; 0 when unbound.
    WORD GetCellCount() const { return Word(2); }
    WORD GetPingCount() const { return Word(4); }
    WORD GetCellSize() const { return Word(6); }          // cm
    WORD GetFirstCellDistance() const { return Word(8); } // cm
    WORD GetPulseLength() const { return Word(12); }      // cm
    // The averaging stage stores the number of ensembles averaged here.
    void SetPingCount(WORD pings);

private:
    friend CEns& operator>>(CEns& ens, CVerticalBeamLeader& leader);
    WORD Word(int offset) const;
    WORD m_wPresent = 0;
    BYTE* m_pData = nullptr;
};

class CVerticalBeamRange {
public:
    static constexpr int MIN_SIZE = 9;

    bool IsPresent() const { return m_wPresent != 0; }
    // Range in millimetres; 0 when unbound.
    DWORD GetRange() const;
    BYTE GetStatus() const;
    bool IsRangeUsable() const { return (GetStatus() & VB_RANGE_USABLE_MASK) != 0; }
    void SetRange(DWORD millimetres);

private:
    friend CEns& operator>>(CEns& ens, CVerticalBeamRange& range);
    WORD m_wPresent = 0;
    BYTE* m_pData = nullptr;
};

CEns& operator>>(CEns& ens, CVerticalBeamVelocity& vb);
CEns& operator>>(CEns& ens, CVerticalBeamAmplitude& vb);
CEns& operator>>(CEns& ens, CVerticalBeamLeader& leader);
CEns& operator>>(CEns& ens, CVerticalBeamRange& range);
