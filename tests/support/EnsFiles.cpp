#include "tests/support/EnsFiles.h"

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
    return m_file.WriteEnsemble(ens);
}

bool EnsFileWriter::WriteBytes(const Bytes& bytes)
{
    return m_file.Write(bytes.data(), static_cast<int>(bytes.size())) && m_file.Flush();
}

std::vector<Bytes> ReadEnsembles(const CDeployFileName& name, const std::string& extension)
{
    CDeployFileName file = name;
    file.SetExtension(extension);
    std::vector<Bytes> ensembles;
    CEnsFileIO reader;
    if (!reader.OpenSequence(file, {FOM_READ | FOM_BINARY, 0, 0}, true))
        return ensembles;
    for (;;) {
        const int result = reader.GetNextEnsemble();
        if (result == ENS_IO_CHECKSUM_ERROR)
            continue;
        if (result != ENS_IO_READY)
            break;
        const CEns& ens = *reader.GetEns();
        ensembles.emplace_back(ens.buffer(), ens.buffer() + ens.length());
    }
    return ensembles;
}

} // namespace testsupport
