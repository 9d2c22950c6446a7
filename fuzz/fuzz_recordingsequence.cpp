// Any bytes as a recording sequence (tests/support/recording/): the kind of
// writer, the records a file holds, then events (records, bursts, idle gaps,
// the file or folder removed, moved away, copied back whole or in pieces,
// locked, a FIFO or a folder at a name, a full disk, reader steps). The
// writer and its following reader go through it on real files, and the
// files, the losses told for each file, what the reader gives and the
// descriptors held must agree with the model of the recording rules; a
// reader that never returns is a time-out.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFiles.h"
#include "tests/support/recording/RecordingSequence.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace testsupport::recording;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The locked-folder events hold only for a process that meets file
    // permissions as a user does.
    if (!testsupport::MeetFilePermissions())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Sequence sequence = DecodeSequence(data, size);
    const testsupport::RecordingFolder folder;
    const std::string differences = RunSequence(sequence, folder);
    if (!differences.empty()) {
        std::fprintf(stderr, "%s%s", Describe(sequence).c_str(), differences.c_str());
        std::abort();
    }
    return 0;
}
