#pragma once
// The raw NMEA files (N1R, N2R, N3R) over a file sequence: the NMEA input
// thread appends every line it receives and its time-stamp lines, rolling
// over at the maximum size; the navigation screening stage reads them back
// through the stream framing, following the writer from file to file.

#include "core/SequencingFile.h"
#include "input/NmeaIO.h"

class CNmeaFileIO : public CNmeaIO, public CSequencingFile {
public:
    // The size left free below the maximum before the writer moves on.
    static constexpr int RECORD_SIZE = 100;

    CNmeaFileIO();
    ~CNmeaFileIO() override;

    // Appends bytes received from a port, moving on to the next file first
    // when this one is full. Their records are the lines of the received
    // bytes, counted across writes: each line end (LF, CR LF or a CR alone)
    // ends one, a CR LF split between two writes is one end, and a line cut
    // between writes counts once, in the first write that loses any of it.
    bool AppendReceived(const void* bytes, int count);
    // Appends one record of its own (a time-stamp line, an attitude record),
    // apart from the received lines it may fall between.
    bool AppendRecord(const void* bytes, int count);
    // Bytes received that will never be written (still held when the input
    // stops): the lines they end count as lost, but for one whose loss was
    // counted already. An unfinished line at their end was never received.
    void DropReceived(const void* bytes, int count);

    // The stream operations on the current file (each one the file's and the
    // stream's at once).
    bool Fail() override;
    void ClearError() override;
    // Non-zero unless the file is good: 1 at its end, 2 failed.
    int NotGood() override;
    int Read(void* buffer, int count) override;
    bool Write(const void* buffer, int count) override;
    // Makes what was written visible to a reader that opens the file anew.
    bool Flush() override;
    // True while unread bytes remain, moving on to the next file once this
    // one is finished.
    bool IsReady() override;
    // Moves to the next file once this one cannot take another line; true
    // only when that move failed. A plain file (no sequence) is never full.
    bool IsFull() override;
    int GetRecordSize() override;

protected:
    // After the last line end within the first `common` bytes.
    std::int64_t SharedRecordEnd(std::int64_t common) override;

private:
    // Where the received bytes written so far left off.
    bool m_bAfterCr = false;
    bool m_bLineOpen = false;
    // Some of the line still open was lost, and counted with that write.
    bool m_bOpenLineLost = false;
};
