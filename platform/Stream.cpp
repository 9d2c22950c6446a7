/*
 * Typed reads and writes over an IStream all end in one pair of functions that move an exact
 * number of bytes. Wider values pass through a small byte array in little-endian order, so the
 * stored form does not depend on the machine. The bool, integer and double readers assign their
 * result only after the whole field arrived, so a failed read leaves the caller's value as it was.
 * A growable in-memory stream implements the interface for both directions, with one position
 * shared by reads and writes.
 */
#include "platform/Stream.h"

#include "platform/Endian.h"

#include <algorithm>
#include <cstring>

// S_FALSE passes SUCCEEDED, so the count is compared as well to catch a short read. On a short
// read from a CMemoryStream the bytes that came are already in the buffer and the position has
// moved past them.
bool StreamReadBytes(IStream* stream, void* buffer, ULONG count)
{
    ULONG done = 0;
    return stream && SUCCEEDED(stream->Read(buffer, count, &done)) && done == count;
}

bool StreamWriteBytes(IStream* stream, const void* buffer, ULONG count)
{
    ULONG done = 0;
    return stream && SUCCEEDED(stream->Write(buffer, count, &done)) && done == count;
}

bool StreamReadByte(IStream* stream, BYTE& value) { return StreamReadBytes(stream, &value, 1); }

bool StreamWriteByte(IStream* stream, BYTE value) { return StreamWriteBytes(stream, &value, 1); }

bool StreamReadBool(IStream* stream, bool& value)
{
    BYTE b = 0;
    if (!StreamReadByte(stream, b))
        return false;
    value = b != 0;
    return true;
}

bool StreamWriteBool(IStream* stream, bool value) { return StreamWriteByte(stream, value ? 1 : 0); }

bool StreamReadDword(IStream* stream, DWORD& value)
{
    BYTE field[4];
    if (!StreamReadBytes(stream, field, sizeof field))
        return false;
    value = get_le32(field);
    return true;
}

bool StreamWriteDword(IStream* stream, DWORD value)
{
    BYTE field[4];
    put_le32(field, value);
    return StreamWriteBytes(stream, field, sizeof field);
}

bool StreamReadInt32(IStream* stream, LONG& value)
{
    DWORD bits = 0;
    if (!StreamReadDword(stream, bits))
        return false;
    // The cast keeps the bit pattern: 0xFFFFFFFF comes back as -1, the reverse of the cast in
    // StreamWriteInt32.
    value = static_cast<LONG>(bits);
    return true;
}

bool StreamWriteInt32(IStream* stream, LONG value) { return StreamWriteDword(stream, static_cast<DWORD>(value)); }

bool StreamReadDouble(IStream* stream, double& value)
{
    BYTE field[8];
    if (!StreamReadBytes(stream, field, sizeof field))
        return false;
    value = get_le_double(field);
    return true;
}

bool StreamWriteDouble(IStream* stream, double value)
{
    BYTE field[8];
    put_le_double(field, value);
    return StreamWriteBytes(stream, field, sizeof field);
}

HRESULT CMemoryStream::Read(void* buffer, ULONG count, ULONG* done)
{
    // The position is at most the size, because Seek clamps it and Read and Write leave it at or
    // before the end, so the subtraction cannot wrap. With 10 bytes and position 8, a request for
    // 4 yields 2 and S_FALSE.
    const std::size_t n = std::min<std::size_t>(count, m_bytes.size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    if (done)
        *done = static_cast<ULONG>(n);
    return n == count ? S_OK : S_FALSE;
}

HRESULT CMemoryStream::Write(const void* buffer, ULONG count, ULONG* done)
{
    const BYTE* p = static_cast<const BYTE*>(buffer);
    // The block is split at the current end: with 10 bytes and position 8, a write of 5 overwrites
    // 2, appends 3 and leaves the position at 13.
    const std::size_t overwrite = std::min<std::size_t>(count, m_bytes.size() - m_position);
    std::copy(p, p + overwrite, m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
    m_bytes.insert(m_bytes.end(), p + overwrite, p + count);
    m_position += count;
    if (done)
        *done = count;
    return S_OK;
}

void CMemoryStream::Seek(std::size_t position) { m_position = std::min(position, m_bytes.size()); }
