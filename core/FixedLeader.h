#pragma once
// The fixed leader of an ensemble: the instrument's configuration for one
// profile set. Points into the bound ensemble's buffer and is valid only
// while that buffer is unchanged; bind again after CEns::add_data_type.

#include "core/Ens.h"

// Bits of the coordinate-transformation byte (offset 25).
constexpr BYTE COORD_BINS_MAPPED = 0x01;
constexpr BYTE COORD_THREE_BEAM = 0x02;
constexpr BYTE COORD_TILTS_USED = 0x04;
constexpr BYTE COORD_SYSTEM_MASK = 0x18;
constexpr BYTE COORD_BEAM = 0x00;
constexpr BYTE COORD_INSTRUMENT = 0x08;
constexpr BYTE COORD_SHIP = 0x10;
constexpr BYTE COORD_EARTH = 0x18;

// Profiling mode of a narrow-band profile set.
constexpr BYTE PROFILING_MODE_NARROW_BAND = 10;

class CFixedLeader {
public:
    // Broad band (first profile set, 0x0000) or the second set (0x0001).
    explicit CFixedLeader(BOOL broadBand = TRUE);

    // Bytes needed for every field read or written here.
    static constexpr int MIN_SIZE = 42;

    bool IsPresent() const { return m_bPresent != 0; }
    WORD GetDataTypeId() const { return m_wId; }
    void SetDataTypeId(WORD id) { m_wId = id; }
    BYTE* GetData() const { return m_bPresent ? m_pData : nullptr; }
    int GetSize() const { return m_bPresent ? m_nSize : 0; }

    // Degrees from the beam-angle code; 0 when unbound.
    double GetBeamAngle() const;
    // Hz from the frequency code through the firmware's table; 0 when the
    // table has no entry or the accessor is unbound.
    int GetFrequency() const;
    bool IsNarrowBand() const { return GetProfilingMode() == PROFILING_MODE_NARROW_BAND; }

    // Fields; 0 when unbound, setters do nothing when unbound.
    BYTE GetCpuVersion() const { return Byte(2); }
    WORD GetSystemConfig() const { return Word(4); }
    // Bit 7 of the system configuration: the transducer faces the surface.
    bool IsUpLooking() const { return (GetSystemConfig() & 0x80) != 0; }
    BYTE GetBeamCount() const { return Byte(8); }
    BYTE GetBinCount() const { return Byte(9); }
    WORD GetPingsPerEnsemble() const { return Word(10); }
    void SetPingsPerEnsemble(WORD pings) { SetWord(10, pings); }
    WORD GetBinLength() const { return Word(12); }
    WORD GetBlankDistance() const { return Word(14); }
    BYTE GetProfilingMode() const { return Byte(16); }
    BYTE GetLowCorrThreshold() const { return Byte(17); }
    void SetLowCorrThreshold(BYTE threshold) { SetByte(17, threshold); }
    BYTE GetPercentGoodMin() const { return Byte(19); }
    void SetPercentGoodMin(BYTE percent) { SetByte(19, percent); }
    WORD GetErrorVelocityMax() const { return Word(20); }
    void SetErrorVelocityMax(WORD mmPerSecond) { SetWord(20, mmPerSecond); }
    BYTE GetCoordTransform() const { return Byte(25); }
    void SetCoordTransform(BYTE value) { SetByte(25, value); }
    SHORT GetHeadingAlignment() const { return static_cast<SHORT>(Word(26)); }
    void SetHeadingAlignment(SHORT hundredths) { SetWord(26, static_cast<WORD>(hundredths)); }
    SHORT GetHeadingBias() const { return static_cast<SHORT>(Word(28)); }
    void SetHeadingBias(SHORT hundredths) { SetWord(28, static_cast<WORD>(hundredths)); }
    // Bit 3 pitch, bit 2 roll: the instrument's own tilt sensors.
    BYTE GetSensorsAvailable() const { return Byte(31); }
    WORD GetBin1Distance() const { return Word(32); }
    WORD GetPulseLength() const { return Word(34); }
    BYTE GetFalseTargetThreshold() const { return Byte(38); }
    void SetFalseTargetThreshold(BYTE threshold) { SetByte(38, threshold); }
    WORD GetTransmitLag() const { return Word(40); }

private:
    friend CEns& operator>>(CEns& ens, CFixedLeader& leader);

    BYTE Byte(int offset) const { return m_bPresent ? m_pData[offset] : 0; }
    WORD Word(int offset) const;
    void SetByte(int offset, BYTE value)
    {
        if (m_bPresent)
            m_pData[offset] = value;
    }
    void SetWord(int offset, WORD value);

    BYTE m_bPresent;
    BYTE* m_pData;
    WORD m_wId;
    int m_nSize;
};

// Binds the leader of its ID; returns the ensemble so that bindings chain.
CEns& operator>>(CEns& ens, CFixedLeader& leader);
