/*
 * Cuts ensembles out of the port's byte stream, reading ahead in blocks and feeding a framer byte
 * by byte.
 */
#include "input/SerialEns.h"

#include <algorithm>

void CSerialEns::ResetParser()
{
    m_framer.Reset();
    m_nFill = 0;
    m_nReadPos = 0;
}

int CSerialEns::GetNextEnsemble()
{
    for (;;) {
        if (m_nReadPos >= m_nFill) {
            m_nReadPos = 0;
            m_nFill = std::max(ReadDevice(m_readAhead, READ_AHEAD_SIZE), 0);
            if (m_nFill == 0)
                return 1;
        }
        const CEnsFramer::Step step = m_framer.Push(m_readAhead[m_nReadPos++], m_ens);
        // Bytes after this ensemble stay in m_readAhead, and the next call starts with them.
        if (step == CEnsFramer::Step::Ready)
            return 0;
        if (step == CEnsFramer::Step::NoMemory)
            return 1;
    }
}
