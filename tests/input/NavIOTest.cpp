/*
 * Checks the 98-byte navigation record and how CNavIO finds and writes it, with a memory stream in
 * place of a file. The first tests fix the byte layout and the checks in NavFileRecord. The others
 * feed bytes with Arrive, call ReadRecord until it returns false and look at the block in
 * GetKvNav, or fill that block and inspect what WriteRecord put out. Since records may be cut
 * anywhere, unfinished bytes have to be carried inside the reader from one call to the next.
 */
#include "input/NavIO.h"

#include "core/Constants.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/NavRecords.h"
#include "tests/support/RunFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Bytes;
using testsupport::NavBlockBytes;
using testsupport::NavRecordBytes;
using testsupport::SampleNavBlock;
using testsupport::Join;
using testsupport::Slice;

namespace {

using MemoryNavIO = testsupport::MemoryStream<CNavIO>;

Bytes Record(int n)
{
    return NavRecordBytes(SampleNavBlock(n));
}

// Works on its own copy, so the caller's record stays good. XOR with a nonzero value changes the
// byte whatever it held; index must lie within b.
Bytes Corrupt(Bytes b, size_t index)
{
    b[index] ^= 0x5A;
    return b;
}

// The ensemble numbers of the records read until none is left, each
// checked against the whole block it stands for.
std::vector<int> ReadAll(CNavIO& io)
{
    std::vector<int> numbers;
    for (int guard = 0; guard < 1000 && io.ReadRecord(); ++guard) {
        const NavBlock& got = io.GetKvNav().GetNavBlock();
        numbers.push_back(got.ensembleNumber);
        EXPECT_EQ(NavBlockBytes(got), NavBlockBytes(SampleNavBlock(got.ensembleNumber)));
    }
    return numbers;
}

} // namespace

TEST(NavFileRecordTest, LayoutIsSyncLengthBlockAndSum)
{
    NavBlock block;
    block.id = DT_NAV_BLOCK;
    block.ensembleNumber = 7;
    NavFileRecord record{block};
    BYTE bytes[NavFileRecord::SIZE];
    record.Write(bytes);
    // Bytes not set below must be zero, so the unset fields of a fresh NavBlock have to be zero as
    // well.
    Bytes expected(98, 0);
    expected[0] = 0x02;
    expected[1] = 0xA5;
    expected[2] = 98;
    // The block starts at offset 4, after sync and length. Its ID is stored low byte first, so
    // 0x20 lands at 5, and the ensemble number at 4 + 50 = 54.
    expected[5] = 0x20; // block ID 0x2000
    expected[54] = 7;   // block offset 50
    // 0x02 + 0xA5 + 98 + 0x20 + 7 = 0x0130
    expected[96] = 0x30;
    expected[97] = 0x01;
    EXPECT_EQ(Bytes(bytes, bytes + 98), expected);
    // Ties the helper that builds the other tests' records to the layout spelled out above.
    EXPECT_EQ(Bytes(bytes, bytes + 98), NavRecordBytes(block));
}

TEST(NavFileRecordTest, ReadAcceptsOnlyRightSyncLengthAndSum)
{
    const Bytes good = Record(3);
    NavFileRecord record;
    ASSERT_TRUE(NavFileRecord::Read(good.data(), record));
    EXPECT_EQ(NavBlockBytes(record.body), NavBlockBytes(SampleNavBlock(3)));

    // Covers both sync bytes, both length bytes, the first, a middle and the last byte of the
    // block, and both sum bytes. A refused read must leave the caller's record as it was, hence
    // the 9.
    for (size_t index : {0u, 1u, 2u, 3u, 4u, 50u, 95u, 96u, 97u}) {
        NavFileRecord untouched{SampleNavBlock(9)};
        EXPECT_FALSE(NavFileRecord::Read(Corrupt(good, index).data(), untouched)) << index;
        EXPECT_EQ(untouched.body.ensembleNumber, 9) << index;
    }
}

