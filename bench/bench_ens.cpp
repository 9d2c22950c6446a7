// Throughput of the ensemble record's checks and edits on a 100-bin,
// four-beam ensemble (about 2 KB), beside a memcpy of the same buffer.
// Prints the checksum's throughput as a share of memcpy's.

#include "bench/BenchRatio.h"
#include "core/Ens.h"
#include "platform/Endian.h"
#include "tests/support/EnsembleBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace testsupport;

namespace {

// The sizes passed here add up to 59 + 65 + 802 + 3 * 402 + 81 = 2213 bytes, before anything
// Build() adds. Velocity takes 8 bytes a bin, twice the 4 of the other profile types; the 2 is a
// fixed part that does not grow with the bins.
Bytes HundredBinEnsemble()
{
    const int bins = 100;
    EnsembleBuilder b;
    b.Add(PatternDataType(DT_FIXED_LEADER, 59));
    b.Add(PatternDataType(DT_VARIABLE_LEADER, 65));
    b.Add(PatternDataType(DT_VELOCITY, 2 + 8 * bins));
    b.Add(PatternDataType(DT_CORRELATION, 2 + 4 * bins));
    b.Add(PatternDataType(DT_AMPLITUDE, 2 + 4 * bins));
    b.Add(PatternDataType(DT_PERCENT_GOOD, 2 + 4 * bins));
    b.Add(PatternDataType(DT_BOTTOM_TRACK, 81));
    return b.Build();
}

void BM_Memcpy(benchmark::State& state)
{
    const Bytes src = HundredBinEnsemble();
    Bytes dst(src.size());
    for (auto _ : state) {
        // The two calls after the copy make its result count as used, so the optimizer cannot drop
        // a copy whose destination is never read.
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Gives the run its bytes_per_second counter, which main looks up by benchmark name to form
    // the ratio.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_Memcpy);

void BM_ByteSum(benchmark::State& state)
{
    CEns ens;
    LoadEnsemble(ens, HundredBinEnsemble());
    for (auto _ : state)
        benchmark::DoNotOptimize(ens.byte_sum());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ens.length());
}
BENCHMARK(BM_ByteSum);

void BM_IsValid(benchmark::State& state)
{
    CEns ens;
    LoadEnsemble(ens, HundredBinEnsemble());
    for (auto _ : state)
        benchmark::DoNotOptimize(ens.is_valid());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ens.length());
}
BENCHMARK(BM_IsValid);

void BM_FindDataType(benchmark::State& state)
{
    CEns ens;
    LoadEnsemble(ens, HundredBinEnsemble());
    // The bottom track was added last of the seven types, so a search in stored order passes the
    // six others first.
    for (auto _ : state)
        benchmark::DoNotOptimize(ens.find_data_type(DT_BOTTOM_TRACK));
}
BENCHMARK(BM_FindDataType);

void BM_AddNavBlock(benchmark::State& state)
{
    CEns base;
    LoadEnsemble(base, HundredBinEnsemble());
    Bytes nav(92, 0);
    put_le16(nav.data(), DT_NAV_BLOCK);
    CEns ens;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must start from the ensemble without the block, or the additions would pile up
        // in one record. The copy that restores it is kept off the clock.
        ens = base;
        state.ResumeTiming();
        ens.add_data_type(nav.data(), 92);
        benchmark::DoNotOptimize(ens.buffer());
    }
    // Counts the ensemble's length before the addition; the 92 bytes of the block are left out.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * base.length());
}
BENCHMARK(BM_AddNavBlock);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    const double copy = reporter.Counter("BM_Memcpy", "bytes_per_second");
    for (const char* name : {"BM_ByteSum", "BM_IsValid"}) {
        const double rate = reporter.Counter(name, "bytes_per_second");
        // Prints only when both rates are above zero, which also guards the division. Rates of 5
        // and 20 GB/s print 0.25.
        if (copy > 0 && rate > 0)
            std::printf("%s %.1f GB/s, memcpy %.1f GB/s, %s / memcpy = %.2f\n", name, rate / 1e9, copy / 1e9, name,
                        rate / copy);
    }
    return 0;
}
