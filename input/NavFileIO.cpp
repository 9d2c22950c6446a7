/*
 * Supplies CNavIO's framing with bytes from a file sequence, and drops a partly framed record when
 * reading resumes in another file or at another offset.
 */
#include "input/NavFileIO.h"

#include <utility>

CNavFileIO::CNavFileIO() = default;

CNavFileIO::~CNavFileIO() = default;

bool CNavFileIO::Fail()
{
    return CKvFile::Fail();
}

void CNavFileIO::ClearError()
{
    ClearState();
}

int CNavFileIO::NotGood()
{
    return (IsEof() ? 1 : 0) | (CKvFile::Fail() ? 2 : 0);
}

int CNavFileIO::Read(void* buffer, int count)
{
    if (GetOpenCount() != m_nReadOpenCount) {
        std::string name = GetName();
        // The position counts too: the same name reopened elsewhere would splice unrelated bytes
        // into the frame.
        if (name != m_strReadFile || Tell() != m_nReadEnd)
            ResetHunt();
        m_strReadFile = std::move(name);
        m_nReadOpenCount = GetOpenCount();
    }
    const int got = CSequencingFile::Read(buffer, count);
    m_nReadEnd = Tell();
    return got;
}

bool CNavFileIO::Write(const void* buffer, int count)
{
    return CSequencingFile::Write(buffer, count);
}

bool CNavFileIO::Flush()
{
    return CKvFile::Flush();
}

bool CNavFileIO::IsReady()
{
    return CSequencingFile::IsReady();
}

bool CNavFileIO::IsFull()
{
    return IsRollOver() && IsFullAfterRollOver();
}

std::int64_t CNavFileIO::SharedRecordEnd(std::int64_t common)
{
    // Integer division drops a trailing partial record: 250 common bytes give 250 / 98 = 2
    // records, so 196.
    return common / NavFileRecord::SIZE * NavFileRecord::SIZE;
}

int CNavFileIO::GetRecordSize()
{
    return NavFileRecord::SIZE;
}
