/*
 * Builds names for the recording files of one fixed deployment, reads a sequence back through
 * CEnsFileIO, and gives tests small tools for raw bytes. A name from RunFileName or SequenceName
 * can go straight to ReadEnsembles, which returns copies of the ensembles. AppendBytes and
 * FileBytes work below that level, on the plain content of a file in a TempDir.
 */
#include "tests/support/RunFiles.h"

#include "core/EnsFileIO.h"
#include "core/KvFile.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace testsupport {

CDeployFileName RunFileName(const std::string& directory, const std::string& extension, int reprocessNumber)
{
    DeployFileNameParts parts;
    parts.directory = directory;
    parts.name = "Survey";
    parts.extension = extension;
    parts.deploymentNumber = 1;
    parts.reprocessNumber = reprocessNumber;
    parts.namingType = reprocessNumber > 0 ? DEPLOY_NAME_REPROCESS : DEPLOY_NAME_COLLECT;
    return CDeployFileName(parts);
}

std::vector<Bytes> ReadEnsembles(const CDeployFileName& name)
{
    std::vector<Bytes> ensembles;
    CEnsFileIO reader;
    if (!reader.OpenSequence(name, {FOM_READ | FOM_BINARY, 0, 0}, true))
        return ensembles;
    // Only ENS_IO_NOTHING_TO_READ ends the loop; any other code but ENS_IO_READY just leads to the
    // next call.
    for (;;) {
        const int code = reader.GetNextEnsemble();
        if (code == ENS_IO_NOTHING_TO_READ)
            break;
        if (code != ENS_IO_READY)
            continue;
        const CEns& ens = *reader.GetEns();
        // Copied out, so the bytes outlive the reader, which is local to this function.
        ensembles.emplace_back(ens.buffer(), ens.buffer() + ens.length());
    }
    return ensembles;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t to)
{
    // An end beyond the data is cut to its size: of 10 bytes, from 4 to 99 gives the last 6. The
    // start is not cut, so it must not lie after that end.
    return Bytes(bytes.begin() + from, bytes.begin() + std::min(to, bytes.size()));
}

CDeployFileName SequenceName(const TempDir& dir, const std::string& extension, int sequence)
{
    return SequenceName(dir.Dir(), extension, sequence);
}

CDeployFileName SequenceName(const std::string& folder, const std::string& extension, int sequence)
{
    DeployFileNameParts parts;
    parts.directory = folder;
    parts.name = "Survey";
    parts.extension = extension;
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    parts.sequenceNumber = sequence;
    return CDeployFileName(parts);
}

std::string SequenceFileName(const std::string& extension, int sequence)
{
    char name[64];
    // The dot is part of the format, so the extension comes without one.
    std::snprintf(name, sizeof name, "Survey001_%06d.", sequence);
    return name + extension;
}

void AppendBytes(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    CKvFile f;
    // A failed ASSERT_TRUE leaves this helper only; the calling test runs on, marked as failed.
    ASSERT_TRUE(f.Open(dir.File(name), {FOM_WRITE | FOM_APPEND, 0, 0}));
    ASSERT_TRUE(f.Write(bytes.data(), static_cast<int>(bytes.size())));
}

Bytes FileBytes(const TempDir& dir, const std::string& name)
{
    const std::string text = dir.Read(name);
    return Bytes(text.begin(), text.end());
}

int TakeResumedRecords(CKvFile& file)
{
    int records = 0;
    for (const CRecordLoss::Event& event : file.TakeLossNews())
        if (event.kind == CRecordLoss::Event::RESUMED)
            records += event.records;
    return records;
}

} // namespace testsupport
