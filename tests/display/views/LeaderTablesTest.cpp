/*
 * Checks the texts, and in places the colours, that the leader and timing tables write into their
 * numbered boxes. A test patches single bytes or words of a built ensemble through
 * EnsembleFactory, runs one table over it and reads the result back from a RecordingTableSink, so
 * no window is needed. The bench carries what does not come from the ensemble: options, depth
 * unit, the choice of set and the run being collected. Expected texts are exact, including
 * padding, trailing spaces and the placeholder that belongs to each box. Has tells a box that was
 * never written from one written as empty, and some tests depend on that difference.
 */
#include "display/views/LeaderTables.h"

#include "core/Constants.h"
#include "display/views/ViewIds.h"
#include "options/Options.h"
#include "tests/display/views/TableTestSupport.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"

#include <gtest/gtest.h>

namespace {

using tabletest::FillWith;
using tabletest::RecordingTableSink;
using tabletest::TableBench;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;

// --- System configuration ---

TEST(FldrTableTest, ShowsTheFixedLeaderOfATypicalEnsemble)
{
    EnsembleOptions options;
    options.verticalBeam = true;
    EnsembleFactory factory(options);
    // Bytes 22 to 24 hold the minutes, seconds and hundredths of the time per ping, so 0, 1 and 50
    // must read 00:01.50. Word 10 is the ping count.
    factory.SetByte(DT_FIXED_LEADER, 22, 0).SetByte(DT_FIXED_LEADER, 23, 1).SetByte(DT_FIXED_LEADER, 24, 50);
    factory.SetWord(DT_FIXED_LEADER, 10, 120);
    CFldrTable table;
    const RecordingTableSink sink = FillWith(table, factory);

    EXPECT_EQ(sink.Text(IDC_FLDR_FREQUENCY), "307200 Hz");
    EXPECT_EQ(sink.Text(IDC_FLDR_MODE), "Broad bndwdth");
    EXPECT_EQ(sink.Text(IDC_FLDR_HEAD_SHAPE), "Concave");
    EXPECT_EQ(sink.Text(IDC_FLDR_ORIENTATION), "Down");
    EXPECT_EQ(sink.Text(IDC_FLDR_BEAM_ANGLE), "30 deg");
    EXPECT_EQ(sink.Text(IDC_FLDR_BINS), "30");
    EXPECT_EQ(sink.Text(IDC_FLDR_COORDINATES), "Beam");
    EXPECT_EQ(sink.Text(IDC_FLDR_BIN1_DISTANCE), "6.00 m");
    EXPECT_EQ(sink.Text(IDC_FLDR_BLANK_DISTANCE), "1.76 m");
    EXPECT_EQ(sink.Text(IDC_FLDR_BIN_LENGTH), "4.00 m");
    EXPECT_EQ(sink.Text(IDC_FLDR_TIME_PER_PING), "00:01.50");
    EXPECT_EQ(sink.Text(IDC_FLDR_PINGS), "120");
    // Without a document there is no time between ensembles.
    EXPECT_EQ(sink.Text(IDC_FLDR_TIME_PER_ENS), "--:--.--");
    EXPECT_EQ(sink.Text(IDC_FLDR_VB_BINS), "20");

    // The box shows two bytes more than the ensemble's own byte count. The test builds the same
    // ensemble again and asks it for the count, so the check still holds when the factory's
    // default contents change.
    CEns ens;
    factory.BuildInto(ens);
    EXPECT_EQ(sink.Text(IDC_FLDR_ENS_LENGTH), std::to_string(ens.byte_count() + 2) + " bytes");
}

// Mode 10 is the one narrow band case, modes 1, 5, 7, 8 and 11 read as broad band, and the other
// modes listed fall through to their number. Modes 6, 9 and 12 sit right beside broad band ones,
// so a range test in place of the exact list would fail here.
TEST(FldrTableTest, OperatingModeTextsByProfilingMode)
{
    const struct {
        BYTE mode;
        const char* text;
    } cases[] = {{10, "Narrow bndwdth"}, {1, "Broad bndwdth"}, {5, "Broad bndwdth"}, {7, "Broad bndwdth"},
                 {8, "Broad bndwdth"},   {11, "Broad bndwdth"}, {6, "Mode 6"},       {9, "Mode 9"},
                 {0, "Mode 0"},          {12, "Mode 12"}};
    for (const auto& c : cases) {
        EnsembleFactory factory;
        factory.SetByte(DT_FIXED_LEADER, 16, c.mode);
        CFldrTable table;
        // The mode is cast to int because a BYTE would be streamed as a character, which makes a
        // failure message unreadable.
        EXPECT_EQ(FillWith(table, factory).Text(IDC_FLDR_MODE), c.text) << int(c.mode);
    }
}

TEST(FldrTableTest, HeadShapeOrientationAndCoordinatesFromTheirBits)
{
    EnsembleOptions options;
    // Bit 0x08 makes the head convex and bit 0x80 makes it look up. The typical ensemble in the
    // first test has neither and reads Concave and Down, so between them the two tests cover both
    // states of each bit.
    options.systemConfig = 0x0202 | 0x08 | 0x80;
    options.coordTransform = COORD_EARTH;
    CFldrTable table;
    const RecordingTableSink sink = FillWith(table, EnsembleFactory(options));
    EXPECT_EQ(sink.Text(IDC_FLDR_HEAD_SHAPE), "Convex");
    EXPECT_EQ(sink.Text(IDC_FLDR_ORIENTATION), "Up");
    EXPECT_EQ(sink.Text(IDC_FLDR_COORDINATES), "Earth");
}

// Rounding has to come before the split into minutes and seconds. 59.999 s becomes 60.00 s and
// then 01:00.00; splitting first would give 00:60.00. The half case 0.125 s goes up to 00:00.13.
TEST(FldrTableTest, TimePerEnsembleRoundsTheWholeTimeToHundredths)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{75.25, "01:15.25"}, {2.0, "00:02.00"}, {2.996, "00:03.00"}, {59.999, "01:00.00"}, {0.125, "00:00.13"}};
    for (const auto& c : cases) {
        COptions opts;
        opts.ADCPTimeBetweenEnsembles = c.seconds;
        TableBench bench;
        // The bench only points at the options, so opts must outlive the fill and is declared
        // ahead of the bench.
        bench.options = &opts;
        CFldrTable table;
        EXPECT_EQ(FillWith(table, EnsembleFactory(), bench).Text(IDC_FLDR_TIME_PER_ENS), c.text) << c.seconds;
    }
}

