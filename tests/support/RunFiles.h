#pragma once
// The recording files of a run in a test folder: their names as the stages
// build them, and every ensemble a sequence holds, read back as a later
// stage reads it.

#include "core/DeployFileName.h"
#include "core/Ens.h"
#include "core/KvFile.h"
#include "tests/support/EnsembleBuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// "Survey" + "001" + "_" (+ reprocess number + "_") + sequence number, of the
// collect naming type or, with a reprocess number above 0, the reprocess one.
CDeployFileName RunFileName(const std::string& directory, const std::string& extension, int reprocessNumber = 0);

// Every ensemble of the sequence that begins with `name`, as bytes; empty
// when its first file does not exist.
std::vector<Bytes> ReadEnsembles(const CDeployFileName& name);

class TempDir;

// Byte-level helpers for reader tests: pieces joined, a piece cut out.
Bytes Join(std::initializer_list<Bytes> parts);
Bytes Slice(const Bytes& bytes, size_t from, size_t to);

// Sequence file `sequence` of deployment "Survey" #1 in the folder, and its
// file name ("Survey001_000003.ENR").
CDeployFileName SequenceName(const TempDir& dir, const std::string& extension, int sequence = 0);
// The same in a folder given with its trailing '/'.
CDeployFileName SequenceName(const std::string& folder, const std::string& extension, int sequence = 0);
std::string SequenceFileName(const std::string& extension, int sequence);

// Appends raw bytes to a file of the folder, as a writer on another thread
// would; the whole file as bytes.
void AppendBytes(const TempDir& dir, const std::string& name, const Bytes& bytes);
Bytes FileBytes(const TempDir& dir, const std::string& name);

// For tests that read a writer's news without a document: the records of
// the runs of losses that a record written has ended since the last look.
// The rest of the news goes with it.
int TakeResumedRecords(CKvFile& file);

} // namespace testsupport
