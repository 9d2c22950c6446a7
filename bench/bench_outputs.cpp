// Cost per ensemble of the text outputs: the ASCII block of a 128-bin
// ensemble with every record on, and the four speed-log sentences.

#include "app/processing/AsciiOutput.h"
#include "app/processing/SpeedLog.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"

#include <benchmark/benchmark.h>

namespace {

// Takes every block and keeps only its length.
class CountingDevice : public CIODevice {
public:
    BOOL IsOpen() const override { return TRUE; }
    // Returning the full length reports the whole block as taken. Nothing is stored or sent, so
    // the benchmark measures formatting without the cost of a real device.
    int Write(const void*, int length) override
    {
        m_nBytes += length;
        return length;
    }
    long long m_nBytes = 0;
};

void BM_FormatAsciiEnsemble(benchmark::State& state)
{
    testsupport::EnsembleOptions o;
    o.bins = 128;
    o.coordTransform = 0x1F;
    o.status = true;
    o.navBlock = true;
    CEns ens;
    testsupport::TypicalEnsemble(ens, o);
    CountingDevice device;
    // The request gets no device count; the null entry marks the end of the list.
    CIODevice* list[] = {&device, nullptr};
    AsciiOutputRequest request;
    request.m_ppDevices = list;
    request.m_pEns = &ens;
    // Must be kept equal to o.bins above, so that the output covers the whole profile.
    request.m_nLastBin = 128;
    request.m_nLastMeanBin = 10;
    request.m_nRefType = ASCII_REF_LAYER_MEAN;
    request.m_bLeader = request.m_bBottomTrack = request.m_bNavigation = request.m_bVelocity = 1;
    request.m_bIntensity = request.m_bCorrelation = request.m_bPercentGood = request.m_bStatus = 1;
    for (auto _ : state)
        FormatAsciiEnsemble(request);
    // The device has added up the output of all iterations, so the total is passed as it is,
    // without multiplying by the iteration count.
    state.SetBytesProcessed(device.m_nBytes);
}
BENCHMARK(BM_FormatAsciiEnsemble);

// One iteration formats all four sentences, so the reported time is their sum. They share one
// buffer, each call reusing it from the start. The ensemble has the factory's default options, not
// the 128 bins set above.
void BM_SpeedLogSentences(benchmark::State& state)
{
    COptions options;
    CSpeedLog log;
    log.m_setup.m_pOptions = &options;
    CEns ens;
    testsupport::TypicalEnsemble(ens);
    char buffer[SPEED_LOG_SENTENCE_BUFFER];
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.FormatVbw(ens, sizeof buffer, buffer));
        benchmark::DoNotOptimize(log.FormatDbt(ens, sizeof buffer, buffer));
        benchmark::DoNotOptimize(log.FormatHdt(ens, sizeof buffer, buffer));
        benchmark::DoNotOptimize(log.FormatZda(ens, sizeof buffer, buffer));
    }
}
BENCHMARK(BM_SpeedLogSentences);

} // namespace
