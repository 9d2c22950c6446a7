#pragma once
// The bottom-track data type (0x0600): ranges, velocities and echo values
// per beam for the bottom and for the reference layer, and their screening.
// The long form (more than 80 bytes) adds the high bytes of the ranges.
// Points into the bound ensemble's buffer; bind again after it changes.

#include "core/Ens.h"

constexpr int BT_BEAMS = 4;
// A data type of this size or less is the short form.
constexpr int BT_SHORT_FORM_MAX_SIZE = 80;
// Ranges from this many cm up are never taken as the shortest.
constexpr DWORD BT_RANGE_NEVER_SHORTEST = 999999;

// Byte offsets of the fields inside the data type. Per-beam fields hold four
// values (bytes, or 16-bit words for ranges and velocities), beam 0 first.
constexpr int BT_PINGS = 2;
// The thresholds the bottom track was screened with.
constexpr int BT_MIN_CORRELATION = 6;
constexpr int BT_MIN_AMPLITUDE = 7;
constexpr int BT_ERROR_VELOCITY_MAX = 10;
constexpr int BT_RANGE_LOW = 16;
constexpr int BT_VELOCITY = 24;
constexpr int BT_CORRELATION = 32;
constexpr int BT_AMPLITUDE = 36; // evaluation amplitude
constexpr int BT_PERCENT_GOOD = 40;
constexpr int BT_REF_NEAR = 46; // reference-layer edges, dm (16-bit)
constexpr int BT_REF_FAR = 48;
constexpr int BT_REF_VELOCITY = 50;
constexpr int BT_REF_CORRELATION = 58;
constexpr int BT_REF_INTENSITY = 62; // reference-layer echo intensity
constexpr int BT_REF_PERCENT_GOOD = 66;
constexpr int BT_SIGNAL = 72;     // signal strength (RSSI), long form only
constexpr int BT_RANGE_HIGH = 77; // long form only

class CBottomTrack {
public:
    CBottomTrack() = default;

    // Bytes every form must hold for the fields read or written here.
    static constexpr int MIN_SIZE = BT_REF_INTENSITY + BT_BEAMS;

    bool IsPresent() const { return m_bPresent != 0; }
    bool IsShortForm() const { return m_bShortForm != 0; }
    BYTE* GetData() const { return m_bPresent ? m_pData : nullptr; }
    int GetSize() const { return m_bPresent ? m_nSize : 0; }

    // Fields; 0 (-32768 for velocities) when unbound or for a beam
    // outside 0-3. Setters do nothing then.
    WORD GetPings() const { return Word(BT_PINGS); }
    void SetPings(WORD pings) { SetWord(BT_PINGS, pings); }
    SHORT GetErrorVelocityMax() const { return static_cast<SHORT>(Word(BT_ERROR_VELOCITY_MAX)); } // mm/s
    void SetErrorVelocityMax(SHORT mmPerSecond) { SetWord(BT_ERROR_VELOCITY_MAX, static_cast<WORD>(mmPerSecond)); }
    // Range in cm: the low word, plus the high byte in the long form.
    DWORD GetRange(int beam) const;
    // All four ranges; false (zeros) when unbound.
    bool GetRanges(DWORD ranges[BT_BEAMS]) const;
    // Stores the low word and, in the long form, the high byte.
    void SetRange(int beam, DWORD cm);
    SHORT GetVelocity(int beam) const { return Velocity(BT_VELOCITY, beam); }
    void SetVelocity(int beam, SHORT mmPerSecond) { SetVelocityAt(BT_VELOCITY, beam, mmPerSecond); }
    BYTE GetCorrelation(int beam) const { return BeamByte(BT_CORRELATION, beam); }
    BYTE GetAmplitude(int beam) const { return BeamByte(BT_AMPLITUDE, beam); }
    BYTE GetPercentGood(int beam) const { return BeamByte(BT_PERCENT_GOOD, beam); }
    SHORT GetRefVelocity(int beam) const { return Velocity(BT_REF_VELOCITY, beam); }
    void SetRefVelocity(int beam, SHORT mmPerSecond) { SetVelocityAt(BT_REF_VELOCITY, beam, mmPerSecond); }
    BYTE GetRefCorrelation(int beam) const { return BeamByte(BT_REF_CORRELATION, beam); }
    BYTE GetRefIntensity(int beam) const { return BeamByte(BT_REF_INTENSITY, beam); }

    // Beams whose bottom velocity is good but whose correlation (evaluation
    // amplitude) is below the threshold lose velocity and range.
    void ScreenCorrelation(BYTE threshold);
    void ScreenAmplitude(BYTE threshold);
    // The same on the reference layer, which has no range.
    void ScreenRefLayerCorrelation(BYTE threshold);
    void ScreenRefLayerAmplitude(BYTE threshold);
    // All four velocities become bad when the error (vertical) velocity
    // exceeds the limit in m/s.
    void ScreenErrorVelocity(double limit);
    void ScreenVerticalVelocity(double limit);
    void ScreenRefLayerErrorVelocity(double limit);
    void ScreenRefLayerVerticalVelocity(double limit);
    void MarkVelocityBad();
    void MarkRefLayerVelocityBad();
    // Rejects the shortest range when it is below `percent` of the mean of
    // the other good beams' ranges.
    void ScreenRangeOutlier(UINT percent);
    // Rejects reference-layer beams whose echo falls far below the others'.
    void ScreenRefLayerFish(BYTE threshold);

private:
    friend CEns& operator>>(CEns& ens, CBottomTrack& bt);

    static bool IsBeam(int beam) { return beam >= 0 && beam < BT_BEAMS; }
    WORD Word(int offset) const;
    void SetWord(int offset, WORD value);
    SHORT Velocity(int offset, int beam) const;
    void SetVelocityAt(int offset, int beam, SHORT value);
    BYTE BeamByte(int offset, int beam) const
    {
        return (m_bPresent && IsBeam(beam)) ? m_pData[offset + beam] : 0;
    }
    void ScreenOnBytes(int velocityOffset, int byteOffset, BYTE threshold, bool clearRange);
    void ScreenAllOn(int velocityOffset, int beam, double limit);
    void MarkAllBad(int velocityOffset);

    BYTE m_bPresent = 0;
    BYTE m_bShortForm = 0;
    BYTE* m_pData = nullptr;
    int m_nSize = 0;
};

CEns& operator>>(CEns& ens, CBottomTrack& bt);
