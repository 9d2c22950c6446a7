/*
 * Checks the in-memory ensemble record CEns: when it counts as valid, how data types are found
 * through its offset table, and how appending, replacing and copying keep byte count, offsets,
 * origin mark and checksum in step. Most tests build bytes with EnsembleBuilder, load them into a
 * record and compare the buffer before and after an edit. A record is laid out as a six-byte
 * header, the offset table, the data types, a two-byte mark and a two-byte checksum. Writes made
 * through buffer() bypass the record, so a test that edits this way has to call update_checksum
 * itself.
 */
#include "core/Ens.h"

#include "platform/Endian.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testsupport;

namespace {

// The sizes include the two ID bytes. The types begin at 12, 71 and 136 and the data ends at 378,
// which makes the byte count 380 and the length 382. The builder itself is returned, so a test can
// still change it before building.
EnsembleBuilder ThreeTypes()
{
    EnsembleBuilder b;
    b.Add(PatternDataType(DT_FIXED_LEADER, 59));
    b.Add(PatternDataType(DT_VARIABLE_LEADER, 65));
    b.Add(PatternDataType(DT_VELOCITY, 2 + 8 * 30));
    return b;
}

} // namespace

TEST(EnsTest, ConstructedRecordIsEmptyAndInvalid)
{
    // Look-ups have to cope with the null buffer of a new record and answer with null and size 0.
    CEns ens;
    EXPECT_FALSE(ens.is_valid());
    EXPECT_EQ(ens.buffer(), nullptr);
    EXPECT_EQ(ens.length(), 0);
    EXPECT_EQ(ens.model_code(), 0);
    EXPECT_TRUE(ens.in_use());
    EXPECT_EQ(ens.get_data_type(DT_FIXED_LEADER), nullptr);
    EXPECT_EQ(ens.data_type_size(DT_FIXED_LEADER), 0);
}

TEST(EnsTest, ValidityFollowsByteCountLimits)
{
    struct Case {
        int byteCount;
        bool valid;
    };
    // Both limits are tested from inside and outside: 10 and 16384 are accepted, 9 and 16385 are
    // not.
    for (Case c : {Case{9, false}, Case{10, true}, Case{16384, true}, Case{16385, false}}) {
        Bytes bytes;
        if (c.byteCount >= 14) {
            bytes = EnsembleBuilder().PadToByteCount(c.byteCount).Build();
        } else {
            // Too small for any data type: header, mark and checksum only.
            bytes.assign(c.byteCount + 2, 0);
            bytes[0] = bytes[1] = 0x7F;
            SetByteCount(bytes, static_cast<WORD>(c.byteCount));
            FixChecksum(bytes);
        }
        // Makes sure that the bytes carry the intended count, so the verdict below is about that
        // count.
        ASSERT_EQ(get_le16(&bytes[2]), c.byteCount);
        CEns ens;
        LoadEnsemble(ens, bytes);
        EXPECT_EQ(ens.is_valid(), c.valid) << "byte count " << c.byteCount;
    }
}

TEST(EnsTest, InvalidWithoutFlagHeaderOrChecksum)
{
    const Bytes good = ThreeTypes().Build();
    CEns ens;
    LoadEnsemble(ens, good);
    ASSERT_TRUE(ens.is_valid());

    // The bytes are still sound here, so the flag alone makes the record invalid.
    ens.set_valid(false);
    EXPECT_FALSE(ens.is_valid());

    Bytes badHeader = good;
    badHeader[1] = 0x7E;
    // With the checksum put right again, the wrong header byte is the one remaining reason to
    // refuse the record.
    FixChecksum(badHeader);
    LoadEnsemble(ens, badHeader);
    EXPECT_FALSE(ens.is_valid());

    Bytes badSum = good;
    CorruptChecksum(badSum);
    LoadEnsemble(ens, badSum);
    // Setting the flag must not override a checksum that fails.
    ens.set_valid(true);
    EXPECT_FALSE(ens.is_valid());
}

