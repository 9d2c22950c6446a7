// Start-up read of the option store: 316 keys looked up one call each in a
// 316-key file, from the cache and with a parse on every call, and the cost
// of one write that rewrites the file. A save of 300 and of 3000 keys into a
// new file is set beside writing the same bytes in one pass; the ratio is
// printed per size.

#include "bench/BenchRatio.h"
#include "platform/Ini.h"
#include "tests/support/TempFiles.h"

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

constexpr int kSaveSizes[] = {300, 3000};

// A save of n options, 20 to a section, as the option store makes it.
std::vector<PrivateProfileWrite> SaveWrites(int n)
{
    std::vector<PrivateProfileWrite> writes;
    for (int i = 0; i < n; ++i)
        writes.push_back({"Section " + std::to_string(i / 20), "OptionKeyNumber" + std::to_string(i),
                          std::to_string(i * 7) + ".25"});
    return writes;
}

// The bytes a save of these writes into a new file gives, made in one pass.
std::string OnePassText(const std::vector<PrivateProfileWrite>& writes)
{
    std::string text;
    const std::string* section = nullptr;
    for (const PrivateProfileWrite& w : writes) {
        if (!section || *section != w.section) {
            section = &w.section;
            text += "[" + w.section + "]\n";
        }
        text += w.key + "=" + *w.value + "\n";
    }
    return text;
}

bool WriteNewFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

void BM_SaveIntoNewFile(benchmark::State& state)
{
    const testsupport::TempDir dir;
    const std::string path = dir.File("save.ini");
    const auto writes = SaveWrites(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(WritePrivateProfileStrings(writes, path.c_str()));
    }
    if (testsupport::ReadFileText(path) != OnePassText(writes))
        state.SkipWithError("the save and the one-pass write differ");
}
BENCHMARK(BM_SaveIntoNewFile)->Arg(kSaveSizes[0])->Arg(kSaveSizes[1])->Unit(benchmark::kMicrosecond);

void BM_OnePassWrite(benchmark::State& state)
{
    const testsupport::TempDir dir;
    const std::string path = dir.File("save.ini");
    const auto writes = SaveWrites(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteNewFile(path, OnePassText(writes)));
    }
}
BENCHMARK(BM_OnePassWrite)->Arg(kSaveSizes[0])->Arg(kSaveSizes[1])->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    for (const int n : kSaveSizes) {
        const double save = reporter.RealTimeNs("BM_SaveIntoNewFile/" + std::to_string(n));
        const double plain = reporter.RealTimeNs("BM_OnePassWrite/" + std::to_string(n));
        if (save > 0 && plain > 0)
            std::printf("ini save of %d keys / one-pass write: %.2f\n", n, save / plain);
    }
    return 0;
}
