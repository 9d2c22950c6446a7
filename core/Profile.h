#pragma once
// Accessors of the profile data types (one value per depth cell and beam)
// and the per-ensemble screening of a profile set. Each part points into the
// bound ensemble's buffer and binds only when its data type holds every
// cell the fixed leader reports; bind again after the buffer changes.

#include "core/Ens.h"
#include "core/VerticalBeam.h"
#include "platform/Endian.h"

constexpr int PROFILE_BEAMS = 4;
constexpr int PROFILE_MAX_BINS = 255;

// A profile data type of one set: velocity or one of the byte-valued parts.
class CBinBeam {
public:
    virtual ~CBinBeam();
    CBinBeam(const CBinBeam&) = default;
    CBinBeam& operator=(const CBinBeam&) = default;

    bool IsPresent() const { return m_wPresent != 0; }
    WORD GetBaseId() const { return m_wBaseId; }
    WORD GetDataTypeId() const { return m_wId; }
    bool IsFirstSet() const { return m_wId == m_wBaseId; }
    // Looks up the first set's data type or the second's at the next binding.
    void SelectSet(BOOL firstSet);
    void Clear() { m_wPresent = 0; }
    // Bins this part was bound with.
    int GetBinCount() const { return m_wPresent ? m_nBins : 0; }
    BYTE* GetData() const { return m_wPresent ? m_pData : nullptr; }
    // Bytes per value: 2 for velocity, 1 for the byte-valued parts.
    int GetValueWidth() const { return m_nWidth; }

    // Binds the part for `bins` cells: present only when the data type holds
    // 2 + bins x 4 x width bytes.
    void Bind(CEns& ens, int bins);

protected:
    CBinBeam(WORD baseId, BOOL firstSet, int width);
    bool Holds(int bin, int beam) const
    {
        return m_wPresent && bin >= 0 && bin < m_nBins && beam >= 0 && beam < PROFILE_BEAMS;
    }
    BYTE* Cell(int bin, int beam) const { return m_pData + 2 + (bin * PROFILE_BEAMS + beam) * m_nWidth; }

    WORD m_wBaseId;
    WORD m_wPresent;
    WORD m_wId;
    BYTE* m_pData;
    int m_nBins;
    int m_nWidth;
};

// Binds a part alone, with the bin count of its set's fixed leader.
CEns& operator>>(CEns& ens, CBinBeam& part);

class CProfileVelocity : public CBinBeam {
public:
    explicit CProfileVelocity(BOOL firstSet = TRUE) : CBinBeam(DT_VELOCITY, firstSet, 2) {}

    // mm/s; -32768 when absent.
    SHORT GetVelocity(int bin, int beam) const
    {
        return Holds(bin, beam) ? get_le16s(Cell(bin, beam)) : BAD_VELOCITY;
    }
    bool SetVelocity(int bin, int beam, SHORT mmPerSecond)
    {
        if (!Holds(bin, beam))
            return false;
        put_le16(Cell(bin, beam), static_cast<WORD>(mmPerSecond));
        return true;
    }
    // The four velocities of a bin in m/s (bad reads -32.768); zeros when absent.
    void GetBin(int bin, double velocities[PROFILE_BEAMS]) const;
    // The beam's first n velocities and true; with the part absent or n
    // above 255, n bad values and false. Another beam writes nothing.
    bool GetBeam(int beam, SHORT* values, int n) const;
    void MarkBinBad(int bin)
    {
        for (int k = 0; k < PROFILE_BEAMS; ++k)
            SetVelocity(bin, k, BAD_VELOCITY);
    }
    // Subtracts one reference per beam (mm/s) from the first n bins; a
    // reference of -32768 makes the whole beam bad.
    void SubtractReference(LONG ref1, LONG ref2, LONG ref3, LONG ref4, int n);
};

// The byte-valued parts share one form.
class CProfileAmplitude : public CBinBeam {
public:
    explicit CProfileAmplitude(BOOL firstSet = TRUE) : CBinBeam(DT_AMPLITUDE, firstSet, 1) {}

