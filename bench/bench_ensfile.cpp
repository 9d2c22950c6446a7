// Recording throughput: 100 000 typical ensembles (100 bins, about 2 KB)
// written to an ensemble file sequence that rolls over every 10 MB while a
// second thread follows the writer and frames them back, beside plain
// write/read of the same bytes to one file with the same follower pattern.
// Also: hunting through 16 MiB of 0x7F (every byte a false start) beside
// 16 MiB of random bytes without 0x7F. Prints both ratios (medians when
// repeated).

#include "bench/BenchRatio.h"
#include "core/EnsFileIO.h"
#include "platform/Endian.h"
#include "platform/Event.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <cstdio>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

constexpr int ENSEMBLES = 100'000;
// An ensemble holds at least 2213 bytes, so one pass writes over 221 MB and crosses this limit
// about twenty times. The reader therefore has to follow the sequence from file to file, not just
// read to the end of one.
constexpr UINT ROLL_OVER_BYTES = 10 * 1024 * 1024;
constexpr int VARIANTS = 64;

// Ensembles that differ in their variable leader, so that no two neighbours
// share their bytes.
std::vector<Bytes> HundredBinEnsembles()
{
    const int bins = 100;
    std::vector<Bytes> out;
    for (int v = 0; v < VARIANTS; ++v) {
        EnsembleBuilder b;
        b.Add(PatternDataType(DT_FIXED_LEADER, 59));
        DataType leader = PatternDataType(DT_VARIABLE_LEADER, 65);
        // Writes the variant number over the first two bytes of the leader's payload. Records are
        // picked by i % VARIANTS, so variant 63 is followed by variant 0 and neighbours still
        // differ.
        put_le16(leader.payload.data(), static_cast<WORD>(v));
        b.Add(leader);
        b.Add(PatternDataType(DT_VELOCITY, 2 + 8 * bins));
        b.Add(PatternDataType(DT_CORRELATION, 2 + 4 * bins));
        b.Add(PatternDataType(DT_AMPLITUDE, 2 + 4 * bins));
        b.Add(PatternDataType(DT_PERCENT_GOOD, 2 + 4 * bins));
        b.Add(PatternDataType(DT_BOTTOM_TRACK, 81));
        out.push_back(b.Build());
    }
    return out;
}

CDeployFileName SequenceName(const TempDir& dir)
{
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = "Bench";
    parts.extension = "ENR";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    return CDeployFileName(parts);
}

