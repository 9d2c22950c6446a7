// Arbitrary text as a recording-file path: parsing never reads outside the
// text, and whatever parses builds back to the same path.

#include "core/DeployFileName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DeployFileNameParts parts;
    parts.fullPath.assign(reinterpret_cast<const char*>(data), size);
    if (!CDeployFileName::ParseFullPath(parts))
        return 0;
    CDeployFileName name(parts);
    if (name.BuildFullPath() != parts.fullPath)
        std::abort();
    name.NextSequenceNumber();
    name.NextDeploymentNumber();
    name.PrevSequenceNumber();
    (void)name.BuildFullPath();
    return 0;
}
