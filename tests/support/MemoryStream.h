#pragma once
// A stream over bytes in memory that arrive in steps, for testing stream
// parsers without files: Stream (a CIo-derived class) gets its stream
// operations from here. Bytes written are kept apart from those to read.
// Header-only so that the fuzz targets use it too.

#include "platform/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

namespace testsupport {

template <class Stream>
class MemoryStream : public Stream {
public:
    // Makes more bytes readable, as a writer appending to a file.
    void Arrive(std::span<const BYTE> bytes) { m_input.insert(m_input.end(), bytes.begin(), bytes.end()); }
    std::size_t Unread() const { return m_input.size() - m_read; }
    const std::vector<BYTE>& Written() const { return m_output; }
    int Flushes() const { return m_flushes; }

    // Failure injection: the stream is full; writes or flushes fail.
    bool full = false;
    bool failWrites = false;
    bool failFlush = false;
    // Reads give no byte though IsReady says there are some.
    bool stallReads = false;

    bool Fail() override { return m_fail; }
    void ClearError() override { m_fail = false; }
    int NotGood() override { return m_fail ? 2 : 0; }
    bool IsReady() override { return m_read < m_input.size(); }
    bool IsFull() override { return full; }
    int Read(void* buffer, int count) override
    {
        const std::size_t n = stallReads ? 0 : std::min<std::size_t>(std::max(count, 0), Unread());
        if (n > 0)
            std::memcpy(buffer, m_input.data() + m_read, n);
        m_read += n;
        m_fail = static_cast<int>(n) < count;
        return static_cast<int>(n);
    }
    bool Write(const void* buffer, int count) override
    {
        if (failWrites || count < 0)
            return false;
        const BYTE* p = static_cast<const BYTE*>(buffer);
        m_output.insert(m_output.end(), p, p + count);
        return true;
    }
    bool Flush() override
    {
        ++m_flushes;
        return !failFlush;
    }

private:
    std::vector<BYTE> m_input;
    std::size_t m_read = 0;
    std::vector<BYTE> m_output;
    int m_flushes = 0;
    bool m_fail = false;
};

} // namespace testsupport
