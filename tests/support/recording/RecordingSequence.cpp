/*
 * Runs a coded sequence of recording events against the real file writers and readers and against
 * RecordingModel at once, then compares the two. Bytes or a seed become a Sequence through
 * DecodeSequence, and RunSequence gives it to a Driver. For each event the Driver asks the model
 * whether the step is possible, does the same to the real folder, and moves a fake clock and the
 * model's clock together. After the last event it closes the writer, gives the reader one last
 * step, and checks the files, the losses told and the records read. What disagrees is collected as
 * text, so an empty report means agreement.
 */
#include "tests/support/recording/RecordingSequence.h"

#include "core/Constants.h"
#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/IoLogFile.h"
#include "input/NavFileIO.h"
#include "input/NmeaFileIO.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NavRecords.h"
#include "tests/support/TempFiles.h"
#include "tests/support/recording/RecordingModel.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace testsupport::recording {

namespace {

// Records and reader steps come more often than obstacles, so that most
// obstacles meet records written around them.
constexpr Op WEIGHTED_OPS[] = {
    Op::RECORD, Op::RECORD, Op::RECORD, Op::RECORD, Op::RECORD, Op::RECORD, Op::RECORD, Op::RECORD,
    Op::BURST, Op::BURST, Op::BURST, Op::TICK, Op::TICK, Op::TICK, Op::IDLE, Op::IDLE, Op::STAMPS, Op::STAMPS,
    Op::READER_STEP, Op::READER_STEP, Op::READER_STEP, Op::READER_STEP, Op::READER_STEP, Op::READER_OPEN,
    Op::REMOVE_FILE, Op::REMOVE_FILE, Op::MOVE_FILE, Op::MOVE_FILE, Op::REMOVE_FOLDER, Op::MOVE_FOLDER,
    Op::MOVE_FOLDER, Op::COPY_BACK, Op::COPY_BACK, Op::COPY_BACK_IN_PIECES, Op::COPY_BACK_IN_PIECES,
    Op::MAKE_FOLDER, Op::MAKE_FOLDER, Op::LOCK_FOLDER, Op::UNLOCK_FOLDER, Op::UNLOCK_FOLDER, Op::FIFO_AT,
    Op::FOLDER_AT, Op::CLEAR_NAMES, Op::CLEAR_NAMES, Op::FULL_DISK, Op::DISK_ROOM,
};
// Two bytes go to the kind and the records per file, then two to each event, its op and its
// argument. DecodeSequence and EncodeSequence both stop at this many events.
constexpr std::size_t MAX_EVENTS = (MAX_SEQUENCE_BYTES - 2) / 2;

// The steps lie on both sides of the model's 20 ms look interval: after 0, 5 or 15 ms alone a
// write need not look at the name first, after 25 or 1000 ms it must.
constexpr std::int64_t RECORD_ADVANCE_MS[] = {0, 5, 15, 25, 1000};
// The 20 ms entry falls exactly on the look interval, which the model counts as passed, since it
// compares with >=.
constexpr std::int64_t TICK_MS[] = {5, 10, 20, 25};
// The three ways a folder can refuse, as the model reads the owner's bits: 0555 lets names be
// found but no file be made, 0666 lacks the search bit so that no name can be looked at, and 0
// refuses both.
constexpr int LOCK_MODES[] = {0555, 0666, 0};

// The room below the maximum at which each writer moves on to its next
// file: none for an ensemble writer, a line's room for the raw NMEA file,
// one record for the navigation file (the log keeps its message's length).
std::int64_t ReserveOf(Kind kind, std::int64_t recordSize)
{
    // For the log the caller passes the length of a message as `recordSize`, not that of a whole
    // stamped line, because WriteLogLine compares the file's size with the maximum less the
    // message length.
    switch (kind) {
    case Kind::ENS:
        return 0;
    case Kind::N1R:
        return 100;
    case Kind::NMS:
    case Kind::LOG:
        return recordSize;
    }
    return 0;
}

// Both Name and Path take the extension from here, so an extension that is wrong here would not
// show as a file in the wrong place.
const char* ExtensionOf(Kind kind)
{
    switch (kind) {
    case Kind::ENS:
        return "ENS";
    case Kind::N1R:
        return "N1R";
    case Kind::NMS:
        return "NMS";
    case Kind::LOG:
        return "LOG";
    }
    return "";
}

const char* OpName(Op op)
{
    switch (op) {
    case Op::RECORD: return "record";
    case Op::BURST: return "burst";
    case Op::TICK: return "tick";
    case Op::IDLE: return "idle";
    case Op::STAMPS: return "stamps";
    case Op::REMOVE_FILE: return "remove the file";
    case Op::MOVE_FILE: return "move the file away";
    case Op::REMOVE_FOLDER: return "remove the folder";
    case Op::MOVE_FOLDER: return "move the folder away";
    case Op::COPY_BACK: return "copy back";
    case Op::COPY_BACK_IN_PIECES: return "copy back in pieces";
    case Op::MAKE_FOLDER: return "make the folder";
    case Op::LOCK_FOLDER: return "lock the folder";
    case Op::UNLOCK_FOLDER: return "unlock the folder";
    case Op::FIFO_AT: return "FIFO at";
    case Op::FOLDER_AT: return "folder at";
    case Op::CLEAR_NAMES: return "clear the names";
    case Op::FULL_DISK: return "full disk";
    case Op::DISK_ROOM: return "disk room";
    case Op::READER_OPEN: return "reader opens";
    case Op::READER_STEP: return "reader step";
    case Op::COUNT: break;
    }
    return "?";
}

// Repeats the arithmetic that Do applies to the argument, so that a printed sequence tells what
// was done. A change to how Do reads an argument must be made here too. Ops without an argument of
// their own give an empty text.
std::string ArgText(Kind kind, const Event& e)
{
    char text[64] = "";
    switch (e.op) {
    case Op::RECORD:
        std::snprintf(text, sizeof text, " (+%lld ms%s)", static_cast<long long>(RECORD_ADVANCE_MS[e.arg % 5]),
                      kind == Kind::N1R && (e.arg / 5) % 3 == 0 ? ", two lines" : "");
        break;
    case Op::BURST:
        std::snprintf(text, sizeof text, " of %d, 5 ms apart", 2 + e.arg % 4);
        break;
    case Op::TICK:
        std::snprintf(text, sizeof text, " %lld ms", static_cast<long long>(TICK_MS[e.arg % 4]));
        break;
    case Op::IDLE:
        std::snprintf(text, sizeof text, " %d s", 1 + e.arg % 3);
        break;
    case Op::STAMPS:
        std::snprintf(text, sizeof text, " %d", 1 + e.arg % 2);
        break;
    case Op::COPY_BACK_IN_PIECES:
        std::snprintf(text, sizeof text, " (%d/5 first)", 1 + e.arg % 4);
        break;
    case Op::LOCK_FOLDER:
        std::snprintf(text, sizeof text, " (chmod %o)", LOCK_MODES[e.arg % 3]);
        break;
    case Op::FIFO_AT:
    case Op::FOLDER_AT:
        std::snprintf(text, sizeof text, " the %s name", e.arg % 2 ? "next" : "current");
        break;
    case Op::FULL_DISK:
        std::snprintf(text, sizeof text, " (arg %d)", e.arg);
        break;
    default:
        break;
    }
    return text;
}

// The checksum is the exclusive or of the characters between '$' and '*', written as two
// upper-case hex digits. CR LF ends the line and belongs to the record's bytes.
std::string NmeaLine(const std::string& body)
{
    BYTE sum = 0;
    for (const char c : body)
        sum = static_cast<BYTE>(sum ^ static_cast<BYTE>(c));
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "*%02X\r\n", sum);
    return "$" + body + checksum;
}

