#include "core/KvFile.h"

#include "platform/Clock.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr UINT FLAG_AT_END = 4;   // position at the end after opening
constexpr UINT FLAG_TRUNCATE = 16;

// The open(2) flags of a mode, as a stream library would map them; -1 for a
// combination that opens nothing.
int PosixFlags(UINT flags)
{
    const UINT mode = flags & (FOM_READ | FOM_WRITE | FOM_APPEND | FLAG_TRUNCATE);
    switch (mode) {
    case FOM_WRITE:
    case FOM_WRITE | FLAG_TRUNCATE:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case FOM_WRITE | FOM_APPEND:
    case FOM_APPEND:
        return O_WRONLY | O_CREAT | O_APPEND;
    case FOM_READ:
        return O_RDONLY;
    case FOM_READ | FOM_WRITE:
        return O_RDWR;
    case FOM_READ | FOM_WRITE | FLAG_TRUNCATE:
        return O_RDWR | O_CREAT | O_TRUNC;
    case FOM_READ | FOM_WRITE | FOM_APPEND:
    case FOM_READ | FOM_APPEND:
        return O_RDWR | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

// Read ends of recordings, of files played back and of simulation inputs,
// all opened by name: a pipe at the name would hold the reader's thread in
// its open and a device's bytes need not end, so only a regular file is
// read. A folder opens too, as a stream library's would; its reads fail.
int OpenForReading(const std::string& path)
{
    const int fd = OpenRegularFileDescriptor(path, O_RDONLY);
    if (fd >= 0)
        return fd;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

CKvFile::CKvFile() = default;

CKvFile::~CKvFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_nDoubtFd >= 0)
        ::close(m_nDoubtFd);
}

std::string CKvFile::GetName() const
{
    return m_strPath;
}

bool CKvFile::Open(const char* name, const FileOpenMode& mode)
{
    return Open(std::string(name ? name : ""), mode);
}

bool CKvFile::Open(const std::string& name, const FileOpenMode& mode)
{
    m_strPath = name;
    m_nOpenFlags = mode.nOpenFlags;
    m_nSpare = mode.nSpare;
    m_nMaxFileSize = mode.nMaxFileSize;
    if (!OpenPath(name, m_nOpenFlags))
        return false;
    FoundAtName(false);
    return true;
}

namespace {

// Writes go only to a regular file, opened without waiting: a pipe at the
// name (the next file of a sequence, say) would hold the writer's thread in
// its open until a reader came.
int OpenDescriptor(const std::string& path, int posixFlags)
{
    if (posixFlags < 0 || path.empty())
        return -1;
    if ((posixFlags & O_ACCMODE) != O_RDONLY)
        return OpenRegularFileDescriptor(path, posixFlags);
    return OpenForReading(path);
}

} // namespace

bool CKvFile::OpenPath(const std::string& path, UINT flags)
{
    SettleClosedInDoubt(false);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    DropReadBuffer();
    m_pos = 0;
    m_nOwnSize = -1;
    const int posixFlags = PosixFlags(flags);
    const int fd = OpenDescriptor(path, posixFlags);
    if (fd < 0) {
        m_state = STATE_FAIL;
        return false;
    }
    Adopt(fd, posixFlags, flags);
    return true;
}

void CKvFile::Adopt(int fd, int posixFlags, UINT flags, std::int64_t pos)
{
    if (m_fd >= 0)
        ::close(m_fd);
    DropReadBuffer();
    m_fd = fd;
    m_append = (posixFlags & O_APPEND) != 0;
    m_state = 0;
    ++m_nOpenCount;
    m_pos = pos;
    m_nOwnSize = (posixFlags & O_TRUNC) ? 0 : -1;
    if (m_append || (flags & FLAG_AT_END)) {
        m_pos = HeldFileSize();
        m_nOwnSize = m_pos;
    }
}

void CKvFile::Close()
{
    if (m_fd < 0)
        return;
    // Records written since the last look went with a file taken away before
    // the close: they count as not written.
    if (m_loss.InDoubt() > 0 && !m_bNameLost && IsWritable())
        ConfirmAtName(true);
    // The look could not tell (the folder closed to the writer for a while):
    // the file is kept aside, so that the next open settles them by whether
    // the name still leads to it.
    if (m_loss.InDoubt() > 0 && IsWritable()) {
        SettleClosedInDoubt(true);
        m_nDoubtFd = std::exchange(m_fd, -1);
        m_strDoubtName = GetName();
    } else if (::close(m_fd) != 0 && errno != EINTR) {
        m_state |= STATE_FAIL;
    }
    m_fd = -1;
    m_nOwnSize = -1;
    DropReadBuffer();
}

int CKvFile::Read(void* buffer, int count)
{
    m_state &= ~(STATE_EOF | STATE_FAIL | STATE_BAD);
    if (m_fd < 0) {
        m_state |= STATE_FAIL;
        return 0;
    }
    if (count <= 0 || !buffer)
        return 0;
    BYTE* out = static_cast<BYTE*>(buffer);
    int got = 0;
    while (got < count) {
        if (m_bufLength > 0 && m_pos >= m_bufStart && m_pos < m_bufStart + m_bufLength) {
            const int offset = static_cast<int>(m_pos - m_bufStart);
            const int n = std::min(count - got, m_bufLength - offset);
            std::memcpy(out + got, m_buffer.get() + offset, n);
            got += n;
            m_pos += n;
            continue;
        }
        const int wanted = count - got;
        ssize_t n;
        if (wanted >= READ_BUFFER_SIZE) {
            n = ::pread(m_fd, out + got, wanted, m_pos);
            if (n > 0) {
                got += static_cast<int>(n);
                m_pos += n;
            }
        } else {
            if (!m_buffer)
                m_buffer.reset(new BYTE[READ_BUFFER_SIZE]);
            DropReadBuffer();
            n = ::pread(m_fd, m_buffer.get(), READ_BUFFER_SIZE, m_pos);
            if (n > 0) {
                m_bufStart = m_pos;
                m_bufLength = static_cast<int>(n);
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_state |= STATE_FAIL | STATE_BAD;
            break;
        }
        if (n == 0) {
            m_state |= STATE_EOF | STATE_FAIL;
            break;
        }
    }
    return got;
}

bool CKvFile::Write(const void* buffer, int count)
{
    return WriteRecords(buffer, count, 1);
}

void CKvFile::CountFailedWrite(int records)
{
    m_loss.Lost(records, GetName());
}

CRecordLoss::News CKvFile::TakeLossNews(bool closedForGood)
{
    if (closedForGood) {
        SettleClosedInDoubt(true);
        m_loss.Closed();
    }
    return m_loss.TakeNews();
}

bool CKvFile::WriteRecords(const void* buffer, int count, int records)
{
    if (count < 0)
        return false;
    // After a pause (the writer idle while its folder was gone, say) the
    // name is looked at before the write, so that the record in hand goes
    // to the file at the name rather than into one taken away.
    const bool lookBefore = m_fd >= 0 && !m_bNameLost && LookDue(false);
    if (lookBefore)
        ConfirmAtName(true);
    // A file taken away under the writer is made again at its name, once its
    // folder is there; so is one it lost on the way to its next file.
    const bool lostFile = m_fd < 0 && m_nOpenCount > 0 && IsWritable();
    if ((m_bNameLost || lostFile) && !ReopenName()) {
        m_state = 0;
        CountFailedWrite(records);
        return false;
    }
    // Records refused here are lost as much as those the disk would not take.
    if (Fail()) {
        m_state = 0;
        CountFailedWrite(records);
        return false;
    }
    if (m_fd < 0) {
        m_state |= STATE_BAD;
        CountFailedWrite(records);
        return false;
    }
    DropReadBuffer();
    const BYTE* in = static_cast<const BYTE*>(buffer);
    const std::int64_t startPos = m_pos;
    int done = 0;
    while (done < count) {
        const ssize_t n = m_append ? ::write(m_fd, in + done, count - done) : ::pwrite(m_fd, in + done, count - done, m_pos);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_state |= STATE_BAD;
            break;
        }
        if (n == 0) {
            // Nothing taken and no error: no room, as a full disk.
            m_state |= STATE_BAD;
            break;
        }
        done += static_cast<int>(n);
        m_pos += n;
    }
    if (Fail()) {
        // Appending, the record began where the file ended before it. Once
        // the file is whole again, the next record is written normally.
        if (CutBackTo(m_append ? HeldFileSize() - done : startPos, done))
            m_state = 0;
        CountFailedWrite(records);
        return false;
    }
    // The bytes are in the held file even when the look after them finds it
    // taken away: the size the writer knows stays the held file's.
    if (m_nOwnSize >= 0)
        m_nOwnSize = m_append ? m_nOwnSize + done : std::max(m_nOwnSize, m_pos);
    m_loss.WrittenInDoubt(std::max(records, 1));
    if (!ConfirmAtName(lookBefore))
        return false;
    m_loss.Written();
    return true;
}

bool CKvFile::CutBackTo(std::int64_t start, std::int64_t done)
{
    // Only a record that ended the file is cut: bytes after it belong to
    // another writer.
    const bool cut = start >= 0 && HeldFileSize() == start + done && (done == 0 || ::ftruncate(m_fd, start) == 0);
    const std::int64_t end = cut ? start : start + done;
    if (!m_append)
        m_pos = end;
    if (m_nOwnSize >= 0)
        m_nOwnSize = m_append ? (cut ? start : m_nOwnSize + done) : std::max(m_nOwnSize, end);
    return cut;
}

CKvFile::NameLink CKvFile::LinkOf(int fd, const std::string& name)
{
    struct stat byHandle{}, byName{};
    if (fd < 0)
        return NameLink::NONE;
    if (::fstat(fd, &byHandle) != 0)
        return NameLink::UNKNOWN;
    if (::stat(name.c_str(), &byName) != 0) {
        // Only a name that is no longer there tells that the file went; a
        // folder closed to the writer for a while or a failing disk does not.
        return errno == ENOENT || errno == ENOTDIR ? NameLink::NONE : NameLink::UNKNOWN;
    }
    if (byHandle.st_nlink == 0 || byName.st_dev != byHandle.st_dev || byName.st_ino != byHandle.st_ino)
        return NameLink::OTHER_FILE;
    return NameLink::OPEN_FILE;
}

void CKvFile::SettleClosedInDoubt(bool forGood)
{
    if (m_nDoubtFd < 0)
        return;
    const NameLink link = LinkOf(m_nDoubtFd, m_strDoubtName);
    // A name that still cannot be looked at decides nothing: they wait, or,
    // closed for good, stay in doubt as they would in a file still open.
    if (link == NameLink::UNKNOWN && !forGood)
        return;
    if (link == NameLink::OPEN_FILE)
        m_loss.Kept();
    else if (link != NameLink::UNKNOWN)
        m_loss.InDoubtLost(m_strDoubtName);
    ::close(m_nDoubtFd);
    m_nDoubtFd = -1;
}

bool CKvFile::LookDue(bool firstAfterOpen)
{
    // Each look costs the system two calls; records that come faster than
    // the interval are looked after together. Right after an open the name
    // has just been followed: the first write looks after itself.
    const std::int64_t now = GetClock().MonotonicMs();
    if (!(firstAfterOpen && !m_bNameLooked) && now - m_nNameLookedMs < NAME_CHECK_INTERVAL_MS)
        return false;
    m_bNameLooked = true;
    m_nNameLookedMs = now;
    return true;
}

void CKvFile::FoundAtName(bool looked)
{
    m_bNameLost = false;
    m_loss.Kept();
    m_bNameLooked = looked;
    m_nNameLookedMs = GetClock().MonotonicMs();
}

bool CKvFile::ConfirmAtName(bool now)
{
    if (!now && !LookDue(true))
        return true;
    const NameLink link = LinkOfName();
    if (link == NameLink::OPEN_FILE) {
        FoundAtName(true);
        return true;
    }
    // Nothing known of the file: the writer writes on into it, and what it
    // wrote stays in doubt until a later look.
    if (link == NameLink::UNKNOWN)
        return true;
    // Removed or moved away, the file no longer holds a recording: what
    // went into it since it was last seen at its name is lost with it.
    m_bNameLost = true;
    return !m_loss.InDoubtLost(GetName());
}

bool CKvFile::NameLeadsToAnotherFile(bool now)
{
    return (now || LookDue(true)) && LinkOfName() == NameLink::OTHER_FILE;
}

bool CKvFile::ReopenName()
{
    // The held file stays until the name opens, so that the writer's owner
    // never takes it for closed.
    const UINT flags = m_nOpenFlags | FOM_APPEND;
    const int posixFlags = PosixFlags(flags);
    SettleClosedInDoubt(false);
    const int fd = OpenDescriptor(GetName(), posixFlags);
    if (fd < 0) {
        m_bNameLost = true;
        return false;
    }
    Adopt(fd, posixFlags, flags);
    FoundAtName(false);
    return true;
}

namespace {

ssize_t ReadAt(int fd, BYTE* buffer, std::size_t count, std::int64_t at)
{
    ssize_t n;
    do
        n = ::pread(fd, buffer, count, at);
    while (n < 0 && errno == EINTR);
    return n;
}

// How many of the first `length` bytes of the two open files are the same,
// as far as both hold them.
std::int64_t CommonFirstBytes(int a, int b, std::int64_t length)
{
    constexpr std::size_t CHUNK = 64 * 1024;
    std::vector<BYTE> first(CHUNK), second(CHUNK);
    std::int64_t at = 0;
    while (at < length) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(CHUNK, length - at));
        const ssize_t n = ReadAt(a, first.data(), wanted, at);
        const ssize_t m = n > 0 ? ReadAt(b, second.data(), static_cast<std::size_t>(n), at) : 0;
        if (m <= 0)
            break;
        const auto same = static_cast<std::int64_t>(
            std::mismatch(first.begin(), first.begin() + m, second.begin()).first - first.begin());
        at += same;
        if (same < m)
            break;
    }
    return at;
}

