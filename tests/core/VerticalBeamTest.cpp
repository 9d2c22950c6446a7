/*
 * Checks the accessors for the vertical beam's leader, range and cell data. A factory builds an
 * ensemble, operator>> binds an accessor to its data type inside the ensemble's buffer, and
 * getters and setters then work on those bytes directly. The tests cover field decoding, accessors
 * left unbound, cell limits and the conversion of doubles to stored cells.
 */
#include "core/VerticalBeam.h"

#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace testsupport;

namespace {

EnsembleFactory WithVerticalBeam(int cells)
{
    EnsembleOptions o;
    o.verticalBeam = true;
    o.verticalBeamCells = cells;
    o.verticalRange = true;
    return EnsembleFactory(o);
}

} // namespace

TEST(VerticalBeamTest, LeaderAndRangeFields)
{
    EnsembleFactory f = WithVerticalBeam(12);
    // Four different byte values make a wrong byte order or field width show up in GetRange.
    f.SetLong(DT_VERTICAL_RANGE, 4, 0x01020304).SetByte(DT_VERTICAL_RANGE, 8, 0x02);
    CEns ens;
    f.BuildInto(ens);
    CVerticalBeamLeader leader;
    CVerticalBeamRange range;
    ens >> leader >> range;
    EXPECT_EQ(leader.GetCellCount(), 12);
    EXPECT_EQ(leader.GetCellSize(), 100);
    EXPECT_EQ(leader.GetFirstCellDistance(), 300);
    EXPECT_EQ(leader.GetPulseLength(), 100);
    leader.SetPingCount(7);
    // Reading the raw buffer proves that the setter changed the ensemble itself and not a copy
    // held by the accessor.
    EXPECT_EQ(get_le16(ens.get_data_type(DT_VB_LEADER) + 4), 7);
    EXPECT_EQ(range.GetRange(), 0x01020304u);
    EXPECT_EQ(range.GetStatus(), 0x02);
    EXPECT_TRUE(range.IsRangeUsable());
    range.SetRange(25);
    EXPECT_EQ(get_le32(ens.get_data_type(DT_VERTICAL_RANGE) + 4), 25u);
}

TEST(VerticalBeamTest, UnboundAccessorsAnswerZero)
{
    EnsembleFactory f = WithVerticalBeam(12);
    // One byte below the minimum size is enough for the extraction to leave an accessor unbound.
    // The amplitude accessor is unbound because it is never extracted.
    f.Resize(DT_VB_LEADER, CVerticalBeamLeader::MIN_SIZE - 1).Resize(DT_VERTICAL_RANGE, CVerticalBeamRange::MIN_SIZE - 1);
    CEns ens;
    f.BuildInto(ens);
    // Snapshot for the last check: setters on unbound accessors must leave every byte of the
    // ensemble unchanged.
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    CVerticalBeamLeader leader;
    CVerticalBeamRange range;
    CVerticalBeamAmplitude amplitude;
    ens >> leader >> range;
    EXPECT_FALSE(leader.IsPresent());
    EXPECT_FALSE(range.IsPresent());
    EXPECT_EQ(leader.GetCellCount(), 0);
    EXPECT_EQ(range.GetRange(), 0u);
    EXPECT_EQ(range.GetStatus(), 0);
    EXPECT_EQ(amplitude.GetCells(), nullptr);
    leader.SetPingCount(3);
    range.SetRange(3);
    EXPECT_FALSE(amplitude.SetCell(0, 1.0));
    EXPECT_EQ(Bytes(ens.buffer(), ens.buffer() + ens.length()), before);
}

