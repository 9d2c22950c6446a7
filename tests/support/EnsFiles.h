#pragma once
// Ensemble recording files for stage tests: a deployment name in a test
// folder, a writer that appends ensembles to a sequence as the stage before
// does, and a reader that gives back every ensemble of a sequence.

#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/TempFiles.h"

#include <string>
#include <vector>

namespace testsupport {

// A collection's deployment name (naming type 4, deployment 1) in `dir`,
// with the extension "ENR" as Go leaves it.
CDeployFileName StageDeployName(const TempDir& dir, const std::string& name = "Survey");

class EnsFileWriter {
public:
    // The sequence of `name` with `extension`, opened for writing at once.
    EnsFileWriter(const CDeployFileName& name, const std::string& extension, UINT maxFileSize = 1u << 20);

    bool IsOpen() const { return m_file.IsOpen(); }
    // Loads the bytes as a reader would and appends the ensemble.
    bool Write(const Bytes& ensemble);
    bool Write(const CEns& ens) { return m_file.WriteEnsemble(ens); }
    // The bytes as they stand, damaged ones included.
    bool WriteBytes(const Bytes& bytes);

private:
    CEnsFileIO m_file;
};

// Every whole ensemble of the sequence, in order; empty when it does not
// exist.
std::vector<Bytes> ReadEnsembles(const CDeployFileName& name, const std::string& extension);

// The bytes of a recorded file holding ensembles 1 to `count` with `bins`
// bins each.
std::string RecordedEnsembles(DWORD count, int bins = 4);

} // namespace testsupport
