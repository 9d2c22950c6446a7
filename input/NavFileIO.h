#pragma once
// The navigation record files (NMS) over a file sequence: the navigation
// screening stage writes one record per ping and rolls over at the maximum
// size; the ADCP screening stage reads them back, following the writer from
// file to file.

#include "core/SequencingFile.h"
#include "input/NavIO.h"

#include <cstdint>
#include <string>

class CNavFileIO : public CNavIO, public CSequencingFile {
public:
    CNavFileIO();
    ~CNavFileIO() override;

    // The stream operations on the current file (each one the file's and the
    // stream's at once).
    bool Fail() override;
    void ClearError() override;
    // Non-zero unless the file is good: 1 at its end, 2 failed.
    int NotGood() override;
    int Read(void* buffer, int count) override;
    bool Write(const void* buffer, int count) override;
    // Reopens the file for appending, so that the reader sees every record.
    bool Flush() override;
    // True while unread bytes remain, moving on to the next file once this
    // one is finished.
    bool IsReady() override;
    // Moves to the next file once this one cannot take another record; true
    // only when that move failed. A plain file (no sequence) is never full.
    bool IsFull() override;
    int GetRecordSize() override;

protected:
    // The file holds whole records from its start: the last one within the
    // first `common` bytes ends at a multiple of their size.
    std::int64_t SharedRecordEnd(std::int64_t common) override;

private:
    // Where the last byte read came from. A record never continues into
    // another file, but a failed move that reopens the same file where it
    // was keeps the record being framed.
    std::uint64_t m_nReadOpenCount = 0;
    std::string m_strReadFile;
    std::int64_t m_nReadEnd = 0;
};
