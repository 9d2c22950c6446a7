/*
 * Builds navigation blocks from a number and frames them as records byte by byte.
 */
#include "tests/support/NavRecords.h"

#include "core/Constants.h"

namespace testsupport {

NavBlock SampleNavBlock(int n)
{
    NavBlock b;
    b.id = DT_NAV_BLOCK;
    // Stays within 1 to 28, so the day exists in every month: n = 28 gives day 1, month 5.
    b.day = static_cast<BYTE>(1 + n % 28);
    b.month = static_cast<BYTE>(1 + n % 12);
    b.year = 2024;
    b.firstFixTime = 100000 + n * 10000;
    // The int product fits up to n = 2147.
    b.firstLatitude = n * 1000003;
    b.firstLongitude = -n * 777777;
    // 02 A5 62 00: the first bytes of a record inside the block.
    b.lastFixTime = 0x0062A502;
    b.shipSpeed = static_cast<SHORT>(n % 3000);
    b.heading = static_cast<WORD>(n * 911);
    b.validity = 0x0313;
    b.ensembleNumber = n;
    b.timeOfDay = static_cast<DWORD>(n * 100);
    b.sourceMask = NAV_MASK_PRIMARY;
    return b;
}

Bytes NavBlockBytes(const NavBlock& block)
{
    Bytes bytes(NAV_BLOCK_SIZE);
    block.Write(bytes.data());
    return bytes;
}

Bytes NavRecordBytes(const NavBlock& block)
{
    Bytes record = {0x02, 0xA5, 98, 0};
    const Bytes body = NavBlockBytes(block);
    record.insert(record.end(), body.begin(), body.end());
    // Covers the 96 bytes of header and block, at most 24480, so 16 bits hold it. It is stored low
    // byte first: 0x0109 becomes 09 01.
    unsigned sum = 0;
    for (BYTE b : record)
        sum += b;
    record.push_back(static_cast<BYTE>(sum & 0xFF));
    record.push_back(static_cast<BYTE>((sum >> 8) & 0xFF));
    return record;
}

} // namespace testsupport
