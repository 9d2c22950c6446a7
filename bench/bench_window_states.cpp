// Closing a collect frame: its 30 splitter states saved into a start-up file
// that holds every option, first into a file without valid window-state
// sections (every key written) and then with nothing changed (each section
// read back and only its validity key written). Each is set beside writing
// the same keys in one pass over the file.

#include "bench/GuiBench.h"
#include "display/frames/CollectLayout.h"
#include "options/Options.h"
#include "platform/Ini.h"
#include "tests/support/TempFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The layout on plain panes, its stores pointed at `file`.
struct Layout {
    explicit Layout(const std::string& file)
    {
        layout.CreateHiders(nullptr);
        for (int i = 0; i < COLLECT_PANE_COUNT; ++i)
            layout.AttachPane(i, &panes[static_cast<std::size_t>(i)]);
        main.SetClientSize(1400, 900);
        layout.BindStores(file);
        const std::array<SIZE, COLLECT_TABLE_ROWS> tables{};
        layout.LoadStates(tables, 0);
    }
    CHiderWnd main{TRUE};
    CCollectLayout layout{main};
    std::array<CWnd, COLLECT_PANE_COUNT> panes;
};

struct Files {
    testsupport::TempDir dir;
    // Every option, no window states.
    std::string options = dir.File("Options.INI");
    // The same after the 30 states were saved.
    std::string saved = dir.File("Saved.INI");
    std::string work = dir.File("OstrelAutoConfig.INI");
    // The keys the save writes, as one batch.
    std::vector<PrivateProfileWrite> allKeys;
    std::vector<PrivateProfileWrite> validityKeys;

    Files()
    {
        COptions opts;
        opts.WriteStartupConfig(options);
        std::filesystem::copy_file(options, saved);
        Layout l(saved);
        l.layout.SaveStates();
        for (int i = 0; i < COLLECT_HIDER_COUNT; ++i) {
            const std::string& section = l.layout.Hider(i).m_state.m_strSection;
            for (const auto& [key, value] : GetPrivateProfileEntries(saved, section))
                allKeys.push_back({section, key, value});
            validityKeys.push_back({section, "Stored_data_is_all_valid_for_this_window", "TRUE"});
        }
    }
    void Reset(const std::string& from) const
    {
        std::filesystem::copy_file(from, work, std::filesystem::copy_options::overwrite_existing);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void BM_SaveStatesIntoFileWithoutThem(benchmark::State& state)
{
    const Files& f = TheFiles();
    Layout l(f.work);
    for (auto _ : state) {
        state.PauseTiming();
        f.Reset(f.options);
        state.ResumeTiming();
        benchmark::DoNotOptimize(l.layout.SaveStates());
    }
}
BENCHMARK(BM_SaveStatesIntoFileWithoutThem)->Unit(benchmark::kMillisecond);

void BM_WriteAllKeysAtOnce(benchmark::State& state)
{
    const Files& f = TheFiles();
    for (auto _ : state) {
        state.PauseTiming();
        f.Reset(f.options);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WritePrivateProfileStrings(f.allKeys, f.work.c_str()));
    }
}
BENCHMARK(BM_WriteAllKeysAtOnce)->Unit(benchmark::kMillisecond);

void BM_SaveStatesUnchanged(benchmark::State& state)
{
    const Files& f = TheFiles();
    f.Reset(f.saved);
    Layout l(f.work);
    for (auto _ : state)
        benchmark::DoNotOptimize(l.layout.SaveStates());
}
BENCHMARK(BM_SaveStatesUnchanged)->Unit(benchmark::kMillisecond);

void BM_WriteValidityKeysAtOnce(benchmark::State& state)
{
    const Files& f = TheFiles();
    f.Reset(f.saved);
    for (auto _ : state)
        benchmark::DoNotOptimize(WritePrivateProfileStrings(f.validityKeys, f.work.c_str()));
}
BENCHMARK(BM_WriteValidityKeysAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunGuiBenchmarks(argc, argv, reporter))
        return 1;
    const double fresh = reporter.RealTimeNs("BM_SaveStatesIntoFileWithoutThem");
    const double batch = reporter.RealTimeNs("BM_WriteAllKeysAtOnce");
    const double unchanged = reporter.RealTimeNs("BM_SaveStatesUnchanged");
    const double validity = reporter.RealTimeNs("BM_WriteValidityKeysAtOnce");
    if (fresh > 0 && batch > 0)
        std::printf("30 states into a file without them: %.1f ms, %zu keys; / one pass = %.1f\n", fresh * 1e-6,
                    TheFiles().allKeys.size(), fresh / batch);
    if (unchanged > 0 && validity > 0)
        std::printf("30 states unchanged: %.1f ms; / writing the 30 validity keys in one pass = %.1f\n",
                    unchanged * 1e-6, unchanged / validity);
    return 0;
}
