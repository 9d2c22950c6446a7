#pragma once
// The binary ensemble files (ENR, ENS, ENX, STA, LTA) over a file sequence.
// A reader frames ensembles out of the bytes by hunting for the two 0x7F
// header bytes and checking the checksum, follows the writer from file to
// file and steps back for playback; a writer appends whole ensembles and
// rolls over at the maximum size.

#include "core/EnsIO.h"
#include "core/SequencingFile.h"

#include <cstdint>

class CEnsFileIO : public CEnsIO, public CSequencingFile {
public:
    static constexpr WORD OBJECT_TAG = 0xA501;

    CEnsFileIO();
    ~CEnsFileIO() override;

    // Direct calls reach the file; through CIo the stream keeps the base
    // behaviour.
    using CSequencingFile::Fail;
    using CSequencingFile::Flush;
    using CSequencingFile::Read;
    using CSequencingFile::Write;

    bool IsReady() override;
    // Moves to the next file once this one has reached the maximum size;
    // true only when that move failed.
    bool IsFull() override;

    // ENS_IO_READY, ENS_IO_CHECKSUM_ERROR or ENS_IO_NOTHING_TO_READ (also
    // after a read the system refused, which waiting would not mend). An
    // ensemble still being written is completed by a later call; in a
    // finished recording (SetRecordingFinished) a frame the file cannot
    // complete is a false start, and the hunt goes on behind its start.
    int GetNextEnsemble() override;
    // Frames the ensemble just before the current one, so that the next
    // GetNextEnsemble gives the current one again; ENS_IO_NO_EARLIER_FILE,
    // at the start of the current ensemble, when there is none.
    int GetPrevEnsemble() override;
    // The length of the last ensemble framed; 0 for a writer.
    int GetRecordSize() override;

    bool WriteEnsemble(const CEns& ens);

protected:
    bool RewindPartialRecord() override;
    // The end of the last whole ensemble within the first `common` bytes.
    std::int64_t SharedRecordEnd(std::int64_t common) override;

private:
    void ResetFraming();
    // Moves the frame past a header with an implausible byte count.
    void ShiftFalseStart();
    // The start of the valid ensemble with the latest end at or before `end`
    // in the current file; -1 when there is none.
    std::int64_t FindEnsembleEndingBefore(std::int64_t end);

    int m_nState = 0;
    int m_nWriteIndex = 0;
    int m_nToRead = 0;
    BYTE m_header[4] = {};
    // Where the ensemble being framed began, in the file it began in.
    std::int64_t m_nFrameStart = 0;
    std::uint64_t m_nFrameFile = 0;
    // Length of the last ensemble framed whole.
    int m_nLastLength = 0;
};
