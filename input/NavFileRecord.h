#pragma once
// One record of the navigation record file (NMS): two sync bytes, the record
// length, the navigation block and a 16-bit sum. The file is a plain
// concatenation of records.

#include "core/NavBlock.h"

#include <span>

struct NavFileRecord {
    static constexpr int SIZE = 98;
    static constexpr BYTE SYNC_FIRST = 0x02;
    static constexpr BYTE SYNC_SECOND = 0xA5;
    static constexpr int LENGTH_OFFSET = 2;
    static constexpr int BODY_OFFSET = 4;
    static constexpr int SUM_OFFSET = BODY_OFFSET + NAV_BLOCK_SIZE;

    NavBlock body;

    // SIZE bytes.
    void Write(BYTE* p) const;
    // Decodes SIZE bytes; false, with `record` untouched, unless the sync
    // bytes, the length and the sum are right.
    static bool Read(const BYTE* p, NavFileRecord& record);

    // The sum modulo 65536 of the bytes before the sum.
    static WORD Sum(const BYTE* p);
    // False once the first bytes.size() bytes of a record cannot be the
    // start of a correct one (at most SIZE bytes).
    static bool CanStartRecord(std::span<const BYTE> bytes);
};