void BM_EnsembleFileWriteAndFollow(benchmark::State& state)
{
    const std::vector<Bytes> ensembles = HundredBinEnsembles();
    std::vector<CEns> records(VARIANTS);
    for (int v = 0; v < VARIANTS; ++v)
        LoadEnsemble(records[v], ensembles[v]);
    // Total ensemble bytes of one pass, worked out ahead of the timed loop. The plain benchmark
    // computes the same sum, so the two rates compare like with like.
    std::int64_t bytes = 0;
    for (int i = 0; i < ENSEMBLES; ++i)
        bytes += static_cast<std::int64_t>(ensembles[i % VARIANTS].size());

    for (auto _ : state) {
        // A new directory for each pass lets the sequence start from nothing, so the reader cannot
        // pick up ensembles left by the pass before.
        TempDir dir;
        CEvent ready;
        std::atomic<bool> done{false};
        // The thread holds dir, ready and done by reference, so it must be joined before this
        // iteration's scope ends.
        std::thread writerThread([&] {
            CEnsFileIO writer;
            if (!writer.OpenSequence(SequenceName(dir), {FOM_WRITE | FOM_BINARY, 0, ROLL_OVER_BYTES}, true))
                state.SkipWithError("cannot open the writer");
            for (int i = 0; i < ENSEMBLES; ++i) {
                writer.WriteEnsemble(records[i % VARIANTS]);
                ready.SetEvent();
            }
            // Set before the last signal, so that a reader woken by that signal already finds the
            // writer finished.
            done = true;
            ready.SetEvent();
        });
        CEnsFileIO reader;
        int received = 0;
        int idleAfterWriter = 0;
        while (received < ENSEMBLES) {
            const int code = reader.GetNextEnsemble();
            if (code == ENS_IO_READY) {
                ++received;
            } else if (code == ENS_IO_NOTHING_TO_READ) {
                // The reader may get here before the writer has created its first file. Opening is
                // therefore tried again on each empty read until it succeeds, and the reader then
                // stays with the sequence.
                if (!reader.IsOpen())
                    reader.OpenSequence(SequenceName(dir), {FOM_READ | FOM_BINARY, 0, ROLL_OVER_BYTES}, true);
                // Empty reads count only once the writer is done, because before that they just
                // mean the reader has caught up. The count is not reset by later ensembles; the
                // fourth such read ends the pass as an error, so lost ensembles cannot keep the
                // loop waiting forever.
                if (done && ++idleAfterWriter > 3) {
                    state.SkipWithError("the reader lost ensembles");
                    break;
                }
                ready.Lock(5);
            } else {
                state.SkipWithError("checksum error");
                break;
            }
        }
        // Both error exits of the loop break to this point too, because destroying a thread object
        // that is still joinable ends the program.
        writerThread.join();
        benchmark::DoNotOptimize(received);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The baseline keeps the writer thread, one write and one signal per ensemble, and the same wait
// in the reader. It leaves out framing and roll-over and reads in blocks of up to 64 KiB, so the
// ratio shows what the ensemble file adds.
void BM_PlainWriteAndFollow(benchmark::State& state)
{
    const std::vector<Bytes> ensembles = HundredBinEnsembles();
    std::int64_t bytes = 0;
    for (int i = 0; i < ENSEMBLES; ++i)
        bytes += static_cast<std::int64_t>(ensembles[i % VARIANTS].size());

    for (auto _ : state) {
        TempDir dir;
        const std::string path = dir.File("plain.bin");
        CEvent ready;
        std::thread writerThread([&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            for (int i = 0; i < ENSEMBLES; ++i) {
                const Bytes& e = ensembles[i % VARIANTS];
                if (::write(fd, e.data(), e.size()) != static_cast<ssize_t>(e.size()))
                    state.SkipWithError("write failed");
                ready.SetEvent();
            }
            ::close(fd);
        });
        int fd = -1;
        std::int64_t got = 0;
        std::vector<BYTE> buffer(64 * 1024);
        // Ends on the byte count, not on end of file, since a read of zero bytes only means the
        // reader has caught up with the writer.
        while (got < bytes) {
            if (fd < 0)
                fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // A file that does not exist yet is treated like one with no new bytes: n is 0, the
            // reader waits, and the next turn tries the open again.
            const ssize_t n = fd < 0 ? 0 : ::read(fd, buffer.data(), buffer.size());
            if (n > 0)
                got += n;
            else
                ready.Lock(5);
        }
        if (fd >= 0)
            ::close(fd);
        writerThread.join();
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Wall-clock time is needed because the work is spread over two threads; the main thread's CPU
// time would miss the writer's share and the waits.
BENCHMARK(BM_EnsembleFileWriteAndFollow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteAndFollow)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::size_t GARBAGE_BYTES = 16 * 1024 * 1024;

// Frames a whole file that holds no ensemble.
void HuntThrough(benchmark::State& state, const Bytes& bytes)
{
    TempDir dir;
    const std::string path = dir.File("garbage.bin");
    // The file is written once, outside the timed loop. Each iteration opens it with a new reader,
    // so every hunt starts at the first byte.
    AppendBytes(dir, "garbage.bin", bytes);
    for (auto _ : state) {
        CEnsFileIO reader;
        if (!reader.Open(path, {FOM_READ | FOM_BINARY, 0, 0}))
            state.SkipWithError("cannot open the file");
        // One call has to consume the whole file without framing anything. Checking the position
        // as well as the code makes sure the byte count reported below matches the bytes really
        // passed over.
        if (reader.GetNextEnsemble() != ENS_IO_NOTHING_TO_READ || reader.Tell() != static_cast<std::int64_t>(bytes.size()))
            state.SkipWithError("the reader did not hunt to the end");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_HuntHeaderByteRun(benchmark::State& state)
{
    HuntThrough(state, Bytes(GARBAGE_BYTES, 0x7F));
}

void BM_HuntRandomBytes(benchmark::State& state)
{
    // The fixed seed gives the same bytes on every run, so results can be compared between runs.
    std::mt19937 random(25);
    Bytes bytes(GARBAGE_BYTES);
    for (BYTE& b : bytes) {
        // The remainder lies in 0 to 254, and the next line moves values from 0x7F up by one. So
        // 0x7E stays, 0x7F becomes 0x80 and 254 becomes 255: every byte value but 0x7F can occur,
        // with no retry loop.
        b = static_cast<BYTE>(random() % 255);
        b += b >= 0x7F ? 1 : 0;
    }
    HuntThrough(state, bytes);
}

BENCHMARK(BM_HuntHeaderByteRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuntRandomBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    const double ensFile = reporter.Counter("BM_EnsembleFileWriteAndFollow", "bytes_per_second");
    const double plain = reporter.Counter("BM_PlainWriteAndFollow", "bytes_per_second");
    if (ensFile > 0 && plain > 0)
        std::printf("ensemble file %.1f MB/s, plain file %.1f MB/s, ensemble file / plain = %.2f\n", ensFile / 1e6,
                    plain / 1e6, ensFile / plain);
    const double headerRun = reporter.Counter("BM_HuntHeaderByteRun", "bytes_per_second");
    const double random = reporter.Counter("BM_HuntRandomBytes", "bytes_per_second");
    // Both runs cover the same number of bytes, so the time ratio is the inverse of the rate
    // ratio. With 500 MB/s for the run of 0x7F and 800 MB/s for random bytes it prints 1.60.
    if (headerRun > 0 && random > 0)
        std::printf("16 MiB of 0x7F %.1f MB/s, random bytes without 0x7F %.1f MB/s, time 0x7F / random = %.2f (at most 2)\n",
                    headerRun / 1e6, random / 1e6, random / headerRun);
    return 0;
}
