#pragma once
// Ensembles in earth coordinates for the averaging tests, an averaging
// stage with a chosen interval, and readers of the averaged fields.

#include "app/processing/Average.h"
#include "core/EnsTime.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"

#include <array>
#include <vector>

namespace avgtest {

using namespace testsupport;

constexpr SHORT BAD = BAD_VELOCITY;
// Earth coordinates, bins mapped, three-beam solutions and tilts used.
constexpr BYTE EARTH_COORDINATES = 0x1F;

class TestAverage : public CAverage {
public:
    TestAverage(const COptions& options, double interval) : CAverage(options), m_interval(interval) {}
    double GetInterval() const override { return m_interval; }
    double m_interval;
};

// Options with every screen and the reference layer off.
inline void PlainOptions(COptions& o)
{
    o.EnableRefLayerAvg = FALSE;
    o.PRPctGoodScreenEnable = FALSE;
    o.SecondBandPRPctGoodScreenEnable = FALSE;
    o.SecondBandPRStdScreenEnable = FALSE;
    o.BTPctGoodScreenEnable = FALSE;
    o.WTPctGoodScreenEnable = FALSE;
    o.PRMarkBadBelowBottom = FALSE;
}

// 2024-03-05 (the factory's day) at the given local time.
inline EnsembleClock At(int hour, int minute, int second, int hundredths = 0)
{
    return {24, 3, 5, static_cast<BYTE>(hour), static_cast<BYTE>(minute), static_cast<BYTE>(second),
            static_cast<BYTE>(hundredths)};
}

// Seconds after 10:00:00 as a clock.
inline EnsembleClock AfterTen(double seconds)
{
    const int hundredths = static_cast<int>(seconds * 100.0 + 0.5);
    const int s = hundredths / 100;
    return At(10 + s / 3600, (s / 60) % 60, s % 60, hundredths % 100);
}

inline EnsembleOptions EarthOptions(int bins = 30)
{
    EnsembleOptions o;
    o.bins = bins;
    o.coordTransform = EARTH_COORDINATES;
    return o;
}

// A cell's four percent-good bytes.
inline void CellPercentGood(EnsembleFactory& f, int bin, BYTE pg1, BYTE pg2, BYTE pg3, BYTE pg4, int set = 0)
{
    f.PercentGood(bin, 0, pg1, set).PercentGood(bin, 1, pg2, set).PercentGood(bin, 2, pg3, set);
    f.PercentGood(bin, 3, pg4, set);
}

// The three kinds of earth cell one ensemble can hold.
enum class Cell { FourBeam, ThreeBeam, Bad };

// Writes a cell of that kind: percent good 0,0,0,100 / 100,0,0,0 /
// 0,0,100,0, with the error velocity (and for a bad cell every velocity)
// marked bad.
inline void SetCell(EnsembleFactory& f, int bin, Cell kind, SHORT east, SHORT north, SHORT up, SHORT error,
                    int set = 0)
{
    switch (kind) {
    case Cell::FourBeam:
        f.BinVelocities(bin, east, north, up, error, set);
        CellPercentGood(f, bin, 0, 0, 0, 100, set);
        break;
    case Cell::ThreeBeam:
        f.BinVelocities(bin, east, north, up, BAD, set);
        CellPercentGood(f, bin, 100, 0, 0, 0, set);
        break;
    case Cell::Bad:
        f.BinVelocities(bin, BAD, BAD, BAD, BAD, set);
        CellPercentGood(f, bin, 0, 0, 100, 0, set);
        break;
    }
}

// An earth ensemble at the clock whose every cell is a four-beam solution.
inline EnsembleFactory EarthEnsemble(const EnsembleClock& clock, EnsembleOptions o = EarthOptions())
{
    o.clock = clock;
    EnsembleFactory f(o);
    for (int set = o.firstSet ? 0 : 1; set < (o.secondSet || !o.firstSet ? 2 : 1); ++set) {
        const int bins = set == 0 ? o.bins : o.secondSetBins;
        for (int bin = 0; bin < bins; ++bin)
            CellPercentGood(f, bin, 0, 0, 0, 100, set);
    }
    return f;
}

// Starts an average with the first ensemble, accumulates the others and
// builds the average into `closing` (the last ensemble when none is given).
inline CEns AverageOf(CAverage& avg, const std::vector<EnsembleFactory>& ensembles,
                      const EnsembleFactory* closing = nullptr)
{
    for (size_t i = 0; i < ensembles.size(); ++i) {
        CEns ens;
        ensembles[i].BuildInto(ens);
        if (i == 0)
            avg.StartNewAverage(ens);
        else
            avg.Accumulate(ens);
    }
    CEns out;
    (closing ? *closing : ensembles.back()).BuildInto(out);
    avg.BuildAverage(out);
    return out;
}

inline std::array<SHORT, 4> VelocitiesOf(CEns& ens, int bin, BOOL firstSet = TRUE)
{
    CProfile p(firstSet);
    ens >> p;
    return {p.m_velocity.GetVelocity(bin, 0), p.m_velocity.GetVelocity(bin, 1), p.m_velocity.GetVelocity(bin, 2),
            p.m_velocity.GetVelocity(bin, 3)};
}

inline std::array<BYTE, 4> PercentGoodOf(CEns& ens, int bin, BOOL firstSet = TRUE)
{
    CProfile p(firstSet);
    ens >> p;
    return {p.m_percentGood.GetValue(bin, 0), p.m_percentGood.GetValue(bin, 1), p.m_percentGood.GetValue(bin, 2),
            p.m_percentGood.GetValue(bin, 3)};
}

inline WORD PingsOf(CEns& ens, BOOL firstSet = TRUE)
{
    CFixedLeader fl(firstSet);
    ens >> fl;
    return fl.GetPingsPerEnsemble();
}

inline DWORD EnsembleNumberOf(CEns& ens, BOOL firstSet = TRUE)
{
    CVariableLeader vl(firstSet);
    ens >> vl;
    return vl.GetEnsembleNumber();
}

// Seconds after 10:00:00 of the ensemble's clock.
inline double TimeAfterTen(CEns& ens, BOOL firstSet = TRUE)
{
    CVariableLeader vl(firstSet);
    ens >> vl;
    const EnsembleClock ten = At(10, 0, 0);
    return vl.GetTimeSeconds() -
           EnsembleTimeToSeconds(ten.year, ten.month, ten.day, ten.hour, ten.minute, ten.second, ten.hundredths);
}

} // namespace avgtest
