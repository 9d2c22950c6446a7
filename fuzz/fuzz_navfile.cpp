// Arbitrary bytes as the navigation record files of a run, read while they
// are written: the first two bytes tell how much of the rest the first file
// holds when the reader starts, how much is appended to it later, and the
// rest is the next file of the sequence, which appears only after that. The
// reader follows the writer across the file change, always ends, and gives
// exactly the records a plain scan of each file finds (a record never
// continues into the next file).

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFormat.h"
#include "input/NavFileIO.h"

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
    return fuzzfiles::SequenceName("NMS", sequence);
}

void ReadAll(CNavFileIO& reader, std::vector<Bytes>& found)
{
    while (reader.ReadRecord()) {
        Bytes body(fuzzformat::kNavBlockSize);
        reader.GetKvNav().GetNavBlock().Write(body.data());
        found.push_back(body);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t rest = size - 2;
    const std::size_t early = data[0] * rest / 255;
    const std::size_t late = std::min(rest - early, data[1] * rest / 255);
    const BYTE* body = data + 2;
    std::remove(Name(1).BuildFullPath().c_str());
    if (!fuzzfiles::WriteBytes(Name(0).BuildFullPath(), body, early, "wb"))
        return 0;

    CNavFileIO reader;
    if (!reader.OpenSequence(Name(0), {FOM_READ | FOM_BINARY, 0, 0x7FFFFFFF}, true))
        return 0;
    std::vector<Bytes> found;
    ReadAll(reader, found);
    if (!fuzzfiles::WriteBytes(Name(0).BuildFullPath(), body + early, late, "ab"))
        return 0;
    ReadAll(reader, found);
    if (!fuzzfiles::WriteBytes(Name(1).BuildFullPath(), body + early + late, rest - early - late, "wb"))
        return 0;
    ReadAll(reader, found);
    Require(reader.GetDeployFileName().GetSequenceNumber() == 1);

    std::vector<Bytes> expected = fuzzcheck::NavRecordBodies(body, early + late);
    for (Bytes& b : fuzzcheck::NavRecordBodies(body + early + late, rest - early - late))
        expected.push_back(std::move(b));
    Require(found == expected);
    return 0;
}
