#pragma once
// The ASCII block the ensemble output sends for an ensemble with the run's
// options, for tests that read what arrived on a line. Header only: the
// output lives with the processing stages, above the layers this support
// library links.

#include "app/processing/AsciiOutput.h"
#include "tests/support/EnsembleBuilder.h"

#include <string>

namespace testsupport {

// Empty when no block is built.
inline std::string AsciiBlockOf(CEns& ens, const COptions& options)
{
    AsciiOutputRequest request;
    LoadAsciiOutputSettings(request, options);
    CIODevice* none[] = {nullptr};
    request.m_ppDevices = none;
    request.m_pEns = &ens;
    std::string block;
    return BuildAsciiEnsembleBlock(request, block) ? block : std::string();
}

inline std::string AsciiBlockOf(const Bytes& recorded, const COptions& options)
{
    CEns ens;
    LoadEnsemble(ens, recorded);
    return AsciiBlockOf(ens, options);
}

} // namespace testsupport
