/*
 * Averages ensembles over time intervals. AddEnsemble sorts an incoming ensemble by its clock: one
 * inside the open interval goes to Accumulate, which adds its parts to running statistics, while
 * one past the end makes BuildAverage write the means over that ensemble's own data and then, from
 * a saved copy, opens the next interval. The accumulators, the ensemble count and the copy of the
 * interval's first ensemble are shared state, reset by StartNewAverage. Within Accumulate the
 * reference layer must be computed before the profiles, since its velocity is subtracted from
 * their cells and its mean added back when the average is built.
 */
#include "app/processing/Average.h"

#include "app/processing/Transform.h"

#include "core/BottomTrack.h"
#include "core/EnsTime.h"
#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/NavBlock.h"
#include "core/Profile.h"
#include "core/Rounding.h"
#include "core/VariableLeader.h"
#include "core/VerticalBeam.h"
#include "options/Options.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double DEG_TO_RAD = std::numbers::pi / 180.0;
constexpr double RAD_TO_DEG = 180.0 / std::numbers::pi;

// Variable-leader fields read and written in their stored units.
constexpr int VL_BUILT_IN_TEST = 12;
constexpr int VL_PITCH = 20; // hundredths of a degree
constexpr int VL_ROLL = 22;

bool IsEarth(const CFixedLeader& leader)
{
    return (leader.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH;
}

bool IsGoodVelocity(SHORT v)
{
    return !is_bad_value(v);
}

// Limits before narrowing, so a count of 70000 is stored as 65535 instead of wrapping to 4464.
WORD ClampToWord(std::int64_t n)
{
    return static_cast<WORD>(std::clamp<std::int64_t>(n, 0, 0xFFFF));
}

BYTE ClampToByte(std::int64_t n)
{
    return static_cast<BYTE>(std::clamp<std::int64_t>(n, 0, 0xFF));
}

// A byte-valued mean: mean + 0.5 truncated, 0 without samples.
template <class Stats>
BYTE ByteMean(const Stats& stats, int element)
{
    // Zero also stands for missing data on the way in: the accumulating methods skip zero bytes,
    // so an element without samples gets back the value it had in the inputs.
    if (stats.GetCount(element) == 0)
        return 0;
    return ClampToByte(static_cast<std::int64_t>(stats.Mean(element) + 0.5));
}

// Share of the averaged ensembles, in whole percent.
BYTE Percent(std::int64_t samples, DWORD ensembles)
{
    if (ensembles == 0 || samples <= 0)
        return 0;
    // Rounds down: 2 samples in 3 ensembles give 66, not 67.
    return ClampToByte(samples * 100 / static_cast<std::int64_t>(ensembles));
}

// A mean velocity in mm/s; bad without samples or below the screen.
template <class Stats>
SHORT AveragedVelocity(const Stats& stats, int element, DWORD ensembles, bool screen, BYTE threshold,
                       double offset)
{
    const DWORD n = stats.GetCount(element);
    // The share is compared after rounding down, so 2 of 3 ensembles fail a threshold of 67. The
    // zero count is tested on its own because it must give a bad velocity even with the screen
    // off.
    if (n == 0 || (screen && Percent(n, ensembles) < threshold))
        return BAD_VELOCITY;
    // The offset is the mean reference-layer velocity for profile cells that had it subtracted,
    // and 0 for bottom-track velocities.
    return RoundToVelocity(stats.Mean(element) + offset);
}

// The broad-band variable leader, else the narrow-band one.
bool BindAnyVariableLeader(CEns& ens, CVariableLeader& leader)
{
    leader.SetDataTypeId(DT_VARIABLE_LEADER);
    ens >> leader;
    if (leader.IsPresent())
        return true;
    // The same object is bound a second time under the other type, so callers read their fields
    // without knowing which leader was found.
    leader.SetDataTypeId(DT_VARIABLE_LEADER_2);
    ens >> leader;
    return leader.IsPresent();
}

bool IsPossibleClock(const EnsembleClock& c)
{
    // Hour 24 is let through, and the year and hundredths are not tested. An ensemble that fails
    // here is left out of the average by AddEnsemble.
    return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 && c.hour <= 24 && c.minute <= 59 &&
           c.second <= 59;
}

// The clock of an ensemble that has a variable leader with a possible one.
bool UsableClock(CEns& ens, EnsembleClock& clock)
{
    CVariableLeader leader;
    if (!BindAnyVariableLeader(ens, leader))
        return false;
    clock = leader.GetClock();
    return IsPossibleClock(clock);
}

// Cells of the vertical beam: the leader's count when there is a leader,
// never more than the data type holds.
int VerticalCells(const CVerticalBeamLeader& leader, int held)
{
    if (!leader.IsPresent())
        return held;
    return std::min<int>(leader.GetCellCount(), held);
}

} // namespace

void CAverage::ProfileStats::Reset()
{
    velocity.Reset();
    correlation.Reset();
    amplitude.Reset();
    error.Reset();
}

CAverage::CAverage() = default;

CAverage::CAverage(const COptions& options) : CEnsProcThread(&options)
{
}

CAverage::~CAverage() = default;

double CAverage::GetInterval() const
{
    // In seconds, the unit of the times it is added to. AddEnsemble treats a value of zero or less
    // as no interval at all, so an ensemble with a usable time then closes whatever average is
    // open.
    return 1.0;
}

