// Cost of adding one profile of 128 bins to a contour data set full at 512
// profiles: with the extremes kept (no other profile is looked at), with the
// profile holding them dropped on every add (the other profiles' own
// extremes scanned again), and beside them a scan of every value of the 512
// profiles, which a data set without kept extremes would pay on every add.

#include "bench/BenchRatio.h"
#include "plotra/BaseChart.h"
#include "plotra/ContourData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProfiles = 512;
constexpr int kBins = 128;

// The data needs only the chart's bad value; without a window it asks for
// no repaint.
class BenchChart : public Plotra::CBaseChart {
public:
    Plotra::IData* GetData(int) override { return nullptr; }
};

std::vector<double> Bins()
{
    std::vector<double> v(kBins);
    for (int j = 0; j < kBins; ++j)
        v[static_cast<size_t>(j)] = std::sin(0.1 * j);
    return v;
}

// Profile k holds -extreme(k) in bin 0 and +extreme(k) in bin 1.
template <class Extreme>
void AddProfile(Plotra::CContourData& data, std::vector<double>& bins, long k, Extreme extreme)
{
    bins[0] = -extreme(k);
    bins[1] = extreme(k);
    data.AddProfile(static_cast<double>(k), 0.5, 1.0, kBins, bins.data(), 0, nullptr, false);
}

template <class Extreme>
void RunAdds(benchmark::State& state, Extreme extreme)
{
    BenchChart chart;
    Plotra::CContourData data(&chart);
    data.SetDimensions(1, 1, 0);
    data.SetCapacity(kProfiles);
    std::vector<double> bins = Bins();
    long k = 0;
    for (; k < kProfiles; ++k)
        AddProfile(data, bins, k, extreme);
    for (auto _ : state) {
        AddProfile(data, bins, k++, extreme);
        benchmark::DoNotOptimize(data.GetMaxValue());
    }
}

void BM_AddKeepingExtremes(benchmark::State& state)
{
    // Every new profile is the most extreme: the one holding the extremes
    // is never the oldest.
    RunAdds(state, [](long k) { return 2.0 + k; });
}
BENCHMARK(BM_AddKeepingExtremes);

void BM_AddDroppingExtremes(benchmark::State& state)
{
    // The oldest profile is always the most extreme and goes with each add.
    RunAdds(state, [](long k) { return 1e9 - k; });
}
BENCHMARK(BM_AddDroppingExtremes);

void BM_ScanEveryValue(benchmark::State& state)
{
    const std::vector<std::vector<double>> profiles(kProfiles, Bins());
    for (auto _ : state) {
        double lo = profiles[0][0], hi = lo;
        for (const std::vector<double>& p : profiles)
            for (double v : p) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_ScanEveryValue);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    const double keep = reporter.RealTimeNs("BM_AddKeepingExtremes");
    const double drop = reporter.RealTimeNs("BM_AddDroppingExtremes");
    const double scan = reporter.RealTimeNs("BM_ScanEveryValue");
    if (keep > 0 && drop > 0 && scan > 0)
        std::printf("add to a full set %.2f us, add dropping the extremes %.2f us, scan of every value %.2f us, "
                    "add / scan = %.3f\n",
                    keep / 1e3, drop / 1e3, scan / 1e3, keep / scan);
    return 0;
}
