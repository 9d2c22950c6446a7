// Cost of binding a 100-bin profile set and reading or screening all its
// cells, as every stage does for every ensemble.

#include "core/BottomTrack.h"
#include "core/Profile.h"
#include "tests/support/EnsembleFactory.h"

#include <benchmark/benchmark.h>

using namespace testsupport;

namespace {

// Times four uses of one 100-bin ensemble: binding a profile set, reading it cell by cell, reading
// it beam by beam, and screening it. The ensemble is built before the timed loop. The two reading
// benchmarks also bind the profile there, so they measure reading alone, while the other two bind
// in each iteration.
void HundredBins(CEns& ens)
{
    EnsembleOptions o;
    o.bins = 100;
    o.verticalBeam = true;
    TypicalEnsemble(ens, o);
}

void BM_BindProfile(benchmark::State& state)
{
    CEns ens;
    HundredBins(ens);
    for (auto _ : state) {
        CProfile p;
        ens >> p;
        benchmark::DoNotOptimize(p.m_velocity.GetData());
    }
}
BENCHMARK(BM_BindProfile);

void BM_ReadAllCells(benchmark::State& state)
{
    CEns ens;
    HundredBins(ens);
    CProfile p;
    ens >> p;
    for (auto _ : state) {
        long sum = 0;
        for (int b = 0; b < p.GetBinCount(); ++b)
            for (int k = 0; k < PROFILE_BEAMS; ++k)
                sum += p.m_velocity.GetVelocity(b, k) + p.m_amplitude.GetValue(b, k) + p.m_correlation.GetValue(b, k);
        benchmark::DoNotOptimize(sum);
    }
    // The 100 repeats the bin count set in HundredBins; if the two differ, the reported rate is
    // wrong.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100 * PROFILE_BEAMS);
}
BENCHMARK(BM_ReadAllCells);

void BM_ReadBeams(benchmark::State& state)
{
    CEns ens;
    HundredBins(ens);
    CProfile p;
    ens >> p;
    SHORT values[255];
    for (auto _ : state) {
        for (int k = 0; k < PROFILE_BEAMS; ++k)
            p.m_velocity.GetBeam(k, values, p.GetBinCount());
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_ReadBeams);

void BM_ScreenProfile(benchmark::State& state)
{
    CEns base;
    HundredBins(base);
    CEns ens;
    for (auto _ : state) {
        // Each pass screens a fresh copy of base, so no pass starts from cells an earlier one has
        // marked. The copy is kept out of the timing.
        state.PauseTiming();
        ens = base;
        state.ResumeTiming();
        CProfile p;
        CBottomTrack bt;
        ens >> p >> bt;
        p.ScreenCorrelation(64);
        p.ScreenAmplitude(30);
        p.ScreenFish(50);
        p.ScreenErrorVelocity(0.5);
        bt.ScreenRangeOutlier(50);
        benchmark::DoNotOptimize(ens.buffer());
    }
}
BENCHMARK(BM_ScreenProfile);

} // namespace