// Six digits keep every message the same length up to id 999999. The constructor relies on that
// when it takes the length of message 1 for the log's reserve.
std::string LogMessage(int id)
{
    char text[32];
    std::snprintf(text, sizeof text, "line %06d", id);
    return text;
}

// The bytes of record `id` as its writer puts it in the file (a log line
// with the model's stamp).
std::string RecordBytes(Kind kind, int id, bool stamp)
{
    // Each kind's records must have one length and differ from id to id: DescribeBytes cuts files
    // into pieces of m_recordSize, and m_idOf finds a record by its bytes alone.
    switch (kind) {
    case Kind::ENS: {
        // Only the low 16 bits of the id go into the payload, so ensembles are distinct for ids up
        // to 65535.
        const Bytes payload = {static_cast<BYTE>(id), static_cast<BYTE>(id >> 8), 'S', 'E', 'Q', '#', 0x01, 0x02};
        const Bytes bytes = EnsembleBuilder().Add(0x3000, payload).Build();
        return std::string(bytes.begin(), bytes.end());
    }
    case Kind::N1R: {
        char body[32];
        // Both prefixes have five letters, so a stamp line is as long as a received one, 18 bytes
        // with its checksum and CR LF, and the record size worked out without a stamp holds for
        // both.
        std::snprintf(body, sizeof body, "%s,%06d", stamp ? "PADCP" : "GPREC", id);
        return NmeaLine(body);
    }
    case Kind::NMS: {
        const Bytes bytes = NavRecordBytes(SampleNavBlock(id));
        return std::string(bytes.begin(), bytes.end());
    }
    case Kind::LOG:
        return RecordingModel::LogLine(LogMessage(id));
    }
    return {};
}

// A log's text with every line's time stamp replaced by the model's.
std::string WithModelStamps(const std::string& text)
{
    // Goes line by line and keeps each line's own ending. A last line without '\n' is kept as it
    // is, so a line cut short still shows in the comparison.
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        const std::size_t close = line.find("]: ");
        // A stamp is replaced only if it is as long as the model's: "]: " must begin at 25, as
        // STAMP has 28 characters. A stamp of another length stays and makes the file differ from
        // the model, and the header, which has no '[', is left alone.
        if (!line.empty() && line[0] == '[' && close == RecordingModel::STAMP.size() - 3)
            line.replace(0, RecordingModel::STAMP.size(), RecordingModel::STAMP);
        out += line;
        at = end;
    }
    return out;
}