std::int64_t SizeOfDescriptor(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

} // namespace

CKvFile::Follow CKvFile::FollowName(std::int64_t place)
{
    // Only a regular file is followed: a folder or a pipe put at the name
    // is no recording, and the reader waits for the file to come back.
    const int posixFlags = PosixFlags(m_nOpenFlags);
    const int fd = posixFlags < 0 ? -1 : OpenRegularFileDescriptor(GetName(), posixFlags);
    if (fd < 0)
        return Follow::REFUSED;
    std::int64_t from = 0;
    if (m_fd >= 0 && place > 0) {
        // A copy of the held file put back holds the bytes read so far: it is
        // read on from the place, and waited for while it is still shorter.
        // One the writer went on in after bytes only the held file got (in
        // doubt, lost with it) is read on after the last record both hold.
        const std::int64_t common = CommonFirstBytes(m_fd, fd, place);
        if (common == place) {
            from = place;
        } else if (common > 0 && common == SizeOfDescriptor(fd)) {
            ::close(fd);
            return Follow::WAITING;
        } else if (common > 0) {
            from = SharedRecordEnd(common);
        }
    }
    Adopt(fd, posixFlags, m_nOpenFlags, from);
    FoundAtName(false);
    return Follow::FOLLOWED;
}

std::int64_t CKvFile::SharedRecordEnd(std::int64_t)
{
    return 0;
}

