#pragma once
// A serial line without a device: it records what the serial class asks of
// the port (settings, breaks with their times on the program clock, purges,
// written bytes) and serves the input and queue counts a test sets.

#include "platform/SerialPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct FakeSerialLine {
    struct BreakChange {
        bool on = false;
        std::int64_t atMs = 0; // GetClock().MonotonicMs()
    };

    // Set by the test.
    std::string input;           // bytes waiting to be read
    DWORD outputQueued = 0;      // bytes the port reports as not yet sent
    DWORD failOpenWith = 0;      // errno for a failing open
    int writeLimit = -1;         // a write takes at most this many bytes

    // Recorded.
    bool open = false;
    std::string openedPath;
    int opens = 0;
    std::vector<SerialLineSettings> configurations;
    std::vector<BreakChange> breaks;
    int purges = 0;
    std::string written;
};

class FakeSerialBackend final : public ISerialPort {
public:
    explicit FakeSerialBackend(std::shared_ptr<FakeSerialLine> line) : m_line(std::move(line)) {}

    // A back end for a new serial object and the line the test watches.
    static std::unique_ptr<ISerialPort> Make(std::shared_ptr<FakeSerialLine> line)
    {
        return std::make_unique<FakeSerialBackend>(std::move(line));
    }

    bool Open(const std::string& devicePath) override;
    bool Close() override;
    bool IsOpen() const override { return m_line->open; }
    bool Configure(const SerialLineSettings& settings) override;
    bool InputWaiting(DWORD& count) override;
    bool OutputQueued(DWORD& count) override;
    int Read(BYTE* buffer, int length) override;
    int Write(const BYTE* data, int length) override;
    bool PurgeInput() override;
    bool SetBreak(bool on) override;

private:
    bool CheckOpen() const;

    std::shared_ptr<FakeSerialLine> m_line;
};

} // namespace testsupport
