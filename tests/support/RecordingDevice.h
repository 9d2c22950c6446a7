#pragma once
// A byte device that keeps every block written to it, for tests of the
// outputs: each Write is one entry, so a test sees how the output split
// its text as well as what it sent.

#include "core/IODevice.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingDevice : public CIODevice {
public:
    explicit RecordingDevice(bool open = true) : m_bOpen(open) {}

    BOOL IsOpen() const override { return m_bOpen ? TRUE : FALSE; }
    // The length, or 0 with an error recorded when set to fail.
    int Write(const void* data, int length) override;

    // Everything written, in order.
    std::string Text() const;

    bool m_bOpen;
    bool m_bFailWrites = false;
    std::vector<std::string> m_writes;
};

} // namespace testsupport