// The backslash is escaped too, so that an escape in a report can't be mistaken for text that was
// in the record.
std::string Quoted(const std::string& s)
{
    std::string out;
    for (const unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out;
}

// Counts the entries of /proc/self/fd. The listing holds a descriptor of its own while it runs, so
// a count means something only as a difference from another one made the same way. It is 0 if the
// folder can't be listed.
int OpenDescriptors()
{
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// Holds the real writers and readers of one sequence next to the model that predicts them. The
// kind selects which writer and reader are used; the others stay idle. The model's path callback
// captures `this`, so a Driver must stay where it was built.
class Driver {
public:
    Driver(const Sequence& sequence, const RecordingFolder& folder);
    std::string Run();

private:
    using Entry = RecordingModel::Entry;

    CDeployFileName Name(int seq) const;
    // Where file `seq` must lie, spelt out here rather than by the name the
    // writer is given, so that a wrong name shows as a file in the wrong place.
    std::string Path(int seq) const;
    // Dir() ends with a separator, since Path appends the file name straight to it; the calls on
    // the folder itself take the path without it.
    std::string FolderPath() const { return m_folder.Dir().substr(0, m_folder.Dir().size() - 1); }
    std::string MovedPath(int seq) const;
    // Reads m_max, so it is right only once the constructor's body has worked the maximum out.
    FileOpenMode WriteMode() const { return {FOM_WRITE | FOM_BINARY, 0, static_cast<UINT>(m_max)}; }
    FileOpenMode ReadMode() const { return {FOM_READ | FOM_BINARY, 0, static_cast<UINT>(m_max)}; }
    void Fail(const std::string& what);

    void Do(const Event& e);
    void Advance(std::int64_t ms);
    std::vector<RecordingModel::Record> NewRecords(int count, bool stamp);
    void WriteRecords(int count);
    void WriteStamps(int count);
    void ReaderOpen();
    void ReaderStep();
    void CopyBack(int pieceSeq, std::int64_t pieceLength);
    void CopyRest(int pieceSeq, std::int64_t pieceLength);
    void WithoutDiskLimit(const std::function<void()>& body);
    bool ReaderIsOpen() const;
    void CloseReader();

    void CheckDescriptors(std::size_t event);
    void CheckFiles();
    void CheckTold();
    void CheckReader();
    std::string DescribeBytes(const std::string& bytes) const;
    static std::string EntryName(Entry e);
    // Fills `bytes` only when a file is at the path; for anything else the caller's string is left
    // as it was.
    Entry RealEntry(const std::string& path, std::string& bytes) const;

    // A reference, like m_folder: the caller keeps both alive for as long as the Driver is used.
    const Sequence& m_sequence;
    const Kind m_kind;
    const RecordingFolder& m_folder;
    const std::int64_t m_recordSize;
    std::int64_t m_max = 0;
    FakeClock m_clock;
    MessageBoxRecorder m_boxes;
    FakeRunDocument m_doc;
    CEnsFileIO m_ensWriter;
    CEnsFileIO m_ensReader;
    CNmeaFileIO m_nmeaWriter;
    CNmeaFileIO m_nmeaReader;
    CNavFileIO m_navWriter;
    CNavFileIO m_navReader;
    std::unique_ptr<CIoLogFile> m_log;
    std::unique_ptr<RecordingModel> m_model;
    // Has a value only while a FULL_DISK event is in force. m_limitBytes keeps the size beside it,
    // so that WithoutDiskLimit can set the same limit again.
    std::optional<ScopedFileSizeLimit> m_limit;
    std::int64_t m_limitBytes = -1;
    bool m_readerOpened = false;
    // Ids rise by one for each record made, written or lost, and are never given twice.
    // CheckReader takes this order as the order of writing.
    int m_nextId = 1;
    // From a record's exact bytes to its id: the way back from what is read, or found in a file,
    // to the record it was.
    std::map<std::string, int> m_idOf;
    std::vector<int> m_read;
    // What the reader gave that matches no record made here, kept as bytes for the report.
    std::vector<std::string> m_unknownRead;
    bool m_readerRanOn = false;
    // The descriptors open before the sequence opened anything; later counts are taken relative to
    // it.
    int m_baseDescriptors = 0;
    std::vector<std::string> m_failures;
};

Driver::Driver(const Sequence& sequence, const RecordingFolder& folder)
    : m_sequence(sequence), m_kind(sequence.kind), m_folder(folder),
      m_recordSize(static_cast<std::int64_t>(RecordBytes(sequence.kind, 1, false).size()))
{
    // At least one record a file, whatever the sequence says, so that the maximum can't come out
    // as the bare reserve.
    const std::int64_t perFile = std::max(sequence.recordsPerFile, 1);
    const std::int64_t reserve = ReserveOf(m_kind, m_kind == Kind::LOG ? static_cast<std::int64_t>(LogMessage(1).size())
                                                                        : m_recordSize);
    // The writer moves on at the maximum less the reserve, so this makes it move on after exactly
    // `perFile` records. For raw NMEA with 2 records of 18 bytes the maximum is 36 + 100 = 136,
    // and the file is full at 36.
    m_max = perFile * m_recordSize + reserve;
    // The log's first file begins with the header, which must not take the room of a line. With 2
    // lines of 40 bytes the maximum is 80 + 11 + 24 = 115, and the file is full at 115 - 11 = 104,
    // the header and both lines. Later files have no header and take a third line.
    if (m_kind == Kind::LOG)
        m_max += static_cast<std::int64_t>(RecordingModel::LOG_HEADER.size());
    // The reserve goes to the model as well as into the maximum; the two must agree, or the model
    // would change files at another record than the writer.
    m_model = std::make_unique<RecordingModel>(
        m_max, reserve, m_kind == Kind::ENS, [this](int seq) { return Path(seq); });
    m_nmeaReader.SetDataType(NMEA_DATA_TEXT);
}

CDeployFileName Driver::Name(int seq) const
{
    DeployFileNameParts parts;
    parts.directory = m_folder.Dir();
    parts.name = "Survey";
    parts.extension = ExtensionOf(m_kind);
    parts.namingType = DEPLOY_NAME_COLLECT;
    parts.deploymentNumber = 1;
    parts.sequenceNumber = seq;
    return CDeployFileName(parts);
}

std::string Driver::Path(int seq) const
{
    char name[48];
    std::snprintf(name, sizeof name, "Survey001_%06d.%s", seq, ExtensionOf(m_kind));
    return m_folder.Dir() + name;
}

// A moved file lies at the moved path itself; a moved folder lies there with its files inside
// under their old names, which are Path(seq) without the folder's part.
std::string Driver::MovedPath(int seq) const
{
    if (!m_model->MovedIsFolder())
        return m_folder.MovedPath();
    return m_folder.MovedPath() + "/" + Path(seq).substr(m_folder.Dir().size());
}

void Driver::Fail(const std::string& what)
{
    m_failures.push_back(what);
}

// The writers' clock and the model's must move by the same amount, or the two would look at the
// file's name at different writes.
void Driver::Advance(std::int64_t ms)
{
    m_clock.Advance(ms);
    m_model->Advance(ms);
}

// The bytes are entered in m_idOf before any write is tried, so a record the model counts as lost
// is still recognised if it turns up in a file or in the reader.
std::vector<RecordingModel::Record> Driver::NewRecords(int count, bool stamp)
{
    std::vector<RecordingModel::Record> records;
    for (int i = 0; i < count; ++i) {
        const int id = m_nextId++;
        std::string bytes = RecordBytes(m_kind, id, stamp);
        m_idOf[bytes] = id;
        records.push_back({id, std::move(bytes)});
    }
    return records;
}

// Makes the records, lets the real writer write them as its owner would, has the document report
// the result, and tells the model of the same write. Only raw NMEA takes more than one record
// here: the other kinds write records[0] alone, so their count must be 1.
void Driver::WriteRecords(int count)
{
    const std::vector<RecordingModel::Record> records = NewRecords(count, false);
    switch (m_kind) {
    case Kind::ENS: {
        CEns ens;
        const std::string& b = records[0].bytes;
        LoadEnsemble(ens, std::span<const BYTE>(reinterpret_cast<const BYTE*>(b.data()), b.size()));
        // The open is asked for at each record. The model likewise opens its first file at the
        // first record and, as long as that fails, loses the record and tries again at the next.
        if (m_ensWriter.OpenSequenceOnce(Name(0), WriteMode()))
            m_ensWriter.WriteEnsemble(ens);
        m_doc.ReportRecordWrite(m_ensWriter);
        m_model->Write(records);
        break;
    }
    case Kind::N1R: {
        std::string bytes;
        for (const auto& r : records)
            bytes += r.bytes;
        // The lines go in as one block, so they are written or lost together, as the model's Write
        // treats its list.
        m_nmeaWriter.AppendReceived(bytes.data(), static_cast<int>(bytes.size()));
        m_doc.ReportRecordWrite(m_nmeaWriter);
        m_model->Write(records);
        break;
    }
    case Kind::NMS:
        m_navWriter.GetKvNav().GetNavBlock() = SampleNavBlock(records[0].id);
        if (m_navWriter.OpenSequenceOnce(Name(0), WriteMode()))
            m_navWriter.WriteRecord();
        m_doc.ReportRecordWrite(m_navWriter);
        // The record is flushed once written.
        if (m_model->Write(records))
            m_model->Flush();
        break;
    case Kind::LOG:
        m_log->Write(LogMessage(records[0].id));
        // The model gets the length of the bare message too, since the log decides by that and not
        // by the stamped line whether to move on.
        m_model->WriteLogLine(records[0], LogMessage(records[0].id).size());
        break;
    }
}

// Each stamp is a write of its own, reported by itself, and a single flush follows them all. The
// flush is reported as well, since it may look at the name and find earlier records lost. The
// other kinds have no stamps and write one plain record instead.
void Driver::WriteStamps(int count)
{
    if (m_kind != Kind::N1R) {
        WriteRecords(1);
        return;
    }
    for (const auto& r : NewRecords(count, true)) {
        m_nmeaWriter.AppendRecord(r.bytes.data(), static_cast<int>(r.bytes.size()));
        m_doc.ReportRecordWrite(m_nmeaWriter);
        m_model->Write({r});
    }
    m_nmeaWriter.Flush();
    m_doc.ReportRecordWrite(m_nmeaWriter);
    m_model->Flush();
}

bool Driver::ReaderIsOpen() const
{
    switch (m_kind) {
    case Kind::ENS:
        return m_ensReader.IsOpen();
    case Kind::N1R:
        return m_nmeaReader.IsOpen();
    case Kind::NMS:
        return m_navReader.IsOpen();
    case Kind::LOG:
        return false;
    }
    return false;
}

void Driver::ReaderOpen()
{
    // The model is asked on each call, even after the real reader has opened; it ignores the call
    // once its own reader has a file.
    m_model->ReaderOpen();
    if (m_readerOpened || m_kind == Kind::LOG)
        return;
    // As the stages open their readers: again and again until the first
    // file opens.
    switch (m_kind) {
    case Kind::ENS:
        if ((m_readerOpened = m_ensReader.OpenSequence(Name(0), ReadMode(), true)))
            m_ensReader.ClearState();
        break;
    case Kind::N1R:
        if ((m_readerOpened = m_nmeaReader.OpenSequence(Name(0), ReadMode(), true)))
            m_nmeaReader.ClearError();
        break;
    case Kind::NMS:
        if ((m_readerOpened = m_navReader.OpenSequence(Name(0), ReadMode(), true)))
            m_navReader.ClearError();
        break;
    case Kind::LOG:
        break;
    }
}

// Tries the open first, then reads everything the real reader can give now, while the model moves
// its reader on as far as the folder allows. Neither side writes, so the order of the two does not
// matter.
void Driver::ReaderStep()
{
    ReaderOpen();
    m_model->ReaderStep();
    if (!m_readerOpened)
        return;
    const auto give = [this](const std::string& bytes) {
        const auto it = m_idOf.find(bytes);
        if (it == m_idOf.end())
            m_unknownRead.push_back(bytes);
        else
            m_read.push_back(it->second);
    };
    // A reader that gives more than every record written twice over runs on.
    const int limit = 2 * m_nextId + 16;
    // Counts every turn, including those that give no record, so a reader that reports errors
    // without end stops as well. After 10 records m_nextId is 11 and the limit 38.
    int steps = 0;
    for (; steps < limit; ++steps) {
        if (m_kind == Kind::ENS) {
            const int result = m_ensReader.GetNextEnsemble();
            // An ensemble with a wrong checksum, as a half-copied file may hold, is passed over
            // and reading goes on behind it.
            if (result == ENS_IO_CHECKSUM_ERROR)
                continue;
            if (result != ENS_IO_READY)
                break;
            const CEns* ens = m_ensReader.GetEns();
            give(std::string(reinterpret_cast<const char*>(ens->buffer()), ens->length()));
        } else if (m_kind == Kind::N1R) {
            bool newBytes = false;
            // The sentence's text comes without its line end, so CR LF is put back to match the
            // bytes in m_idOf. A call without a sentence that did take in new bytes is repeated;
            // one without new bytes ends the step.
            if (m_nmeaReader.ReadSentence(newBytes))
                give(m_nmeaReader.GetNmea().GetText() + "\r\n");
            else if (!newBytes)
                break;
        } else {
            if (!m_navReader.ReadRecord())
                break;
            const Bytes bytes = NavRecordBytes(m_navReader.GetKvNav().GetNavBlock());
            give(std::string(bytes.begin(), bytes.end()));
        }
    }
    if (steps == limit)
        m_readerRanOn = true;
}

// Closes all three, whichever the kind uses, so that the descriptor count after it has nothing
// left of a reader.
void Driver::CloseReader()
{
    m_ensReader.Close();
    m_nmeaReader.Close();
    m_navReader.Close();
}

void Driver::WithoutDiskLimit(const std::function<void()>& body)
{
    // The user's copy is no write of this process.
    if (m_limit)
        m_limit->Lift();
    // Without the lift, the copies made in here would themselves be cut off by the file size
    // limit, which holds for the whole process.
    body();
    if (m_limit)
        m_limit->Set(static_cast<std::uint64_t>(m_limitBytes));
}

// Makes on disk what the model's CopyBack made in its folder. The file `pieceSeq` gets only its
// first `pieceLength` bytes; -1 for both copies everything whole. The moved thing stays where it
// is, so CopyRest can read it again.
void Driver::CopyBack(int pieceSeq, std::int64_t pieceLength)
{
    WithoutDiskLimit([&] {
        const auto copyFile = [&](int seq) {
            std::ifstream in(MovedPath(seq), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The piece may not be longer than the file, or resize would pad it with zero bytes
            // that the model does not have.
            if (seq == pieceSeq && pieceLength >= 0)
                bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(pieceLength)));
            std::ofstream out(Path(seq), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out)
                Fail("could not copy back " + Path(seq));
        };
        if (!m_model->MovedIsFolder()) {
            copyFile(m_model->MovedFileSeq());
            return;
        }
        // As cp -a: the folder, then what it holds.
        fs::create_directory(FolderPath());
        // The model's list says what was in the folder when it was moved, FIFOs and folders at
        // file names included, so each is made again as what it was.
        for (const auto& [seq, object] : m_model->MovedEntries()) {
            const Entry type = m_model->ObjectOf(object).type;
            if (type == Entry::FILE)
                copyFile(seq);
            else if (type == Entry::FOLDER)
                fs::create_directory(Path(seq));
            else if (::mkfifo(Path(seq).c_str(), 0600) != 0)
                Fail("could not copy back the FIFO " + Path(seq));
        }
    });
}

// Appends what lies behind the first piece. The model sets the file to the whole source instead;
// both come to the same because only a reader step runs between the two halves.
void Driver::CopyRest(int pieceSeq, std::int64_t pieceLength)
{
    WithoutDiskLimit([&] {
        std::ifstream in(MovedPath(pieceSeq), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(Path(pieceSeq), std::ios::binary | std::ios::app);
        if (static_cast<std::int64_t>(bytes.size()) > pieceLength)
            out.write(bytes.data() + pieceLength, static_cast<std::streamsize>(bytes.size()) - pieceLength);
        if (!out)
            Fail("could not copy the rest of " + Path(pieceSeq));
    });
}

// Carries out one event. For an obstacle the model goes first and returns whether it can happen in
// the present state; if not, the event does nothing on either side. Any argument is therefore
// valid at any point, since each one is reduced by a modulo.
void Driver::Do(const Event& e)
{
    RecordingModel& model = *m_model;
    switch (e.op) {
    case Op::RECORD:
        // The argument holds two choices. 17 gives 17 % 5 = 2, so 15 ms, and 17 / 5 = 3 with 3 % 3
        // = 0, so two lines in one write for raw NMEA.
        Advance(RECORD_ADVANCE_MS[e.arg % 5]);
        WriteRecords(m_kind == Kind::N1R && (e.arg / 5) % 3 == 0 ? 2 : 1);
        break;
    case Op::BURST:
        // Two to five records. Five of them span 20 ms from first to last, just enough for the
        // look interval to pass inside one burst.
        for (int i = 0; i < 2 + e.arg % 4; ++i) {
            if (i > 0)
                Advance(5);
            WriteRecords(1);
        }
        break;
    case Op::TICK:
        Advance(TICK_MS[e.arg % 4]);
        break;
    case Op::IDLE:
        Advance(1000 * (1 + e.arg % 3));
        break;
    case Op::STAMPS:
        WriteStamps(1 + e.arg % 2);
        break;
    case Op::REMOVE_FILE: {
        const std::string path = Path(model.WriterSeq());
        if (model.RemoveFile())
            fs::remove(path);
        break;
    }
    case Op::MOVE_FILE: {
        const std::string path = Path(model.WriterSeq());
        if (model.MoveFile()) {
            // Clears what an earlier move left, which may be a folder that a file can't be renamed
            // onto. Only the last thing moved away can be copied back, as in the model.
            fs::remove_all(m_folder.MovedPath());
            // A rename keeps the file itself, so a writer that holds it open goes on writing to
            // the moved file until it looks at the name.
            fs::rename(path, m_folder.MovedPath());
        }
        break;
    }
    case Op::REMOVE_FOLDER:
        if (model.RemoveFolder())
            m_folder.TakeAway(TakeAway::REMOVE_FOLDER, "");
        break;
    case Op::MOVE_FOLDER:
        if (model.MoveFolder()) {
            fs::remove_all(m_folder.MovedPath());
            m_folder.TakeAway(TakeAway::MOVE_FOLDER, "");
        }
        break;
    case Op::COPY_BACK:
        // Only -1 means that nothing can be copied; -2 stands for a moved folder without files,
        // which is still put back.
        if (model.CopyBackTarget() != -1) {
            model.CopyBack(-1, -1);
            CopyBack(-1, -1);
        }
        break;
    case Op::COPY_BACK_IN_PIECES: {
        const int target = model.CopyBackTarget();
        if (target == -1)
            break;
        // With no file in the moved folder there is nothing to cut into pieces, so the folder
        // comes back in one go.
        if (target < 0) {
            model.CopyBack(-1, -1);
            CopyBack(-1, -1);
            break;
        }
        // One to four fifths of the last file, which may end inside a record: of 90 bytes with
        // argument 6, 6 % 4 = 2 gives 90 * 3 / 5 = 54.
        const std::int64_t piece = model.MovedSize(target) * (1 + e.arg % 4) / 5;
        model.CopyBack(target, piece);
        CopyBack(target, piece);
        // The reader meets the file while it is only partly there. It must cope with the cut and
        // still give the rest after CopyRest, if it has not left the file.
        ReaderStep();
        model.CopyRest(target);
        CopyRest(target, piece);
        break;
    }
    case Op::MAKE_FOLDER:
        // The model answers first, so the real folder is made only when the model has none.
        if (model.MakeFolder() && !m_folder.MakeAgain())
            Fail("could not make the folder again");
        break;
    case Op::LOCK_FOLDER:
        if (model.Lock(LOCK_MODES[e.arg % 3]))
            ::chmod(FolderPath().c_str(), static_cast<mode_t>(LOCK_MODES[e.arg % 3]));
        break;
    case Op::UNLOCK_FOLDER:
        if (model.Unlock())
            ::chmod(FolderPath().c_str(), 0755);
        break;
    case Op::FIFO_AT:
    case Op::FOLDER_AT: {
        const int seq = model.WriterSeq() + e.arg % 2;
        const std::string path = Path(seq);
        // Must be read before PutAt, which puts the new entry in the file's place in the model.
        const bool replacesFile = model.At(seq) == Entry::FILE;
        const bool fifo = e.op == Op::FIFO_AT;
        if (!model.PutAt(seq, fifo ? Entry::FIFO : Entry::FOLDER))
            break;
        // The real file has to go first, since neither mkfifo nor mkdir replaces what is at the
        // name.
        if (replacesFile)
            fs::remove(path);
        if ((fifo ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0755)) != 0)
            Fail("could not make a " + std::string(fifo ? "FIFO" : "folder") + " at " + path);
        break;
    }
    case Op::CLEAR_NAMES:
        // Looks at both names FIFO_AT and FOLDER_AT can block. ClearAt agrees only for a FIFO or a
        // folder, so no recorded file is removed.
        for (const int seq : {model.WriterSeq(), model.WriterSeq() + 1})
            if (model.ClearAt(seq))
                fs::remove_all(Path(seq));
        break;
    case Op::FULL_DISK:
        // The I/O log has no full disk here: its header and its note lines
        // are records of their own there.
        if (m_kind != Kind::LOG) {
            const int perFile = std::max(m_sequence.recordsPerFile, 1);
            // A number of whole records from none to a full file, plus half a record if the
            // argument's bit 16 is set. With 3 records a file of 18 bytes each, argument 22 gives
            // 22 % 4 = 2 and 22 / 16 = 1, so 36 + 9 = 45 bytes, and the third record fails part of
            // the way through.
            m_limitBytes = (e.arg % (perFile + 1)) * m_recordSize + ((e.arg / 16) % 2) * (m_recordSize / 2);
            model.FullDisk(m_limitBytes);
            if (m_limit)
                m_limit->Set(static_cast<std::uint64_t>(m_limitBytes));
            else
                m_limit.emplace(static_cast<std::uint64_t>(m_limitBytes));
        }
        break;
    case Op::DISK_ROOM:
        model.DiskRoom();
        m_limit.reset();
        m_limitBytes = -1;
        break;
    case Op::READER_OPEN:
        ReaderOpen();
        break;
    case Op::READER_STEP:
        ReaderStep();
        break;
    case Op::COUNT:
        break;
    }
}

// Called after each event, so a descriptor left open is reported at the event that left it.
// `event` counts from 0, the report from 1 as in Describe.
void Driver::CheckDescriptors(std::size_t event)
{
    // The writer holds at most its file (the log none between lines), the
    // reader at most its own.
    const int writer = m_kind == Kind::LOG ? 0 : 1;
    const int held = OpenDescriptors() - m_baseDescriptors;
    const int allowed = writer + (ReaderIsOpen() ? 1 : 0);
    if (held > allowed)
        Fail("after event " + std::to_string(event + 1) + ": " + std::to_string(held) +
             " descriptors held, at most " + std::to_string(allowed) + " allowed");
}

// Turns a file's contents into record ids for the report. At each place it tries a piece of one
// record's length; if that is no known record it moves on by one byte, and a whole stretch of
// unknown bytes gives one "?". Record 4, half a record and record 5 read "[4 ? 5]".
std::string Driver::DescribeBytes(const std::string& bytes) const
{
    std::string text = "[";
    const auto add = [&](const std::string& item) {
        if (text.size() > 1)
            text += ' ';
        text += item;
    };
    if (m_kind == Kind::LOG) {
        std::istringstream lines(bytes);
        // Each line without its stamp.
        for (std::string line; std::getline(lines, line);) {
            const std::size_t stamp = line.rfind(RecordingModel::STAMP, 0) == 0 ? RecordingModel::STAMP.size() : 0;
            add("\"" + Quoted(line.substr(stamp)) + "\"");
        }
        return text + "]";
    }
    const std::size_t size = static_cast<std::size_t>(m_recordSize);
    bool junk = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto it = m_idOf.find(bytes.substr(at, size));
        if (it != m_idOf.end()) {
            add(std::to_string(it->second));
            at += size;
            junk = false;
        } else {
            if (!junk)
                add("?");
            junk = true;
            ++at;
        }
    }
    return text + "] (" + std::to_string(bytes.size()) + " bytes)";
}