TEST(EnsTest, FindsDataTypesAndTheirSizes)
{
    CEns ens;
    ThreeTypes().BuildInto(ens);
    ASSERT_TRUE(ens.is_valid());
    WORD offset = 0;
    const BYTE* vl = ens.find_data_type(DT_VARIABLE_LEADER, &offset);
    ASSERT_NE(vl, nullptr);
    // Header, three table entries and the first type: 6 + 6 + 59 = 71.
    EXPECT_EQ(offset, 6 + 2 * 3 + 59);
    EXPECT_EQ(vl, ens.buffer() + offset);
    EXPECT_EQ(ens.data_type_size(DT_FIXED_LEADER), 59);
    EXPECT_EQ(ens.data_type_size(DT_VARIABLE_LEADER), 65);
    // The last data type ends at the origin mark, not at the checksum.
    EXPECT_EQ(ens.data_type_size(DT_VELOCITY), 2 + 8 * 30);
    EXPECT_EQ(ens.find_data_type(DT_BOTTOM_TRACK, &offset), nullptr);
    // A failed look-up resets the offset, so the 71 from the earlier call does not linger.
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(ens.data_type_size(DT_BOTTOM_TRACK), 0);
}

TEST(EnsTest, FirstOfTwoEqualIdsIsFound)
{
    CEns ens;
    EnsembleBuilder().Add(DT_VELOCITY, {1, 2}).Add(DT_VELOCITY, {3, 4, 5}).BuildInto(ens);
    const BYTE* p = ens.get_data_type(DT_VELOCITY);
    ASSERT_NE(p, nullptr);
    // Bytes 0 and 1 are the ID, so this is the first payload byte. The size of 4 below is likewise
    // that of the first type, two ID bytes and two of payload.
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(ens.data_type_size(DT_VELOCITY), 4);
}

TEST(EnsTest, AppendKeepsInvariants)
{
    CEns ens;
    ThreeTypes().BuildInto(ens);
    // The mark has to match beforehand, or the check at the end would say nothing about the
    // append.
    ASSERT_TRUE(ens.mark_matched());
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    const int L = ens.length();
    const int n = ens.num_data_types();

    const DataType nav = PatternDataType(DT_NAV_BLOCK, 92);
    // add_data_type takes the bytes as they will lie in the record, so the ID goes in front of the
    // 90 payload bytes.
    Bytes navBytes(2, 0);
    put_le16(navBytes.data(), nav.id);
    navBytes.insert(navBytes.end(), nav.payload.begin(), nav.payload.end());
    ens.add_data_type(navBytes.data(), static_cast<WORD>(navBytes.size()));

    const int m = 92;
    // The record grows by the 92 bytes and one table entry of two: the length goes from 382 to 476
    // and the byte count from 380 to 472.
    EXPECT_EQ(ens.length(), L + m + 2);
    EXPECT_EQ(ens.allocated_length(), L + m + 2);
    EXPECT_EQ(ens.byte_count(), L + m);
    EXPECT_EQ(ens.num_data_types(), n + 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ens.data_type_offset(i), get_le16(&before[6 + 2 * i]) + 2) << "entry " << i;
    // The old data ended at L - 4, where the mark began; the longer table moves that point to L -
    // 2, or 380, and the new type starts there.
    EXPECT_EQ(ens.data_type_offset(n), L - 2);
    EXPECT_EQ(ens.data_type_size(DT_NAV_BLOCK), m);
    EXPECT_EQ(std::memcmp(ens.get_data_type(DT_NAV_BLOCK), navBytes.data(), m), 0);
    // The old data types moved two bytes along, unchanged.
    EXPECT_EQ(std::memcmp(ens.buffer() + 8 + 2 * n, &before[6 + 2 * n], L - 4 - (6 + 2 * n)), 0);
    EXPECT_TRUE(ens.is_valid());
    // Checks the mark against the edited bytes, so a result left from before the append cannot
    // pass.
    ens.check_mark();
    EXPECT_TRUE(ens.mark_matched());
}