// Called for every accumulated ensemble, so a change of the reference-layer options takes effect
// within a running average. BuildProfile uses the values of the last ensemble added.
void CAverage::ReadOptions()
{
    m_bRefLayerEnabled = Options().EnableRefLayerAvg != FALSE;
    m_nRefLayerStartBin = Options().RefLayerStartBin;
    m_nRefLayerEndBin = Options().RefLayerEndBin;
}

// Tells FlushAverage whether the ensemble it was given can carry the average. It asks for a valid
// ensemble, where GetInputTime is content with a valid header. The seconds are left alone on
// failure.
bool CAverage::GetUsableTime(CEns& ens, double& seconds)
{
    EnsembleClock c;
    if (!ens.is_valid() || !UsableClock(ens, c))
        return false;
    seconds = EnsembleTimeToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths);
    return true;
}

bool CAverage::GetInputTime(CEns& ens, double& seconds)
{
    EnsembleClock c;
    if (!ens.is_valid_header() || !UsableClock(ens, c))
        return false;
    seconds = m_timeCache.ToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths);
    return true;
}

// Moves the start by whole intervals, so the boundaries keep their grid across gaps in the data.
// With a start of 100, an interval of 10 and t = 127, floor(2.7) is 2 and the new start is 120.
// Without a positive interval there is no grid and t itself is the start.
double CAverage::NextIntervalStart(double t, double interval) const
{
    if (!(interval > 0.0))
        return t;
    return m_dIntervalStart + std::floor((t - m_dIntervalStart) / interval) * interval;
}

// Returns true when ens has been turned into a finished average; on false the caller has nothing
// to pass on yet. With an interval of 10 and a first ensemble at 100, those at 103 and 108 are
// added, and one at 112 comes back holding the average of the three while its own data open the
// interval from 110.
bool CAverage::AddEnsemble(CEns& ens, BOOL flush)
{
    const CEnsLayout layout(ens);
    if (flush)
        return FlushAverage(ens);
    const double interval = GetInterval();
    double t = 0.0;
    // Without a usable clock the ensemble cannot be placed in an interval, so it is neither
    // averaged nor counted.
    if (!GetInputTime(ens, t))
        return false;
    // Zero marks an interval start that has not been set; the first timed ensemble fixes the grid.
    if (m_dIntervalStart == 0.0)
        m_dIntervalStart = t;
    // Only the upper end is tested, so an ensemble whose clock stepped back still joins the open
    // average.
    if (interval > 0.0 && t < m_dIntervalStart + interval) {
        if (m_bNoAverageYet)
            StartNewAverage(ens);
        else
            Accumulate(ens);
        return false;
    }
    // The ensemble closes the open interval and starts the next one.
    const bool ready = IsAverageOpen();
    if (ready) {
        // BuildAverage overwrites ens with the means, so its own data are saved first for the next
        // interval.
        m_spare = ens;
        BuildAverage(ens);
    }
    m_dIntervalStart = NextIntervalStart(t, interval);
    m_bNoAverageYet = true;
    // Once an average was built, ens holds the means; feeding it back in would count the old
    // interval twice and lose the new ensemble.
    StartNewAverage(ready ? m_spare : ens);
    return ready;
}

// Closes the open average before its interval is full. The ensemble passed in only carries the
// result and is not added to it; if it has no usable time, the copy of the interval's first
// ensemble takes its place. The interval start is kept, so averaging can go on afterwards on the
// same grid.
bool CAverage::FlushAverage(CEns& ens)
{
    if (!IsAverageOpen())
        return false;
    double t = 0.0;
    if (!GetUsableTime(ens, t))
        ens = m_template;
    const bool built = BuildAverage(ens);
    m_bNoAverageYet = true;
    // With the count at zero BuildAverage refuses to run, so the same samples cannot be written
    // out again.
    m_nEnsembles = 0;
    return built;
}

// Clears the statistics only. The ensemble count and the navigation values taken from single
// blocks are reset by StartNewAverage.
void CAverage::ResetAccumulators()
{
    m_wBuiltInTest = 0;
    m_refLayer.Reset();
    m_depth.Reset();
    m_heading.Reset();
    m_pitch.Reset();
    m_roll.Reset();
    m_salinity.Reset();
    m_temperature.Reset();
    for (ProfileStats& set : m_profile)
        set.Reset();
    for (CRunningStats* s : {&m_btVelocity, &m_btRange, &m_btCorrelation, &m_btAmplitude, &m_btPercentGood,
                             &m_btSignal, &m_btRefVelocity, &m_btRefCorrelation, &m_btRefEcho, &m_btRefPercentGood})
        s->Reset();
    m_verticalRange.Reset();
    for (CCellStats* s : {&m_vbVelocity, &m_vbAmplitude, &m_vbCorrelation, &m_vbPercentGood})
        s->Reset();
    for (CRunningStats* s : {&m_navClockOffset, &m_navSpeed, &m_course1North, &m_course1East, &m_course2North,
                             &m_course2East, &m_madeGoodNorth, &m_madeGoodEast, &m_navPitch, &m_navRoll})
        s->Reset();
    m_navHeading.Reset();
}

