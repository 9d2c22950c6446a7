#pragma once
// The recording files of a run in a test folder: their names as the stages
// build them, and every ensemble a sequence holds, read back as a later
// stage reads it.

#include "core/DeployFileName.h"
#include "core/Ens.h"
#include "tests/support/EnsembleBuilder.h"

#include <string>
#include <vector>

namespace testsupport {

// "Survey" + "001" + "_" (+ reprocess number + "_") + sequence number, of the
// collect naming type or, with a reprocess number above 0, the reprocess one.
CDeployFileName RunFileName(const std::string& directory, const std::string& extension, int reprocessNumber = 0);

// Every ensemble of the sequence that begins with `name`, as bytes; empty
// when its first file does not exist.
std::vector<Bytes> ReadEnsembles(const CDeployFileName& name);

} // namespace testsupport
