/*
 * Names integer types by fixed width, packs and unpacks colours and 16-bit halves, and defines
 * geometry structs whose fields start at zero. LONG and ULONG are 32 bits even where the
 * platform's own long has 64, which keeps the layout of the structs built from them the same.
 */
#pragma once
// Fixed-width types with the names the program's code uses.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using COLORREF = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red sits in the lowest byte: RGB(1, 2, 3) is 0x030201. The top byte stays zero, and the three
// getters below ignore it.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The high half is widened before the shift, because a WORD would promote to a signed int and
// 0x8000 shifted by 16 would not fit. MAKELONG(0x5678, 0x1234) is 0x12345678, and LOWORD gives
// 0x5678 back.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The class forms of the three, as window handlers receive them.
struct CPoint : POINT {
    CPoint() = default;
    CPoint(LONG x0, LONG y0) : POINT{x0, y0} {}
};

struct CSize : SIZE {
    CSize() = default;
    CSize(LONG cx0, LONG cy0) : SIZE{cx0, cy0} {}
};

struct CRect : RECT {
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    // Not explicit, so a plain RECT can be passed where a CRect is expected.
    CRect(const RECT& r) : RECT(r) {}
    // The right and bottom edges lie outside the area: left 10 and right 30 give a width of 20.
    // Swapped edges give a negative result.
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
};

// A window's placement as the window system reports it (the window-state
// store keeps only its normal rectangle).
struct WINDOWPLACEMENT {
    UINT length = 0;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;

    // Compares member by member, using the operators above for the points and the rectangle.
    friend bool operator==(const WINDOWPLACEMENT&, const WINDOWPLACEMENT&) = default;
};
// Three 4-byte fields, two points of 8 bytes and a rectangle of 16 make 44, with no padding.
static_assert(sizeof(WINDOWPLACEMENT) == 44);
