#include "core/IoLogFile.h"

#include <cstdio>

CIoLogFile::CIoLogFile(const CDeployFileName& name, UINT maxFileSize, const std::string& header)
    : m_strHeader(header + "\r\n"), m_nLogMaxSize(maxFileSize)
{
    SetDeployFileName(name);
    m_bRollOver = 1;
}

std::string CIoLogFile::FormatLine(const LocalClockReading& t, std::string_view message)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%2d/%02d/%02d, %02d:%02d:%02d.%03d]: ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    std::string line = stamp;
    line.append(message);
    line += '\n';
    return line;
}

bool CIoLogFile::Write(std::string_view message)
{
    CSingleLock lock(&m_lock, TRUE);
    const LocalClockReading now = ReadLocalClock();
    const FileOpenMode mode{FOM_WRITE | FOM_APPEND, 0, m_nLogMaxSize};
    if (!OpenSequence(GetDeployFileName(), mode, true)) {
        // Its folder gone or read-only: the line is lost as on a full disk,
        // and counted for the note once the log can be written again.
        CountFailedWrite(1);
        return false;
    }
    if (GetFileSize() >= static_cast<std::int64_t>(m_nLogMaxSize) - static_cast<std::int64_t>(message.size()))
        OpenNextFile(false);
    bool written = true;
    if (m_bHeaderPending) {
        written = CKvFile::Write(m_strHeader.data(), static_cast<int>(m_strHeader.size()));
        m_bHeaderPending = 0;
    }
    const std::string line = FormatLine(now, message);
    written = CKvFile::Write(line.data(), static_cast<int>(line.size())) && written;
    // Lines lost on a full disk leave no torn line behind; once the log can
    // be written again it says how many are missing.
    for (const CRecordLoss::Event& event : TakeLossNews()) {
        const int lost = event.records;
        if (event.kind != CRecordLoss::Event::RESUMED || lost <= 0)
            continue;
        const std::string note = FormatLine(
            now, std::to_string(lost) + (lost == 1 ? " line of this log was" : " lines of this log were") +
                     " not written.");
        CKvFile::Write(note.data(), static_cast<int>(note.size()));
    }
    Close();
    return written;
}

void WriteIoLog(CIoLogFile* primary, CIoLogFile* backup, bool recordingDisabled, bool dualRecordDir,
                std::string_view message)
{
    if (recordingDisabled)
        return;
    if (primary)
        primary->Write(message);
    if (dualRecordDir && backup)
        backup->Write(message);
}
