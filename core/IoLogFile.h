#pragma once
// The run's I/O log: a sequenced text file to which every thread appends
// time-stamped lines. The file is opened for each line and closed after it,
// under the log's own lock.

#include "core/LocalClock.h"
#include "core/SequencingFile.h"
#include "platform/Event.h"

#include <string>
#include <string_view>

class CIoLogFile : public CSequencingFile {
public:
    // The header goes at the top of the first file; it gets "\r\n" appended.
    CIoLogFile(const CDeployFileName& name, UINT maxFileSize, const std::string& header);

    using CSequencingFile::Write;
    // Appends one line led by the local time; false when nothing was written.
    // A line that does not fit on the disk is not left torn, and the first
    // line written after such losses (also of lines whose file could not be
    // opened) is followed by one that counts them.
    bool Write(std::string_view message);

    // "[2024/03/05, 14:02:03.045]: message\n"
    static std::string FormatLine(const LocalClockReading& time, std::string_view message);

private:
    CCriticalSection m_lock;
    BYTE m_bHeaderPending = 1;
    std::string m_strHeader;
    UINT m_nLogMaxSize;
};

// How the collect document writes a line to its I/O logs: nothing when
// recording is disabled; otherwise to the primary log and, with dual
// recording folders, to the backup log too.
void WriteIoLog(CIoLogFile* primary, CIoLogFile* backup, bool recordingDisabled, bool dualRecordDir,
                std::string_view message);
