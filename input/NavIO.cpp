#include "input/NavIO.h"

#include <cstring>
#include <span>

CNavIO::CNavIO() = default;

CNavIO::~CNavIO() = default;

bool CNavIO::Hunt(BYTE byte)
{
    m_frame[m_wCount++] = byte;
    if (NavFileRecord::CanStartRecord(std::span<const BYTE>(m_frame, m_wCount))) {
        if (m_wCount < NavFileRecord::SIZE)
            return false;
        NavFileRecord record;
        NavFileRecord::Read(m_frame, record);
        m_nav.GetNavBlock() = record.body;
        m_nav.MarkPresent();
        m_wCount = 0;
        return true;
    }
    // A false start or a damaged record: a record may still begin at any of
    // its later bytes, so hunt on from the byte after its first.
    WORD skip = 1;
    while (skip < m_wCount
           && !NavFileRecord::CanStartRecord(std::span<const BYTE>(m_frame + skip, m_wCount - skip)))
        ++skip;
    std::memmove(m_frame, m_frame + skip, m_wCount - skip);
    m_wCount = static_cast<WORD>(m_wCount - skip);
    return false;
}

bool CNavIO::ReadRecord()
{
    if (!IsReady())
        return false;
    for (;;) {
        if (Fail())
            ClearError();
        BYTE byte;
        if (Read(&byte, 1) != 1) {
            // The end of what has been written: the frame waits for the rest.
            ClearError();
            if (!IsReady() || Read(&byte, 1) != 1)
                return false;
        }
        if (Hunt(byte))
            return true;
    }
}

bool CNavIO::WriteRecord()
{
    if (IsFull())
        return false;
    NavFileRecord record;
    record.body = m_nav.GetNavBlock();
    BYTE bytes[NavFileRecord::SIZE];
    record.Write(bytes);
    // In one write, so that a reader never meets half a record from a sound
    // write.
    if (!Write(bytes, NavFileRecord::SIZE))
        return false;
    return Flush();
}
