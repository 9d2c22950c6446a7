#pragma once
// Recording files for the fuzz targets: a folder of this process, in the
// process's own home (fuzz/FuzzHome.cpp) and removed with it at exit, the
// names of a file sequence in it, and a plain write of bytes.

#include "core/DeployFileName.h"
#include "tests/support/TempFiles.h"

#include <cstdio>
#include <string>

namespace fuzzfiles {

// With a trailing '/'.
inline const std::string& Folder()
{
    static const testsupport::TempDir folder;
    static const std::string dir = folder.Dir();
    return dir;
}

// Removes the process's home at once, for a target that ends without its
// exit handlers.
void RemoveHome();

// File `sequence` of deployment 1 of "Fuzz" with the extension.
inline CDeployFileName SequenceName(const char* extension, int sequence)
{
    DeployFileNameParts parts;
    parts.directory = Folder();
    parts.name = "Fuzz";
    parts.extension = extension;
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    parts.sequenceNumber = sequence;
    return CDeployFileName(parts);
}

// Writes ("wb") or appends ("ab") the bytes.
inline bool WriteBytes(const std::string& path, const void* data, std::size_t size, const char* mode = "wb")
{
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace fuzzfiles
