#pragma once
// Navigation blocks and their NMS records for tests, framed here apart from
// the program's reader and writer.

#include "core/NavBlock.h"
#include "tests/support/EnsembleBuilder.h"

namespace testsupport {

// A block whose fields all follow from n (ensembleNumber is n), so that two
// blocks never look alike. Each holds a record's first four bytes.
NavBlock SampleNavBlock(int n);
// The block's 92 bytes.
Bytes NavBlockBytes(const NavBlock& block);
// The 98-byte record: 0x02 0xA5, the length, the block and the 16-bit sum.
Bytes NavRecordBytes(const NavBlock& block);

} // namespace testsupport