// The same 6 m first bin is shown in each unit, and the number of decimals changes with the unit:
// two for metres, none for centimetres, one for feet and two for fathoms. For example 6 / 0.3048 =
// 19.685, shown as 19.7 ft, and 6 / 1.8288 = 3.281, shown as 3.28 fathom.
TEST(FldrTableTest, DepthsFollowTheDepthUnit)
{
    const struct {
        int unit;
        const char* text;
    } cases[] = {{0, "6.00 m"}, {1, "600 cm"}, {2, "19.7 ft"}, {3, "3.28 fathom"}};
    for (const auto& c : cases) {
        TableBench bench;
        bench.depthUnit = c.unit;
        CFldrTable table;
        EXPECT_EQ(FillWith(table, EnsembleFactory(), bench).Text(IDC_FLDR_BIN1_DISTANCE), c.text) << c.unit;
    }
}

TEST(FldrTableTest, PlaceholdersWithoutTheBandsLeaderOrTheVerticalBeam)
{
    EnsembleFactory factory;
    factory.Remove(DT_FIXED_LEADER);
    CFldrTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    // Placeholders differ by box: four dashes for plain values, a clock pattern for the two times
    // and three dashes for the vertical beam boxes. The typical ensemble has no vertical beam, so
    // those three would be dashes even with the leader present.
    for (int id : {IDC_FLDR_FREQUENCY, IDC_FLDR_MODE, IDC_FLDR_HEAD_SHAPE, IDC_FLDR_ORIENTATION, IDC_FLDR_BEAM_ANGLE,
                   IDC_FLDR_ENS_LENGTH, IDC_FLDR_BINS, IDC_FLDR_COORDINATES, IDC_FLDR_BIN1_DISTANCE,
                   IDC_FLDR_BLANK_DISTANCE, IDC_FLDR_BIN_LENGTH, IDC_FLDR_PINGS})
        EXPECT_EQ(sink.Text(id), "----") << id;
    EXPECT_EQ(sink.Text(IDC_FLDR_TIME_PER_PING), "--:--.--");
    EXPECT_EQ(sink.Text(IDC_FLDR_TIME_PER_ENS), "--:--.--");
    for (int id : {IDC_FLDR_VB_BINS, IDC_FLDR_VB_BIN_LENGTH, IDC_FLDR_VB_BIN1_DISTANCE})
        EXPECT_EQ(sink.Text(id), "---") << id;

    // The second set's table of an ensemble with one set only.
    TableBench second;
    // Asking for the second set must not fall back to the first set's leader, so the frequency
    // shows dashes although the ensemble has a valid fixed leader.
    second.firstSet = FALSE;
    CFldrTable other;
    EXPECT_EQ(FillWith(other, EnsembleFactory(), second).Text(IDC_FLDR_FREQUENCY), "----");
}

