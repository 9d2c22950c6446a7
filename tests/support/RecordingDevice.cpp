/*
 * Stores each accepted block as its own entry; a refused one sets IOERR_BAD_DEVICE, returns 0 and
 * leaves no entry, so Text skips it.
 */
#include "tests/support/RecordingDevice.h"

namespace testsupport {

int RecordingDevice::Write(const void* data, int length)
{
    if (m_bFailWrites || length < 0) {
        SetError(IOERR_BAD_DEVICE);
        return 0;
    }
    m_writes.emplace_back(static_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

std::string RecordingDevice::Text() const
{
    std::string all;
    for (const std::string& w : m_writes)
        all += w;
    return all;
}

} // namespace testsupport