    // 0 when absent.
    BYTE GetValue(int bin, int beam) const { return Holds(bin, beam) ? *Cell(bin, beam) : 0; }
    bool SetValue(int bin, int beam, BYTE value)
    {
        if (!Holds(bin, beam))
            return false;
        *Cell(bin, beam) = value;
        return true;
    }
    // The beam's first n bytes widened and true; n bad values and false
    // when absent; nothing written for n of 256 or more or another beam.
    bool GetBeam(int beam, SHORT* values, int n) const;

protected:
    CProfileAmplitude(WORD baseId, BOOL firstSet) : CBinBeam(baseId, firstSet, 1) {}
};

class CProfileCorrelation : public CProfileAmplitude {
public:
    explicit CProfileCorrelation(BOOL firstSet = TRUE) : CProfileAmplitude(DT_CORRELATION, firstSet) {}
};

class CProfileStatus : public CProfileAmplitude {
public:
    explicit CProfileStatus(BOOL firstSet = TRUE) : CProfileAmplitude(DT_STATUS, firstSet) {}
};

class CProfilePercentGood : public CProfileAmplitude {
public:
    explicit CProfilePercentGood(BOOL firstSet = TRUE) : CProfileAmplitude(DT_PERCENT_GOOD, firstSet) {}

    void ClearBin(int bin) { SetBin(bin, 0, 0, 0, 0); }
    void SetBin(int bin, BYTE pg1, BYTE pg2, BYTE pg3, BYTE pg4)
    {
        SetValue(bin, 0, pg1);
        SetValue(bin, 1, pg2);
        SetValue(bin, 2, pg3);
        SetValue(bin, 3, pg4);
    }
};

// All parts of one profile set with the vertical-beam accessors.
class CProfile {
public:
    explicit CProfile(BOOL firstSet = TRUE);
    virtual ~CProfile();
    CProfile(const CProfile&) = default;
    CProfile& operator=(const CProfile&) = default;

    // Clears every present flag.
    void Clear();
    // Points the five parts at the first or the second set and clears them.
    void SelectSet(BOOL firstSet);
    bool IsFirstSet() const { return m_velocity.IsFirstSet(); }
    // The bin count of the set's fixed leader at the last binding.
    int GetBinCount() const { return m_nBins; }

    // A velocity that is not bad becomes bad where the correlation
    // (amplitude) of the same cell is below the threshold.
    void ScreenCorrelation(BYTE threshold);
    void ScreenAmplitude(BYTE threshold);
    // Bins whose error (vertical) velocity exceeds the limit in m/s become
    // bad, with percent good 0, 100, 0, 0 (0, 0, 100, 0).
    void ScreenErrorVelocity(double limit);
    void ScreenVerticalVelocity(double limit);
    // Rejects beams, and bins, whose echo stands out from the other beams'
    // by more than the threshold (a fish in one beam).
    void ScreenFish(BYTE threshold);

    CProfileVelocity m_velocity;
    CProfileAmplitude m_amplitude;
    CProfileCorrelation m_correlation;
    CProfileStatus m_status;
    CProfilePercentGood m_percentGood;
    CVerticalBeamVelocity m_vbVelocity;
    CVerticalBeamAmplitude m_vbAmplitude;
    CVerticalBeamCorrelation m_vbCorrelation;
    CVerticalBeamPercentGood m_vbPercentGood;

private:
    friend CEns& operator>>(CEns& ens, CProfile& profile);
    void ScreenOnBytes(const CProfileAmplitude& bytes, BYTE threshold);
    void ScreenBinsOn(int beam, double limit, BYTE pg1, BYTE pg2, BYTE pg3, BYTE pg4);

    BYTE m_nBins;
};

// Binds the set's fixed leader and, when it reports cells, every part.
CEns& operator>>(CEns& ens, CProfile& profile);