TEST(EnsTest, AppendToInvalidRecordChangesNothing)
{
    MessageBoxRecorder boxes;
    CEns ens;
    const BYTE dt[4] = {0x00, 0x20, 1, 2};
    ens.add_data_type(dt, 4);
    EXPECT_EQ(ens.buffer(), nullptr);

    ThreeTypes().BuildInto(ens);
    ens.set_valid(false);
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    ens.add_data_type(dt, 4);
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
    // Appending to an invalid record is refused silently, unlike the refusal for size in the next
    // test.
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST(EnsTest, AppendRefusedBeyondLargestByteCount)
{
    MessageBoxRecorder boxes;
    CEns ens;
    // A byte count of 16288 leaves room for exactly 94 bytes of data and the two of their table
    // entry.
    EnsembleBuilder().PadToByteCount(16384 - 96).BuildInto(ens);
    ASSERT_TRUE(ens.is_valid());
    Bytes dt(94, 0);
    ens.add_data_type(dt.data(), 94); // N becomes exactly 16384
    EXPECT_EQ(ens.byte_count(), 16384);
    EXPECT_TRUE(ens.is_valid());
    EXPECT_TRUE(boxes.Messages().empty());

    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    const BYTE two[2] = {0x00, 0x20};
    // Even a bare ID needs four more bytes, which would make the count 16388. The record must stay
    // as it was and one message is raised.
    ens.add_data_type(two, 2);
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "CEns::add_data_type::Memory allocation error!");
}

TEST(EnsTest, SetDataTypeReplacesBytesAndChecksum)
{
    CEns ens;
    ThreeTypes().BuildInto(ens);
    Bytes vl(65, 0xAB);
    put_le16(vl.data(), DT_VARIABLE_LEADER);
    ens.set_data_type(DT_VARIABLE_LEADER, vl.data(), 65);
    EXPECT_EQ(std::memcmp(ens.get_data_type(DT_VARIABLE_LEADER), vl.data(), 65), 0);
    // No update_checksum call comes first, so set_data_type must have renewed the checksum itself.
    EXPECT_TRUE(ens.is_valid());
    ens.check_mark();
    EXPECT_TRUE(ens.mark_matched());
}

TEST(EnsTest, SetDataTypeWithAbsentIdChangesNothing)
{
    CEns ens;
    ThreeTypes().BuildInto(ens);
    // Leave the checksum stale so that a rewrite would show.
    ens.buffer()[ens.length() - 1] ^= 1;
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    const BYTE bt[4] = {0x00, 0x06, 9, 9};
    ens.set_data_type(DT_BOTTOM_TRACK, bt, 4);
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
}

TEST(EnsTest, MismatchedMarkStaysMismatchedThroughEdits)
{
    CEns ens;
    // The mark is wrong while the checksum is right, so the record is valid without counting as
    // matched.
    ThreeTypes().MismatchedMark().BuildInto(ens);
    ASSERT_TRUE(ens.is_valid());
    EXPECT_FALSE(ens.mark_matched());
    Bytes dt(10, 3);
    put_le16(dt.data(), DT_NAV_BLOCK);
    // Edits must not turn a foreign mark into a matching one, or the record would lose the sign
    // that its mark was not its own.
    ens.add_data_type(dt.data(), 10);
    ens.update_checksum();
    ens.check_mark();
    EXPECT_FALSE(ens.mark_matched());
    EXPECT_TRUE(ens.is_valid());

    // And a matching one keeps matching after an in-place edit of the header.
    CEns good;
    ThreeTypes().BuildInto(good);
    good.buffer()[4] = 0x55; // spare byte
    // The spare byte is part of the sum, so the checksum has to be renewed after this direct
    // write.
    good.update_checksum();
    good.check_mark();
    EXPECT_TRUE(good.mark_matched());
}

