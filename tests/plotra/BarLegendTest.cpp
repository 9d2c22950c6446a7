// The colour scale of a contour chart: its colour table for each choice of
// colours and screen, the brush of a value, its setters, its drawing on a
// recording context, and its settings block.

#include "plotra/BarLegend.h"

#include "platform/Stream.h"
#include "plotra/SettingsBlocks.h"
#include "tests/plotra/ContourTestChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Plotra::CBarLegend;
using Plotra::ContourBrushSet;
using testsupport::ContourChartTest;
using testsupport::DrawKind;
using testsupport::RecordingDC;

// COLORREF order is blue, green, red from the high byte down, so blue is 0xFF0000 and red
// 0x0000FF.
constexpr COLORREF kBlue = 0xFF0000, kCyan = 0xFFFF00, kGreen = 0x00FF00, kRed = 0x0000FF;

class BarLegendTest : public ContourChartTest {
protected:
    void SetUp() override
    {
        ContourChartTest::SetUp();
        m_chart = Make();
        ASSERT_NE(m_chart, nullptr);
        m_legend = m_chart->GetBarLegendObject();
    }
    void TearDown() override
    {
        // The screen depth put in by a test is shared by all legends. Clearing it makes the next
        // test read the real screen again.
        Plotra::SetScreenColorDepth(std::nullopt);
        ContourChartTest::TearDown();
    }

    Plotra::CContourChart* m_chart = nullptr;
    CBarLegend* m_legend = nullptr;
};

// SetColorSelection takes a pointer to a vector, so the flags need a vector to live in. Their
// order is that of the ramp, from blue to red.
std::vector<bool> Flags(std::initializer_list<bool> flags) { return std::vector<bool>(flags); }

