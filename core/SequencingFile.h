#pragma once
// A recording file addressed by its deployment file name. A writer rolls over
// to the next file of the sequence at the maximum size; a reader follows the
// writer from file to file and, for playback, steps back.

#include "core/DeployFileName.h"
#include "core/KvFile.h"

class CSequencingFile : public CKvFile {
public:
    CSequencingFile();
    ~CSequencingFile() override;

    // With roll-over, the full path of the current deployment file name.
    std::string GetName() const override;
    // A plain file outside any sequence: roll-over is switched off.
    bool Open(const char* name, const FileOpenMode& mode) override;
    bool Open(const std::string& name, const FileOpenMode& mode) override;
    // The length of one record, so that a reader moves on near the maximum size.
    virtual int GetRecordSize();

    bool OpenSequence(const CDeployFileName& name, const FileOpenMode& mode, bool rollOver);
    // For a writer that opens its sequence at its first record: opens `name`
    // (rolling over) only while no file of the sequence has been open. Once
    // one has, a file lost on the way (a failed move, a folder taken away) is
    // found again by the next write, appending; opening the first name
    // afresh would empty the run's first file. True when a write can be tried;
    // otherwise the record the writer holds counts as lost from `name`.
    bool OpenSequenceOnce(const CDeployFileName& name, const FileOpenMode& mode);
    // Moves to the next (or previous) file of the sequence; false, on the
    // file it was on, when that file cannot be opened.
    bool OpenNextFile(bool backward);
    // Before every read: true when bytes are there to read, moving on to the
    // next file of the sequence once this one is used up and the writer has
    // gone on. A file used up whose name now leads to another one (taken
    // away and made again by its writer) is left for that one, before the
    // next file of the sequence, and a copy of it is read on from the same
    // place.
    bool IsReady();
    // Before every write: once the file has reached the maximum size less one
    // record, moves to the next file; true only when that move failed. The
    // write is then not made, and its `records` count as a failed write of
    // this file, so that the loss is told as a full disk's is.
    bool IsFullAfterRollOver(int records = 1);
    // The same for a file's only writer, which goes by the size its own
    // writes left.
    bool IsFullAfterOwnWrites();

    const CDeployFileName& GetDeployFileName() const { return m_deployName; }
    bool IsRollOver() const { return m_bRollOver != 0; }
    WORD GetFirstSequenceNumber() const { return m_wFirstSeqNumber; }
    // Readers never step back below it.
    void SetFirstSequenceNumber(WORD first) { m_wFirstSeqNumber = first; }
    // Told by a reader's owner (reprocessing, playback) when no writer will
    // add to the recording any more: a record the file cannot complete is
    // then not waited for, and reading goes on with the bytes after its
    // start. It holds across the files of the sequence until changed.
    void SetRecordingFinished(bool finished) { m_bRecordingFinished = finished; }
    bool IsRecordingFinished() const { return m_bRecordingFinished; }

protected:
    // Called at the end of a file whose successor exists, before moving on,
    // and at the end of any file of a finished recording. True when the
    // reader went back to bytes of this file it had not used.
    virtual bool RewindPartialRecord() { return false; }
    // Names the current file of the sequence without opening it.
    void SetDeployFileName(const CDeployFileName& name);

    WORD m_wFirstSeqNumber = 0;
    BYTE m_bRollOver = 1;

private:
    // The name of the file that follows the current one; false when there is none.
    bool NextName(CDeployFileName& next) const;
    bool IsFullAt(bool ownWrites, int records);
    // A reader goes on in the file made again at its name (FollowName).
    bool FollowFileMadeAgain();

    CDeployFileName m_deployName;
    // Always the full path of m_deployName while rolling over.
    std::string m_strFullPath;
    // Bytes of the open file known to be on disk: the file only grows.
    std::int64_t m_nKnownSize = 0;
    // The open file was found by its name at the reader's first look; later
    // looks read ahead instead of asking for its size.
    bool m_bFollowing = false;
    bool m_bRecordingFinished = false;
};
