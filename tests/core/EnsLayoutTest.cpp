// A layout held on a record finds what walking the offset table finds, also
// after the record's own edits, on lying tables and with many data types.

#include "core/Ens.h"
#include "platform/Endian.h"
#include "tests/support/EnsembleBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Mixes IDs the tests place with some they leave out, so absent types are compared too. 0x1234 is
// the ID that renamed types receive.
constexpr WORD IDS[] = {0x0000, 0x0080, 0x0100, 0x0200, 0x0300, 0x0400, 0x2000, 0x7E00, 0x1234};

// The table ends at 6 + 2 * 3 = 12, so the types begin at 12, 32 and 62 and the data ends at 102.
// The edits in the tests below count on this layout.
Bytes ThreeTypes()
{
    EnsembleBuilder b;
    b.Add(PatternDataType(0x0000, 20)).Add(PatternDataType(0x0080, 30)).Add(PatternDataType(0x0100, 40));
    return b.Build();
}

// Every look-up of `held` (with a layout) against a copy that walks.
void ExpectSameLookups(CEns& held, const std::string& label)
{
    CEns walked(held);
    for (WORD id : IDS) {
        // The two start values differ, so a look-up that leaves its offset unwritten on one side
        // shows up as a mismatch.
        WORD heldOffset = 1, walkedOffset = 2;
        const BYTE* h = held.find_data_type(id, &heldOffset);
        const BYTE* w = walked.find_data_type(id, &walkedOffset);
        // The records have separate buffers, so distances from the start are compared, with -1 for
        // an absent type.
        EXPECT_EQ(h ? h - held.buffer() : -1, w ? w - walked.buffer() : -1) << label << " id " << id;
        EXPECT_EQ(heldOffset, walkedOffset) << label << " id " << id;
        EXPECT_EQ(held.data_type_size(id), walked.data_type_size(id)) << label << " id " << id;
        int heldSize = -1, walkedSize = -2;
        held.locate_data_type(id, heldSize);
        walked.locate_data_type(id, walkedSize);
        EXPECT_EQ(heldSize, walkedSize) << label << " id " << id;
    }
}

struct TableCase {
    std::string name;
    std::function<void(Bytes&)> edit;
};

TEST(EnsLayoutTest, FindsWhatTheWalkFindsOnSoundAndLyingTables)
{
    // Byte 10 is the third table entry, 62, so the duplicate case writes ID 0 over the third
    // type's ID. A count of 40 types would need a table of 80 bytes, reaching to offset 86 and
    // thus into the data.
    const TableCase cases[] = {
        {"Sound", [](Bytes&) {}},
        {"DuplicateId", [](Bytes& b) { put_le16(&b[get_le16(&b[10])], 0x0000); }},
        {"OffsetPastTheEnd", [](Bytes& b) { SetOffset(b, 1, 0xF000); }},
        {"OffsetIntoTheTable", [](Bytes& b) { SetOffset(b, 0, 4); }},
        {"ShortByteCount", [](Bytes& b) { SetByteCount(b, 60); }},
        {"TooManyTypesCounted", [](Bytes& b) { SetDataTypeCount(b, 40); }},
        {"OverlappingTypes", [](Bytes& b) { SetOffset(b, 1, static_cast<WORD>(get_le16(&b[12]) + 6)); }},
    };
    for (const TableCase& c : cases) {
        Bytes bytes = ThreeTypes();
        c.edit(bytes);
        FixChecksum(bytes);
        CEns ens;
        LoadEnsemble(ens, bytes);
        const CEnsLayout layout(ens);
        ExpectSameLookups(ens, c.name);
    }
}