TEST(EnsTest, CopyIsDeepAndKeepsTargetFirmwareText)
{
    CEns src;
    ThreeTypes().BuildInto(src);
    src.set_model_code(5);
    src.set_pc_ping_time(1234.5);
    src.set_firmware_version("16.30");

    CEns dst;
    dst.set_firmware_version("50.40");
    dst = src;
    EXPECT_TRUE(dst.is_valid());
    // Separate buffers with equal contents show a deep copy; a shared one would let an edit of one
    // record change the other.
    EXPECT_NE(dst.buffer(), src.buffer());
    EXPECT_EQ(Bytes(dst.buffer(), dst.buffer() + dst.length()), Bytes(src.buffer(), src.buffer() + src.length()));
    EXPECT_EQ(dst.model_code(), 5);
    EXPECT_DOUBLE_EQ(dst.pc_ping_time(), 1234.5);
    // Model code and ping time come over from the source, but the firmware text stays the target's
    // own.
    EXPECT_EQ(dst.firmware_version(), "50.40");
    EXPECT_EQ(dst.largest_allocation(), src.largest_allocation());
}

TEST(EnsTest, SelfAssignmentKeepsBuffer)
{
    CEns ens;
    ThreeTypes().BuildInto(ens);
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    CEns& alias = ens;
    // Source and target are one object here, so an assignment that released the target's buffer
    // before copying would lose the data.
    ens = alias;
    ASSERT_TRUE(ens.is_valid());
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
}

TEST(EnsTest, AllocBufferTracksLargestAllocation)
{
    CEns ens;
    ens.alloc_buffer(500);
    ens.set_valid(true);
    ens.alloc_buffer(200);
    EXPECT_EQ(ens.length(), 200);
    EXPECT_EQ(ens.allocated_length(), 200);
    // The largest size stays at 500 although the current buffer has shrunk to 200.
    EXPECT_EQ(ens.largest_allocation(), 500);
    // Reads the flag itself, since is_valid would also fail on the contents. A new buffer must
    // drop the flag set for the old one.
    EXPECT_FALSE(ens.valid_flag());
}

TEST(EnsTest, FirmwareVersionText)
{
    struct Case {
        const char* text;
        bool valid;
        int major;
        int minor;
    };
    // Valid text is two runs of digits around a single dot, and otherwise both numbers are -1. The
    // minor part is read as a whole number, so 16.3 gives 3 and not 30.
    for (Case c : {Case{"16.30", true, 16, 30}, Case{"16.3", true, 16, 3}, Case{"", false, -1, -1},
                   Case{"16", false, -1, -1}, Case{".30", false, -1, -1}, Case{"16.", false, -1, -1},
                   Case{"16.3.1", false, -1, -1}, Case{"1a.3", false, -1, -1}}) {
        CEns ens;
        ens.set_firmware_version(c.text);
        EXPECT_EQ(ens.firmware_version_valid(), c.valid) << c.text;
        EXPECT_EQ(ens.firmware_major(), c.major) << c.text;
        EXPECT_EQ(ens.firmware_minor(), c.minor) << c.text;
    }
}

TEST(EnsTest, BadValue)
{
    SHORT v = 12;
    EXPECT_FALSE(is_bad_value(v));
    set_bad_value(v);
    EXPECT_EQ(v, -32768);
    EXPECT_TRUE(is_bad_value(v));
    // 0x8000 is the same bit pattern as -32768, so an unsigned field is recognised as bad too.
    EXPECT_TRUE(is_bad_value(static_cast<WORD>(0x8000)));
}