TEST(FldrTableTest, ClearEmptiesEverySeventeenBoxes)
{
    CFldrTable table;
    RecordingTableSink sink;
    table.Clear(sink);
    // The count is checked first because the loop below would pass on an empty map. Seventeen is
    // twelve plain boxes, two times and three vertical beam boxes.
    EXPECT_EQ(sink.texts.size(), 17u);
    for (const auto& [id, text] : sink.texts)
        EXPECT_EQ(text, "") << id;
}

// --- Leader ---

TEST(VldrTableTest, ShowsTheVariableLeader)
{
    EnsembleFactory factory;
    // 70000 does not fit in 16 bits, so the number must be put together from its low word and its
    // high part. The low word alone would show 4464.
    factory.EnsembleNumber(70000);
    factory.Clock({24, 3, 5, 13, 4, 5, 6});
    // Heading, pitch and roll are stored in hundredths of a degree, but their deviations have
    // different scales: whole degrees for heading (2 gives 2.0) and tenths for pitch and roll (15
    // gives 1.50, 3 gives 0.30).
    factory.SetWord(DT_VARIABLE_LEADER, 18, 12345).SetByte(DT_VARIABLE_LEADER, 31, 2);
    // The cast stores -250 as its two's complement word, which the table must read back as signed
    // to show -2.50.
    factory.SetWord(DT_VARIABLE_LEADER, 20, static_cast<WORD>(-250)).SetByte(DT_VARIABLE_LEADER, 32, 15);
    factory.SetWord(DT_VARIABLE_LEADER, 22, 1800).SetByte(DT_VARIABLE_LEADER, 33, 3);
    factory.SetWord(DT_VARIABLE_LEADER, 26, 1234).SetWord(DT_VARIABLE_LEADER, 24, 35);
    // Transducer depth is in decimetres, so 50 reads 5.00 m, while the speed of sound is already
    // in m/s.
    factory.SetWord(DT_VARIABLE_LEADER, 16, 50).SetWord(DT_VARIABLE_LEADER, 14, 1500);
    factory.SetWord(DT_VARIABLE_LEADER, 12, 0);
    CVldrTable table;
    const RecordingTableSink sink = FillWith(table, factory);

    EXPECT_EQ(sink.Text(IDC_VLDR_ENS_NUM), "70000");
    EXPECT_EQ(sink.Text(IDC_VLDR_BIT), "OK");
    EXPECT_EQ(sink.Color(IDC_VLDR_BIT), TABLE_TEXT_DEFAULT);
    EXPECT_EQ(sink.Text(IDC_VLDR_DATE), " 5 Mar 2024");
    EXPECT_EQ(sink.Text(IDC_VLDR_TIME), "13:04:05.06");
    // The bytes C2 B1 are the plus-minus sign in UTF-8. The padding before the numbers is part of
    // the expected text.
    EXPECT_EQ(sink.Text(IDC_VLDR_HEADING), " 123.45 \xC2\xB1  2.0");
    EXPECT_EQ(sink.Text(IDC_VLDR_PITCH), " -2.50 \xC2\xB1  1.50");
    EXPECT_EQ(sink.Text(IDC_VLDR_ROLL), " 18.00 \xC2\xB1  0.30");
    EXPECT_EQ(sink.Text(IDC_VLDR_TEMPERATURE), "12.34 C");
    EXPECT_EQ(sink.Text(IDC_VLDR_SALINITY), "35 ppt");
    EXPECT_EQ(sink.Text(IDC_VLDR_XDCR_DEPTH), "5.00 m");
    EXPECT_EQ(sink.Text(IDC_VLDR_SOUND_SPEED), "1500 m/s");
    // A matching format writes a single space here, not an empty text; Clear is what leaves the
    // box empty.
    EXPECT_EQ(sink.Text(IDC_VLDR_FORMAT_NOTE), " ");
    // No vertical beam: the range box is not touched.
    EXPECT_FALSE(sink.Has(IDC_VLDR_VB_RANGE));
}

