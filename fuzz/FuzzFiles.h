#pragma once
// Recording files for the fuzz targets: a folder of this process (removed
// with everything in it at exit), the names of a file sequence in it, and a
// plain write of bytes.

#include "core/DeployFileName.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzfiles {

inline const std::string& Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/ostrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        static std::string made = std::string(pattern) + "/";
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return made;
    }();
    return folder;
}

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
