#pragma once
// A recording file: opened so that other threads may read and write it at the
// same time, with a maximum size for the writers that roll over. Every write
// reaches the file (and so any reader) before Write returns.

#include "core/RecordLoss.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>

// Open flags of FileOpenMode, as the program's option records carry them.
constexpr UINT FOM_READ = 1;
constexpr UINT FOM_WRITE = 2;
constexpr UINT FOM_APPEND = 8;
constexpr UINT FOM_BINARY = 32;

struct FileOpenMode {
    UINT nOpenFlags = 0;
    UINT nSpare = 0; // carried along, not interpreted
    UINT nMaxFileSize = 0;
};

class CKvFile {
public:
    CKvFile();
    virtual ~CKvFile();
    CKvFile(const CKvFile&) = delete;
    CKvFile& operator=(const CKvFile&) = delete;

    virtual std::string GetName() const;
    // Write alone truncates, write with append (or append alone) appends,
    // read alone needs an existing file, read and write update one in place.
    virtual bool Open(const char* name, const FileOpenMode& mode);
    virtual bool Open(const std::string& name, const FileOpenMode& mode);
    // A writer first looks whether its name still leads to the file: the
    // records written since its last look went with a file taken away.
    virtual void Close();
    // Clears a failed state first; reads up to `count` bytes and returns how
    // many came. A short read sets the end-of-file and failed states.
    virtual int Read(void* buffer, int count);
    // False for a negative count. In the failed state it clears that state
    // and returns false without writing; the next call writes normally.
    // Each call writes one record: a failed or short write at the end of the
    // file (a full disk) cuts the file back to where the record began, so
    // that the file holds only whole records and the next one starts clean.
    // A record written to a file that its name no longer leads to fails too,
    // and the next write opens the name again (appending), as does a write
    // of a writer whose file was closed. After a pause the name is looked at
    // before the write as well, so that the record in hand goes to the file
    // at the name.
    virtual bool Write(const void* buffer, int count);
    // Write for bytes that hold `records` records of the file (the lines of
    // a text file), which are lost together when the write fails. 0 for
    // bytes that only end a record begun by an earlier write.
    bool WriteRecords(const void* buffer, int count, int records);
    virtual bool IsEof() const;
    // Moves by n bytes (back for n < 0); false, at the end or at 0, when n
    // reaches past the size on disk or before the start.
    virtual bool Seek(std::int64_t n);

    // Makes later writes append to the file named by GetName(), reopening it
    // when that name no longer leads to the open file. True unless failed.
    bool Flush();
    bool Fail() const;
    void ClearState() { m_state = 0; }
    bool IsOpen() const { return m_fd >= 0; }
    bool SeekTo(std::int64_t position);
    bool SeekFromEnd(std::int64_t n);
    // The read position; -1 when no file is open.
    std::int64_t Tell() const { return m_fd >= 0 ? m_pos : -1; }
    // Size on disk of the file at GetName(); 0 when there is none.
    std::int64_t GetFileSize() const;
    FileOpenMode GetOpenMode() const { return {m_nOpenFlags, m_nSpare, m_nMaxFileSize}; }
    UINT GetMaxFileSize() const { return m_nMaxFileSize; }
    bool IsWritable() const { return (m_nOpenFlags & (FOM_WRITE | FOM_APPEND)) != 0; }
    // Counts the successful opens, so that readers notice a change of file.
    std::uint64_t GetOpenCount() const { return m_nOpenCount; }
    // Records lost since the last one written, across reopenings.
    int GetUnwrittenRecords() const { return m_loss.Unwritten(); }
    // What the owner has to tell of lost records since it last asked, in
    // order: a run of losses begun, a run ended by a record written, and,
    // `closedForGood` (after the last Close, no later write will tell it),
    // the run still on.
    CRecordLoss::News TakeLossNews(bool closedForGood = false);

