/*
 * Stands in for the run document by storing what the stages send it and handing it back to the
 * test. Log texts and monitor calls go in and come out under one mutex, and the getters return
 * copies, so a test can read them while another thread is still writing.
 */
#include "tests/support/FakeRunDocument.h"

namespace testsupport {

FakeRunDocument::FakeRunDocument() : m_pOptions(std::make_unique<COptions>()) {}

FakeRunDocument::~FakeRunDocument() = default;

void FakeRunDocument::WriteIoLog(std::string_view message)
{
    std::lock_guard lock(m_lock);
    m_ioLog.emplace_back(message);
}

void FakeRunDocument::AddAdcpLogText(std::string_view text)
{
    std::lock_guard lock(m_lock);
    m_adcpLog += text;
}

void FakeRunDocument::AddNmeaLogText(std::string_view text)
{
    std::lock_guard lock(m_lock);
    m_nmeaLog += text;
}

void FakeRunDocument::ShowAdcpLog(BOOL show)
{
    std::lock_guard lock(m_lock);
    m_bAdcpLogShown = show;
}

bool FakeRunDocument::IsAdcpLogShown() const
{
    std::lock_guard lock(m_lock);
    // Without a log window the flag is ignored and the answer is true; with one, it follows the
    // last ShowAdcpLog.
    return !m_bHasAdcpLogWindow || m_bAdcpLogShown;
}

void FakeRunDocument::ShowNmeaLog(BOOL show)
{
    m_bNmeaLogShown = show;
}

void FakeRunDocument::LogNmeaSourceSwitch(int item, LONG source, LONG expired)
{
    std::lock_guard lock(m_lock);
    // Source switches and field choices share one list, so their relative order is kept. The
    // leading true marks a switch, whose two numbers are source and expired; LogNavFieldSource
    // stores false with chosen and ensembleNumber.
    m_monitorCalls.push_back({true, item, source, expired});
}

void FakeRunDocument::LogNavFieldSource(int item, LONG chosen, LONG ensembleNumber)
{
    std::lock_guard lock(m_lock);
    m_monitorCalls.push_back({false, item, chosen, ensembleNumber});
}

std::vector<std::string> FakeRunDocument::IoLogLines() const
{
    std::lock_guard lock(m_lock);
    return m_ioLog;
}

std::string FakeRunDocument::AdcpLogText() const
{
    std::lock_guard lock(m_lock);
    return m_adcpLog;
}

std::string FakeRunDocument::NmeaLogText() const
{
    std::lock_guard lock(m_lock);
    return m_nmeaLog;
}

std::vector<FakeRunDocument::MonitorCall> FakeRunDocument::MonitorCalls() const
{
    std::lock_guard lock(m_lock);
    return m_monitorCalls;
}

} // namespace testsupport