TEST(NavIOTest, FindsTheSameRecordsHoweverTheBytesArrive)
{
    const Bytes r1 = Record(1), r2 = Record(2), r3 = Record(3);
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<int> expected;
    };
    // A rejected candidate may cover real data. In the torn case the frame takes 50 bytes of
    // record 1 and 48 of record 2, so the search must go on inside it to find record 2 at offset
    // 50. The false start over a cut record needs this twice: candidates at 0 and 5 both fail
    // before record 2 at 65. Lengths 0x0061 and 0x0162 are refused because they are not 98.
    const Case cases[] = {
        {"garbage before and between", Join({{0x00, 0x02, 0xA5, 0x61, 0x02, 0xFF}, r1, {0xA5, 0x02}, r2}), {1, 2}},
        {"bad sum skipped", Join({Corrupt(r1, 97), r2}), {2}},
        {"damaged body skipped", Join({Corrupt(r1, 40), r2}), {2}},
        {"0x02 0x02 0xA5 frames at the second 0x02", Join({{0x02}, r1}), {1}},
        {"wrong length", Join({{0x02, 0xA5, 0x61, 0x00}, r1, {0x02, 0xA5, 0x62, 0x01}, r2}), {1, 2}},
        {"torn record before a good one", Join({Slice(r1, 0, 50), r2}), {2}},
        {"false start claiming the next record's bytes", Join({{0x02, 0xA5, 0x62, 0x00}, r1, r2}), {1, 2}},
        {"false start over a record cut short", Join({{0x02, 0xA5, 0x62, 0x00, 0x11}, Slice(r1, 0, 60), r2}), {2}},
        {"back to back", Join({r1, r3, r2}), {1, 3, 2}},
        {"only garbage", Join({{0x02, 0xA5, 0x62}, Bytes(200, 0x02), Slice(r1, 0, 97)}), {}},
    };
    for (const Case& c : cases) {
        // Sizes 97 and 99 lie just beside the record size, so the cut moves by one byte from
        // record to record.
        for (size_t chunk : {c.stream.size(), size_t{1}, size_t{2}, size_t{7}, size_t{50}, size_t{97}, size_t{99}}) {
            MemoryNavIO io;
            std::vector<int> got;
            for (size_t at = 0; at < c.stream.size(); at += chunk) {
                io.Arrive(Slice(c.stream, at, at + chunk));
                const std::vector<int> more = ReadAll(io);
                got.insert(got.end(), more.begin(), more.end());
                // ReadRecord must drain the stream before it returns false, even when the bytes
                // end in a partial record.
                EXPECT_EQ(io.Unread(), 0u) << c.what << ", chunk " << chunk;
            }
            EXPECT_EQ(got, c.expected) << c.what << ", chunk " << chunk;
        }
    }
}

TEST(NavIOTest, RecordCutAfter50BytesIsReadOnceComplete)
{
    const Bytes r1 = Record(1), r2 = Record(2);
    MemoryNavIO io;
    io.Arrive(Slice(r1, 0, 50));
    EXPECT_FALSE(io.ReadRecord());
    // A second call without new bytes must neither find a record nor disturb the 50 held.
    EXPECT_FALSE(io.ReadRecord());
    // The extra byte belongs to record 2 and must outlive the return of record 1.
    io.Arrive(Join({Slice(r1, 50, 98), Slice(r2, 0, 1)}));
    ASSERT_TRUE(io.ReadRecord());
    EXPECT_EQ(io.GetKvNav().GetNavBlock().ensembleNumber, 1);
    EXPECT_FALSE(io.ReadRecord());
    io.Arrive(Slice(r2, 1, 98));
    EXPECT_EQ(ReadAll(io), (std::vector<int>{2}));
}

TEST(NavIOTest, ReadingMarksTheNavigationRecordPresent)
{
    MemoryNavIO io;
    CEns ens;
    // An ensemble with just a variable leader leaves the navigation record marked absent, so the
    // later presence can come only from ReadRecord.
    testsupport::LoadEnsemble(ens, testsupport::EnsembleBuilder().Add(DT_VARIABLE_LEADER, Bytes(10, 0)).Build());
    ens >> io.GetKvNav();
    ASSERT_FALSE(io.GetKvNav().IsPresent());
    io.Arrive(Record(4));
    ASSERT_TRUE(io.ReadRecord());
    EXPECT_TRUE(io.GetKvNav().IsPresent());
}

TEST(NavIOTest, ReadsThatGiveNothingEndTheCall)
{
    MemoryNavIO io;
    io.Arrive(Record(5));
    // Bytes are waiting but reads deliver none. ReadRecord has to return false instead of looping,
    // and the record must still be readable afterwards.
    io.stallReads = true;
    EXPECT_FALSE(io.ReadRecord());
    io.stallReads = false;
    EXPECT_EQ(ReadAll(io), (std::vector<int>{5}));
}

TEST(NavIOTest, WritesTheBlockAsOneFlushedRecord)
{
    MemoryNavIO io;
    io.GetKvNav().GetNavBlock() = SampleNavBlock(6);
    ASSERT_TRUE(io.WriteRecord());
    EXPECT_EQ(io.Written(), Record(6));
    EXPECT_EQ(io.Flushes(), 1);

    struct Case {
        const char* what;
        bool full, failWrites, failFlush;
        size_t written;
    };
    // False does not mean that nothing was written: when the flush fails, all 98 bytes are already
    // in the stream.
    for (const Case& c : {Case{"full", true, false, false, 0}, Case{"write fails", false, true, false, 0},
                          Case{"flush fails", false, false, true, 98}}) {
        MemoryNavIO failing;
        failing.full = c.full;
        failing.failWrites = c.failWrites;
        failing.failFlush = c.failFlush;
        EXPECT_FALSE(failing.WriteRecord()) << c.what;
        EXPECT_EQ(failing.Written().size(), c.written) << c.what;
    }
}