// The copy is kept because BuildLeaders takes the average's clock from it and FlushAverage may
// need it as the carrier. Everything must be reset before Accumulate runs, as that call already
// counts this first ensemble.
void CAverage::StartNewAverage(CEns& ens)
{
    m_template = ens;
    ResetAccumulators();
    m_nEnsembles = 0;
    m_bNavSeen = false;
    std::fill(std::begin(m_navSampleSums), std::end(m_navSampleSums), 0);
    m_wNavValidity = 0;
    // Holds only until a navigation block is seen: the first one replaces the mask and later ones
    // narrow it.
    m_wNavSource = NAV_MASK_PRIMARY;
    m_bFirstFixTaken = false;
    Accumulate(ens);
    m_bNoAverageYet = false;
}

void CAverage::Accumulate(CEns& ens)
{
    ReadOptions();
    // Counted whatever parts the ensemble has, because this is the base of the percentages. If 5
    // of 10 ensembles lack a good velocity in a cell, its share is 50 percent.
    ++m_nEnsembles;
    AccumulateLeaders(ens);
    AccumulateBottomTrack(ens);

    // Both profile sets, bound once for the reference layer and the cells.
    CProfile profiles[2] = {CProfile(TRUE), CProfile(FALSE)};
    CFixedLeader leaders[2] = {CFixedLeader(TRUE), CFixedLeader(FALSE)};
    for (int set = 0; set < 2; ++set)
        ens >> profiles[set] >> leaders[set];

    // Both belong to a single ensemble. A flag or vector left from the one before would drop or
    // shift this one's velocities.
    m_bRefLayerUnusable = false;
    std::fill(std::begin(m_refVector), std::end(m_refVector), 0.0);
    if (m_bRefLayerEnabled) {
        for (int set = 0; set < 2; ++set) {
            if (profiles[set].m_velocity.IsPresent()) {
                ComputeRefLayer(profiles[set], leaders[set]);
                // The first set that has velocities supplies the reference, and that one vector is
                // subtracted from both sets.
                break;
            }
        }
    }

    for (int set = 0; set < 2; ++set)
        AccumulateProfile(profiles[set], leaders[set]);
    AccumulateVerticalBeam(ens);
    AccumulateNav(ens);
    AccumulateVerticalRange(ens);
}

void CAverage::AccumulateLeaders(CEns& ens)
{
    CVariableLeader leader;
    if (!BindAnyVariableLeader(ens, leader))
        return;
    const BYTE* p = leader.GetData();
    m_depth.Add(leader.GetTransducerDepth());
    m_heading.Add(leader.GetHeading());
    // Pitch and roll are read as signed words straight from the stored bytes, so tilts below zero
    // average correctly and BuildLeaders can write the means back in the same unit.
    m_pitch.Add(get_le16s(p + VL_PITCH));
    m_roll.Add(get_le16s(p + VL_ROLL));
    m_salinity.Add(leader.GetSalinity());
    m_temperature.Add(leader.GetTemperature());
    // Bits are collected rather than averaged: a bit set in one ensemble stays set in the average.
    m_wBuiltInTest |= get_le16(p + VL_BUILT_IN_TEST);
}

void CAverage::AccumulateBottomTrack(CEns& ens)
{
    CBottomTrack bt;
    ens >> bt;
    if (!bt.IsPresent())
        return;
    const BYTE* p = bt.GetData();
    const int size = bt.GetSize();

    int goodBeams = 0;
    for (int k = 0; k < BT_BEAMS; ++k)
        goodBeams += p[BT_PERCENT_GOOD + k] != 0 ? 1 : 0;
    // Fewer than three beams with a non-zero percent good make the velocities of the whole
    // ensemble unusable, including components that look good by themselves.
    if (goodBeams >= 3)
        for (int k = 0; k < BT_BEAMS; ++k)
            if (IsGoodVelocity(bt.GetVelocity(k)))
                m_btVelocity.Add(bt.GetVelocity(k), k);

    DWORD ranges[BT_BEAMS];
    bt.GetRanges(ranges);
    // The signal bytes are present only in a long enough record, so its size is checked before
    // they are read.
    const bool longForm = !bt.IsShortForm() && size >= BT_SIGNAL + BT_BEAMS;
    for (int k = 0; k < BT_BEAMS; ++k) {
        // Zero means no bottom was found, not a depth. For ranges of 0, 1000 and 1200 the mean is
        // 1100; with the zero counted it would be 733.
        if (ranges[k] > 0)
            m_btRange.Add(ranges[k], k);
        if (p[BT_CORRELATION + k])
            m_btCorrelation.Add(p[BT_CORRELATION + k], k);
        if (p[BT_AMPLITUDE + k])
            m_btAmplitude.Add(p[BT_AMPLITUDE + k], k);
        if (p[BT_PERCENT_GOOD + k])
            m_btPercentGood.Add(p[BT_PERCENT_GOOD + k], k);
        if (longForm && p[BT_SIGNAL + k])
            m_btSignal.Add(p[BT_SIGNAL + k], k);
    }

    // A data type too short for the reference layer's percent good has no
    // usable reference-layer velocities.
    const bool hasRefPercentGood = size >= BT_REF_PERCENT_GOOD + BT_BEAMS;
    auto refPercentGood = [&](int k) -> BYTE { return hasRefPercentGood ? p[BT_REF_PERCENT_GOOD + k] : 0; };
    int goodRefBeams = 0;
    for (int k = 0; k < BT_BEAMS; ++k)
        goodRefBeams += refPercentGood(k) != 0 ? 1 : 0;
    // The same rule of three beams as for the bottom velocities. A record without the percent good
    // bytes gives a count of zero here and so adds none.
    if (goodRefBeams >= 3)
        for (int k = 0; k < BT_BEAMS; ++k)
            if (IsGoodVelocity(bt.GetRefVelocity(k)))
                m_btRefVelocity.Add(bt.GetRefVelocity(k), k);
    for (int k = 0; k < BT_BEAMS; ++k) {
        if (p[BT_REF_CORRELATION + k])
            m_btRefCorrelation.Add(p[BT_REF_CORRELATION + k], k);
        if (p[BT_REF_INTENSITY + k])
            m_btRefEcho.Add(p[BT_REF_INTENSITY + k], k);
        if (refPercentGood(k))
            m_btRefPercentGood.Add(refPercentGood(k), k);
    }
}