// Offsets come from outside; a table that does not fit or offsets that leave
// the data area must never make a look-up read outside the buffer.
TEST(EnsTest, CorruptOffsetTablesNeverReadOutside)
{
    const Bytes good = ThreeTypes().Build();
    const WORD N = get_le16(&good[2]);
    struct Case {
        const char* what;
        void (*edit)(Bytes&, WORD);
        WORD absentId;    // expected absent
        WORD presentId;   // expected still present (0: none)
    };
    // The sound offsets are 12, 71 and 136 with N at 380. In the second case the offset is 377 and
    // the data ends at 378, so the ID would run into the mark. Counting 255 types asks for a table
    // reaching to 6 + 510 = 516, beyond the 382 bytes of the record, so nothing can be found.
    const Case cases[] = {
        {"offset beyond the end", [](Bytes& b, WORD) { SetOffset(b, 2, 0xFFF0); }, DT_VELOCITY, DT_FIXED_LEADER},
        {"offset into the mark", [](Bytes& b, WORD n) { SetOffset(b, 2, static_cast<WORD>(n - 3)); }, DT_VELOCITY,
         DT_FIXED_LEADER},
        {"offset inside the table", [](Bytes& b, WORD) { SetOffset(b, 0, 7); }, DT_FIXED_LEADER, DT_VELOCITY},
        {"descending offsets", [](Bytes& b, WORD) { SetOffset(b, 1, 8); }, DT_FIXED_LEADER, DT_VELOCITY},
        {"table larger than the ensemble", [](Bytes& b, WORD) { SetDataTypeCount(b, 255); }, DT_FIXED_LEADER, 0},
        // The data area is cut back to the buffer: the last data type ends at the real mark.
        {"byte count larger than the buffer", [](Bytes& b, WORD) { SetByteCount(b, 16000); }, DT_BOTTOM_TRACK,
         DT_VELOCITY},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.edit(bytes, N);
        FixChecksum(bytes);
        CEns ens;
        LoadEnsemble(ens, bytes);
        EXPECT_EQ(ens.get_data_type(c.absentId), nullptr) << c.what;
        EXPECT_EQ(ens.data_type_size(c.absentId), 0) << c.what;
        if (c.presentId) {
            WORD offset = 0;
            EXPECT_NE(ens.find_data_type(c.presentId, &offset), nullptr) << c.what;
            // Four bytes from the end is where the mark begins, at 378. It is taken from the real
            // size, so the bound also holds where the byte count claims 16000.
            EXPECT_LE(offset + ens.data_type_size(c.presentId), bytes.size() - 4) << c.what;
        }
        // The edits go through the same corrupt table, so they too must stay inside the buffer.
        ens.derive_mark();
        ens.update_checksum();
        Bytes nav(92, 0);
        put_le16(nav.data(), DT_NAV_BLOCK);
        MessageBoxRecorder boxes;
        ens.add_data_type(nav.data(), 92);
    }
}

TEST(EnsTest, ByteSumMatchesPlainSumForLargeAndOddLengths)
{
    // The smallest length has nothing but the checksum, so its sum is 0. The largest sums 16384
    // bytes to over four million, far past 16 bits, and the odd lengths leave a single byte over
    // for a sum taken in pairs.
    for (int len : {2, 3, 11, 1026, 2049, 16386}) {
        for (BYTE fill : {BYTE{0xFF}, BYTE{0x7F}}) {
            CEns ens;
            BYTE* buf = ens.alloc_buffer(static_cast<WORD>(len));
            unsigned plain = 0;
            for (int i = 0; i < len; ++i) {
                // The values repeat in steps of three, such as FF, FE, FD, so neighbouring bytes
                // differ.
                buf[i] = static_cast<BYTE>(fill - (i % 3));
                // The last two bytes are the checksum's own place and stay out of the sum.
                if (i < len - 2)
                    plain += buf[i];
            }
            // The sum is kept modulo 65536, which the cast applies to the plain total.
            EXPECT_EQ(ens.byte_sum(), static_cast<WORD>(plain)) << "length " << len;
        }
    }
}