TEST(VerticalBeamTest, CellsAndColumnsReadOnlyWhatTheDataTypeHolds)
{
    EnsembleFactory f = WithVerticalBeam(5);
    f.VerticalVelocity(4, -1234).VerticalAmplitude(4, 250);
    // The leader claims more cells than the data types hold.
    f.SetWord(DT_VB_LEADER, 2, 200);
    CEns ens;
    f.BuildInto(ens);
    CVerticalBeamVelocity velocity;
    CVerticalBeamAmplitude amplitude;
    CVerticalBeamCorrelation correlation;
    ens >> velocity >> amplitude >> correlation;
    // The count follows the data type's own size, not the 200 written into the leader.
    EXPECT_EQ(velocity.GetCellCount(), 5);
    EXPECT_EQ(correlation.GetDataTypeId(), DT_VB_CORRELATION);
    EXPECT_TRUE(correlation.IsPresent());

    double v = 0;
    EXPECT_TRUE(velocity.GetCell(4, v));
    EXPECT_EQ(v, -1234);
    // The two failures differ: index 5 is merely past the data and sets v to -32768, while index
    // 256 is refused outright and leaves v alone.
    EXPECT_FALSE(velocity.GetCell(5, v));
    EXPECT_EQ(v, -32768);
    v = 1;
    EXPECT_FALSE(velocity.GetCell(256, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(amplitude.GetCell(4, v));
    EXPECT_EQ(v, 250);
    EXPECT_EQ(amplitude.GetCells()[4], 250);

    // Larger than any count requested below, so a write past the requested end would replace a
    // 7.0.
    std::vector<double> column(300, 7.0);
    // Succeeds although just 5 cells exist: entries 5 to 199 are filled with -32768. A count of
    // 256 is refused before anything is written, and 255 is accepted.
    EXPECT_TRUE(velocity.GetColumn(column.data(), 200));
    EXPECT_EQ(column[4], -1234);
    EXPECT_EQ(column[5], -32768);
    EXPECT_EQ(column[199], -32768);
    EXPECT_EQ(column[200], 7.0);
    std::fill(column.begin(), column.end(), 7.0);
    EXPECT_FALSE(amplitude.GetColumn(column.data(), 256));
    EXPECT_EQ(column[0], 7.0);
    EXPECT_TRUE(amplitude.GetColumn(column.data(), 255));

    CVerticalBeamPercentGood absent;
    EXPECT_FALSE(absent.GetColumn(column.data(), 3));
    // Entry 2 held a real amplitude from the previous call, so this shows that an unbound accessor
    // fills the column even though it returns false.
    EXPECT_EQ(column[2], -32768);
}

TEST(VerticalBeamTest, SetCellTruncatesAndClampsToTheCellsRange)
{
    CEns ens;
    WithVerticalBeam(3).BuildInto(ens);
    CVerticalBeamVelocity velocity;
    CVerticalBeamAmplitude amplitude;
    ens >> velocity >> amplitude;
    struct Case {
        double in;
        double velocity;
        double amplitude;
    };
    // The fraction is dropped towards zero and the result limited to the cell's range, -32768 to
    // 32767 for velocity and 0 to 255 for amplitude. So -12.9 is stored as -12 and 0, and infinity
    // becomes the upper limit.
    const Case cases[] = {
        {12.9, 12, 12},          {-12.9, -12, 0},         {1e6, 32767, 255},
        {-1e6, -32768, 0},       {255.99, 255, 255},      {-32768.5, -32768, 0},
        {std::numeric_limits<double>::infinity(), 32767, 255},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(velocity.SetCell(1, c.in)) << c.in;
        ASSERT_TRUE(amplitude.SetCell(1, c.in)) << c.in;
        double v, a;
        velocity.GetCell(1, v);
        amplitude.GetCell(1, a);
        EXPECT_EQ(v, c.velocity) << c.in;
        EXPECT_EQ(a, c.amplitude) << c.in;
    }
    // NaN has no nearest limit to clamp to, so it is refused, unlike infinity.
    EXPECT_FALSE(velocity.SetCell(1, std::nan("")));
    EXPECT_FALSE(velocity.SetCell(3, 1.0)); // past the data type
    EXPECT_FALSE(amplitude.SetCell(256, 1.0));
    // All the writes went to cell 1, so a write wider than one cell would have changed cell 2.
    double neighbour;
    velocity.GetCell(2, neighbour);
    EXPECT_EQ(neighbour, 12); // the factory's cell value
}
