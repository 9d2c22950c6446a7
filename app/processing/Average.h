#pragma once
// Time averaging of transformed ensembles: one averaged ensemble per
// interval, the intervals aligned to the first usable ensemble of the run.
// Every part of an ensemble (leaders, bottom track, profiles, vertical beam,
// navigation) is gathered in running statistics; when an ensemble falls past
// the open interval, the average is written into that ensemble's buffer and
// the ensemble starts the next average. The statistics hold values in their
// stored units (mm/s, cm, hundredths of a degree, counts), so that the mean
// of stored integers rounds exactly. The averaging stages run it on the
// processing loop of CEnsProcThread; the options are read at every
// ensemble, without a lock.

#include "app/processing/EnsProcThread.h"
#include "core/Ens.h"
#include "core/EnsTime.h"
#include "core/Stats.h"
#include "platform/Types.h"

class CFixedLeader;
class COptions;
class CProfile;

class CAverage : public CEnsProcThread {
public:
    // A stage takes the options of its document when it starts.
    CAverage();
    explicit CAverage(const COptions& options);
    ~CAverage() override;

    // Takes the next ensemble of the input. True when `ens` now holds the
    // average of the interval it closed, ready for output. Invalid ensembles,
    // those without a variable leader and those with an impossible clock are
    // ignored. With `flush` set it is FlushAverage.
    bool AddEnsemble(CEns& ens, BOOL flush) override;
    // Closes the open average at the end of a run and writes it into `ens`:
    // into `ens` itself when it is usable (the last ensemble read belongs to
    // the open interval), else into a copy of the average's first ensemble,
    // so that an unusable last read loses nothing. False, `ens` untouched,
    // when nothing was accumulated since the last output.
    bool FlushAverage(CEns& ens);
    // Seconds per average; the stages return their own option. An interval
    // of 0 or less (or not a number) makes every usable ensemble an average
    // of its own.
    virtual double GetInterval() const;

    void StartNewAverage(CEns& ens);
    void Accumulate(CEns& ens);
    // Writes the average of everything accumulated into `ens`; false, with
    // nothing written, when nothing was accumulated.
    bool BuildAverage(CEns& ens);
    void ResetAccumulators();

    // Ensembles in the open average.
    DWORD GetEnsembleCount() const { return m_nEnsembles; }
    // Averages built so far (the ensemble number of the last one).
    DWORD GetAverageNumber() const { return m_nAverageNumber; }
    // Seconds since 1970 of the open interval's start; 0 before the first
    // usable ensemble.
    double GetIntervalStart() const { return m_dIntervalStart; }
    bool IsAverageOpen() const { return !m_bNoAverageYet && m_nEnsembles > 0; }

    // The ensemble's clock in seconds since 1970 (with hundredths) when the
    // ensemble is valid and has a variable leader whose clock is possible.
    static bool GetUsableTime(CEns& ens, double& seconds);

protected:
    // The per-part steps. The accumulating steps of the profiles take one
    // set bound once per ensemble with its fixed leader (first or second
    // IDs); a set flag names the data types: TRUE the first IDs, FALSE the
    // second. The band flag of BuildProfile and MarkBadBelowBottom (TRUE
    // broad, FALSE narrow) is mapped to the IDs by each set's profiling
    // mode, as the transformation does.
    void ComputeRefLayer(const CProfile& profile, const CFixedLeader& leader);
    void AccumulateProfile(const CProfile& profile, const CFixedLeader& leader);
    void AccumulateVerticalBeam(CEns& ens);
    void BuildLeaders(CEns& ens, BOOL firstSet);
    void BuildProfile(CEns& ens, BOOL broadBand);
    void BuildVerticalBeam(CEns& ens);
    void MarkBadBelowBottom(CEns& ens, BOOL broadBand);

private:
    // Velocity (mm/s, relative to the reference layer when that is on),
    // correlation and amplitude per cell and beam, error velocity per cell.
    struct ProfileStats {
        CCellStats velocity{STATS_BINS_BEAMS};
        CCellStats correlation{STATS_BINS_BEAMS};
        CCellStats amplitude{STATS_BINS_BEAMS};
        CCellStats error{STATS_BINS};
        void Reset();
    };

