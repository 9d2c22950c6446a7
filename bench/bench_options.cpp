// The option store's file work: reading every option from a full option
// file, saving the start-up file when nothing changed (one comparison per
// option, no write), and writing every option into a new deployment file.

#include "options/Options.h"
#include "tests/support/TempFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// A full option file whose time stamps have settled, so that reads come
// from the parse cache as they do in a running program.
struct FullFile {
    testsupport::TempDir dir;
    std::string path = dir.File("OstrelAutoConfig.INI");

    FullFile()
    {
        COptions opts;
        opts.WriteStartupConfig(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
};

FullFile& File()
{
    static FullFile file;
    return file;
}

void BM_ReadAllFromFullFile(benchmark::State& state)
{
    COptions opts;
    opts.m_strFileName = File().path;
    for (auto _ : state) {
        opts.ReadAll(true);
        benchmark::DoNotOptimize(opts.AdcpComBaudRate);
    }
}
BENCHMARK(BM_ReadAllFromFullFile)->Unit(benchmark::kMillisecond);

void BM_WriteStartupConfigUnchanged(benchmark::State& state)
{
    COptions opts;
    opts.m_strFileName = File().path;
    opts.ReadAll(true);
    for (auto _ : state)
        opts.WriteStartupConfig(File().path);
}
BENCHMARK(BM_WriteStartupConfigUnchanged)->Unit(benchmark::kMillisecond);

void BM_SaveDeploymentFile(benchmark::State& state)
{
    testsupport::TempDir dir;
    COptions opts;
    int n = 0;
    for (auto _ : state)
        opts.SaveDeploymentFile(dir.File("run" + std::to_string(n++) + ".kso"));
}
BENCHMARK(BM_SaveDeploymentFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