std::string Driver::EntryName(Entry e)
{
    switch (e) {
    case Entry::NONE:
        return "nothing";
    case Entry::FILE:
        return "a file";
    case Entry::FIFO:
        return "a FIFO";
    case Entry::FOLDER:
        return "a folder";
    }
    return "?";
}

Driver::Entry Driver::RealEntry(const std::string& path, std::string& bytes) const
{
    // The type is settled before anything is opened, because opening a FIFO for reading would wait
    // for a writer. lstat also keeps a link from being taken for what it points to.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Entry::NONE;
    if (S_ISFIFO(st.st_mode))
        return Entry::FIFO;
    if (S_ISDIR(st.st_mode))
        return Entry::FOLDER;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (m_kind == Kind::LOG)
        bytes = WithModelStamps(bytes);
    return Entry::FILE;
}

// Compares every name that either side knows: the model's names and those found in the folder go
// into one set, so a missing file shows as well as one too many.
void Driver::CheckFiles()
{
    std::set<int> names;
    for (const int seq : m_model->Names())
        names.insert(seq);
    // Every file of the folder is a file of the sequence: "Survey001_" and
    // its six-digit sequence number.
    const std::string first = Path(0).substr(m_folder.Dir().size());
    std::error_code ec;
    for (auto it = fs::directory_iterator(FolderPath(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "Survey001_" fills places 0 to 9, the digits 10 to 15 and the extension starts at 16.
        // The digits are checked before stoi reads them.
        const bool ours = name.size() == first.size() && name.compare(0, 10, first, 0, 10) == 0 &&
                          name.compare(16, std::string::npos, first, 16, std::string::npos) == 0 &&
                          std::all_of(name.begin() + 10, name.begin() + 16, [](char c) { return c >= '0' && c <= '9'; });
        if (ours)
            names.insert(std::stoi(name.substr(10, 6)));
        else
            Fail("the folder holds " + name + ", which no writer names");
    }
    if (m_model->HasFolder() != fs::exists(FolderPath()))
        Fail(std::string("the folder is ") + (m_model->HasFolder() ? "gone" : "there") + ", the model says " +
             (m_model->HasFolder() ? "there" : "gone"));
    for (const int seq : names) {
        std::string bytes;
        const Entry real = RealEntry(Path(seq), bytes);
        const Entry expected = m_model->At(seq);
        const std::string name = Path(seq).substr(m_folder.Dir().size());
        if (real != expected) {
            Fail(name + " is " + EntryName(real) + ", the model says " + EntryName(expected));
            continue;
        }
        // FileAt can't be null here, because the model was just found to have a file at this name
        // too.
        if (real == Entry::FILE && bytes != m_model->FileAt(seq)->bytes)
            Fail(name + " holds " + DescribeBytes(bytes) + ", the model says " +
                 DescribeBytes(m_model->FileAt(seq)->bytes));
    }
}

// Reads the document's log lines back into error lines and lost records for each path and compares
// them with the model's runs. It needs the model closed, since Close adds a run still open to the
// list.
void Driver::CheckTold()
{
    if (m_kind == Kind::LOG) {
        // The log tells its own losses in note lines inside its files, which CheckFiles compares;
        // nothing may come by way of the document.
        if (!m_doc.IoLogLines().empty() || !m_boxes.Messages().empty())
            Fail("the I/O log's own losses were told by its owner");
        return;
    }
    // Per file: the error lines (one for each run begun in it) and the
    // records told lost for it, however the count lines split them.
    std::map<std::string, std::pair<int, int>> told, expected;
    int closing = 0;
    const auto quoted = [](const std::string& line) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find('"', open + 1);
        return open == std::string::npos || close == std::string::npos ? std::string()
                                                                         : line.substr(open + 1, close - open - 1);
    };
    const auto ends = [](const std::string& line, std::string_view end) {
        return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    };
    const auto countLine = [&](const std::string& line, const std::string& after) {
        const std::size_t at = line.find(after);
        // The number is read and the line's ending built again from it, so a wrong plural or stray
        // text fails. `"P" again: 3 records were not written.` adds 3 to the records lost for P.
        const int n = std::atoi(line.c_str() + at + after.size());
        if (!ends(line, " " + std::to_string(n) + (n == 1 ? " record was not written." : " records were not written.")))
            Fail("a count line of another form: " + line);
        told[quoted(line)].second += n;
    };
    for (const std::string& line : m_doc.IoLogLines()) {
        if (line.rfind("Error while writing file \"", 0) == 0 && ends(line, "\"!")) {
            ++told[quoted(line)].first;
        } else if (line.rfind("Writing file \"", 0) == 0 && line.find("\" again: ") != std::string::npos) {
            countLine(line, "\" again: ");
        } else if (line.rfind("Closing file \"", 0) == 0 && line.find("\": ") != std::string::npos) {
            countLine(line, "\": ");
            ++closing;
        } else {
            Fail("a line of the I/O log that tells nothing of the model: " + line);
        }
    }
    bool toldByWrite = false;
    bool openAtClose = false;
    // Each run gives one error line for the path where it began. Runs on the same path are added
    // up, as the told lines are.
    for (const auto& run : m_model->Runs()) {
        ++expected[run.path].first;
        expected[run.path].second += run.lost;
        toldByWrite = toldByWrite || !run.beganAtClose;
        openAtClose = openAtClose || !run.endedByWrite;
    }
    const auto describe = [](const std::map<std::string, std::pair<int, int>>& perFile) {
        std::string text;
        for (const auto& [path, counts] : perFile)
            text += "\n      " + path + ": " + std::to_string(counts.first) + " error line(s), " +
                    std::to_string(counts.second) + " record(s) lost";
        return text.empty() ? std::string("\n      nothing") : text;
    };
    if (told != expected)
        Fail("told per file:" + describe(told) + "\n    the model says:" + describe(expected));
    // Only the last run can still be open when the writer closes, so there is at most one such
    // line.
    if (closing != (openAtClose ? 1 : 0))
        Fail(std::to_string(closing) + " count lines at the close, the model says " + (openAtClose ? "1" : "none"));
    const std::size_t boxes = m_boxes.Messages().size();
    // A run found only by the close is told in the log alone.
    const bool boxRight = toldByWrite ? boxes == 1 : (m_model->Runs().empty() ? boxes == 0 : boxes <= 1);
    if (!boxRight)
        Fail(std::to_string(boxes) + " message boxes, the model says " +
             (toldByWrite ? "1" : m_model->Runs().empty() ? "none" : "at most 1"));
}

// The reader may give more than the model asks for, such as records from a file removed since. It
// may not give an unknown record, go back in order, repeat one, or leave out one the model says it
// could reach.
void Driver::CheckReader()
{
    if (m_kind == Kind::LOG)
        return;
    std::string given;
    for (const int id : m_read)
        given += " " + std::to_string(id);
    if (m_readerRanOn)
        Fail("the reader gave record after record without end:" + given);
    for (const std::string& bytes : m_unknownRead)
        Fail("the reader gave a record never written: " + Quoted(bytes));
    for (std::size_t i = 1; i < m_read.size(); ++i) {
        // Ids rise in the order of writing, so an equal id is a repeat and a smaller one a step
        // back. One report is enough, as it lists all the ids given.
        if (m_read[i] <= m_read[i - 1]) {
            Fail("the reader gave records twice or out of order:" + given);
            break;
        }
    }
    const std::set<int> read(m_read.begin(), m_read.end());
    std::string missing;
    for (const int id : m_model->RecordsForReader())
        if (!read.count(id))
            missing += " " + std::to_string(id);
    if (!missing.empty())
        Fail("the reader did not give" + missing + " (it gave" + (given.empty() ? " none" : given) + ")");
}

// Runs the events, closes the writer, then opens the folder and the disk again before the last
// reading and the checks. The report has one line for each failure and is empty when the two sides
// agree.
std::string Driver::Run()
{
    // Taken before the log and the raw NMEA file are opened, so that their descriptors count as
    // held by the sequence.
    m_baseDescriptors = OpenDescriptors();
    if (m_kind == Kind::LOG)
        m_log = std::make_unique<CIoLogFile>(Name(0), static_cast<UINT>(m_max),
                                             std::string(RecordingModel::LOG_HEADER.substr(
                                                 0, RecordingModel::LOG_HEADER.size() - 2)));
    // The NMEA input thread opens its raw file at its start.
    if (m_kind == Kind::N1R) {
        // A failure is only noted and the sequence goes on, so the report also shows what followed
        // from it.
        if (!m_nmeaWriter.OpenSequence(Name(0), WriteMode(), true))
            Fail("the raw NMEA file did not open at the start");
        m_model->OpenAtStart();
    }
    try {
        for (std::size_t i = 0; i < m_sequence.events.size(); ++i) {
            Do(m_sequence.events[i]);
            CheckDescriptors(i);
        }
        switch (m_kind) {
        case Kind::ENS:
            m_doc.CloseRecordWriter(m_ensWriter);
            break;
        case Kind::N1R:
            m_doc.CloseRecordWriter(m_nmeaWriter);
            break;
        case Kind::NMS:
            m_doc.CloseRecordWriter(m_navWriter);
            break;
        case Kind::LOG:
            break;
        }
        // The model closes while the folder's lock and the disk limit are still in force, as they
        // were for the real writer. Closing after the unlock would let it see names the writer
        // could not.
        m_model->Close();
        // The user gives the folder and the disk back for the last reading,
        // which comes after the reader's look interval.
        if (m_model->Unlock())
            ::chmod(FolderPath().c_str(), 0755);
        m_model->DiskRoom();
        m_limit.reset();
        // Brings the clock well past any wait of the reader, so that this last step can't miss a
        // file for lack of time.
        Advance(1000);
        ReaderStep();
        CloseReader();
        // The log goes before the count, which must now come back to the number at the start.
        m_log.reset();
        const int left = OpenDescriptors() - m_baseDescriptors;
        if (left != 0)
            Fail("after the close and the reader's last step " + std::to_string(left) + " descriptors are still open");
        CheckFiles();
        CheckTold();
        CheckReader();
    } catch (const std::exception& ex) {
        // A filesystem call that throws ends the sequence, but it is reported with the failures
        // found so far instead of being lost.
        Fail(std::string("the sequence could not be carried out: ") + ex.what());
    }
    // Whatever happened, the folder can be removed after.
    m_limit.reset();
    ::chmod(FolderPath().c_str(), 0755);
    std::string report;
    for (const std::string& f : m_failures)
        report += "  " + f + "\n";
    return report;
}

// A SplitMix64 step: it moves `state` on and returns a mixed value, with unsigned overflow as part
// of the method. The same starting state gives the same series on every platform, so a seed is
// enough to repeat a sequence.
std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::ENS:
        return "ensemble file";
    case Kind::N1R:
        return "raw NMEA file";
    case Kind::NMS:
        return "navigation file";
    case Kind::LOG:
        return "I/O log";
    }
    return "?";
}

