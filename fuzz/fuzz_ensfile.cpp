// Arbitrary bytes as a recorded ensemble sequence of two files (the first
// byte tells where the second begins, the rest is the bytes of both in the
// compact form of fuzz/FuzzEnsStream.h). A reader following the collection
// frames a leading part of the ensembles a plain scan of each file finds;
// told that the recording is finished, it frames the rest, each valid and as
// recorded, and ends by itself at the end of the last file. Stepping back
// from an ensemble gives a valid earlier one after which the same ensemble
// is the next one framed.

#include "core/EnsFileIO.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzEnsStream.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzcheck::Require;
using Bytes = std::vector<BYTE>;

CDeployFileName Name(int sequence)
{
    return fuzzfiles::SequenceName("ENR", sequence);
}

// The ensembles of one file as a byte-by-byte hunt finds them: two 0x7F, a
// byte count in range, the whole frame in the file and its checksum right.
void Scan(const Bytes& file, std::vector<Bytes>& found)
{
    for (std::size_t i = 0; i + 4 <= file.size();) {
        const std::size_t n = file[i + 2] | file[i + 3] << 8;
        if (file[i] == fuzzformat::kHeaderId && file[i + 1] == fuzzformat::kHeaderId &&
            n >= fuzzformat::kMinByteCount && n <= fuzzformat::kMaxByteCount && i + n + 2 <= file.size()) {
            unsigned sum = 0;
            for (std::size_t k = 0; k < n; ++k)
                sum += file[i + k];
            if (static_cast<WORD>(sum) == (file[i + n] | file[i + n + 1] << 8)) {
                found.emplace_back(file.begin() + static_cast<long>(i), file.begin() + static_cast<long>(i + n + 2));
                i += n + 2;
                continue;
            }
        }
        ++i;
    }
}

Bytes Current(CEnsFileIO& reader)
{
    const CEns& ens = *reader.GetEns();
    return Bytes(ens.buffer(), ens.buffer() + ens.length());
}

void RequireWhole(CEnsFileIO& reader)
{
    const CEns& ens = *reader.GetEns();
    Require(fuzzcheck::IsValidByRule(ens) && ens.is_valid() && ens.length() == ens.byte_count() + 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Bytes bytes = fuzzstream::Expand(data + 1, size - 1);
    const std::size_t split = data[0] * bytes.size() / 255;
    const Bytes first(bytes.begin(), bytes.begin() + static_cast<long>(split));
    const Bytes second(bytes.begin() + static_cast<long>(split), bytes.end());
    if (!fuzzfiles::WriteBytes(Name(0).BuildFullPath(), first.data(), first.size()) ||
        !fuzzfiles::WriteBytes(Name(1).BuildFullPath(), second.data(), second.size()))
        return 0;

    std::vector<Bytes> expected;
    Scan(first, expected);
    Scan(second, expected);

    CEnsFileIO reader;
    if (!reader.OpenSequence(Name(0), {FOM_READ | FOM_BINARY, 0, 0x7FFFFFFF}, true))
        return 0;
    std::vector<Bytes> got;
    // Every call that does not end the reading moves on.
    std::int64_t lastPosition = -1;
    std::uint64_t lastFile = 0;
    auto readToTheEnd = [&] {
        for (;;) {
            const int code = reader.GetNextEnsemble();
            if (code == ENS_IO_NOTHING_TO_READ)
                return;
            Require(code == ENS_IO_READY || code == ENS_IO_CHECKSUM_ERROR);
            const std::uint64_t file = reader.GetDeployFileName().GetSequenceNumber();
            Require(file > lastFile || reader.Tell() > lastPosition);
            lastFile = file;
            lastPosition = reader.Tell();
            if (code == ENS_IO_READY) {
                RequireWhole(reader);
                got.push_back(Current(reader));
            }
        }
    };
    // While collecting, a frame the last file cannot complete yet is waited for.
    readToTheEnd();
    Require(got.size() <= expected.size() && std::equal(got.begin(), got.end(), expected.begin()));
    reader.SetRecordingFinished(true);
    readToTheEnd();
    Require(got == expected);
    Require(reader.GetDeployFileName().GetSequenceNumber() == 1 &&
            reader.Tell() == static_cast<std::int64_t>(second.size()));

    // Stepping back from each of the first ensembles, in a fresh reader.
    const std::size_t checks = std::min<std::size_t>(expected.size(), 6);
    for (std::size_t i = 0; i < checks; ++i) {
        CEnsFileIO again;
        again.SetRecordingFinished(true);
        if (!again.OpenSequence(Name(0), {FOM_READ | FOM_BINARY, 0, 0x7FFFFFFF}, true))
            return 0;
        for (std::size_t k = 0; k <= i;)
            if (again.GetNextEnsemble() == ENS_IO_READY)
                ++k;
        const int code = again.GetPrevEnsemble();
        Require(code == (i == 0 ? ENS_IO_NO_EARLIER_FILE : ENS_IO_READY));
        if (code == ENS_IO_READY)
            RequireWhole(again);
        // The damaged frames between the two are met again on the way.
        int next = again.GetNextEnsemble();
        while (next == ENS_IO_CHECKSUM_ERROR)
            next = again.GetNextEnsemble();
        Require(next == ENS_IO_READY && Current(again) == expected[i]);
    }
    return 0;
}