    static bool FileExists(const std::string& path);
    // Size on disk of the regular file at `path`; -1 when there is none (a
    // folder or a pipe holds no recording).
    static std::int64_t FileSizeOf(const std::string& path);

protected:
    UINT m_nOpenFlags = 0;
    UINT m_nSpare = 0;
    UINT m_nMaxFileSize = 0;
    std::string m_strPath;

protected:
    // The two files a recording object can mean: the one it holds open (0
    // when none, or a folder), whose bytes it reads and writes, and the one
    // at its name (-1 when none), which may be another by now.
    std::int64_t HeldFileSize() const;
    std::int64_t NameFileSize() const { return FileSizeOf(GetName()); }
    // Size of the held file as this object's own writes left it, for the
    // only writer of a file; the held file's size when it is not known (a
    // file opened for reading and writing in place).
    std::int64_t WrittenFileSize() const;
    // Flush right after a write that succeeded: the write has just found
    // the name leading to the held file, so once it appends there is
    // nothing more to ask the system.
    bool FlushOwnFile();
    // Whether the name leads to a file other than the held one (the held
    // one removed or moved away, and another made at the name); false
    // without a held file or a file at the name, and, unless `now`, when
    // the name was looked at very recently.
    bool NameLeadsToAnotherFile(bool now = false);
    // For a reader whose file was made again at its name: opens the regular
    // file found there in place of the held one, the held file kept when it
    // does not open (REFUSED). A copy of the held file put back (a folder
    // moved away and copied back) is read on from `place`, since its bytes
    // before it are the ones read already, and not yet followed while it is
    // shorter than that (WAITING); a copy that parts from the held file
    // before `place` is read on from SharedRecordEnd; any other file from
    // its start.
    enum class Follow { FOLLOWED, WAITING, REFUSED };
    Follow FollowName(std::int64_t place);
    // For FollowName: where, in the held file, the last whole record ends
    // that lies within its first `common` bytes. 0 when the records are not
    // known: the other file is then read from its start.
    virtual std::int64_t SharedRecordEnd(std::int64_t common);
    // A write of `records` records failed, or was refused before it began
    // (no file to reach, no next file to move to): they are lost from the
    // file at the name.
    void CountFailedWrite(int records);
    // Fills the read-ahead from the read position, so that the next Read
    // takes those bytes without asking the system again; the end of the
    // bytes held, the read position when none came, -1 without a file.
    std::int64_t ReadAhead();

private:
    enum : unsigned { STATE_EOF = 1, STATE_FAIL = 2, STATE_BAD = 4 };
    static constexpr int READ_BUFFER_SIZE = 64 * 1024;

    bool OpenPath(const std::string& path, UINT flags);
    // Puts the open descriptor `fd` in place of the held file, which is
    // closed; reading starts at `pos`, or at the end for an appending mode.
    void Adopt(int fd, int posixFlags, UINT flags, std::int64_t pos = 0);
    // A write that began at `start` and put `done` bytes of a record into the
    // file failed: the file goes back to `start` when the record ended it.
    // True when the file ends at `start` now.
    bool CutBackTo(std::int64_t start, std::int64_t done);
    void DropReadBuffer() { m_bufLength = 0; }

    int m_fd = -1;
    bool m_append = false;
    unsigned m_state = 0;
    std::int64_t m_pos = 0;
    std::uint64_t m_nOpenCount = 0;
    // Size of the held file after this object's writes; -1 when not known.
    std::int64_t m_nOwnSize = -1;

    // Whether the name still leads to the held file is asked at most once
    // per interval however fast the records come; a write that finds a look
    // due looks on both sides of itself.
    static constexpr std::int64_t NAME_CHECK_INTERVAL_MS = 20;
    // A look found that GetName() no longer leads to the held file
    // (removed, moved or replaced), and the name has not opened since.
    bool m_bNameLost = false;
    // Since the name was last followed (an open, or a look that found the
    // held file there, at m_nNameLookedMs), whether a look was made.
    bool m_bNameLooked = false;
    std::int64_t m_nNameLookedMs = 0;

    enum class NameLink { NONE, OPEN_FILE, OTHER_FILE, UNKNOWN };
    // What GetName() leads to, seen from the held file: NONE without a held
    // file or when nothing is at the name; UNKNOWN when the name cannot be
    // looked at now (a folder without search permission, an I/O error),
    // which says nothing of the file.
    NameLink LinkOfName() const { return LinkOf(m_fd, GetName()); }
    // The same for the open descriptor `fd` and the name it was opened by.
    static NameLink LinkOf(int fd, const std::string& name);
    // The one rule for looking at the name: true, and the time noted, once
    // the interval has passed since the name was last followed or, with
    // `firstAfterOpen`, when no look was made since the open.
    bool LookDue(bool firstAfterOpen);
    // The name leads to the held file: nothing written is in doubt.
    // `looked`: it was just seen to, so the next look waits its interval.
    void FoundAtName(bool looked);
    // Looks at the name (when due, or `now`): true while it leads to the
    // held file. Otherwise the name is lost, the records in doubt are lost,
    // and false when there were any.
    bool ConfirmAtName(bool now);
    // Opens GetName() again for appending; the held file is kept when that
    // fails.
    bool ReopenName();

    CRecordLoss m_loss;
    // A writer's file closed with records in doubt that its look could not
    // settle (no search permission), held aside with its name until then.
    int m_nDoubtFd = -1;
    std::string m_strDoubtName;
    // Before the next open: records in doubt in the file closed so are kept
    // when its name still leads to it and lost with it otherwise; while the
    // name cannot be looked at they wait, unless `forGood`.
    void SettleClosedInDoubt(bool forGood);
    // Read-ahead: the bytes of the file from m_bufStart on.
    std::unique_ptr<BYTE[]> m_buffer;
    std::int64_t m_bufStart = 0;
    int m_bufLength = 0;
};