TEST(EnsLayoutTest, FollowsTheRecordsOwnEdits)
{
    CEns ens;
    LoadEnsemble(ens, ThreeTypes());
    // Made before the edits, so from here on each edit has to bring the layout up to date.
    const CEnsLayout layout(ens);

    Bytes nav(92, 0);
    put_le16(nav.data(), 0x2000);
    // The longer table moves the older types two bytes along, so offsets kept from before would be
    // wrong.
    ens.add_data_type(nav.data(), 92);
    ExpectSameLookups(ens, "added");
    ASSERT_NE(ens.find_data_type(0x2000), nullptr);

    // Bytes that give a data type another ID.
    Bytes renamed(30, 0);
    put_le16(renamed.data(), 0x1234);
    ens.set_data_type(0x0080, renamed.data(), 30);
    ExpectSameLookups(ens, "renamed");
    EXPECT_EQ(ens.find_data_type(0x0080), nullptr);
    ASSERT_NE(ens.find_data_type(0x1234), nullptr);

    CEns other;
    EnsembleBuilder b;
    b.Add(PatternDataType(0x0300, 50)).Add(PatternDataType(0x0000, 25));
    b.BuildInto(other);
    // Assignment brings other types in another order, and ID 0 now has 25 bytes instead of 20.
    ens = other;
    ExpectSameLookups(ens, "assigned");
    EXPECT_EQ(ens.data_type_size(0x0000), 25);

    ens.alloc_buffer(100);
    ExpectSameLookups(ens, "allocated");
    EXPECT_EQ(ens.find_data_type(0x0300), nullptr);
}

TEST(EnsLayoutTest, OverlappingTypesAreWalkedSoThatAFieldWriteCanRenameTheOther)
{
    // Type 0 reaches to where type 2 began, and type 2 now begins inside
    // type 0 (the table's offsets fall back), so that a field of type 0
    // holds type 2's ID.
    Bytes bytes = ThreeTypes();
    const WORD first = get_le16(&bytes[6]);
    SetOffset(bytes, 1, get_le16(&bytes[10]));
    // Entry 1 now holds 62 and entry 2 holds 12 + 4 = 16, so the two bytes at 16 are payload of
    // type 0 and the ID of type 2 at once.
    SetOffset(bytes, 2, static_cast<WORD>(first + 4));
    FixChecksum(bytes);
    CEns ens;
    LoadEnsemble(ens, bytes);
    const CEnsLayout layout(ens);
    const WORD before = get_le16(ens.buffer() + first + 4);
    ASSERT_NE(ens.find_data_type(before), nullptr);
    // Written straight into the buffer, so the record is not told. An ID remembered by the layout
    // would be stale, whereas a walk reads the new one.
    put_le16(ens.buffer() + first + 4, 0x1234);
    ExpectSameLookups(ens, "renamed through a field");
    EXPECT_NE(ens.find_data_type(0x1234), nullptr);
}

TEST(EnsLayoutTest, ASecondLayoutLeavesTheFirstAndNoneOutlivesItsScope)
{
    CEns ens;
    LoadEnsemble(ens, ThreeTypes());
    // Byte 8 is the second table entry, so this is the offset of type 0x0080.
    const WORD second = get_le16(ens.buffer() + 8);
    {
        const CEnsLayout outer(ens);
        {
            const CEnsLayout inner(ens);
            ExpectSameLookups(ens, "inner");
        }
        // The inner layout is gone by now, and its end must not take the outer one away.
        ExpectSameLookups(ens, "outer");
    }
    // Without a layout a rewritten ID is seen at once.
    put_le16(ens.buffer() + second, 0x1234);
    EXPECT_EQ(ens.find_data_type(0x0080), nullptr);
    EXPECT_NE(ens.find_data_type(0x1234), nullptr);
}

TEST(EnsLayoutTest, ARecordWithMoreDataTypesThanPlacedIsWalked)
{
    EnsembleBuilder b;
    for (WORD id = 0; id < 40; ++id)
        b.Add(PatternDataType(static_cast<WORD>(0x5000 + id), 4));
    CEns ens;
    b.BuildInto(ens);
    const CEnsLayout layout(ens);
    WORD last = 0;
    // 0x5027 is the last of the 40 types, 0x5000 + 39.
    ASSERT_NE(ens.find_data_type(0x5027, &last), nullptr);
    // The layout is still in scope, yet the raw change of ID must be seen, which holds only if
    // look-ups read the table and IDs anew.
    put_le16(ens.buffer() + last, 0x1234);
    EXPECT_NE(ens.find_data_type(0x1234), nullptr);
    EXPECT_EQ(ens.find_data_type(0x5027), nullptr);
}

} // namespace
