// Arbitrary bytes as an ensemble: validation, look-up and edits must stay
// inside the buffer whatever the header and offset table claim; is_valid
// agrees with the checksum rule before and after the edits, and every data
// type found lies inside the record.

#include "core/Ens.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFF)
        return 0;
    CEns ens;
    BYTE* buf = ens.alloc_buffer(static_cast<WORD>(size));
    if (!buf)
        return 0;
    std::memcpy(buf, data, size);
    ens.check_mark();
    ens.set_valid(true);
    fuzzcheck::Require(ens.is_valid() == fuzzcheck::IsValidByRule(ens));
    fuzzcheck::RequireDataTypesInside(ens);
    const WORD ids[] = {0x0000, 0x0001, 0x0080, 0x0081, 0x0100, 0x0101, 0x0200, 0x0300, 0x0400,
                        0x0401, 0x0500, 0x0600, 0x0A00, 0x0B00, 0x0C00, 0x0D00, 0x0F01, 0x2000, 0x4100};
    for (WORD id : ids) {
        WORD offset = 0;
        const BYTE* p = ens.find_data_type(id, &offset);
        const WORD n = ens.data_type_size(id);
        if (p) {
            volatile BYTE sink = 0;
            for (WORD i = 0; i < n; ++i)
                sink = static_cast<BYTE>(sink + p[i]);
            BYTE replacement[64] = {};
            std::memcpy(replacement, p, n < 2 ? n : 2);
            ens.set_data_type(id, replacement, sizeof replacement);
        }
    }
    CEns copy;
    copy = ens;
    BYTE nav[92] = {0x00, 0x20};
    copy.add_data_type(nav, sizeof nav);
    fuzzcheck::RequireDataTypesInside(ens);
    copy.update_checksum();
    copy.check_mark();
    fuzzcheck::Require(copy.is_valid() == fuzzcheck::IsValidByRule(copy));
    fuzzcheck::RequireDataTypesInside(copy);
    return 0;
}
