#pragma once
// What must come of a recording sequence, worked out in plain code from the
// recording rules alone: a folder of files (what is at each name, what a
// file holds, what was moved away), the writer (the file it holds, its
// name, the records in doubt since it last looked), the runs of lost
// records it tells, and how far a following reader gets.
//
// The rules, for one writer:
// - A write looks at the name before it writes once 20 ms have passed since
//   the writer last looked (at a write) or opened a file or found its file;
//   the first write after an open looks after writing; a flush looks at
//   once; a close looks while records are in doubt.
//   The ensemble writer flushes a file it opened empty once, after its
//   first record written there.
// - Records written since the last look that found the held file at the
//   name are in doubt. A look that finds the held file confirms them; one
//   that cannot see the name decides nothing; one that finds nothing or
//   another thing loses them all, and the next write opens the name again
//   (appending, creating the file when the folder lets it). Records in
//   doubt in a file closed without a look are settled before the writer's
//   next open, whether or not it succeeds, once their name can be looked at.
// - A write that cannot be made loses its records.
// - Before a write, a file that holds its maximum less the room the format
//   keeps moves on to the next name, opened empty; when that fails, the
//   record is lost for the file the writer stays on.
// - A run of losses begins at a loss after a record written and ends at the
//   next record written; it is told for the file the writer was on at its
//   first loss.
// - The I/O log opens its file for each line: a line it cannot write is lost
//   and counted in a note after the next line written.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::recording {

class RecordingModel {
public:
    enum class Entry { NONE, FILE, FIFO, FOLDER };
    enum class Seen { FOUND, UNKNOWN, LOST };

    struct Record {
        int id = 0;
        std::string bytes;
    };
    struct Placed {
        std::size_t offset = 0;
        std::size_t length = 0;
        int id = 0;
    };
    struct Object {
        Entry type = Entry::FILE;
        std::string bytes;
        // The whole records in it, in order.
        std::vector<Placed> records;
    };
    struct LossRun {
        std::string path;
        int lost = 0;
        bool endedByWrite = false;
        // Its first loss was found by the writer's close.
        bool beganAtClose = false;
    };

    // `reserve`: the room below the maximum at which the writer moves on;
    // `flushAfterFirstWrite`: the ensemble writer's flush; `pathOf`: the
    // full path of a sequence number.
    RecordingModel(std::int64_t maxSize, std::int64_t reserve, bool flushAfterFirstWrite,
                   std::function<std::string(int)> pathOf);

    void Advance(std::int64_t ms) { m_now += ms; }

    // --- The folder ---
    bool HasFolder() const { return m_folder; }
    // The folder is there with its permissions as made: files and folders
    // may be taken away and put in it.
    bool FolderOpen() const { return m_folder && m_mode == 0755; }
    int FolderMode() const { return m_mode; }
    Entry At(int seq) const;
    const Object* FileAt(int seq) const;
    int WriterSeq() const { return m_seq; }
    bool RemoveFile();
    bool MoveFile();
    bool RemoveFolder();
    bool MoveFolder();
    // What a copy back would bring: -1 when there is nothing to copy back or
    // its place is no longer free; otherwise the sequence number of the file
    // copied last (the moved file's own), -2 for a folder without files.
    int CopyBackTarget() const;
    bool MovedIsFolder() const { return m_moved == Moved::FOLDER; }
    int MovedFileSeq() const { return m_movedSeq; }
    const std::map<int, int>& MovedEntries() const { return m_movedEntries; }
    std::int64_t MovedSize(int seq) const;
    // Copies back what was moved, the file `pieceSeq` only up to
    // `pieceLength` bytes (all of it when negative); CopyRest completes it.
    void CopyBack(int pieceSeq, std::int64_t pieceLength);
    void CopyRest(int pieceSeq);
    bool MakeFolder();
    bool Lock(int mode);
    bool Unlock();
    bool PutAt(int seq, Entry type);
    bool ClearAt(int seq);
    void FullDisk(std::int64_t limit) { m_limit = limit; }
    void DiskRoom() { m_limit = -1; }

    // --- The writer ---
    // The raw NMEA writer opens its first file at the start.
    void OpenAtStart();
    // One write of its owner: the records are written or lost together.
    // True when written (the navigation writer's owner then flushes).
    bool Write(const std::vector<Record>& records);
    void Flush();
    void WriteLogLine(const Record& line, std::size_t messageLength);
    void Close();

    // --- The reader ---
    void ReaderOpen();
    void ReaderStep();

    // --- What came of it ---
    const std::vector<LossRun>& Runs() const { return m_runs; }
    // Records lost since the last one written, not yet counted in a run.
    bool RunOpen() const { return m_runOpen; }
    // Every sequence number with something at it, and what was moved away.
    std::vector<int> Names() const;
    const Object& ObjectOf(int object) const { return m_objects[static_cast<std::size_t>(object)]; }
    // Whether the writer holds a file now.
    bool HoldsFile() const { return m_held >= 0; }
    // The records a following reader must have given: those in the files
    // at their names that it could reach.
    std::vector<int> RecordsForReader() const;

    // The log's texts, with a stamp of the same length as the real one.
    static std::string LogLine(std::string_view message);
    static std::string LogNote(int lost);
    static constexpr std::string_view LOG_HEADER = "Recording sequence log\r\n";
    static constexpr std::string_view STAMP = "[yyyy/mm/dd, hh:mm:ss.mmm]: ";

private:
    enum class Moved { NONE, FILE, FOLDER };

    bool Searchable() const { return m_folder && (m_mode & 0100) != 0; }
    std::int64_t SizeAt(int seq) const;
    int NewObject(Entry type);
    Object& Obj(int object) { return m_objects[static_cast<std::size_t>(object)]; }
    void Append(int object, const Record& record, bool counted);
    // Opens the name (emptied or appending); the object, -1 when it cannot.
    int OpenAt(int seq, bool empty);
    void Adopt(int object, int seq, bool empty);
    Seen LinkOf(int seq, int object) const;
    Seen Look(bool byWrite);
    void CloseHeld();
    void SettleHeldAside();
    void Lose(int records, int seq);
    void Written();
    void Touch(int seq);

    const std::int64_t m_max;
    const bool m_flushAfterFirstWrite;
    const std::int64_t m_reserve;
    const std::function<std::string(int)> m_pathOf;
    std::int64_t m_now = 0;
    std::int64_t m_limit = -1;

    std::vector<Object> m_objects;
    bool m_folder = true;
    int m_mode = 0755;
    std::map<int, int> m_entries;
    Moved m_moved = Moved::NONE;
    int m_movedFile = -1;
    int m_movedSeq = -1;
    std::map<int, int> m_movedEntries;
    // Something was made or put back where the moved thing was since it
    // went: a copy put back now would not be the same recording.
    bool m_movedPlaceTaken = false;

    int m_seq = 0;
    int m_held = -1;
    bool m_opened = false;
    bool m_nameLost = false;
    bool m_lookedSinceOpen = false;
    bool m_openedEmpty = false;
    std::int64_t m_lastLook = 0;
    int m_inDoubt = 0;
    // The file the records in doubt went into, at the writer's name.
    int m_doubtObject = -1;
    bool m_closing = false;
    bool m_runOpen = false;
    LossRun m_run;
    std::vector<LossRun> m_runs;
    bool m_headerPending = true;
    int m_logLost = 0;

    int m_readerSeq = -1;
    bool m_readerOnFolder = false;
    // The records of each file the reader went on from, as it left them.
    std::map<int, std::set<int>> m_readerLeft;
};

} // namespace testsupport::recording