// The entries follow from whole steps per segment. With 64 colours, five chosen give four segments
// of 63 / 4 = 15 steps, so 4 x 15 + 1 = 61. Closed there are five segments of 12 steps, again 61.
// Blue and red give 63 steps and 64 entries, or closed two segments of 31 and 63 entries. Seven
// asked leave 6 / 4 = 1 step and 5 entries.
TEST_F(BarLegendTest, TheRampFollowsTheChosenColoursTheCountAndTheScreen)
{
    struct Case {
        const char* name;
        std::vector<bool> colors;
        bool same;
        int count;
        Plotra::ScreenColorDepth screen;
        int entries;
        COLORREF first, last;
    };
    const std::vector<bool> all = Flags({true, true, true, true, true});
    const std::vector<bool> blueRed = Flags({true, false, false, false, true});
    const Case cases[] = {
        {"all five", all, false, 64, {}, 61, kBlue, kRed},
        {"all five, closed", all, true, 64, {}, 61, kBlue, kBlue},
        {"blue and red", blueRed, false, 64, {}, 64, kBlue, kRed},
        {"blue and red, closed", blueRed, true, 64, {}, 63, kBlue, kBlue},
        {"palette screen", all, false, 64, {true, 8}, 5, kBlue, kRed},
        {"seven asked", all, false, 7, {}, 5, kBlue, kRed},
        {"16-bit screen", all, false, 64, {false, 16}, 61, kBlue, kRed},
        // Two colours shown, three chosen: no step between them.
        {"one-bit screen", Flags({true, true, true, false, false}), false, 64, {false, 1}, 1, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plotra::SetScreenColorDepth(c.screen);
        // Another count goes in first, so the call below is a change in every row, even where the
        // row before used the same count.
        m_legend->SetColorCount(c.count == 64 ? 65 : 64);
        m_legend->SetColorCount(c.count);
        m_legend->SetColorSelection(&c.colors);
        m_legend->SetSameMinMaxColor(c.same);
        ASSERT_EQ(m_legend->GetColorTableSize(), c.entries);
        ASSERT_EQ(m_legend->GetColorTable().size(), static_cast<size_t>(c.entries));
        EXPECT_EQ(m_legend->GetColorTable().front(), c.first);
        EXPECT_EQ(m_legend->GetColorTable().back(), c.last);
        const auto& grays = m_legend->GetGrayTable();
        ASSERT_EQ(grays.size(), static_cast<size_t>(c.entries));
        // A single entry has no two ends to compare. Its grey, 136, is the middle of 25 and 248
        // with the fraction dropped.
        if (c.entries > 1) {
            EXPECT_EQ(grays.front(), RGB(25, 25, 25));
            EXPECT_EQ(grays.back(), RGB(248, 248, 248));
        } else {
            EXPECT_EQ(grays.front(), RGB(136, 136, 136));
        }
        // Opened again so that the next row's colours are applied to an open ramp. While closed,
        // the setter accepts choices it would otherwise refuse.
        m_legend->SetSameMinMaxColor(false);
    }
}

// Without a screen put in, the limit is read from a context of the screen
// and every entry is the colour that context shows for it.
TEST_F(BarLegendTest, TheLimitAndTheNearestColoursComeFromTheScreensContext)
{
    // A client context without a window is one for the whole screen.
    CClientDC screen(nullptr);
    const int bits = screen.GetDeviceCaps(BITSPIXEL);
    // Makes sure the false in the ColorLimitOf call below describes this screen.
    EXPECT_EQ(screen.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    const std::vector<bool> blueRed = Flags({true, false, false, false, true});
    m_legend->SetColorSelection(&blueRed);
    // Blue to red is one segment, so no steps are lost to division and the table has exactly the
    // count asked, unless the screen's limit is lower.
    m_legend->SetColorCount(300);
    const int limit = Plotra::ColorLimitOf({false, bits});
    EXPECT_EQ(m_legend->GetColorTableSize(), std::min(300, limit)) << bits << " bits";
    // An entry that is already the nearest colour is its own nearest colour, so asking again must
    // not change it.
    for (COLORREF c : m_legend->GetColorTable())
        EXPECT_EQ(c, screen.GetNearestColor(c));

    // What a context of fewer bits shows.
    struct Case {
        int bits;
        COLORREF color, nearest;
    };
    // The 8-bit row agrees with two bits kept per channel: 200 gives level 3 of 3, which is 255,
    // and 100 gives level 1, which is 85. At 16 bits the green of 130 is level 16 of 31, about
    // 132. One bit judges the colour as a whole, so pure blue turns black.
    const Case cases[] = {
        {32, RGB(1, 2, 3), RGB(1, 2, 3)},
        {24, RGB(17, 130, 255), RGB(17, 130, 255)},
        {16, RGB(17, 130, 255), RGB(16, 132, 255)},
        {16, RGB(255, 255, 255), RGB(255, 255, 255)},
        {8, RGB(200, 100, 0), RGB(255, 85, 0)},
        {1, RGB(200, 200, 200), RGB(255, 255, 255)},
        {1, RGB(0, 0, 255), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // A copy of the recording capabilities, so the depth set here does not reach other
        // contexts.
        DeviceCaps caps = testsupport::RecordingScreenCaps();
        caps.bitsPerPixel = c.bits;
        testsupport::RecordingDC dc(caps);
        EXPECT_EQ(dc.GetNearestColor(c.color), c.nearest) << c.bits << " bits";
    }
}

TEST_F(BarLegendTest, EachSegmentMixesItsTwoColoursChannelByChannel)
{
    // Five colours, 15 steps a segment: blue to cyan raises green by 17.
    const std::vector<COLORREF>& t = m_legend->GetColorTable();
    // Stops the test before the fixed indices below could run past a shorter table.
    ASSERT_EQ(t.size(), 61u);
    EXPECT_EQ(t[1], 0xFF1100u);
    EXPECT_EQ(t[7], RGB(0, 7 * 17, 255));
    // The chosen colours themselves sit at multiples of 15, where one segment ends and the next
    // begins.
    EXPECT_EQ(t[15], kCyan);
    EXPECT_EQ(t[30], kGreen);
    // Each quotient is truncated before the sum: (255 x 8) / 15 + (0 x 7) / 15.
    EXPECT_EQ(t[22], RGB(0, 255, (255 * 8) / 15));
    // Entry 16 is one step past cyan, so 14 of 15 parts of its blue remain: 238.
    EXPECT_EQ(GetBValue(t[16]), (255 * 14) / 15);
}

TEST_F(BarLegendTest, ValuesMapToTheirEntryAndOutliersToTheirOwnBrushes)
{
    m_legend->SetUseDataMinMax(false);
    m_legend->SetRange(0.0, 5.0);
    ContourBrushSet set;
    m_legend->MakeBrushSet(&set);
    ASSERT_EQ(set.brushes.size(), 61u);
    // The value travels inside the set, next to the brushes and the range it is looked up in. The
    // set is captured by reference, so the lambda keeps working after each rebuild.
    const auto brushOf = [&](double v) {
        set.value = v;
        return m_legend->GetBrushForValue(&set);
    };
    // 2.5 is half of the range 0 to 5 and lands on entry 30, the middle of 0 to 60. Both ends
    // belong to the range: 5.0 still takes the last entry, while 5.0001 is an outlier.
    EXPECT_EQ(brushOf(2.5), set.brushes[30].get());
    EXPECT_EQ(brushOf(5.0), set.brushes[60].get());
    EXPECT_EQ(brushOf(0.0), set.brushes[0].get());
    EXPECT_EQ(brushOf(5.0001), set.highBrush);
    EXPECT_EQ(brushOf(-0.1), set.lowBrush);
    // Mode 1: the ends of the table; a NaN paints nothing.
    EXPECT_EQ(set.lowBrush->m_color, kBlue);
    EXPECT_EQ(set.highBrush->m_color, kRed);
    // The result is a hollow brush rather than null, so it can be used like any other.
    EXPECT_TRUE(brushOf(std::nan(""))->m_bHollow);
    // Pairs with MakeBrushSet. The set has to be made anew to pick up the outlier modes and
    // colours changed below, and it is released before it is filled again.
    m_legend->ReleaseBrushSet(&set);

    // Mode 2 the user's colours, mode 0 (and any other) the window colour.
    m_legend->SetLowOutlierMode(2);
    m_legend->SetLowOutlierColor(RGB(1, 2, 3));
    // Not one of the modes 0, 1 and 2; it ends up with the window colour.
    m_legend->SetHighOutlierMode(7);
    m_legend->MakeBrushSet(&set);
    EXPECT_EQ(set.lowBrush->m_color, RGB(1, 2, 3));
    EXPECT_EQ(set.highBrush->m_color, GetSysColor(COLOR_WINDOW));
    m_legend->ReleaseBrushSet(&set);

    // Monochrome: the grey table, outliers unpainted.
    set.monochrome = true;
    // The low mode is still 2 with a user colour, but monochrome takes precedence and leaves
    // outliers hollow.
    m_legend->MakeBrushSet(&set);
    EXPECT_EQ(set.brushes[60]->m_color, RGB(248, 248, 248));
    EXPECT_TRUE(brushOf(6.0)->m_bHollow);
    EXPECT_TRUE(brushOf(-1.0)->m_bHollow);
    m_legend->ReleaseBrushSet(&set);
}

// Without data both extremes are 0, so the range has no width in which a value could be placed.
TEST_F(BarLegendTest, AnEmptyDataSetMapsEverythingToTheFirstColour)
{
    ASSERT_TRUE(m_legend->GetUseDataMinMax());
    ContourBrushSet set;
    m_legend->MakeBrushSet(&set);
    EXPECT_EQ(set.min, 0.0);
    EXPECT_EQ(set.max, 0.0);
    set.value = 0.0;
    EXPECT_EQ(m_legend->GetBrushForValue(&set), set.brushes[0].get());
    m_legend->ReleaseBrushSet(&set);

    // With data, its extremes.
    const double values[] = {1.0, -32768.0, 4.0};
    // The extremes leave out -32768.0: the minimum expected below is 1.0.
    m_chart->GetData()->AddProfile(0.0, 0.5, 1.0, 3, values, 0, nullptr, false);
    // The range is taken when the set is made, so data added afterwards needs a new set.
    m_legend->MakeBrushSet(&set);
    EXPECT_EQ(set.min, 1.0);
    EXPECT_EQ(set.max, 4.0);
    m_legend->ReleaseBrushSet(&set);
}

TEST_F(BarLegendTest, SettersKeepTheirRulesAndRequestRepaints)
{
    // The ends are put in order: 5 and 0 are held as 0 and 5.
    EXPECT_TRUE(m_legend->SetRange(5.0, 0.0));
    EXPECT_EQ(m_legend->GetMin(), 0.0);
    EXPECT_EQ(m_legend->GetMax(), 5.0);
    // Still reported as a change, because the arguments are compared as given with the ordered
    // range held. The same range in order, on the next line, is no change.
    EXPECT_TRUE(m_legend->SetRange(5.0, 0.0));
    EXPECT_FALSE(m_legend->SetRange(0.0, 5.0));
    EXPECT_FALSE(m_legend->SetUseDataMinMax(true));
    EXPECT_TRUE(m_legend->SetUseDataMinMax(false));

    m_legend->SetPrecision(3);
    EXPECT_EQ(m_legend->m_strFormat, "%.3f");
    EXPECT_EQ(m_legend->GetPrecision(), 3);
    // Both calls are ignored. The accepted precisions run from 0 to 9, one digit in the format.
    m_legend->SetPrecision(10);
    m_legend->SetPrecision(-1);
    EXPECT_EQ(m_legend->GetPrecision(), 3);

    // 32 is the highest count accepted; 33 and 0 after it leave it in place.
    m_legend->SetSections(32);
    m_legend->SetSections(33);
    m_legend->SetSections(0);
    EXPECT_EQ(m_legend->GetSections(), 32);

    // Too few, so the count of 64 stays and the table keeps its 61 entries. Seven is accepted, as
    // the ramp test shows.
    m_legend->SetColorCount(6);
    EXPECT_EQ(m_legend->GetColorTableSize(), 61);

    // A choice that leaves fewer than two ramp colours is refused.
    const std::vector<COLORREF> before = m_legend->GetColorTable();
    const std::vector<bool> one = Flags({false, false, true, false, false});
    const std::vector<bool> none = Flags({false, false, false, false, false});
    m_legend->SetColorSelection(&one);
    m_legend->SetColorSelection(&none);
    EXPECT_EQ(m_legend->GetColorTable(), before);
    EXPECT_EQ(*m_legend->GetColorSelection(), std::vector<bool>(5, true));
    // One colour closed on itself is a ramp; opening it again is refused.
    m_legend->SetSameMinMaxColor(true);
    m_legend->SetColorSelection(&one);
    // From green back to green is one segment, so all 63 steps are used.
    EXPECT_EQ(m_legend->GetColorTableSize(), 64);
    EXPECT_EQ(m_legend->GetColorTable().back(), kGreen);
    m_legend->SetSameMinMaxColor(false);
    // The setter gives no result here, so the flag is read to see that the ramp stayed closed.
    EXPECT_TRUE(m_legend->m_bSameMinMaxColor);
    EXPECT_EQ(m_legend->GetColorTableSize(), 64);
}

TEST_F(BarLegendTest, TheBarShowsTheTableWithSwatchesLabelsAndTicks)
{
    m_legend->SetUseDataMinMax(false);
    m_legend->SetRange(0.0, 5.0);
    m_legend->SetPrecision(2);
    RecordingDC dc;
    DrawOn(m_chart, dc);
    // Read after the drawing, so it is the rectangle the legend was drawn in.
    const RECT R = m_legend->m_rect;
    // The five labels need room; on a narrow chart the legend shows fewer.
    ASSERT_GT(R.right - R.left, 200);
    // A quarter of the width is kept free on each side for the outlier swatches. A legend 400 wide
    // has a bar from left + 100 to right - 100, in the upper half of the height.
    const LONG q = (R.right - R.left) / 4;
    const RECT bar{R.left + q, R.top + 1, R.right - q, R.top + (R.bottom - R.top) / 2 - 1};

    std::vector<testsupport::DrawCall> cells;
    // The context records the whole chart. A clip equal to the legend's rectangle picks out the
    // legend's own calls.
    for (const auto& c : dc.Calls(DrawKind::Fill))
        if (c.clip && *c.clip == R)
            cells.push_back(c);
    // The low swatch, the high swatch, then 61 cells edge to edge.
    ASSERT_EQ(cells.size(), 63u);
    EXPECT_EQ(cells[0].color, kBlue);
    EXPECT_EQ(cells[0].rect.right, bar.left);
    EXPECT_EQ(cells[1].color, kRed);
    // bar.right is the last column of the bar, while a filled rectangle ends before its right
    // edge. Hence the + 1 here and for the last cell.
    EXPECT_EQ(cells[1].rect.left, bar.right + 1);
    EXPECT_EQ(cells[2].rect.left, bar.left);
    EXPECT_EQ(cells.back().rect.right, bar.right + 1);
    EXPECT_EQ(cells.back().color, kRed);
    // Starts at 3 because cell 2 is the first of the bar and the two before it are swatches. A gap
    // or an overlap between neighbours would fail.
    for (size_t i = 3; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].rect.left, cells[i - 1].rect.right);

    std::vector<std::string> labels;
    for (const auto& t : dc.Calls(DrawKind::Text))
        if (t.clip && *t.clip == R)
            labels.push_back(t.text.text);
    // Four sections have five boundaries, 5.0 / 4 = 1.25 apart.
    EXPECT_EQ(labels, (std::vector<std::string>{"0.00", "1.25", "2.50", "3.75", "5.00"}));
    int ticks = 0;
    // A tick is a vertical line that ends on the bar's lower edge, one for each label.
    for (const auto& l : dc.Calls(DrawKind::Line))
        if (l.clip && *l.clip == R && l.to.y == bar.bottom && l.from.x == l.to.x)
            ++ticks;
    EXPECT_EQ(ticks, 5);
}

TEST_F(BarLegendTest, LabelsThatDoNotFitTakeFewerIntervalsAndAFlatRangeTwo)
{
    m_legend->SetUseDataMinMax(false);
    m_legend->SetRange(0.0, 5.0);
    // Nine decimals make each label 11 characters long, and the narrow window below leaves no room
    // for five of them.
    m_legend->SetPrecision(9);
    m_chart->MoveWindow(0, 0, 260, 300);
    RecordingDC dc;
    DrawOn(m_chart, dc);
    const RECT R = m_legend->m_rect;
    std::vector<std::string> labels;
    for (const auto& t : dc.Calls(DrawKind::Text))
        if (t.clip && *t.clip == R)
            labels.push_back(t.text.text);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LT(labels.size(), 5u);
    // However many intervals are dropped, the ends of the range keep their labels.
    EXPECT_EQ(labels.front(), "0.000000000");
    EXPECT_EQ(labels.back(), "5.000000000");

    m_legend->SetRange(2.0, 2.0);
    // A new context, so the labels of the first drawing are not counted again.
    RecordingDC flat;
    DrawOn(m_chart, flat);
    labels.clear();
    for (const auto& t : flat.Calls(DrawKind::Text))
        if (t.clip && *t.clip == m_legend->m_rect)
            labels.push_back(t.text.text);
    // Without a width the intermediate labels would all repeat the same value, so just the two
    // ends are written.
    EXPECT_EQ(labels, (std::vector<std::string>{"2.000000000", "2.000000000"}));
}

TEST_F(BarLegendTest, MonochromeOutputHasGreyCellsAndNoSwatches)
{
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    DrawOn(m_chart, mono);
    int cells = 0;
    for (const auto& c : mono.Calls(DrawKind::Fill))
        if (c.clip && *c.clip == m_legend->m_rect)
            ++cells;
    // The 63 fills of a colour drawing less the two swatches. The table keeps its 61 entries,
    // since the depth set here belongs to the context drawn on and not to the screen.
    EXPECT_EQ(cells, 61);
}

// ---------------------------------------------------------------------------
// Settings block

// Little-endian fields appended one after the other.
struct Bytes {
    std::vector<BYTE> data;
    void Byte(BYTE b) { data.push_back(b); }
    // Shifting gives the same order on any host: 0x010203 becomes 03 02 01 00.
    void Dword(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void Double(double d)
    {
        std::uint64_t bits;
        // Copies the bit pattern, so NaN and infinity can be written like any other value.
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<BYTE>(bits >> (8 * i)));
    }
    // No terminator is added; the length goes in front as its own field.
    void Chars(std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }
};

// With both flags the block carries the range and the data choice. LegendBlock writes both in
// every case, so its bytes have to be read with this value.
constexpr DWORD kBoth = Plotra::SETTINGS_LEGEND_RANGE | Plotra::SETTINGS_LEGEND_USE_DATA;

// The legend's own block as written by hand; `version` 1 has no sections.
Bytes LegendBlock(DWORD version, double min, double max, std::string_view format, DWORD flagCount,
                  std::vector<BYTE> flags, DWORD sections, BYTE same = 1)
{
    // The flag count is passed apart from the flags, so a block can claim more or fewer than it
    // holds. With "%.0f", five flags and sections it is 59 bytes long.
    Bytes b;
    b.Dword(version);
    b.Byte(same);       // the first colour closes the ramp
    b.Dword(0x010203);  // low colour
    b.Dword(0x040506);  // high colour
    b.Dword(2);         // low mode
    b.Dword(0);         // high mode
    b.Double(min);
    b.Double(max);
    b.Byte(0);          // use data
    b.Dword(static_cast<DWORD>(format.size()));
    b.Chars(format);
    b.Dword(flagCount);
    for (BYTE f : flags)
        b.Byte(f);
    if (version >= 2)
        b.Dword(sections);
    return b;
}

TEST(BarLegendBlockTest, WritesTheBlockByteForByteAndReadsItBack)
{
    Plotra::BarLegendBlock block;
    block.sameMinMaxColor = true;
    block.lowColor = 0x010203;
    block.highColor = 0x040506;
    block.lowMode = 2;
    block.highMode = 0;
    // Larger than the maximum on purpose, to show that saving and loading leave the order alone.
    block.min = 5.0;
    block.max = 1.0;
    block.useDataMinMax = false;
    block.format = "%.3f";
    block.colors = {true, false, true, false, true};
    block.sections = 7;
    CMemoryStream out;
    ASSERT_TRUE(Plotra::SaveBarLegendBlock(&out, kBoth, block));
    EXPECT_EQ(out.Bytes(), LegendBlock(2, 5.0, 1.0, "%.3f", 5, {1, 0, 1, 0, 1}, 7).data);

    CMemoryStream in(out.Bytes());
    Plotra::BarLegendBlock read;
    ASSERT_TRUE(Plotra::LoadBarLegendBlock(&in, kBoth, read));
    // Loading has to stop right at the end of the block, because in a chart's stream other data
    // can follow.
    EXPECT_EQ(in.Position(), out.Bytes().size());
    // The range as it was stored, not ordered.
    EXPECT_EQ(read.min, 5.0);
    EXPECT_EQ(read.max, 1.0);
    CMemoryStream again;
    ASSERT_TRUE(Plotra::SaveBarLegendBlock(&again, kBoth, read));
    EXPECT_EQ(again.Bytes(), out.Bytes());

    // Without the flags the range and the data choice are not in it.
    CMemoryStream plain;
    ASSERT_TRUE(Plotra::SaveBarLegendBlock(&plain, 0, block));
    // Two doubles of 8 bytes and one byte for the data choice make 17.
    EXPECT_EQ(plain.Bytes().size(), out.Bytes().size() - 17);
}

TEST(BarLegendBlockTest, AVersionOneBlockKeepsTheSections)
{
    const Bytes v1 = LegendBlock(1, 0.0, 5.0, "%.2f", 5, {1, 1, 1, 1, 1}, 0);
    CMemoryStream in(v1.data);
    Plotra::BarLegendBlock read;
    // Neither the default of 4 nor the 0 passed above, so a 9 afterwards shows that the loader
    // left the field alone.
    read.sections = 9;
    ASSERT_TRUE(Plotra::LoadBarLegendBlock(&in, kBoth, read));
    EXPECT_EQ(in.Position(), v1.data.size());
    EXPECT_EQ(read.sections, 9);
    EXPECT_EQ(read.format, "%.2f");
    EXPECT_EQ(read.lowMode, 2);
}

TEST(BarLegendBlockTest, HostileBlocksFailAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes huge = LegendBlock(2, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 4);
    // Takes off sections, flags, flag count, format and format length, 21 bytes in all. What
    // remains ends at the data choice, and the length appended next claims text that does not
    // follow.
    huge.data.resize(huge.data.size() - 4 - 5 - 4 - 4 - 4);
    huge.Dword(0xFFFFFFF0u);
    // Each row breaks one rule of an otherwise good block. The row with one colour also passes 0
    // for the closed ramp, since a single colour closed on itself would be accepted. "%.10f" has
    // one digit more than the highest precision, 9.
    const Case cases[] = {
        {"version 3", LegendBlock(3, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 4)},
        {"version 0", LegendBlock(0, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 4)},
        {"a format of another form", LegendBlock(2, 0.0, 5.0, "%s%n", 5, {1, 1, 1, 1, 1}, 4)},
        {"a longer format", LegendBlock(2, 0.0, 5.0, "%.10f", 5, {1, 1, 1, 1, 1}, 4)},
        {"a format length past the end", huge},
        {"six colour flags", LegendBlock(2, 0.0, 5.0, "%.0f", 6, {1, 1, 1, 1, 1, 1}, 4)},
        {"four colour flags", LegendBlock(2, 0.0, 5.0, "%.0f", 4, {1, 1, 1, 1}, 4)},
        {"a flag count past the end", LegendBlock(2, 0.0, 5.0, "%.0f", 0x7FFFFFFF, {1, 1, 1, 1, 1}, 4)},
        {"one colour", LegendBlock(2, 0.0, 5.0, "%.0f", 5, {0, 0, 1, 0, 0}, 4, 0)},
        {"no colour", LegendBlock(2, 0.0, 5.0, "%.0f", 5, {0, 0, 0, 0, 0}, 4)},
        {"no sections", LegendBlock(2, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 0)},
        {"33 sections", LegendBlock(2, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 33)},
        {"negative sections", LegendBlock(2, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 0xFFFFFFFFu)},
        {"a NaN range", LegendBlock(2, nan, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 4)},
        {"an infinite range", LegendBlock(2, 0.0, inf, "%.0f", 5, {1, 1, 1, 1, 1}, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryStream in(c.bytes.data);
        Plotra::BarLegendBlock block;
        EXPECT_FALSE(Plotra::LoadBarLegendBlock(&in, kBoth, block));
        // These are the defaults of a new block. The bytes hold low mode 2 and a data choice of 0,
        // so a loader that stored fields before it had checked them all would be noticed here.
        EXPECT_EQ(block.format, "%.0f");
        EXPECT_EQ(block.sections, 4);
        EXPECT_EQ(block.lowMode, 1);
        EXPECT_TRUE(block.useDataMinMax);
    }
    // Cut anywhere, a good block fails too.
    const Bytes good = LegendBlock(2, 0.0, 5.0, "%.0f", 5, {1, 1, 1, 1, 1}, 4);
    // Tries each length from 0 to one byte short of the whole block, so the cut falls inside every
    // field and between any two.
    for (size_t n = 0; n < good.data.size(); ++n) {
        CMemoryStream in(std::span<const BYTE>(good.data.data(), n));
        Plotra::BarLegendBlock block;
        EXPECT_FALSE(Plotra::LoadBarLegendBlock(&in, kBoth, block)) << n;
    }
}

TEST_F(BarLegendTest, TheLegendRoundTripsThroughTheChartsStream)
{
    // The values set here differ from the defaults, so a field that was not stored or not loaded
    // cannot match by chance.
    m_legend->SetRange(1.0, 9.0);
    m_legend->SetUseDataMinMax(false);
    m_legend->SetPrecision(2);
    m_legend->SetSections(6);
    m_legend->SetLowOutlierMode(0);
    m_legend->SetHighOutlierColor(RGB(9, 8, 7));
    const std::vector<bool> three = Flags({true, false, true, false, true});
    m_legend->SetColorSelection(&three);
    CMemoryStream saved;
    // The range and the data choice are saved only if asked for; without these flags the other
    // chart could not get them back.
    ASSERT_TRUE(m_chart->SaveSettings(&saved, kBoth));

    Plotra::CContourChart* other = Make();
    ASSERT_NE(other, nullptr);
    CMemoryStream in(saved.Bytes());
    ASSERT_TRUE(other->LoadSettings(&in));
    CBarLegend* loaded = other->GetBarLegendObject();
    EXPECT_EQ(loaded->GetMin(), 1.0);
    EXPECT_EQ(loaded->GetMax(), 9.0);
    EXPECT_FALSE(loaded->GetUseDataMinMax());
    EXPECT_EQ(loaded->GetPrecision(), 2);
    EXPECT_EQ(loaded->GetSections(), 6);
    EXPECT_EQ(loaded->GetLowOutlierMode(), 0);
    EXPECT_EQ(loaded->m_highColor, RGB(9, 8, 7));
    EXPECT_EQ(*loaded->GetColorSelection(), three);
    // The table is not a field of the block. The other legend has to rebuild it from the colour
    // flags it loaded.
    EXPECT_EQ(loaded->GetColorTable(), m_legend->GetColorTable());
    CMemoryStream resaved;
    ASSERT_TRUE(other->SaveSettings(&resaved, kBoth));
    // Covers the whole chart's settings, including fields not compared one by one above.
    EXPECT_EQ(resaved.Bytes(), saved.Bytes());
}

} // namespace
