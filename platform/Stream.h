#pragma once
// A byte stream that settings are saved to and loaded from: each call reads
// or writes at the stream's position and moves it on; a negative result is a
// failure. Settings fields go through the helpers below: little-endian,
// fixed width, no padding; a read succeeds only when every byte came.

#include "platform/Types.h"

#include <cstddef>
#include <span>
#include <vector>

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

class IStream {
public:
    // `done` (may be null) gets the number of bytes moved.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;

protected:
    ~IStream() = default;
};

// Exactly `count` bytes, or false (a failure or a short read or write).
bool StreamReadBytes(IStream* stream, void* buffer, ULONG count);
bool StreamWriteBytes(IStream* stream, const void* buffer, ULONG count);

bool StreamReadByte(IStream* stream, BYTE& value);
bool StreamWriteByte(IStream* stream, BYTE value);
// One byte: 0 false, anything else true; written as 0 or 1.
bool StreamReadBool(IStream* stream, bool& value);
bool StreamWriteBool(IStream* stream, bool value);
bool StreamReadDword(IStream* stream, DWORD& value);
bool StreamWriteDword(IStream* stream, DWORD value);
bool StreamReadInt32(IStream* stream, LONG& value);
bool StreamWriteInt32(IStream* stream, LONG value);
// IEEE 754, 8 bytes.
bool StreamReadDouble(IStream* stream, double& value);
bool StreamWriteDouble(IStream* stream, double value);

// A stream on bytes in memory: writes overwrite from the position on and
// extend the bytes; reads stop at their end (a short read, S_FALSE).
class CMemoryStream : public IStream {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::span<const BYTE> bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    virtual ~CMemoryStream() = default;

    HRESULT Read(void* buffer, ULONG count, ULONG* done) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* done) override;

    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    std::size_t Position() const { return m_position; }
    // Moves to `position` (at most the end).
    void Seek(std::size_t position);

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_position = 0;
};