// Any bytes give a valid sequence, since each one is reduced by a modulo. Missing leading bytes
// leave the defaults of Sequence, and an odd byte at the end is ignored. {1, 5, 48, 7} gives 2 + 5
// % 4 = 3 records a file and one event, 48 % 46 = 2, a RECORD with argument 7.
Sequence DecodeSequence(const std::uint8_t* data, std::size_t size)
{
    Sequence s;
    if (size >= 1)
        s.kind = static_cast<Kind>(data[0] % 4);
    if (size >= 2)
        s.recordsPerFile = 2 + data[1] % 4;
    for (std::size_t at = 2; at + 1 < size && s.events.size() < MAX_EVENTS; at += 2)
        s.events.push_back({WEIGHTED_OPS[data[at] % std::size(WEIGHTED_OPS)], data[at + 1]});
    return s;
}

// The way back from DecodeSequence for 2 to 5 records a file. The bytes may differ from those
// decoded, but they decode to the same sequence.
std::vector<std::uint8_t> EncodeSequence(const Sequence& sequence)
{
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(sequence.kind),
                                       static_cast<std::uint8_t>(std::max(sequence.recordsPerFile - 2, 0))};
    for (std::size_t i = 0; i < sequence.events.size() && i < MAX_EVENTS; ++i) {
        const Event& e = sequence.events[i];
        // Takes the op's first place in the table: a BURST is always 8. An op missing from the
        // table would get 46, which decodes as a RECORD, so a new op needs an entry there.
        // Reordering the table changes what stored bytes and seeds mean.
        const auto at = std::find(std::begin(WEIGHTED_OPS), std::end(WEIGHTED_OPS), e.op);
        bytes.push_back(static_cast<std::uint8_t>(at - std::begin(WEIGHTED_OPS)));
        bytes.push_back(e.arg);
    }
    return bytes;
}