// Averages the chosen bins of one ensemble into m_refVector, which AccumulateProfile subtracts,
// and adds that vector to m_refLayer, whose mean BuildProfile puts back. If too few components
// have data, the vector stays zero and the ensemble is marked unusable.
void CAverage::ComputeRefLayer(const CProfile& profile, const CFixedLeader& leader)
{
    const CProfileVelocity& vel = profile.m_velocity;
    const CProfilePercentGood& pg = profile.m_percentGood;
    // Bins counted from 1, kept to the cells the ensemble has.
    const int first = std::max(m_nRefLayerStartBin, 1) - 1;
    // An end bin beyond the profile stops at its last cell. If the range comes out empty, the loop
    // does not run and the test on the components below rejects the ensemble.
    const int last = std::min(m_nRefLayerEndBin, profile.GetBinCount()) - 1;

    double sums[4] = {};
    int counts[4] = {};
    auto add = [&](int bin, int k) {
        const SHORT v = vel.GetVelocity(bin, k);
        if (IsGoodVelocity(v)) {
            sums[k] += v;
            ++counts[k];
        }
    };
    const bool earth = IsEarth(leader);
    for (int bin = first; bin <= last; ++bin) {
        if (earth) {
            // In Earth coordinates the first byte is the share of three-beam solutions and the
            // fourth that of four-beam ones, the layout BuildProfile writes. Either kind gives the
            // first three components, but the error velocity exists only with four beams.
            const bool threeBeam = pg.GetValue(bin, 0) != 0;
            const bool fourBeam = pg.GetValue(bin, 3) != 0;
            if (!threeBeam && !fourBeam)
                continue;
            for (int k = 0; k < 3; ++k)
                add(bin, k);
            if (fourBeam)
                add(bin, 3);
        } else {
            for (int k = 0; k < PROFILE_BEAMS; ++k)
                if (pg.GetValue(bin, k) != 0)
                    add(bin, k);
        }
    }

    int components = 0;
    for (int k = 0; k < 4; ++k)
        components += counts[k] > 0 ? 1 : 0;
    // Earth data can do without the fourth component, the error velocity, since three-beam
    // solutions have none. In other coordinates a missing beam makes the vector incomplete.
    if (components < (earth ? 3 : 4)) {
        m_bRefLayerUnusable = true;
        return;
    }
    for (int k = 0; k < 4; ++k) {
        if (counts[k] == 0)
            continue;
        m_refVector[k] = sums[k] / counts[k];
        m_refLayer.Add(m_refVector[k], k);
    }
}

// Adds one profile set of an ensemble to its statistics, velocities relative to the reference
// layer. An ensemble reading 350 with a reference of 300 adds 50, one reading 250 with 210 adds
// 40; the mean of 45 plus the mean reference of 255 gives 300 again in BuildProfile.
void CAverage::AccumulateProfile(const CProfile& profile, const CFixedLeader& leader)
{
    const int bins = profile.GetBinCount();
    if (bins == 0)
        return;
    ProfileStats& stats = m_profile[profile.IsFirstSet() ? 0 : 1];
    const CProfileVelocity& vel = profile.m_velocity;
    const CProfilePercentGood& pg = profile.m_percentGood;
    const double zero[4] = {};
    const double* ref = m_bRefLayerEnabled ? m_refVector : zero;

    // An ensemble whose reference could not be computed adds no velocities, because absolute
    // values must not be mixed with relative ones. Its correlations and amplitudes do not depend
    // on the reference and are still added below.
    if (vel.IsPresent() && !m_bRefLayerUnusable) {
        const bool earth = IsEarth(leader);
        for (int bin = 0; bin < bins; ++bin) {
            // The statistics are one flat array with the components of a bin side by side;
            // BuildProfile uses the same index.
            const int cell = bin * PROFILE_BEAMS;
            if (earth) {
                const bool threeBeam = pg.GetValue(bin, 0) != 0;
                const bool fourBeam = pg.GetValue(bin, 3) != 0;
                if (threeBeam || fourBeam)
                    for (int k = 0; k < 3; ++k) {
                        const SHORT v = vel.GetVelocity(bin, k);
                        if (IsGoodVelocity(v))
                            stats.velocity.Add(v - ref[k], cell + k);
                    }
                const SHORT err = vel.GetVelocity(bin, 3);
                if (fourBeam && IsGoodVelocity(err)) {
                    const double x = err - ref[3];
                    stats.velocity.Add(x, cell + 3);
                    // Kept a second time by bin, since BuildProfile takes from it the number of
                    // four-beam solutions and the deviation for the narrow-band screen.
                    stats.error.Add(x, bin);
                }
            } else {
                for (int k = 0; k < PROFILE_BEAMS; ++k) {
                    const SHORT v = vel.GetVelocity(bin, k);
                    if (IsGoodVelocity(v))
                        stats.velocity.Add(v - ref[k], cell + k);
                }
            }
        }
    }

    for (int bin = 0; bin < bins; ++bin)
        for (int k = 0; k < PROFILE_BEAMS; ++k) {
            const BYTE c = profile.m_correlation.GetValue(bin, k);
            if (c)
                stats.correlation.Add(c, bin * PROFILE_BEAMS + k);
            const BYTE a = profile.m_amplitude.GetValue(bin, k);
            if (a)
                stats.amplitude.Add(a, bin * PROFILE_BEAMS + k);
        }
}