// Each named error is one bit of the word. 768 is 256 + 512, so two errors read as MULTIPLE ERRS,
// and so does 1, a bit without a name of its own. Any of these non-zero words must also turn the
// text to the alert colour.
TEST(VldrTableTest, BuiltInTestWordTextsAndRedWhenNotZero)
{
    const struct {
        WORD word;
        const char* text;
    } cases[] = {{0, "OK"},          {256, "DSP"},     {512, "TRIPLE BOARD"}, {1024, "XDUCER CONTROL"},
                 {2048, "DEMOD 0"},  {4096, "DEMOD 1"}, {8192, "DEMOD 2"},    {16384, "DEMOD 3"},
                 {768, "MULTIPLE ERRS"}, {1, "MULTIPLE ERRS"}};
    for (const auto& c : cases) {
        EnsembleFactory factory;
        factory.SetWord(DT_VARIABLE_LEADER, 12, c.word);
        CVldrTable table;
        const RecordingTableSink sink = FillWith(table, factory);
        EXPECT_EQ(sink.Text(IDC_VLDR_BIT), c.text) << c.word;
        EXPECT_EQ(sink.Color(IDC_VLDR_BIT), c.word ? TABLE_TEXT_ALERT : TABLE_TEXT_DEFAULT) << c.word;
    }
}

TEST(VldrTableTest, OutOfRangeFieldsShowTheirPlaceholders)
{
    // Most rows use the first value outside the accepted range, which pins down whether the limit
    // itself is allowed: 360.00 degrees of heading, 50.00 and -10.00 C and 2000 m/s are all
    // refused. The word flag picks the width of the write, since a word written to a one-byte
    // clock field would also overwrite its neighbour.
    const struct {
        const char* what;
        int offset;
        WORD value;
        bool word;
        int id;
        const char* text;
    } cases[] = {
        {"month 13", 5, 13, false, IDC_VLDR_DATE, "--/--/--"},
        {"month 0", 5, 0, false, IDC_VLDR_DATE, "--/--/--"},
        {"day 32", 6, 32, false, IDC_VLDR_DATE, "--/--/--"},
        {"hour 24", 7, 24, false, IDC_VLDR_TIME, "--:--:--"},
        {"second 60", 9, 60, false, IDC_VLDR_TIME, "--:--:--"},
        {"heading 360.00", 18, 36000, true, IDC_VLDR_HEADING, "---"},
        {"pitch -180.00", 20, static_cast<WORD>(-18000), true, IDC_VLDR_PITCH, "---"},
        {"roll 180.01", 22, 18001, true, IDC_VLDR_ROLL, "---"},
        {"temperature 50.00", 26, 5000, true, IDC_VLDR_TEMPERATURE, "----"},
        {"temperature -10.00", 26, static_cast<WORD>(-1000), true, IDC_VLDR_TEMPERATURE, "----"},
        {"salinity 100", 24, 100, true, IDC_VLDR_SALINITY, "-- ppt"},
        {"transducer at 0", 16, 0, true, IDC_VLDR_XDCR_DEPTH, "----"},
        {"sound 2000 m/s", 14, 2000, true, IDC_VLDR_SOUND_SPEED, "--"},
        {"sound 0 m/s", 14, 0, true, IDC_VLDR_SOUND_SPEED, "--"},
    };
    for (const auto& c : cases) {
        EnsembleFactory factory;
        if (c.word)
            factory.SetWord(DT_VARIABLE_LEADER, c.offset, c.value);
        else
            factory.SetByte(DT_VARIABLE_LEADER, c.offset, static_cast<BYTE>(c.value));
        CVldrTable table;
        EXPECT_EQ(FillWith(table, factory).Text(c.id), c.text) << c.what;
    }
    // The pitch range is open at -180.00 and closed at 180.00: the row above is refused, while
    // 18000 here is shown.
    EnsembleFactory pitch;
    pitch.SetWord(DT_VARIABLE_LEADER, 20, 18000).SetByte(DT_VARIABLE_LEADER, 32, 0);
    CVldrTable table;
    EXPECT_EQ(FillWith(table, pitch).Text(IDC_VLDR_PITCH), "180.00 \xC2\xB1  0.00");
}