bool CKvFile::Flush()
{
    // Writes go straight to the file, so nothing waits in a buffer; what
    // remains is to follow the name to the file it now names. Records lost
    // in a file taken away fail the flush, even once the name leads to a
    // new file.
    bool kept = true;
    if (m_fd >= 0 && !m_bNameLost)
        kept = ConfirmAtName(true);
    if (m_fd < 0 || m_bNameLost)
        return ReopenName() && kept;
    if (!m_append) {
        const int fl = ::fcntl(m_fd, F_GETFL);
        if (fl < 0 || ::fcntl(m_fd, F_SETFL, fl | O_APPEND) < 0) {
            m_state |= STATE_FAIL;
            return false;
        }
        m_append = true;
        m_pos = HeldFileSize();
        m_nOwnSize = m_pos;
    }
    m_state = 0;
    return true;
}

bool CKvFile::FlushOwnFile()
{
    if (m_fd < 0 || !m_append || m_bNameLost)
        return Flush();
    m_state = 0;
    return true;
}

bool CKvFile::IsEof() const
{
    return (m_state & STATE_EOF) != 0;
}

bool CKvFile::Fail() const
{
    return (m_state & (STATE_FAIL | STATE_BAD)) != 0;
}

bool CKvFile::Seek(std::int64_t n)
{
    if (m_fd < 0) {
        m_state |= STATE_FAIL;
        return false;
    }
    DropReadBuffer();
    if (n >= 0) {
        const std::int64_t size = HeldFileSize();
        if (n > size - m_pos) {
            m_pos = std::max<std::int64_t>(size, 0);
            return false;
        }
    } else if (-n > m_pos) {
        m_pos = 0;
        return false;
    }
    m_state = 0;
    m_pos += n;
    return true;
}