// The seed alone decides everything: 10 to 40 events with random bytes, run through DecodeSequence
// so that generated and stored sequences obey the same rules.
Sequence GenerateSequence(std::uint64_t seed)
{
    std::uint64_t state = seed;
    const std::size_t events = 10 + SplitMix(state) % 31;
    std::vector<std::uint8_t> bytes(2 + 2 * events);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(SplitMix(state) >> 56);
    // Overrides the random byte, so that any four seeds in a row cover the four kinds.
    bytes[0] = static_cast<std::uint8_t>(seed % 4);
    return DecodeSequence(bytes.data(), bytes.size());
}

// Numbers the events from 1, as CheckDescriptors does, so that a failure can be found in the list.
std::string Describe(const Sequence& sequence)
{
    std::string text = std::string(KindName(sequence.kind)) + ", " + std::to_string(sequence.recordsPerFile) +
                       " records a file:\n";
    for (std::size_t i = 0; i < sequence.events.size(); ++i) {
        const Event& e = sequence.events[i];
        text += "  " + std::to_string(i + 1) + ". " + OpName(e.op) + ArgText(sequence.kind, e) + "\n";
    }
    return text + "  then the close and the reader's last step\n";
}

// A new Driver for each run gives it a new clock, model and set of writers and readers; only the
// folder comes from outside.
std::string RunSequence(const Sequence& sequence, const RecordingFolder& folder)
{
    Driver driver(sequence, folder);
    return driver.Run();
}

} // namespace testsupport::recording
