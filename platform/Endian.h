/*
 * Builds and splits integers byte by byte with shifts, so results depend neither on the host's
 * byte order nor on the pointer's alignment. Signed and floating-point access goes through the
 * unsigned functions. No length is checked: the caller must provide two, four or eight bytes.
 */
#pragma once
// Little-endian field access for records read from files, ports and sockets.
// Every multi-byte field goes through these, never through a pointer cast.

#include "platform/Types.h"

#include <cstring>

inline WORD get_le16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

inline DWORD get_le32(const BYTE* p)
{
    // Each byte is widened before its shift, as a plain BYTE promotes to int and 0x80 << 24 would
    // reach the sign bit. Bytes 78 56 34 12 give 0x12345678.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

inline SHORT get_le16s(const BYTE* p) { return static_cast<SHORT>(get_le16(p)); }
inline LONG get_le32s(const BYTE* p) { return static_cast<LONG>(get_le32(p)); }

inline void put_le16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}

inline void put_le32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
    p[2] = static_cast<BYTE>((v >> 16) & 0xFF);
    p[3] = static_cast<BYTE>(v >> 24);
}

inline double get_le_double(const BYTE* p)
{
    std::uint64_t bits = static_cast<std::uint64_t>(get_le32(p)) | (static_cast<std::uint64_t>(get_le32(p + 4)) << 32);
    double d;
    // Copying the bits avoids the undefined behaviour of a pointer cast.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void put_le_double(BYTE* p, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put_le32(p, static_cast<DWORD>(bits & 0xFFFFFFFFu));
    put_le32(p + 4, static_cast<DWORD>(bits >> 32));
}

inline float get_le_float(const BYTE* p)
{
    DWORD bits = get_le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void put_le_float(BYTE* p, float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_le32(p, bits);
}
