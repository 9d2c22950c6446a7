#include "tests/support/recording/RecordingModel.h"

#include <algorithm>
#include <set>
#include <utility>

namespace testsupport::recording {

namespace {

constexpr std::int64_t LOOK_INTERVAL_MS = 20;

} // namespace

RecordingModel::RecordingModel(std::int64_t maxSize, std::int64_t reserve, bool flushAfterFirstWrite,
                               std::function<std::string(int)> pathOf)
    : m_max(maxSize), m_flushAfterFirstWrite(flushAfterFirstWrite), m_reserve(reserve), m_pathOf(std::move(pathOf))
{
}

std::string RecordingModel::LogLine(std::string_view message)
{
    std::string line(STAMP);
    line.append(message);
    line += '\n';
    return line;
}

std::string RecordingModel::LogNote(int lost)
{
    return LogLine(std::to_string(lost) + (lost == 1 ? " line of this log was" : " lines of this log were") +
                   " not written.");
}

// --- The folder ---

RecordingModel::Entry RecordingModel::At(int seq) const
{
    if (!m_folder)
        return Entry::NONE;
    const auto it = m_entries.find(seq);
    return it == m_entries.end() ? Entry::NONE : m_objects[static_cast<std::size_t>(it->second)].type;
}

const RecordingModel::Object* RecordingModel::FileAt(int seq) const
{
    if (At(seq) != Entry::FILE)
        return nullptr;
    return &m_objects[static_cast<std::size_t>(m_entries.at(seq))];
}

std::int64_t RecordingModel::SizeAt(int seq) const
{
    // Only a file holds records; a FIFO or a folder at the name holds none.
    return Searchable() && At(seq) == Entry::FILE ? static_cast<std::int64_t>(FileAt(seq)->bytes.size()) : 0;
}

int RecordingModel::NewObject(Entry type)
{
    m_objects.push_back(Object{type, {}, {}});
    return static_cast<int>(m_objects.size()) - 1;
}

void RecordingModel::Append(int object, const Record& record, bool counted)
{
    Object& o = Obj(object);
    if (counted)
        o.records.push_back({o.bytes.size(), record.bytes.size(), record.id});
    o.bytes += record.bytes;
}

void RecordingModel::Touch(int seq)
{
    if (m_moved == Moved::FILE && seq == m_movedSeq)
        m_movedPlaceTaken = true;
}

bool RecordingModel::RemoveFile()
{
    if (!FolderOpen() || At(m_seq) != Entry::FILE)
        return false;
    m_entries.erase(m_seq);
    return true;
}

bool RecordingModel::MoveFile()
{
    if (!FolderOpen() || At(m_seq) != Entry::FILE)
        return false;
    m_moved = Moved::FILE;
    m_movedFile = m_entries.at(m_seq);
    m_movedSeq = m_seq;
    m_movedEntries.clear();
    m_movedPlaceTaken = false;
    m_entries.erase(m_seq);
    return true;
}

bool RecordingModel::RemoveFolder()
{
    if (!FolderOpen())
        return false;
    m_folder = false;
    m_entries.clear();
    return true;
}

bool RecordingModel::MoveFolder()
{
    if (!FolderOpen())
        return false;
    m_moved = Moved::FOLDER;
    m_movedEntries = std::move(m_entries);
    m_entries.clear();
    m_movedFile = -1;
    m_movedSeq = -1;
    m_movedPlaceTaken = false;
    m_folder = false;
    return true;
}

int RecordingModel::CopyBackTarget() const
{
    if (m_movedPlaceTaken)
        return -1;
    if (m_moved == Moved::FILE)
        return FolderOpen() && At(m_movedSeq) == Entry::NONE ? m_movedSeq : -1;
    if (m_moved != Moved::FOLDER || m_folder)
        return -1;
    int last = -2;
    for (const auto& [seq, object] : m_movedEntries)
        if (ObjectOf(object).type == Entry::FILE)
            last = seq;
    return last;
}

std::int64_t RecordingModel::MovedSize(int seq) const
{
    const int object = m_moved == Moved::FILE ? m_movedFile : m_movedEntries.at(seq);
    return static_cast<std::int64_t>(ObjectOf(object).bytes.size());
}

void RecordingModel::CopyBack(int pieceSeq, std::int64_t pieceLength)
{
    // Once put back, the place is the recording's again: a later copy of
    // the moved thing would be an older state of it.
    m_movedPlaceTaken = true;
    const auto copy = [&](int seq, int source) {
        const Object from = ObjectOf(source);
        const int made = NewObject(from.type);
        Object& to = Obj(made);
        if (from.type == Entry::FILE) {
            const std::size_t length = seq == pieceSeq && pieceLength >= 0
                                           ? static_cast<std::size_t>(std::min<std::int64_t>(
                                                 pieceLength, static_cast<std::int64_t>(from.bytes.size())))
                                           : from.bytes.size();
            to.bytes = from.bytes.substr(0, length);
            for (const Placed& p : from.records)
                if (p.offset + p.length <= length)
                    to.records.push_back(p);
        }
        m_entries[seq] = made;
    };
    if (m_moved == Moved::FILE) {
        copy(m_movedSeq, m_movedFile);
    } else {
        m_folder = true;
        m_mode = 0755;
        for (const auto& [seq, object] : m_movedEntries)
            copy(seq, object);
    }
}

void RecordingModel::CopyRest(int pieceSeq)
{
    const int source = m_moved == Moved::FILE ? m_movedFile : m_movedEntries.at(pieceSeq);
    Object& to = Obj(m_entries.at(pieceSeq));
    to.bytes = ObjectOf(source).bytes;
    to.records = ObjectOf(source).records;
}

bool RecordingModel::MakeFolder()
{
    if (m_folder)
        return false;
    m_folder = true;
    m_mode = 0755;
    if (m_moved == Moved::FOLDER)
        m_movedPlaceTaken = true;
    return true;
}

bool RecordingModel::Lock(int mode)
{
    if (!FolderOpen())
        return false;
    m_mode = mode;
    return true;
}

bool RecordingModel::Unlock()
{
    if (!m_folder || m_mode == 0755)
        return false;
    m_mode = 0755;
    return true;
}

bool RecordingModel::PutAt(int seq, Entry type)
{
    const Entry there = At(seq);
    if (!FolderOpen() || (there != Entry::NONE && there != Entry::FILE))
        return false;
    m_entries[seq] = NewObject(type);
    Touch(seq);
    return true;
}

bool RecordingModel::ClearAt(int seq)
{
    const Entry there = At(seq);
    if (!FolderOpen() || (there != Entry::FIFO && there != Entry::FOLDER))
        return false;
    m_entries.erase(seq);
    return true;
}

// --- The writer ---

int RecordingModel::OpenAt(int seq, bool empty)
{
    // Before each open, whether or not it succeeds.
    SettleHeldAside();
    if (!Searchable())
        return -1;
    const auto it = m_entries.find(seq);
    if (it != m_entries.end()) {
        Object& o = Obj(it->second);
        if (o.type != Entry::FILE)
            return -1;
        if (empty) {
            o.bytes.clear();
            o.records.clear();
        }
        return it->second;
    }
    // A file is made only in a folder open for writing.
    if ((m_mode & 0200) == 0)
        return -1;
    const int made = NewObject(Entry::FILE);
    m_entries[seq] = made;
    Touch(seq);
    return made;
}

RecordingModel::Seen RecordingModel::LinkOf(int seq, int object) const
{
    if (!m_folder)
        return Seen::LOST;
    if (!Searchable())
        return Seen::UNKNOWN;
    const auto it = m_entries.find(seq);
    return it != m_entries.end() && it->second == object ? Seen::FOUND : Seen::LOST;
}

void RecordingModel::Adopt(int object, int seq, bool empty)
{
    m_openedEmpty = empty;
    m_inDoubt = 0;
    m_held = object;
    m_seq = seq;
    m_nameLost = false;
    m_lookedSinceOpen = false;
    m_lastLook = m_now;
}

RecordingModel::Seen RecordingModel::Look(bool byWrite)
{
    if (byWrite) {
        m_lastLook = m_now;
        m_lookedSinceOpen = true;
    }
    const Seen seen = LinkOf(m_seq, m_held);
    if (seen == Seen::FOUND) {
        m_inDoubt = 0;
        m_lastLook = m_now;
        m_lookedSinceOpen = true;
    } else if (seen == Seen::LOST) {
        m_nameLost = true;
        if (m_inDoubt > 0)
            Lose(m_inDoubt, m_seq);
        m_inDoubt = 0;
    }
    return seen;
}

void RecordingModel::SettleHeldAside()
{
    // Records still in doubt in a file closed without a look (a close that
    // could not see the name) are settled by what is at their name, once it
    // can be looked at.
    if (m_held >= 0 || m_inDoubt == 0)
        return;
    const Seen seen = LinkOf(m_seq, m_doubtObject);
    if (seen == Seen::LOST)
        Lose(m_inDoubt, m_seq);
    if (seen != Seen::UNKNOWN)
        m_inDoubt = 0;
}

void RecordingModel::CloseHeld()
{
    if (m_held >= 0 && m_inDoubt > 0 && !m_nameLost)
        Look(false);
    m_held = -1;
}

void RecordingModel::Lose(int records, int seq)
{
    if (!m_runOpen) {
        m_runOpen = true;
        m_run = LossRun{m_pathOf(seq), 0, false, m_closing};
    }
    m_run.lost += records;
}

void RecordingModel::Written()
{
    if (!m_runOpen)
        return;
    m_run.endedByWrite = true;
    m_runs.push_back(m_run);
    m_runOpen = false;
}

void RecordingModel::OpenAtStart()
{
    const int object = OpenAt(0, true);
    if (object >= 0) {
        m_opened = true;
        Adopt(object, 0, true);
    }
}

bool RecordingModel::Write(const std::vector<Record>& records)
{
    const int count = static_cast<int>(records.size());
    // A stage opens its first file at its first record.
    if (!m_opened) {
        const int object = OpenAt(0, true);
        if (object < 0) {
            Lose(count, 0);
            return false;
        }
        m_opened = true;
        Adopt(object, 0, true);
    }
    const std::int64_t size =
        m_held >= 0 ? static_cast<std::int64_t>(ObjectOf(m_held).bytes.size()) : SizeAt(m_seq);
    if (size >= m_max - m_reserve) {
        CloseHeld();
        const int next = OpenAt(m_seq + 1, true);
        if (next >= 0) {
            Adopt(next, m_seq + 1, true);
        } else {
            // The writer stays on its file and tries again at its next write.
            const int back = OpenAt(m_seq, false);
            if (back >= 0)
                Adopt(back, m_seq, false);
            Lose(count, m_seq);
            return false;
        }
    }
    bool lookedBefore = false;
    if (m_held >= 0 && !m_nameLost && m_now - m_lastLook >= LOOK_INTERVAL_MS) {
        Look(true);
        lookedBefore = true;
    }
    if (m_nameLost || m_held < 0) {
        const int object = OpenAt(m_seq, false);
        if (object < 0) {
            m_nameLost = true;
            Lose(count, m_seq);
            return false;
        }
        Adopt(object, m_seq, false);
    }
    std::int64_t bytes = 0;
    for (const Record& r : records)
        bytes += static_cast<std::int64_t>(r.bytes.size());
    if (m_limit >= 0 && static_cast<std::int64_t>(ObjectOf(m_held).bytes.size()) + bytes > m_limit) {
        Lose(count, m_seq);
        return false;
    }
    for (const Record& r : records)
        Append(m_held, r, true);
    m_inDoubt += count;
    m_doubtObject = m_held;
    if ((lookedBefore || !m_lookedSinceOpen) && Look(true) == Seen::LOST)
        return false;
    Written();
    // The ensemble writer flushes a file it opened empty once, after its
    // first record written there: from then on it appends.
    if (m_flushAfterFirstWrite && m_openedEmpty) {
        m_openedEmpty = false;
        Flush();
        return !m_runOpen;
    }
    return true;
}

void RecordingModel::Flush()
{
    if (m_held >= 0 && !m_nameLost)
        Look(false);
    if (m_held >= 0 && !m_nameLost)
        return;
    const int object = OpenAt(m_seq, false);
    if (object >= 0)
        Adopt(object, m_seq, false);
    else
        m_nameLost = true;
}

void RecordingModel::WriteLogLine(const Record& line, std::size_t messageLength)
{
    int object = OpenAt(m_seq, false);
    if (object < 0) {
        ++m_logLost;
        return;
    }
    if (static_cast<std::int64_t>(ObjectOf(object).bytes.size()) >=
        m_max - static_cast<std::int64_t>(messageLength)) {
        // The log's next file is appended to; when it cannot be opened the
        // line goes on in the current one.
        const int next = OpenAt(m_seq + 1, false);
        if (next >= 0) {
            object = next;
            ++m_seq;
        } else if ((object = OpenAt(m_seq, false)) < 0) {
            ++m_logLost;
            return;
        }
    }
    if (m_headerPending) {
        m_headerPending = false;
        Append(object, Record{0, std::string(LOG_HEADER)}, false);
    }
    Append(object, line, true);
    if (m_logLost > 0) {
        Append(object, Record{0, LogNote(m_logLost)}, false);
        m_logLost = 0;
    }
}

void RecordingModel::Close()
{
    m_closing = true;
    CloseHeld();
    SettleHeldAside();
    if (m_runOpen) {
        m_runs.push_back(m_run);
        m_runOpen = false;
    }
}

// --- The reader ---

void RecordingModel::ReaderOpen()
{
    // A reader opens a file or a folder at its first name; a FIFO it does
    // not open.
    if (m_readerSeq < 0 && Searchable() && (At(0) == Entry::FILE || At(0) == Entry::FOLDER)) {
        m_readerSeq = 0;
        m_readerOnFolder = At(0) == Entry::FOLDER;
    }
}

void RecordingModel::ReaderStep()
{
    ReaderOpen();
    if (m_readerSeq < 0)
        return;
    // A reader on a folder waits there until a file is made at its name, or,
    // as one whose file went before its first read, until the next file is
    // there: then it goes on to that one.
    if (m_readerOnFolder &&
        !(Searchable() && (At(m_readerSeq) == Entry::FILE || At(m_readerSeq + 1) == Entry::FILE)))
        return;
    m_readerOnFolder = false;
    // It reads its file to the end and goes on to the next file once that
    // is there.
    while (Searchable() && At(m_readerSeq + 1) == Entry::FILE) {
        std::set<int>& read = m_readerLeft[m_readerSeq];
        if (const Object* file = FileAt(m_readerSeq))
            for (const Placed& p : file->records)
                read.insert(p.id);
        ++m_readerSeq;
    }
}

std::vector<int> RecordingModel::Names() const
{
    std::set<int> names;
    for (const auto& [seq, object] : m_entries)
        names.insert(seq);
    return {names.begin(), names.end()};
}

std::vector<int> RecordingModel::RecordsForReader() const
{
    std::vector<int> ids;
    if (!m_folder)
        return ids;
    for (const auto& [seq, object] : m_entries) {
        if (seq > m_readerSeq || ObjectOf(object).type != Entry::FILE)
            continue;
        // A file the reader has left is finished for it: what a copy still
        // being made adds to it afterwards is not waited for.
        const auto left = m_readerLeft.find(seq);
        for (const Placed& p : ObjectOf(object).records)
            if (seq == m_readerSeq || (left != m_readerLeft.end() && left->second.count(p.id)))
                ids.push_back(p.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace testsupport::recording
