#pragma once
// The variable leader of an ensemble: ensemble number, the real-time clock
// (local time, two-digit year) and the sensor values of one profile set.
// Points into the bound ensemble's buffer; bind again after the buffer
// changes. Writers rewrite mark and checksum afterwards (CEns::update_checksum).

#include "core/Ens.h"

// Year byte of a clock whose year two digits cannot hold.
constexpr BYTE ENS_YEAR_UNKNOWN = 245;

// The seven clock bytes at offsets 4 to 10.
struct EnsembleClock {
    BYTE year = 0; // two digits
    BYTE month = 0;
    BYTE day = 0;
    BYTE hour = 0;
    BYTE minute = 0;
    BYTE second = 0;
    BYTE hundredths = 0;
};

class CVariableLeader {
public:
    // Broad band (first profile set, 0x0080) or the second set (0x0081).
    explicit CVariableLeader(BOOL broadBand = TRUE);

    // Bytes needed for every field read or written here.
    static constexpr int MIN_SIZE = 34;

    bool IsPresent() const { return m_wPresent != 0; }
    WORD GetDataTypeId() const { return m_wId; }
    void SetDataTypeId(WORD id) { m_wId = id; }
    BYTE* GetData() const { return m_wPresent ? m_pData : nullptr; }
    int GetSize() const { return m_wPresent ? m_nSize : 0; }

    // The clock as seconds since 1970 (EnsembleTimeToSeconds); 0 when unbound.
    double GetTimeSeconds() const;
    // Writes the clock from seconds, hundredths rounded to nearest (a
    // rounding that reaches the next second carries into it). False when
    // unbound.
    bool SetTimeSeconds(double seconds);

    EnsembleClock GetClock() const;
    void SetClock(const EnsembleClock& clock);

    // (byte 11 << 16) + the word at offset 2.
    DWORD GetEnsembleNumber() const;
    // Stores the low 24 bits.
    void SetEnsembleNumber(DWORD number);

    // Fields in their stored units; 0 when unbound, setters do nothing
    // when unbound.
    WORD GetSpeedOfSound() const { return Word(14); } // m/s
    void SetSpeedOfSound(WORD metresPerSecond) { SetWord(14, metresPerSecond); }
    SHORT GetTransducerDepth() const { return static_cast<SHORT>(Word(16)); } // decimetres
    void SetTransducerDepth(SHORT decimetres) { SetWord(16, static_cast<WORD>(decimetres)); }
    WORD GetSalinity() const { return Word(24); } // parts per thousand
    void SetSalinity(WORD ppt) { SetWord(24, ppt); }
    SHORT GetTemperature() const { return static_cast<SHORT>(Word(26)); } // hundredths of a degree C
    void SetTemperature(SHORT hundredths) { SetWord(26, static_cast<WORD>(hundredths)); }
    BYTE GetHeadingSpread() const { return Byte(31); } // degrees
    void SetHeadingSpread(BYTE degrees) { SetByte(31, degrees); }
    BYTE GetPitchSpread() const { return Byte(32); } // tenths of a degree
    void SetPitchSpread(BYTE tenths) { SetByte(32, tenths); }
    BYTE GetRollSpread() const { return Byte(33); } // tenths of a degree
    void SetRollSpread(BYTE tenths) { SetByte(33, tenths); }

    // Angles in degrees (stored as hundredths). The heading is brought into
    // 0 to 360 before it is stored; pitch and roll are signed.
    double GetHeading() const { return Word(18) / 100.0; }
    void SetHeading(double degrees);
    double GetPitch() const { return static_cast<SHORT>(Word(20)) / 100.0; }
    void SetPitch(double degrees);
    double GetRoll() const { return static_cast<SHORT>(Word(22)) / 100.0; }
    void SetRoll(double degrees);

private:
    friend CEns& operator>>(CEns& ens, CVariableLeader& leader);

    BYTE Byte(int offset) const { return m_wPresent ? m_pData[offset] : 0; }
    WORD Word(int offset) const;
    void SetByte(int offset, BYTE value)
    {
        if (m_wPresent)
            m_pData[offset] = value;
    }
    void SetWord(int offset, WORD value);

    WORD m_wPresent;
    BYTE* m_pData;
    WORD m_wId;
    int m_nSize;
};

CEns& operator>>(CEns& ens, CVariableLeader& leader);

// The year byte for a four-digit year: two digits for every year that
// FixYear gives back unchanged, ENS_YEAR_UNKNOWN for the others.
BYTE EnsembleYearByte(int year);
