#pragma once
// Sequences of events that a recording writer and its following reader go
// through: records, bursts and idle gaps, and what a user or a full disk does
// to the files under them. A sequence is carried out on real files in a
// recording folder and, beside that, by a model of what must come of it
// (RecordingModel.h); RunSequence tells where the two disagree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class RecordingFolder;

namespace recording {

// The writer of the sequence, as its owner drives it: the ensemble file of
// a stage, the raw NMEA lines of the NMEA input thread, the navigation
// records of the navigation screening stage, the I/O log.
enum class Kind { ENS, N1R, NMS, LOG };

enum class Op : std::uint8_t {
    RECORD,       // arg: the clock moves first by 0, 5, 15, 25 or 1000 ms; N1R: one or two lines
    BURST,        // arg: 2 to 5 records 5 ms apart
    TICK,         // arg: 5, 10, 20 or 25 ms
    IDLE,         // arg: 1, 2 or 3 s
    STAMPS,       // N1R: 1 or 2 time-stamp lines, then the flush; otherwise a record
    REMOVE_FILE,  // the file at the writer's name
    MOVE_FILE,    // the file at the writer's name, moved out of the folder
    REMOVE_FOLDER,
    MOVE_FOLDER,
    COPY_BACK,            // the moved folder or file copied back whole
    COPY_BACK_IN_PIECES,  // arg: how much of its last file comes first; the reader steps between
    MAKE_FOLDER,
    LOCK_FOLDER,   // arg: chmod 555, 666 or 0
    UNLOCK_FOLDER, // chmod 755
    FIFO_AT,       // arg: at the writer's name or the next one
    FOLDER_AT,     // the same with a folder
    CLEAR_NAMES,   // FIFOs and folders at the writer's name and the next one taken away
    FULL_DISK,     // arg: how many bytes a file may hold
    DISK_ROOM,
    READER_OPEN,   // the reader opens its sequence and does not read yet
    READER_STEP,   // the reader reads all it can now
    COUNT
};

struct Event {
    Op op = Op::RECORD;
    std::uint8_t arg = 0;
};

struct Sequence {
    Kind kind = Kind::ENS;
    // Whole records a file holds before the writer rolls over.
    int recordsPerFile = 3;
    std::vector<Event> events;
};

// The sequence that the bytes spell: the kind, the records per file, then an
// event for each two bytes (its operation, weighted toward records and reader
// steps, and its argument). Any bytes make a sequence.
Sequence DecodeSequence(const std::uint8_t* data, std::size_t size);
// The bytes that decode to the sequence (events past the limit dropped).
std::vector<std::uint8_t> EncodeSequence(const Sequence& sequence);
// The longest input that decodes to events: what the fuzz round is given.
constexpr std::size_t MAX_SEQUENCE_BYTES = 2 + 2 * 200;
// A sequence of 10 to 40 events from the seed, of the kind seed % 4.
Sequence GenerateSequence(std::uint64_t seed);
// One line per event, for a failure message.
std::string Describe(const Sequence& sequence);
const char* KindName(Kind kind);

// Carries the sequence out in the folder (a fresh one, in normal state) and
// checks it against the model after each event and at its end; empty when
// everything agreed, otherwise what differed. The process must meet file
// permissions as a user does (MeetFilePermissions) for the locked-folder
// events to hold.
std::string RunSequence(const Sequence& sequence, const RecordingFolder& folder);

} // namespace recording
} // namespace testsupport
