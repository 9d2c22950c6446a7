#include "core/SequencingFile.h"

#include <algorithm>

CSequencingFile::CSequencingFile() = default;

CSequencingFile::~CSequencingFile() = default;

std::string CSequencingFile::GetName() const
{
    return m_strFullPath;
}

void CSequencingFile::SetDeployFileName(const CDeployFileName& name)
{
    m_deployName = name;
    m_strFullPath = m_deployName.BuildFullPath();
}

bool CSequencingFile::Open(const char* name, const FileOpenMode& mode)
{
    return Open(std::string(name ? name : ""), mode);
}

bool CSequencingFile::Open(const std::string& name, const FileOpenMode& mode)
{
    m_strFullPath = name;
    m_bRollOver = 0;
    m_nKnownSize = 0;
    m_bFollowing = false;
    return CKvFile::Open(name, mode);
}

int CSequencingFile::GetRecordSize()
{
    return 0;
}

bool CSequencingFile::OpenSequence(const CDeployFileName& name, const FileOpenMode& mode, bool rollOver)
{
    SetDeployFileName(name);
    m_bRollOver = rollOver ? 1 : 0;
    m_nKnownSize = 0;
    m_bFollowing = false;
    return CKvFile::Open(m_strFullPath, mode);
}

bool CSequencingFile::NextName(CDeployFileName& next) const
{
    next = m_deployName;
    if (next.NextSequenceNumber())
        return true;
    next.SetSequenceNumber(0);
    return next.NextDeploymentNumber();
}

bool CSequencingFile::OpenSequenceOnce(const CDeployFileName& name, const FileOpenMode& mode)
{
    if (GetOpenCount() > 0 || OpenSequence(name, mode, true))
        return true;
    // The first file cannot be made (a pipe or a folder at its name, no
    // folder, no right to create it): the record in hand is lost from it,
    // and told as any other lost record.
    CountFailedWrite(1);
    return false;
}

bool CSequencingFile::OpenNextFile(bool backward)
{
    if (!m_bRollOver)
        return false;
    const CDeployFileName from = m_deployName;
    const FileOpenMode mode = GetOpenMode();
    const std::int64_t fromPos = Tell();
    CDeployFileName to = m_deployName;
    bool newDeployment = false;
    if (!backward) {
        if (!to.NextSequenceNumber()) {
            to.SetSequenceNumber(0);
            if (!to.NextDeploymentNumber())
                return false;
            newDeployment = true;
        }
    } else if (to.GetSequenceNumber() <= m_wFirstSeqNumber || !to.PrevSequenceNumber()) {
        return false;
    }

    Close();
    if (OpenSequence(to, mode, true))
        return true;

    // Back to the file it came from. The name is restored in every case, so
    // that a writer tries the move again at its next write.
    const bool writer = IsWritable();
    FileOpenMode reopen = mode;
    if (writer)
        reopen.nOpenFlags |= FOM_APPEND;
    SetDeployFileName(from);
    if (backward) {
        if (OpenSequence(from, reopen, true))
            SeekTo(0);
    } else if (!writer) {
        // A reader never skips bytes: it stays where it was.
        if (OpenSequence(from, reopen, true) && fromPos >= 0)
            SeekTo(fromPos);
    } else if (!newDeployment) {
        if (OpenSequence(from, reopen, true))
            SeekFromEnd(0);
    }
    m_nOpenFlags = mode.nOpenFlags;
    return false;
}

bool CSequencingFile::IsFullAfterRollOver(int records)
{
    return IsFullAt(false, records);
}

bool CSequencingFile::IsFullAfterOwnWrites()
{
    return IsFullAt(true, 1);
}

bool CSequencingFile::IsFullAt(bool ownWrites, int records)
{
    // Without a held file (lost on the way to the next one) the size is the
    // name's, where the next write would go.
    const std::int64_t size = !IsOpen()   ? std::max<std::int64_t>(NameFileSize(), 0)
                              : ownWrites ? WrittenFileSize()
                                          : HeldFileSize();
    if (size < static_cast<std::int64_t>(GetMaxFileSize()) - GetRecordSize() || OpenNextFile(false))
        return false;
    // The writer stays on its file and tries the move again at its next
    // write; the record it holds now is lost.
    CountFailedWrite(records);
    return true;
}

bool CSequencingFile::IsReady()
{
    if (!IsOpen() && !OpenSequence(m_deployName, GetOpenMode(), true))
        return false;
    for (;;) {
        ClearState();
        if (Tell() < m_nKnownSize)
            return true;
        if (!m_bFollowing) {
            // The first look at a file: it must still be there, or else be
            // waited for, unless the writer is on the next file already. Its
            // bytes come from the file held, which may be another than the
            // one at the name by now (removed and made again since the open).
            if (NameFileSize() < 0) {
                CDeployFileName next;
                if (!m_bRollOver || !NextName(next) || !FileExists(next.BuildFullPath()) || !OpenNextFile(false))
                    return false;
                continue;
            }
            m_nKnownSize = HeldFileSize();
            m_bFollowing = true;
        } else {
            // Following the writer: what it appended since comes with one
            // read ahead, which the next Read takes.
            m_nKnownSize = std::max(m_nKnownSize, ReadAhead());
        }
        if (Tell() < m_nKnownSize)
            return true;
        // No more bytes will come: a record begun here that the file cannot
        // complete was a false start (or a torn write).
        if (m_bRecordingFinished && RewindPartialRecord())
            continue;
        if (!m_bRollOver)
            return false;

        // Only at the end of its own bytes does the reader look for the next file.
        CDeployFileName next;
        const bool nextExists = NextName(next) && FileExists(next.BuildFullPath());
        // The writer finishes a file before it starts the next one: bytes
        // that came meanwhile are still this file's (the open one's: the
        // name may lead to another file by now).
        if (nextExists && Tell() < HeldFileSize())
            return true;
        // A writer whose file was taken away makes it again at its name and
        // writes on there, perhaps on into the next file already: the file
        // made again comes before that one, so once the next file is there
        // the name is looked at whatever the time.
        // A copy of this file still being made at the name is waited for
        // like the writer; once the writer is on the next file, the copy
        // holds nothing this reader has not read.
        if (NameLeadsToAnotherFile(nextExists)) {
            if (RewindPartialRecord())
                continue;
            if (FollowFileMadeAgain())
                continue;
        }
        const bool nearMax = Tell() >= static_cast<std::int64_t>(GetMaxFileSize()) - GetRecordSize();
        if (!nextExists && !(nearMax && IsWritable()))
            return false;
        if (nextExists && RewindPartialRecord())
            continue;
        if (!OpenNextFile(false))
            return false;
    }
}

bool CSequencingFile::FollowFileMadeAgain()
{
    if (FollowName(Tell()) != Follow::FOLLOWED)
        return false;
    m_nKnownSize = 0;
    m_bFollowing = false;
    return true;
}
