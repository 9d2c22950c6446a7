/*
 * Passes what the ADCP link asks or reports on to the collect document. The stop and NMEA flags
 * are loaded from the document at every call, so a change there shows at the link's next poll.
 */
#include "input/EnsComHost.h"

#include "core/RunDocument.h"
#include "options/Options.h"

const COptions& CRunDocEnsComHost::GetOptions() const
{
    return m_doc.GetOptions();
}

bool CRunDocEnsComHost::IsStopRequested() const
{
    return m_doc.m_bStopRequested.load();
}

void CRunDocEnsComHost::AddAdcpLogText(std::string_view text)
{
    m_doc.AddAdcpLogText(text);
}

void CRunDocEnsComHost::WriteIoLog(std::string_view message)
{
    m_doc.WriteIoLog(message);
}

void CRunDocEnsComHost::SetReceiveTime(double seconds)
{
    m_doc.SetReceiveTime(seconds);
}

bool CRunDocEnsComHost::IsNmeaRunning() const
{
    return m_doc.m_bNmeaRunning.load();
}

CDataQueue& CRunDocEnsComHost::GetTimeStampQueue()
{
    return m_doc.m_timeStampQueue;
}

void CRunDocEnsComHost::SetInstrumentMatrix(std::span<const double, 16> matrix)
{
    m_doc.SetInstrumentMatrix(matrix.data());
}

void CRunDocEnsComHost::SetHaveInstrumentMatrix(bool have)
{
    // True leaves the document as it is; false drops the matrix it holds.
    if (!have)
        m_doc.ClearInstrumentMatrix();
}