void CAverage::AccumulateVerticalBeam(CEns& ens)
{
    CVerticalBeamLeader leader;
    CVerticalBeamVelocity vel;
    CVerticalBeamAmplitude amp;
    CVerticalBeamCorrelation corr;
    CVerticalBeamPercentGood pg;
    ens >> leader >> vel >> amp >> corr >> pg;
    double v = 0.0;
    // The loop ends at the smaller of the leader's cell count and the cells held, and a bad
    // velocity is skipped so that it does not enter the mean as a number.
    for (int c = 0, n = VerticalCells(leader, vel.GetCellCount()); c < n; ++c)
        if (vel.GetCell(c, v) && v != BAD_VELOCITY)
            m_vbVelocity.Add(v, c);
    auto addBytes = [&](const CVerticalBeamAmplitude& part, CCellStats& stats) {
        for (int c = 0, n = VerticalCells(leader, part.GetCellCount()); c < n; ++c)
            if (part.GetCell(c, v) && v > 0)
                stats.Add(v, c);
    };
    addBytes(amp, m_vbAmplitude);
    addBytes(corr, m_vbCorrelation);
    addBytes(pg, m_vbPercentGood);
}

void CAverage::AccumulateNav(CEns& ens)
{
    CKvNavBlock record;
    ens >> record;
    if (!record.IsPresent())
        return;
    const NavBlock& b = record.GetNavBlock();
    if (!m_bNavSeen) {
        // The time stamp of the average is that of its first block; date and
        // time of day stay together across midnight.
        m_navEnsembleNumber = b.ensembleNumber;
        m_navDate = b.date;
        m_navTimeOfDay = b.timeOfDay;
        m_wNavSource = b.sourceMask;
        m_bNavSeen = true;
    } else {
        // An item counts as primary only when every averaged block took it
        // from the primary source.
        m_wNavSource &= b.sourceMask;
    }
    // The order fixes the meaning of the entries in m_navSampleSums; BuildNav writes them back by
    // the same positions.
    const WORD samples[5] = {b.speedSamples, b.firstCourseSamples, b.secondCourseSamples, b.reserved74,
                             b.pitchSamples};
    for (int i = 0; i < 5; ++i)
        m_navSampleSums[i] += samples[i];
    // The average offers an item if at least one block had it, in contrast to the source mask,
    // which is narrowed by every block.
    m_wNavValidity |= b.validity;

    const WORD v = b.validity;
    // Fixes are used as a pair. The first pair sets the start once, while each later one replaces
    // the end, so the average reaches from its earliest first fix to its latest last fix.
    if ((v & NAV_VALID_FIRST_FIX) && (v & NAV_VALID_LAST_FIX)) {
        if (!m_bFirstFixTaken) {
            m_firstFixDay = b.day;
            m_firstFixMonth = b.month;
            m_firstFixYear = b.year;
            m_firstFixTime = b.firstFixTime;
            m_firstLatitude = b.firstLatitude;
            m_firstLongitude = b.firstLongitude;
            m_firstFixWord44 = b.spare44;
            m_bFirstFixTaken = true;
        }
        m_navClockOffset.Add(b.clockOffsetMs);
        m_lastFixTime = b.lastFixTime;
        m_lastLatitude = b.lastLatitude;
        m_lastLongitude = b.lastLongitude;
    }
    if (v & NAV_VALID_SPEED) {
        const double speed = b.shipSpeed;
        m_navSpeed.Add(speed);
        if (v & NAV_VALID_FIRST_COURSE) {
            // Courses are averaged as vectors weighted with speed, because angles wrap at 360. At
            // a speed of 1000, courses of 350 and 10 degrees give a mean of about 985 north and 0
            // east, a course of 0; the plain mean of the angles would point to 180. That is why a
            // course counts only with a valid speed.
            const double a = BinaryAngleToDegrees(b.firstCourse) * DEG_TO_RAD;
            m_course1North.Add(speed * std::cos(a));
            m_course1East.Add(speed * std::sin(a));
        }
        if (v & NAV_VALID_SECOND_COURSE) {
            const double a = BinaryAngleToDegrees(b.secondCourse) * DEG_TO_RAD;
            m_course2North.Add(speed * std::cos(a));
            m_course2East.Add(speed * std::sin(a));
        }
    }
    // Speed and direction made good share one validity bit and do not depend on the ship speed
    // being valid.
    if (v & NAV_VALID_MADE_GOOD) {
        const double speed = b.speedMadeGood;
        const double a = BinaryAngleToDegrees(b.directionMadeGood) * DEG_TO_RAD;
        m_madeGoodNorth.Add(speed * std::cos(a));
        m_madeGoodEast.Add(speed * std::sin(a));
    }
    if (v & NAV_VALID_TILTS) {
        m_navPitch.Add(b.pitch);
        m_navRoll.Add(b.roll);
    }
    if (v & NAV_VALID_HEADING)
        m_navHeading.Add(BinaryAngleToDegrees(b.heading));
}

