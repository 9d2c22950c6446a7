// Transformation of one 100-bin four-beam ensemble with bottom track to
// earth coordinates (every step and screen on), beside a plain copy of the
// same bytes. Both refill the ensemble from the recorded bytes first, so the
// difference is the transformation's own cost.

#include "app/processing/Transform.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace testsupport;

namespace {

Bytes HundredBinEnsemble()
{
    EnsembleOptions o;
    o.bins = 100;
    o.systemConfig = 0x020A; // 30 degrees, convex, down-looking
    EnsembleFactory f(o);
    for (int k = 0; k < 4; ++k)
        f.BottomRange(k, 30000); // 300 m, below the profile
    return f.Build();
}

void SetItems(benchmark::State& state)
{
    state.counters["ensembles_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CopyEnsemble(benchmark::State& state)
{
    const Bytes bytes = HundredBinEnsemble();
    CEns ens;
    LoadEnsemble(ens, bytes);
    for (auto _ : state) {
        std::memcpy(ens.buffer(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(ens.buffer());
        benchmark::ClobberMemory();
    }
    SetItems(state);
}
BENCHMARK(BM_CopyEnsemble);

void BM_TransformEnsemble(benchmark::State& state)
{
    const Bytes bytes = HundredBinEnsemble();
    CEns ens;
    LoadEnsemble(ens, bytes);
    COptions opts;
    opts.PRFishScreenEnable = TRUE;
    opts.BTFishScreenEnable = TRUE;
    opts.WTFishScreenEnable = TRUE;
    opts.PRErrScreenEnable = TRUE;
    opts.BTErrScreenEnable = TRUE;
    opts.WTErrScreenEnable = TRUE;
    opts.PRVertScreenEnable = TRUE;
    opts.BTVertScreenEnable = TRUE;
    opts.WTVertScreenEnable = TRUE;
    opts.PRMarkBadBelowBottom = TRUE;
    CTransform xf(opts);
    const XformAngles angles{1.5, -2.5, 90.0, true, true, true};
    for (auto _ : state) {
        std::memcpy(ens.buffer(), bytes.data(), bytes.size());
        xf.SetupTransform(ens, angles);
        xf.TransformSets(ens);
        ens.update_checksum();
        benchmark::DoNotOptimize(ens.buffer());
        benchmark::ClobberMemory();
    }
    SetItems(state);
}
BENCHMARK(BM_TransformEnsemble);

} // namespace
