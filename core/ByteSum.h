#pragma once
// The 16-bit sum of bytes that closes every ensemble: the record checks and
// rewrites it, the readers check it on every ensemble they frame.

#include "platform/Types.h"

#include <cstddef>

// Sum of `count` bytes modulo 65536, with vector instructions where the
// processor has them.
WORD ByteSum16(const BYTE* p, std::size_t count);
// The same sum in plain 64-bit arithmetic, for processors without them.
WORD ByteSum16Portable(const BYTE* p, std::size_t count);