void CAverage::AccumulateVerticalRange(CEns& ens)
{
    CVerticalBeamRange range;
    ens >> range;
    if (range.IsPresent() && range.IsRangeUsable())
        m_verticalRange.Add(range.GetRange());
}

// Overwrites the parts present in ens with the means and returns false, leaving it untouched, when
// nothing was accumulated or its flag is not valid. The average number advances only for averages
// that are built, so refused calls leave no gaps.
bool CAverage::BuildAverage(CEns& ens)
{
    if (m_nEnsembles < 1 || !ens.valid_flag())
        return false;
    ++m_nAverageNumber;
    BuildLeaders(ens, TRUE);
    BuildLeaders(ens, FALSE);
    BuildBottomTrack(ens);
    BuildProfile(ens, TRUE);
    BuildProfile(ens, FALSE);
    BuildVerticalBeam(ens);
    BuildNav(ens);
    BuildVerticalRange(ens);
    // The checksum covers the bytes changed by the steps above, so it has to be renewed after the
    // last of them.
    ens.update_checksum();
    return true;
}

void CAverage::BuildLeaders(CEns& ens, BOOL firstSet)
{
    CFixedLeader fixed(firstSet);
    CVariableLeader leader(firstSet);
    CVariableLeader first(firstSet);
    ens >> fixed >> leader;
    m_template >> first;
    // The carrier must have both leaders of this set and the interval's first ensemble its
    // variable leader; otherwise this set's leaders stay as they are.
    if (!fixed.IsPresent() || !leader.IsPresent() || !first.IsPresent())
        return;
    // The average carries the time of its first ensemble.
    leader.SetClock(first.GetClock());
    leader.SetEnsembleNumber(m_nAverageNumber);
    // The field now tells how many ensembles went into the average.
    fixed.SetPingsPerEnsemble(ClampToWord(m_nEnsembles));
    BYTE* p = leader.GetData();
    leader.SetTransducerDepth(RoundToShort(m_depth.Mean()));
    leader.SetHeading(m_heading.Mean());
    leader.SetHeadingSpread(ClampToByte(static_cast<std::int64_t>(m_heading.StdDev())));
    put_le16(p + VL_PITCH, static_cast<WORD>(RoundToShort(m_pitch.Mean())));
    put_le16(p + VL_ROLL, static_cast<WORD>(RoundToShort(m_roll.Mean())));
    // Spreads in tenths of a degree from hundredths.
    leader.SetPitchSpread(ClampToByte(RoundHalfAway(m_pitch.StdDev() / 10.0)));
    // A deviation of 256 hundredths, or 2.56 degrees, is stored as 26.
    leader.SetRollSpread(ClampToByte(RoundHalfAway(m_roll.StdDev() / 10.0)));
    leader.SetSalinity(ClampToWord(static_cast<std::int64_t>(m_salinity.Mean())));
    leader.SetTemperature(RoundToShort(m_temperature.Mean()));
    put_le16(p + VL_BUILT_IN_TEST, m_wBuiltInTest);
}

void CAverage::BuildBottomTrack(CEns& ens)
{
    CBottomTrack bt;
    ens >> bt;
    if (!bt.IsPresent())
        return;
    BYTE* p = bt.GetData();
    const int size = bt.GetSize();
    // The same size tests as in AccumulateBottomTrack, here to keep the writes inside a shorter
    // record.
    const bool longForm = !bt.IsShortForm() && size >= BT_SIGNAL + BT_BEAMS;
    const bool hasRefPercentGood = size >= BT_REF_PERCENT_GOOD + BT_BEAMS;
    const bool btScreen = Options().BTPctGoodScreenEnable != FALSE;
    const bool wtScreen = Options().WTPctGoodScreenEnable != FALSE;

    bt.SetPings(ClampToWord(m_nEnsembles));
    for (int k = 0; k < BT_BEAMS; ++k) {
        bt.SetVelocity(k, AveragedVelocity(m_btVelocity, k, m_nEnsembles, btScreen, Options().BTPctGoodThreshold, 0.0));
        // No samples are written as a range of 0, the value the accumulation takes for no bottom.
        // The upper limit is the largest number that fits in 24 bits.
        const DWORD range = m_btRange.GetCount(k) == 0
                                ? 0
                                : static_cast<DWORD>(RoundClamped(m_btRange.Mean(k), 0, 0xFFFFFF));
        bt.SetRange(k, range);
        p[BT_CORRELATION + k] = ByteMean(m_btCorrelation, k);
        p[BT_AMPLITUDE + k] = ByteMean(m_btAmplitude, k);
        p[BT_PERCENT_GOOD + k] = ByteMean(m_btPercentGood, k);
        if (longForm)
            p[BT_SIGNAL + k] = ByteMean(m_btSignal, k);

        // The reference layer lies in the water, so the water-track screen and threshold apply
        // instead of those for the bottom.
        bt.SetRefVelocity(
            k, AveragedVelocity(m_btRefVelocity, k, m_nEnsembles, wtScreen, Options().WTPctGoodThreshold, 0.0));
        p[BT_REF_CORRELATION + k] = ByteMean(m_btRefCorrelation, k);
        p[BT_REF_INTENSITY + k] = ByteMean(m_btRefEcho, k);
        if (hasRefPercentGood)
            p[BT_REF_PERCENT_GOOD + k] = ByteMean(m_btRefPercentGood, k);
    }
}