bool CKvFile::SeekTo(std::int64_t position)
{
    if (position < 0)
        return false;
    if (m_fd < 0) {
        m_state |= STATE_FAIL;
        return false;
    }
    // A target inside the read-ahead keeps it: the ensemble reader steps back
    // a few bytes after every false start.
    if (position < m_bufStart || position >= m_bufStart + m_bufLength)
        DropReadBuffer();
    m_state &= ~STATE_EOF;
    m_pos = position;
    return true;
}

bool CKvFile::SeekFromEnd(std::int64_t n)
{
    if (n < 0)
        return false;
    if (m_fd < 0) {
        m_state |= STATE_FAIL;
        return false;
    }
    DropReadBuffer();
    const std::int64_t size = HeldFileSize();
    if (n > size) {
        m_state |= STATE_FAIL;
        return false;
    }
    m_state &= ~STATE_EOF;
    m_pos = size - n;
    return m_pos == GetFileSize() - n;
}

std::int64_t CKvFile::GetFileSize() const
{
    return std::max<std::int64_t>(FileSizeOf(GetName()), 0);
}

std::int64_t CKvFile::FileSizeOf(const std::string& path)
{
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

std::int64_t CKvFile::HeldFileSize() const
{
    return m_fd < 0 ? 0 : SizeOfDescriptor(m_fd);
}

std::int64_t CKvFile::WrittenFileSize() const
{
    return (m_fd >= 0 && m_nOwnSize >= 0) ? m_nOwnSize : HeldFileSize();
}

std::int64_t CKvFile::ReadAhead()
{
    if (m_fd < 0)
        return -1;
    if (m_bufLength > 0 && m_pos >= m_bufStart && m_pos < m_bufStart + m_bufLength)
        return m_bufStart + m_bufLength;
    if (!m_buffer)
        m_buffer.reset(new BYTE[READ_BUFFER_SIZE]);
    DropReadBuffer();
    ssize_t n;
    do
        n = ::pread(m_fd, m_buffer.get(), READ_BUFFER_SIZE, m_pos);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return m_pos;
    m_bufStart = m_pos;
    m_bufLength = static_cast<int>(n);
    return m_bufStart + m_bufLength;
}

bool CKvFile::FileExists(const std::string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
