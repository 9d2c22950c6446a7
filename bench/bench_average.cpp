// Time averaging of 100-bin earth-coordinate ensembles with bottom track and
// a navigation block, per ensemble: accumulating one, building an average,
// and a stream of ensembles two seconds apart averaged over 120 s (one
// average closed every 60 ensembles), with the reference layer on.

#include "app/processing/Average.h"
#include "core/VariableLeader.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"

#include <benchmark/benchmark.h>

using namespace testsupport;

namespace {

constexpr int BINS = 100;

class IntervalAverage : public CAverage {
public:
    IntervalAverage(const COptions& options, double interval) : CAverage(options), m_interval(interval) {}
    double GetInterval() const override { return m_interval; }

private:
    double m_interval;
};

void HundredBinEnsemble(CEns& ens)
{
    EnsembleOptions o;
    o.bins = BINS;
    o.coordTransform = 0x1F;
    o.navBlock = true;
    EnsembleFactory f(o);
    for (int bin = 0; bin < BINS; ++bin) {
        for (int beam = 0; beam < 3; ++beam)
            f.PercentGood(bin, beam, 0);
        f.PercentGood(bin, 3, 100);
    }
    NavBlock nav = DefaultNavBlock();
    nav.validity = 0x01FF;
    nav.shipSpeed = 2500;
    nav.firstCourse = 8192;
    nav.secondCourse = 8192;
    nav.speedMadeGood = 2400;
    nav.directionMadeGood = 8000;
    f.Nav(nav);
    f.BuildInto(ens);
}

void BM_AccumulateEnsemble(benchmark::State& state)
{
    COptions options;
    IntervalAverage avg(options, 1.0e9);
    CEns ens;
    HundredBinEnsemble(ens);
    avg.AddEnsemble(ens, FALSE);
    for (auto _ : state)
        benchmark::DoNotOptimize(avg.AddEnsemble(ens, FALSE));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AccumulateEnsemble);

void BM_BuildAverage(benchmark::State& state)
{
    COptions options;
    IntervalAverage avg(options, 1.0e9);
    CEns ens;
    HundredBinEnsemble(ens);
    for (int i = 0; i < 60; ++i)
        avg.AddEnsemble(ens, FALSE);
    CEns out = ens;
    for (auto _ : state)
        benchmark::DoNotOptimize(avg.BuildAverage(out));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildAverage);

void BM_AverageStream(benchmark::State& state)
{
    COptions options;
    IntervalAverage avg(options, 120.0);
    CEns pristine;
    HundredBinEnsemble(pristine);
    CVariableLeader leader;
    pristine >> leader;
    const double start = leader.GetTimeSeconds();
    CEns ens;
    long n = 0;
    long outputs = 0;
    for (auto _ : state) {
        // The next ensemble as a reader delivers it, two seconds on.
        ens = pristine;
        ens >> leader;
        leader.SetTimeSeconds(start + 2.0 * static_cast<double>(n++));
        ens.update_checksum();
        outputs += avg.AddEnsemble(ens, FALSE) ? 1 : 0;
    }
    benchmark::DoNotOptimize(outputs);
    state.SetItemsProcessed(state.iterations());
    state.counters["averages"] = static_cast<double>(outputs);
}
BENCHMARK(BM_AverageStream);

} // namespace
