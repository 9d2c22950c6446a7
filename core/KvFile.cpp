#include "core/KvFile.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

} // namespace

CKvFile::CKvFile() = default;

CKvFile::~CKvFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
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
    return OpenPath(name, m_nOpenFlags);
}

bool CKvFile::OpenPath(const std::string& path, UINT flags)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    DropReadBuffer();
    m_pos = 0;
    m_nOwnSize = -1;
    const int posixFlags = PosixFlags(flags);
    if (posixFlags < 0 || path.empty()) {
        m_state = STATE_FAIL;
        return false;
    }
    int fd;
    if ((posixFlags & O_ACCMODE) != O_RDONLY) {
        // Writes go only to a regular file, opened without waiting: a pipe at
        // the name (the next file of a sequence, say) would hold the writer's
        // thread in its open until a reader came.
        fd = OpenRegularFileDescriptor(path, posixFlags);
    } else {
        do
            fd = ::open(path.c_str(), posixFlags | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        m_state = STATE_FAIL;
        return false;
    }
    m_fd = fd;
    m_append = (posixFlags & O_APPEND) != 0;
    m_state = 0;
    ++m_nOpenCount;
    m_nOwnSize = (posixFlags & O_TRUNC) ? 0 : -1;
    if (m_append || (flags & FLAG_AT_END)) {
        m_pos = OpenFileSize();
        m_nOwnSize = m_pos;
    }
    return true;
}

void CKvFile::Close()
{
    if (m_fd < 0)
        return;
    if (::close(m_fd) != 0 && errno != EINTR)
        m_state |= STATE_FAIL;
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
    m_nUnwritten += std::max(records, 0);
    ++m_nFailedWrites;
}

bool CKvFile::WriteRecords(const void* buffer, int count, int records)
{
    if (count < 0)
        return false;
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
        if (CutBackTo(m_append ? OpenFileSize() - done : startPos, done))
            m_state = 0;
        CountFailedWrite(records);
        return false;
    }
    if (m_nOwnSize >= 0)
        m_nOwnSize = m_append ? m_nOwnSize + done : std::max(m_nOwnSize, m_pos);
    if (m_nUnwritten > 0) {
        m_nLostBeforeResume = m_nUnwritten;
        m_nUnwritten = 0;
    }
    m_nFailedWrites = 0;
    return true;
}

bool CKvFile::CutBackTo(std::int64_t start, std::int64_t done)
{
    // Only a record that ended the file is cut: bytes after it belong to
    // another writer.
    const bool cut = start >= 0 && OpenFileSize() == start + done && (done == 0 || ::ftruncate(m_fd, start) == 0);
    const std::int64_t end = cut ? start : start + done;
    if (!m_append)
        m_pos = end;
    if (m_nOwnSize >= 0)
        m_nOwnSize = m_append ? (cut ? start : m_nOwnSize + done) : std::max(m_nOwnSize, end);
    return cut;
}

int CKvFile::TakeRecordsLostBeforeResume()
{
    const int lost = m_nLostBeforeResume;
    m_nLostBeforeResume = 0;
    return lost;
}

bool CKvFile::Flush()
{
    // Writes go straight to the file, so nothing waits in a buffer; what
    // remains is to follow the name to the file it now names.
    const std::string name = GetName();
    struct stat byName{}, byHandle{};
    const bool same = m_fd >= 0 && ::stat(name.c_str(), &byName) == 0 && ::fstat(m_fd, &byHandle) == 0 &&
                      byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
    if (!same) {
        if (m_fd >= 0 && ::close(m_fd) != 0 && errno != EINTR)
            m_state |= STATE_FAIL;
        m_fd = -1;
        if (!OpenPath(name, m_nOpenFlags | FOM_APPEND))
            return false;
        m_state = 0;
        return true;
    }
    if (!m_append) {
        const int fl = ::fcntl(m_fd, F_GETFL);
        if (fl < 0 || ::fcntl(m_fd, F_SETFL, fl | O_APPEND) < 0) {
            m_state |= STATE_FAIL;
            return false;
        }
        m_append = true;
        m_pos = OpenFileSize();
        m_nOwnSize = m_pos;
    }
    m_state = 0;
    return true;
}

bool CKvFile::FlushOwnFile()
{
    if (m_fd < 0 || !m_append)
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
        const std::int64_t size = OpenFileSize();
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
    const std::int64_t size = OpenFileSize();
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
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

std::int64_t CKvFile::OpenFileSize() const
{
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

std::int64_t CKvFile::WrittenFileSize() const
{
    return (m_fd >= 0 && m_nOwnSize >= 0) ? m_nOwnSize : OpenFileSize();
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