TEST(VldrTableTest, WithoutTheVariableLeaderEveryFieldShowsItsPlaceholder)
{
    EnsembleFactory factory;
    factory.Remove(DT_VARIABLE_LEADER);
    CVldrTable table;
    const RecordingTableSink sink = FillWith(table, factory);
    EXPECT_EQ(sink.Text(IDC_VLDR_ENS_NUM), "---");
    // The built-in test box goes empty, not to dashes, and keeps the default colour, so a missing
    // leader does not look like a failed test.
    EXPECT_EQ(sink.Text(IDC_VLDR_BIT), "");
    EXPECT_EQ(sink.Text(IDC_VLDR_DATE), "--/--/--");
    EXPECT_EQ(sink.Text(IDC_VLDR_SALINITY), "-- ppt");
    EXPECT_EQ(sink.Color(IDC_VLDR_BIT), TABLE_TEXT_DEFAULT);
}

TEST(VldrTableTest, NonStandardFormatNoteWhenTheMarkDoesNotMatch)
{
    CEns ens;
    // The mark is set on the builder and the ensemble built by hand, so the table is filled
    // through the bench instead of FillWith.
    EnsembleFactory().Builder().MismatchedMark().BuildInto(ens);
    CVldrTable table;
    RecordingTableSink sink;
    TableBench().Fill(table, ens, sink);
    EXPECT_EQ(sink.Text(IDC_VLDR_FORMAT_NOTE), "Non-standard data format");
}

TEST(VldrTableTest, VerticalRangeFromTheRangeDataTypeByItsStatus)
{
    EnsembleOptions options;
    options.verticalRange = true;
    options.verticalBeam = true;
    const struct {
        BYTE status;
        const char* text;
    } cases[] = {{1, "12.35 m"}, {2, "12.35 m"}, {3, "12.35 m"}, {0, "BAD"}, {4, "BAD"}};
    for (const auto& c : cases) {
        EnsembleFactory factory(options);
        // The range is in millimetres: 12346 is 12.346 m, shown as 12.35 m. Status 1 to 3 lets it
        // through, while 0 and 4 on either side give BAD.
        factory.SetLong(DT_VERTICAL_RANGE, 4, 12346).SetByte(DT_VERTICAL_RANGE, 8, c.status);
        CVldrTable table;
        EXPECT_EQ(FillWith(table, factory).Text(IDC_VLDR_VB_RANGE), c.text) << int(c.status);
    }
}

TEST(VldrTableTest, VerticalRangeEstimatedFromTheEchoWithoutTheRangeDataType)
{
    EnsembleOptions options;
    options.verticalBeam = true;
    options.verticalBeamCells = 10;
    // The two peaks stand on either side of the detection limit: 6 is accepted as an echo and 5 is
    // not.
    for (BYTE peak : {BYTE(6), BYTE(5)}) {
        EnsembleFactory factory(options);
        // Pulse = cell = 1 m, first cell at 2 m.
        factory.SetWord(DT_VB_LEADER, 6, 100).SetWord(DT_VB_LEADER, 8, 200).SetWord(DT_VB_LEADER, 12, 100);
        // With the first cell at 2 m and 1 m per cell, cell 3 lies at 5 m and cell 4 at 6 m. Equal
        // peaks in both must give 5.50 m, halfway between them.
        for (int cell = 0; cell < 10; ++cell)
            factory.VerticalAmplitude(cell, cell == 3 || cell == 4 ? peak : 0);
        CVldrTable table;
        EXPECT_EQ(FillWith(table, factory).Text(IDC_VLDR_VB_RANGE), peak == 6 ? "5.50 m" : "BAD");
    }
}