    // GetUsableTime for an ensemble of the stage's input, whose checksum its
    // reader has checked, with the stage's own clock conversion.
    bool GetInputTime(CEns& ens, double& seconds);
    void ReadOptions();
    void AccumulateLeaders(CEns& ens);
    void AccumulateBottomTrack(CEns& ens);
    void AccumulateNav(CEns& ens);
    void AccumulateVerticalRange(CEns& ens);
    void BuildBottomTrack(CEns& ens);
    void BuildNav(CEns& ens);
    void BuildVerticalRange(CEns& ens);
    double NextIntervalStart(double t, double interval) const;

    double m_dIntervalStart = 0.0;
    bool m_bNoAverageYet = true;
    DWORD m_nEnsembles = 0;
    DWORD m_nAverageNumber = 0;
    CEns m_template; // the first ensemble of the open average
    CEns m_spare;    // the closing ensemble while the average is built
    CEnsembleTimeCache m_timeCache;

    // Reference layer, as read at the last ensemble.
    bool m_bRefLayerEnabled = false;
    int m_nRefLayerStartBin = 0;
    int m_nRefLayerEndBin = 0;
    double m_refVector[4] = {}; // of the current ensemble, mm/s
    bool m_bRefLayerUnusable = false;
    CRunningStats m_refLayer{4};

    // Leaders.
    WORD m_wBuiltInTest = 0;
    CRunningStats m_depth;
    CAngleStats m_heading;
    CRunningStats m_pitch;
    CRunningStats m_roll;
    CRunningStats m_salinity;
    CRunningStats m_temperature;

    // Profiles of the first and the second data-type set.
    ProfileStats m_profile[2];

    // Bottom track and its reference layer, per beam.
    CRunningStats m_btVelocity{4};
    CRunningStats m_btRange{4};
    CRunningStats m_btCorrelation{4};
    CRunningStats m_btAmplitude{4};
    CRunningStats m_btPercentGood{4};
    CRunningStats m_btSignal{4};
    CRunningStats m_btRefVelocity{4};
    CRunningStats m_btRefCorrelation{4};
    CRunningStats m_btRefEcho{4};
    CRunningStats m_btRefPercentGood{4};

    // Vertical beam.
    CRunningStats m_verticalRange;
    CCellStats m_vbVelocity{STATS_BINS};
    CCellStats m_vbAmplitude{STATS_BINS};
    CCellStats m_vbCorrelation{STATS_BINS};
    CCellStats m_vbPercentGood{STATS_BINS};

    // Navigation.
    bool m_bNavSeen = false;
    LONG m_navEnsembleNumber = 0; // time stamp of the first block
    DWORD m_navDate = 0;
    DWORD m_navTimeOfDay = 0;
    WORD m_wNavValidity = 0;
    WORD m_wNavSource = 0;
    DWORD m_navSampleSums[5] = {};
    bool m_bFirstFixTaken = false;
    BYTE m_firstFixDay = 0;
    BYTE m_firstFixMonth = 0;
    WORD m_firstFixYear = 0;
    LONG m_firstFixTime = 0;
    LONG m_firstLatitude = 0;
    LONG m_firstLongitude = 0;
    WORD m_firstFixWord44 = 0;
    LONG m_lastFixTime = 0;
    LONG m_lastLatitude = 0;
    LONG m_lastLongitude = 0;
    CRunningStats m_navClockOffset;
    CRunningStats m_navSpeed;
    CRunningStats m_course1North;
    CRunningStats m_course1East;
    CRunningStats m_course2North;
    CRunningStats m_course2East;
    CRunningStats m_madeGoodNorth;
    CRunningStats m_madeGoodEast;
    CRunningStats m_navPitch;
    CRunningStats m_navRoll;
    CAngleStats m_navHeading;
};