void CAverage::BuildProfile(CEns& ens, BOOL broadBand)
{
    CFixedLeader leader;
    CProfile profile;
    if (!SelectProfileSet(ens, broadBand, leader, profile))
        return;
    const int bins = profile.GetBinCount();
    if (bins == 0)
        return;
    // Has to pick the same entry as AccumulateProfile, or one set would get the other's means.
    const ProfileStats& stats = m_profile[profile.IsFirstSet() ? 0 : 1];
    const DWORD n = m_nEnsembles;

    const bool screen = (broadBand ? Options().PRPctGoodScreenEnable : Options().SecondBandPRPctGoodScreenEnable) != FALSE;
    const BYTE threshold = broadBand ? Options().PRPctGoodThreshold : Options().SecondBandPRPctGoodThreshold;
    // Records the threshold in the leader, so that the averaged ensemble states the screen applied
    // to it.
    if (screen)
        leader.SetPercentGoodMin(threshold);

    // The mean of the vectors that were subtracted. It stays zero with the reference layer off,
    // when the cells hold absolute velocities already.
    double ref[4] = {};
    if (m_bRefLayerEnabled)
        for (int k = 0; k < 4; ++k)
            ref[k] = m_refLayer.Mean(k);

    CProfileVelocity& vel = profile.m_velocity;
    CProfilePercentGood& pg = profile.m_percentGood;
    const bool earth = IsEarth(leader);
    for (int bin = 0; bin < bins; ++bin) {
        const int cell = bin * PROFILE_BEAMS;
        for (int k = 0; k < PROFILE_BEAMS; ++k) {
            if (vel.IsPresent())
                vel.SetVelocity(bin, k, AveragedVelocity(stats.velocity, cell + k, n, screen, threshold, ref[k]));
            profile.m_correlation.SetValue(bin, k, ByteMean(stats.correlation, cell + k));
            profile.m_amplitude.SetValue(bin, k, ByteMean(stats.amplitude, cell + k));
        }
        if (!pg.IsPresent())
            continue;
        if (earth) {
            // The first component is counted for both kinds of solution and the error velocity
            // only for four-beam ones, so the difference is the three-beam share. With 10
            // ensembles, 8 first components and 5 error velocities the bytes are 30, 0, 20 and 50,
            // the 20 being ensembles without a solution.
            const std::int64_t east = stats.velocity.GetCount(cell);
            const std::int64_t error = stats.error.GetCount(bin);
            pg.SetBin(bin, Percent(east - error, n), 0, Percent(static_cast<std::int64_t>(n) - east, n),
                      Percent(error, n));
        } else {
            // In beam coordinates each byte is its beam's share.
            pg.SetBin(bin, Percent(stats.velocity.GetCount(cell), n), Percent(stats.velocity.GetCount(cell + 1), n),
                      Percent(stats.velocity.GetCount(cell + 2), n), Percent(stats.velocity.GetCount(cell + 3), n));
        }
    }

    // The expected single-ping deviation of a narrow-band cell, in cm/s,
    // times the option's factor in percent: a limit in m/s.
    const WORD binLength = leader.GetBinLength();
    if (leader.IsNarrowBand() && Options().SecondBandPRStdScreenEnable && binLength > 0) {
        // With a bin length of 400 and a factor of 2 this is (138.086 + 4.873) * 2 / 100, about
        // 2.86, so a bin whose error velocity deviates by 3000 mm/s is cleared.
        const double limit =
            (552.345 / (binLength / 100.0) + 4.873) * Options().SecondBandPRErrorStdThreshold / 100.0;
        for (int bin = 0; bin < bins; ++bin) {
            // One sample has no spread to judge, so such a bin is left as it is.
            if (stats.error.GetCount(bin) < 2 || !(stats.error.StdDev(bin) / 1000.0 > limit))
                continue;
            pg.ClearBin(bin);
            vel.MarkBinBad(bin);
        }
    }

    // Done last, on the finished velocities. BuildAverage has already put the averaged bottom
    // ranges into the ensemble.
    if (Options().PRMarkBadBelowBottom && ens.valid_flag())
        MarkBadBelowBottom(ens, broadBand);
}

// Selects the set again only to reach its leader, which supplies the beam angle unless the options
// give one by hand.
void CAverage::MarkBadBelowBottom(CEns& ens, BOOL broadBand)
{
    CFixedLeader leader;
    CProfile profile;
    if (!SelectProfileSet(ens, broadBand, leader, profile))
        return;
    const double beamAngle =
        Options().BeamAngleSrc != BEAM_ANGLE_FROM_LEADER ? Options().ManualBeamAngle : leader.GetBeamAngle();
    MarkCellsBelowBottom(ens, broadBand, beamAngle);
}

