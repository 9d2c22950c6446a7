/*
 * Turns a byte stream into checked ensembles, with one state for each header byte and one for the
 * body. Push keeps the header bytes aside until the count is known, then copies them into a buffer
 * obtained from the CEns and writes later bytes straight there. The position carries over between
 * calls, so an ensemble needs the same CEns from its header to its last byte.
 */
#include "input/EnsFramer.h"

#include "core/Constants.h"
#include "core/Ens.h"
#include "platform/MessageBox.h"

#include <cstring>

void CEnsFramer::Reset()
{
    m_nState = 0;
    m_nWriteIndex = 0;
    m_nBytesMissing = 0;
    std::memset(m_header, 0, sizeof m_header);
}

CEnsFramer::Step CEnsFramer::Push(BYTE byte, CEns& ens)
{
    switch (m_nState) {
    case 0:
        ens.set_valid(false);
        if (byte != ENS_HEADER_ID)
            return Step::Hunting;
        m_header[0] = byte;
        m_nState = 1;
        return Step::HeaderStarted;
    case 1:
        if (byte != ENS_HEADER_ID) {
            m_nState = 0;
            return Step::Hunting;
        }
        m_header[1] = byte;
        m_nState = 2;
        return Step::Reading;
    case 2:
        m_header[2] = byte;
        m_nState = 3;
        return Step::Reading;
    case 3: {
        m_header[3] = byte;
        const int count = m_header[2] | (m_header[3] << 8);
        if (count > ENS_MAX_BYTE_COUNT || count < ENS_MIN_BYTE_COUNT) {
            m_nState = 0;
            return Step::Hunting;
        }
        m_pBuffer = ens.alloc_buffer(static_cast<WORD>(count + 2));
        if (!m_pBuffer) {
            AfxMessageBox("GetNextEnsemble::Memory allocation error (buf)!");
            m_nState = 0;
            return Step::NoMemory;
        }
        std::memcpy(m_pBuffer, m_header, sizeof m_header);
        m_nWriteIndex = 4;
        // The count leaves out the two checksum bytes, and four bytes are already stored: a count
        // of 100 would give a 102-byte buffer with 98 still to come.
        m_nBytesMissing = count - 2;
        m_nState = 4;
        return Step::Reading;
    }
    case 4:
        m_pBuffer[m_nWriteIndex++] = byte;
        if (--m_nBytesMissing > 0)
            return Step::Reading;
        m_nWriteIndex = 0;
        m_nState = 0;
        if (ens.byte_sum() != ens.stored_checksum())
            return Step::ChecksumError;
        ens.check_mark();
        ens.set_valid(true);
        return Step::Ready;
    default:
        m_nState = 0;
        return Step::Hunting;
    }
}