TEST(VldrTableTest, VerticalRangeKeepsItsTextWithoutTheVerticalBeam)
{
    EnsembleOptions options;
    options.verticalRange = true;
    EnsembleFactory withRange(options);
    withRange.SetLong(DT_VERTICAL_RANGE, 4, 20000).SetByte(DT_VERTICAL_RANGE, 8, 1);
    CVldrTable table;
    RecordingTableSink sink;
    CEns ens;
    withRange.BuildInto(ens);
    TableBench().Fill(table, ens, sink);
    ASSERT_EQ(sink.Text(IDC_VLDR_VB_RANGE), "20.00 m");
    // The same ensemble object is rebuilt without range data or vertical beam, then shown in the
    // same table and sink.
    EnsembleFactory().BuildInto(ens);
    TableBench().Fill(table, ens, sink);
    // Counting writes proves that the box was left alone. Comparing texts could not tell that from
    // the same text being written twice.
    EXPECT_EQ(sink.writes[IDC_VLDR_VB_RANGE], 1);
}

TEST(VldrTableTest, VerticalBeamLeaderWithMoreCellsThanTheAmplitudesHoldReadsOnlyThose)
{
    EnsembleOptions options;
    options.verticalBeam = true;
    options.verticalBeamCells = 10;
    EnsembleFactory factory(options);
    // Only ten cells of amplitude follow, so the cell count must be limited by the data really
    // there. The estimate then matches the one from an honest leader.
    factory.SetWord(DT_VB_LEADER, 2, 60000); // a leader that lies about its cells
    factory.SetWord(DT_VB_LEADER, 6, 100).SetWord(DT_VB_LEADER, 8, 200).SetWord(DT_VB_LEADER, 12, 100);
    for (int cell = 0; cell < 10; ++cell)
        factory.VerticalAmplitude(cell, cell == 3 || cell == 4 ? 6 : 0);
    CVldrTable table;
    EXPECT_EQ(FillWith(table, factory).Text(IDC_VLDR_VB_RANGE), "5.50 m");
}

TEST(VldrTableTest, ClearLeavesTheBuiltInTestBox)
{
    CVldrTable table;
    RecordingTableSink sink;
    table.Clear(sink);
    // Clear does not write this box at all, so Has is needed: a plain text check would not show
    // whether an empty text had been written.
    EXPECT_FALSE(sink.Has(IDC_VLDR_BIT));
    EXPECT_EQ(sink.Text(IDC_VLDR_FORMAT_NOTE), "");
    EXPECT_EQ(sink.Text(IDC_VLDR_VB_RANGE), "");
    EXPECT_EQ(sink.texts.size(), 12u);
}

// --- Troubleshooting ---

TEST(TrblTableTest, FillsTheTimingOfACollectionOnly)
{
    testsupport::FakeRunDocument run;
    run.SetMinWait(0.25);
    run.SetReceiveTime(1234.5);
    TableBench bench;
    // The timing comes from the run being collected, not from the ensemble, and is shown with six
    // decimals.
    bench.collectRun = &run;
    CTrblTable table;
    const RecordingTableSink sink = FillWith(table, EnsembleFactory(), bench);
    EXPECT_EQ(sink.Text(IDC_TRBL_MIN_WAIT), "0.250000");
    EXPECT_EQ(sink.Text(IDC_TRBL_RECEIVE_TIME), "1234.500000");

    CTrblTable playback;
    // The default bench has no collecting run, and then the table writes nothing, not even
    // placeholders.
    EXPECT_TRUE(FillWith(playback, EnsembleFactory()).texts.empty());
}

} // namespace
