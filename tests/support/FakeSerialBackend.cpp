/*
 * Implements the port interface on a plain record, the FakeSerialLine, which the test and the back
 * end share. The test fills in input and limits there and reads back what was asked of the port,
 * even after the back end is gone. Reads, writes and settings first go through CheckOpen, so on a
 * closed line they fail with EBADF and record nothing.
 */
#include "tests/support/FakeSerialBackend.h"

#include "platform/Clock.h"
#include "platform/LastError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testsupport {

bool FakeSerialBackend::CheckOpen() const
{
    if (m_line->open)
        return true;
    SetLastError(EBADF);
    return false;
}

bool FakeSerialBackend::Open(const std::string& devicePath)
{
    // Path and count are recorded before the failure check, so failed attempts count as well.
    m_line->openedPath = devicePath;
    ++m_line->opens;
    if (m_line->failOpenWith != 0) {
        SetLastError(m_line->failOpenWith);
        return false;
    }
    m_line->open = true;
    return true;
}

bool FakeSerialBackend::Close()
{
    if (!CheckOpen())
        return false;
    m_line->open = false;
    return true;
}

bool FakeSerialBackend::Configure(const SerialLineSettings& settings)
{
    if (!CheckOpen())
        return false;
    m_line->configurations.push_back(settings);
    return true;
}

bool FakeSerialBackend::InputWaiting(DWORD& count)
{
    if (!CheckOpen())
        return false;
    count = static_cast<DWORD>(m_line->input.size());
    return true;
}

bool FakeSerialBackend::OutputQueued(DWORD& count)
{
    if (!CheckOpen())
        return false;
    count = m_line->outputQueued;
    return true;
}

int FakeSerialBackend::Read(BYTE* buffer, int length)
{
    if (!CheckOpen())
        return -1;
    // A negative length reads nothing. With 10 bytes waiting and a length of 4, the first 4 are
    // returned and 6 stay; an empty input gives 0, which differs from the -1 of a closed line.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), m_line->input.size());
    std::memcpy(buffer, m_line->input.data(), n);
    m_line->input.erase(0, n);
    return static_cast<int>(n);
}

int FakeSerialBackend::Write(const BYTE* data, int length)
{
    if (!CheckOpen())
        return -1;
    // A negative limit means no limit. With a limit of 3, a write of 10 bytes takes 3 and returns
    // 3, so the caller meets a short write; a limit of 0 takes nothing.
    const int n = m_line->writeLimit >= 0 ? std::min(length, m_line->writeLimit) : length;
    m_line->written.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
}

bool FakeSerialBackend::PurgeInput()
{
    if (!CheckOpen())
        return false;
    ++m_line->purges;
    m_line->input.clear();
    return true;
}

bool FakeSerialBackend::SetBreak(bool on)
{
    if (!CheckOpen())
        return false;
    // Both edges are stored with their time, so the difference between two entries is the length
    // of the break.
    m_line->breaks.push_back({on, GetClock().MonotonicMs()});
    return true;
}

} // namespace testsupport
