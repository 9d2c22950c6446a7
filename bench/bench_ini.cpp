// Start-up read of the option store: 316 keys looked up one call each in a
// 316-key file, from the cache and with a parse on every call, and the cost
// of one write that rewrites the file.

#include "platform/Ini.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kKeys = 316;

struct OptionFile {
    std::string path;
    std::vector<std::string> sections, keys;

    OptionFile()
    {
        path = (std::filesystem::temp_directory_path() / ("ostrel-bench-" + std::to_string(getpid()) + ".ini")).string();
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kKeys; ++i) {
            if (i % 20 == 0)
                out << "[Section " << i / 20 << "]\r\n";
            sections.push_back("Section " + std::to_string(i / 20));
            keys.push_back("OptionKeyNumber" + std::to_string(i));
            out << keys.back() << "=" << i * 7 << ".25\r\n";
        }
    }
    ~OptionFile() { std::remove(path.c_str()); }

    // A file changed moments ago is parsed on every call until its time
    // stamps have settled, as those of an option file from an earlier run
    // have.
    void Settle() const { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

    void Touch() const
    {
        const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, path.c_str(), now, 0);
    }

    void ReadAll() const
    {
        char value[256];
        for (int i = 0; i < kKeys; ++i)
            benchmark::DoNotOptimize(GetPrivateProfileString(sections[i].c_str(), keys[i].c_str(), "", value,
                                                             sizeof value, path.c_str()));
    }
};

void BM_Read316KeysCached(benchmark::State& state)
{
    OptionFile file;
    file.Settle();
    for (auto _ : state)
        file.ReadAll();
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Read316KeysCached);

void BM_Read316KeysFreshFile(benchmark::State& state)
{
    // The worst case: a file that another program keeps changing.
    OptionFile file;
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        file.ReadAll();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Read316KeysFreshFile);

void BM_WriteOneKey(benchmark::State& state)
{
    OptionFile file;
    int n = 0;
    for (auto _ : state)
        WritePrivateProfileString("Section 7", "OptionKeyNumber150", std::to_string(n++).c_str(), file.path.c_str());
}
BENCHMARK(BM_WriteOneKey);

} // namespace
