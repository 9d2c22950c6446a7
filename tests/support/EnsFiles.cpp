/*
 * Creates, fills and names ensemble recording files for tests. The writer opens its sequence in
 * the constructor, and later writes append either a loaded ensemble or raw bytes. Names are copied
 * before the extension changes, so one deployment name can serve several file kinds.
 */
#include "tests/support/EnsFiles.h"

#include "tests/support/EnsembleFactory.h"
#include "tests/support/RunFiles.h"

namespace testsupport {

CDeployFileName StageDeployName(const TempDir& dir, const std::string& name)
{
    DeployFileNameParts parts;
    parts.directory = dir.Dir();
    parts.name = name;
    parts.extension = "ENR";
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    return CDeployFileName(parts);
}

EnsFileWriter::EnsFileWriter(const CDeployFileName& name, const std::string& extension, UINT maxFileSize)
{
    CDeployFileName file = name;
    file.SetExtension(extension);
    m_file.OpenSequence(file, {FOM_WRITE | FOM_BINARY, 0, maxFileSize}, true);
}

bool EnsFileWriter::Write(const Bytes& ensemble)
{
    CEns ens;
    LoadEnsemble(ens, ensemble);
    // Goes through a CEns, so the file layer receives a record with its validity already set.
    return m_file.WriteEnsemble(ens);
}

bool EnsFileWriter::WriteBytes(const Bytes& bytes)
{
    // Flushed at once, so a reader opening the file next finds the bytes.
    return m_file.Write(bytes.data(), static_cast<int>(bytes.size())) && m_file.Flush();
}

std::vector<Bytes> ReadEnsembles(const CDeployFileName& name, const std::string& extension)
{
    CDeployFileName file = name;
    file.SetExtension(extension);
    return ReadEnsembles(file);
}

std::string RecordedEnsembles(DWORD count, int bins)
{
    std::string bytes;
    // Ensemble numbers start at 1, so a count of 0 gives an empty string.
    for (DWORD n = 1; n <= count; ++n) {
        EnsembleOptions options;
        options.bins = bins;
        options.ensembleNumber = n;
        const Bytes one = EnsembleFactory(options).Build();
        bytes.append(one.begin(), one.end());
    }
    return bytes;
}

} // namespace testsupport