void CAverage::BuildVerticalBeam(CEns& ens)
{
    CVerticalBeamLeader leader;
    CVerticalBeamVelocity vel;
    CVerticalBeamAmplitude amp;
    CVerticalBeamCorrelation corr;
    CVerticalBeamPercentGood pg;
    ens >> leader >> vel >> amp >> corr >> pg;
    if (leader.IsPresent())
        leader.SetPingCount(ClampToWord(m_nEnsembles));
    // No percent good screen applies here: one good sample is enough for a mean, and a cell
    // without any is marked bad.
    for (int c = 0, n = VerticalCells(leader, vel.GetCellCount()); c < n; ++c)
        vel.SetCell(c, m_vbVelocity.GetCount(c) == 0 ? BAD_VELOCITY : RoundToVelocity(m_vbVelocity.Mean(c)));
    auto setBytes = [&](CVerticalBeamAmplitude& part, const CCellStats& stats) {
        for (int c = 0, n = VerticalCells(leader, part.GetCellCount()); c < n; ++c)
            part.SetCell(c, ByteMean(stats, c));
    };
    setBytes(amp, m_vbAmplitude);
    setBytes(corr, m_vbCorrelation);
    setBytes(pg, m_vbPercentGood);
}

void CAverage::BuildNav(CEns& ens)
{
    CKvNavBlock record;
    ens >> record;
    if (!record.IsPresent() || m_nEnsembles < 1)
        return;
    NavBlock& b = record.GetNavBlock();
    record.SetNavFlags(m_wNavValidity, m_wNavSource);
    // If no averaged ensemble had a navigation block, the carrier's own number, date and time
    // stay.
    if (m_bNavSeen) {
        b.ensembleNumber = m_navEnsembleNumber;
        b.date = m_navDate;
        b.timeOfDay = m_navTimeOfDay;
    }
    // The sums can outgrow the 16-bit fields and then stay at 65535.
    b.speedSamples = ClampToWord(m_navSampleSums[0]);
    b.firstCourseSamples = ClampToWord(m_navSampleSums[1]);
    b.secondCourseSamples = ClampToWord(m_navSampleSums[2]);
    b.reserved74 = ClampToWord(m_navSampleSums[3]);
    b.pitchSamples = ClampToWord(m_navSampleSums[4]);

    // Fixes come only from blocks with both fixes valid; without one the
    // block keeps what it holds.
    if (m_bFirstFixTaken) {
        b.spare44 = m_firstFixWord44;
        b.day = m_firstFixDay;
        b.month = m_firstFixMonth;
        b.year = m_firstFixYear;
        b.firstFixTime = m_firstFixTime;
        b.lastFixTime = m_lastFixTime;
        // The fraction is dropped towards zero, so -2.7 becomes -2, and the value is limited
        // before the cast because converting a double outside the integer's range is undefined.
        if (m_navClockOffset.GetCount() > 0)
            b.clockOffsetMs = static_cast<LONG>(
                std::clamp(std::trunc(m_navClockOffset.Mean()), double(INT32_MIN), double(INT32_MAX)));
        b.firstLatitude = m_firstLatitude;
        b.firstLongitude = m_firstLongitude;
        b.lastLatitude = m_lastLatitude;
        b.lastLongitude = m_lastLongitude;
    }

    // Direction of a mean vector, 0 to 360 degrees, as a binary angle.
    auto direction = [](double north, double east) {
        // East comes first so that the angle runs clockwise from north. A vector of 0 north and -5
        // east gives -90, which becomes 270.
        double deg = std::atan2(east, north) * RAD_TO_DEG;
        if (deg < 0.0)
            deg += 360.0;
        return DegreesToBinaryAngle(deg);
    };
    if (m_course1North.GetCount() > 0) {
        const double north = m_course1North.Mean();
        const double east = m_course1East.Mean();
        b.firstCourse = direction(north, east);
        b.shipSpeed = RoundToVelocity(std::hypot(north, east));
        b.firstCourseNorth = RoundToVelocity(north);
        b.firstCourseEast = RoundToVelocity(east);
    }
    if (m_course2North.GetCount() > 0) {
        const double north = m_course2North.Mean();
        const double east = m_course2East.Mean();
        b.secondCourse = direction(north, east);
        b.secondCourseNorth = RoundToVelocity(north);
        b.secondCourseEast = RoundToVelocity(east);
    }
    // Replaces the length of the mean vector stored above with the mean of the plain speeds. For
    // 1000 on two opposite courses this gives 1000, where the vectors cancel to 0.
    if (m_navSpeed.GetCount() > 0)
        b.shipSpeed = RoundToVelocity(m_navSpeed.Mean());
    if (m_madeGoodNorth.GetCount() > 0) {
        const double north = m_madeGoodNorth.Mean();
        const double east = m_madeGoodEast.Mean();
        b.directionMadeGood = direction(north, east);
        b.speedMadeGood = RoundToVelocity(std::hypot(north, east));
        b.northMadeGood = RoundToVelocity(north);
        b.eastMadeGood = RoundToVelocity(east);
    }
    if (m_navPitch.GetCount() > 0) {
        b.pitch = RoundToShort(m_navPitch.Mean());
        b.roll = RoundToShort(m_navRoll.Mean());
    }
    if (m_navHeading.GetCount() > 0)
        b.heading = DegreesToBinaryAngle(m_navHeading.Mean());
    // The changes were made in the record's block and are put into the ensemble here, before
    // BuildAverage renews the checksum.
    record.WriteToEnsemble(ens);
}

void CAverage::BuildVerticalRange(CEns& ens)
{
    CVerticalBeamRange range;
    ens >> range;
    if (!range.IsPresent())
        return;
    // Without a usable range the field is set to 0, so the carrier's own reading does not pass for
    // an average.
    range.SetRange(m_verticalRange.GetCount() == 0
                       ? 0
                       : static_cast<DWORD>(RoundClamped(m_verticalRange.Mean(), 0, UINT32_MAX)));
}
