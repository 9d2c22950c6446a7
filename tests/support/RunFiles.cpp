#include "tests/support/RunFiles.h"

#include "core/EnsFileIO.h"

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
    for (;;) {
        const int code = reader.GetNextEnsemble();
        if (code == ENS_IO_NOTHING_TO_READ)
            break;
        if (code != ENS_IO_READY)
            continue;
        const CEns& ens = *reader.GetEns();
        ensembles.emplace_back(ens.buffer(), ens.buffer() + ens.length());
    }
    return ensembles;
}

} // namespace testsupport
