// The line legend: its lists and pens as the data sets set them, the
// listing the chart and the legend draw from, its row of samples on the
// recording context (8 point text is 11 pixels high and 6 wide a character
// there) and its settings block.

#include "plotra/LineLegend.h"

#include "platform/Stream.h"
#include "platform/ui/Desktop.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Plotra::CLineLegend;
using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;
using testsupport::TestChart;

constexpr COLORREF kRed = RGB(255, 0, 0);

// A chart whose one component of its own is a line legend above the plot.
class LegendChart : public TestChart {
public:
    // Called while the chart is being made. The unique_ptr owns the legend and the component list
    // gets the bare pointer, which is how the legend takes part in layout and drawing.
    void CreateComponents(int) override
    {
        legend = std::make_unique<CLineLegend>(this, Plotra::IDS_LEGEND, 6);
        m_components.push_back(legend.get());
    }
    std::unique_ptr<CLineLegend> legend;
};

// What GetLineListing fills in: parallel lists, where one index describes one line in all four.
struct Listing {
    std::vector<std::string> names;
    std::vector<COLORREF> colors;
    std::vector<int> widths, styles;
};

class LineLegendTest : public testsupport::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        m_chart = MakeChart<LegendChart>();
        ASSERT_NE(m_chart, nullptr);
        m_legend = m_chart->legend.get();
        // Making the chart may already have asked for layouts; from here relayouts counts just
        // what the test causes.
        m_chart->ForgetRequests();
    }

    // The context is a parameter because colours, widths and styles depend on whether the device
    // is monochrome.
    Listing ListOn(CDC& dc, bool includeHidden)
    {
        Listing l;
        m_legend->GetLineListing(&dc, &l.names, &l.colors, &l.widths, &l.styles, includeHidden);
        return l;
    }
    Listing List(bool includeHidden = false)
    {
        RecordingDC dc;
        return ListOn(dc, includeHidden);
    }
    // Colour n goes with the n-th name, so a colour in a result tells which line it came from. The
    // tables hold four lines, the most a test may ask for.
    void SetTracks(int count, const int* widths, int dataSet = 0)
    {
        static const char* const names[] = {"A", "B", "C", "D"};
        static const COLORREF colors[] = {1, 2, 3, 4};
        m_legend->SetLines(count, names, colors, widths, Plotra::LINE_KIND_TRACK, dataSet, false);
    }

    LegendChart* m_chart = nullptr;
    CLineLegend* m_legend = nullptr;
};

TEST_F(LineLegendTest, SetLinesLimitsWidthsAndCyclesTheStyles)
{
    // Sizes are in tenths of a point, so 80 is the 8 point text the measurements in this file rest
    // on.
    EXPECT_EQ(m_legend->GetFont()->GetSize(), 80);
    EXPECT_STREQ(m_legend->GetFont()->GetFaceName(), "Arial");
    struct Case {
        std::vector<int> widths; // empty: none given
        std::vector<int> expected;
    };
    // No widths means 1 for each line. Of the given ones a negative width becomes 1, 0 is kept,
    // since it hides the line, and 12 is cut to 9.
    const Case cases[] = {
        {{}, {1, 1, 1}},
        {{-3, 0, 12}, {1, 0, 9}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count below shows one relayout per SetLines and not a
        // sum.
        m_chart->ForgetRequests();
        SetTracks(3, c.widths.empty() ? nullptr : c.widths.data());
        EXPECT_EQ(*m_legend->GetWidths(0, 0), c.expected);
        EXPECT_EQ(*m_legend->GetStyles(0, 0), (std::vector<int>{PS_SOLID, PS_DOT, PS_DASHDOT}));
        EXPECT_EQ(*m_legend->GetColors(0, 0), (std::vector<COLORREF>{1, 2, 3}));
        EXPECT_EQ(*m_legend->GetNames(0, 0), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(m_chart->relayouts, 1);
    }
    // Five and more pens go round the table: solid, dot, dash-dot,
    // dash-dot-dot, dash, solid.
    static const char* const six[] = {"1", "2", "3", "4", "5", "6"};
    static const COLORREF colors[6] = {};
    // Kind 1 in data set 1, so the track lists checked above stay as they are. The sixth pen is
    // the first to start the table of five again.
    m_legend->SetLines(6, six, colors, nullptr, 1, 1, false);
    EXPECT_EQ(*m_legend->GetStyles(1, 1),
              (std::vector<int>{PS_SOLID, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_DASH, PS_SOLID}));
    // The lists handed out are the legend's own.
    const std::vector<int>* widths = m_legend->GetWidths(0, 0);
    // The pointer was taken before this call and sees the new size, so the list is changed in
    // place and a holder of the pointer need not ask again.
    SetTracks(1, nullptr);
    EXPECT_EQ(widths->size(), 1u);
}

// In this mode a count of 0 sets the shared pen and a count above 0 sets the names; the test calls
// them in both orders.
TEST_F(LineLegendTest, OneStickListsShareOnePenAndKeepTheSelectionInRange)
{
    const COLORREF red = kRed;
    const int two = 2;
    // The count is 0, yet one colour and one width are read: they are the shared pen.
    m_legend->SetLines(0, nullptr, &red, &two, Plotra::LINE_KIND_STICK, 0, true);
    EXPECT_EQ(*m_legend->GetColors(1, 0), std::vector<COLORREF>{red});
    EXPECT_EQ(*m_legend->GetWidths(1, 0), std::vector<int>{2});
    EXPECT_TRUE(m_legend->IsShowOneStick(0));
    // Accepted while there are no names to compare with. The five names that follow bring 7 down
    // to 4, the last index.
    m_legend->SetSelectedLine(7, 0);
    static const char* const five[] = {"s1", "s2", "s3", "s4", "s5"};
    // Null colours and widths are allowed here because names in this mode bring no pens.
    m_legend->SetLines(5, five, nullptr, nullptr, Plotra::LINE_KIND_STICK, 0, true);
    EXPECT_EQ(*m_legend->GetColors(1, 0), std::vector<COLORREF>{red}) << "the shared pen stays";
    EXPECT_EQ(m_legend->GetSelectedLine(0), 4);
    // One stick is shown at a time, so the listing has the selected name alone, drawn with the
    // shared pen.
    const Listing l = List();
    EXPECT_EQ(l.names, std::vector<std::string>{"s5"});
    EXPECT_EQ(l.colors, std::vector<COLORREF>{red});
    EXPECT_EQ(l.widths, std::vector<int>{2});

    // Names shown one at a time before any pen was made get none: the
    // listing leaves them out rather than read a pen that does not exist.
    m_legend->SetLines(3, five, nullptr, nullptr, Plotra::LINE_KIND_STICK, 1, true);
    EXPECT_TRUE(m_legend->GetColors(1, 1)->empty());
    EXPECT_TRUE(m_legend->GetWidths(1, 1)->empty());
    EXPECT_EQ(*m_legend->GetNames(1, 1), (std::vector<std::string>{"s1", "s2", "s3"}));
    // Even with hidden lines included, data set 1 adds nothing, because a name without a pen is
    // not merely hidden.
    EXPECT_EQ(List(true).names, std::vector<std::string>{"s5"});
    // Its pen comes later, as a count of 0 makes it, and stays with names.
    const COLORREF blue = RGB(0, 0, 255);
    m_legend->SetLines(0, nullptr, &blue, nullptr, Plotra::LINE_KIND_STICK, 1, true);
    m_legend->SetLines(3, five, nullptr, nullptr, Plotra::LINE_KIND_STICK, 1, true);
    EXPECT_EQ(*m_legend->GetColors(1, 1), std::vector<COLORREF>{blue});
    EXPECT_EQ(List().names, (std::vector<std::string>{"s5", "s1"}));
}

TEST_F(LineLegendTest, SelectedLineChangesRelayoutOnlyWhenTheyChangeSomething)
{
    m_legend->SetSelectedLine(0, 0);
    EXPECT_EQ(m_chart->relayouts, 0);
    // The selection is kept per data set, and 2 is taken although data set 1 has no names yet.
    m_legend->SetSelectedLine(2, 1);
    EXPECT_EQ(m_legend->GetSelectedLine(1), 2);
    EXPECT_EQ(m_legend->GetSelectedLine(0), 0);
    EXPECT_EQ(m_chart->relayouts, 1);
}

TEST_F(LineLegendTest, ListingLeavesHiddenLinesOutAndGoesBlackOnMonochrome)
{
    // A width of 0 marks a hidden line: B here, and s1 among the sticks below.
    const int widths[] = {2, 0, 3};
    SetTracks(3, widths);
    static const char* const sticks[] = {"s1", "s2"};
    static const COLORREF stickColors[] = {7, 8};
    const int stickWidths[] = {0, 4};
    m_legend->SetLines(2, sticks, stickColors, stickWidths, Plotra::LINE_KIND_STICK, 0, false);
    SetTracks(1, nullptr, 1);

    // The order is tracks, then sticks of data set 0, then data set 1. B and s1 drop out, which
    // leaves A, C and s2, and the A of the other set.
    Listing l = List();
    EXPECT_EQ(l.names, (std::vector<std::string>{"A", "C", "s2", "A"}));
    EXPECT_EQ(l.colors, (std::vector<COLORREF>{1, 3, 8, 1}));
    EXPECT_EQ(l.widths, (std::vector<int>{2, 3, 4, 1}));
    // In colour the lines are told apart by colour, so the listing says solid even for C, whose
    // stored style is dash-dot.
    EXPECT_EQ(l.styles, (std::vector<int>{PS_SOLID, PS_SOLID, PS_SOLID, PS_SOLID}));

    l = List(true);
    EXPECT_EQ(l.names, (std::vector<std::string>{"A", "B", "C", "s1", "s2", "A"}));
    EXPECT_EQ(l.widths, (std::vector<int>{2, 0, 3, 0, 4, 1}));

    DeviceCaps caps = testsupport::RecordingScreenCaps();
    // One bit per pixel is what makes the context count as monochrome.
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    l = ListOn(mono, true);
    EXPECT_EQ(l.colors, std::vector<COLORREF>(6, RGB(0, 0, 0)));
    // Visible widths come down to 1, since Windows draws the dashed styles of simple pens only at
    // that width. The zeros stay, so hidden lines can still be recognised.
    EXPECT_EQ(l.widths, (std::vector<int>{1, 0, 1, 0, 1, 1}));
    // Now the stored styles appear. SetLines starts the table anew for each list, so s1 is solid
    // again after the dash-dot of C.
    EXPECT_EQ(l.styles, (std::vector<int>{PS_SOLID, PS_DOT, PS_DASHDOT, PS_SOLID, PS_DOT, PS_SOLID}));
}

TEST_F(LineLegendTest, DrawsOneCentredRowOfSamplesAndOpaqueNames)
{
    static const char* const names[] = {"A", "BC"};
    static const COLORREF colors[] = {kRed, RGB(0, 0, 255)};
    const int widths[] = {2, 3};
    m_legend->SetLines(2, names, colors, widths, 0, 0, false);
    // Set by hand instead of by a layout, so the positions below follow from this strip: 400 wide
    // and 11 high, one line of text.
    m_legend->m_rect = RECT{20, 0, 420, 11};
    RecordingDC dc;
    m_legend->Draw(&dc);
    // "AAAA" is 24 wide, two blanks 12; steps 6 + 12 and 12 + 12; total
    // (24 + 18) + (24 + 24) - 12 = 78, so x starts at 20 + 200 - 39.
    const std::vector<DrawCall> lines = dc.Calls(DrawKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // The sample lies at half the strip's height, 11 / 2 = 5, and is 24 long, so it ends at 205.
    EXPECT_EQ(lines[0].from, (POINT{181, 5}));
    EXPECT_EQ(lines[0].to, (POINT{205, 5}));
    EXPECT_EQ(lines[0].pen.color, kRed);
    EXPECT_EQ(lines[0].pen.width, 2);
    // One step further: 181 + 24 for the sample + 18 for "A" and the blanks is 223.
    EXPECT_EQ(lines[1].from, (POINT{223, 5}));
    EXPECT_EQ(lines[1].to, (POINT{247, 5}));
    EXPECT_EQ(lines[1].pen.width, 3);
    const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.text, "A");
    // The name begins where its sample ends; the second one likewise at 223 + 24 = 247.
    EXPECT_EQ(texts[0].rect.left, 205);
    EXPECT_EQ(texts[0].rect.top, 0);
    EXPECT_EQ(texts[1].rect.left, 247);
    // A fresh context writes opaque, on the window colour.
    ASSERT_TRUE(texts[0].text.background.has_value());
    EXPECT_EQ(*texts[0].text.background, GetSysColor(COLOR_WINDOW));
    for (const DrawCall& c : dc.Calls())
        EXPECT_EQ(c.clip, m_legend->m_rect);
    // Everything the legend changed is put back.
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
    // White is the colour the recording context started with, not the window colour the legend may
    // have set meanwhile.
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    RECT clip;
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, (RECT{0, 0, 1024, 768}));

    // A background colour fills the strip and is the names' background.
    m_legend->SetBackgroundColor(RGB(1, 2, 3));
    dc.Clear();
    m_legend->Draw(&dc);
    // The fill must cover the strip first; a later one would paint over the samples and names.
    ASSERT_FALSE(dc.Calls(DrawKind::Fill).empty());
    EXPECT_EQ(dc.Calls(DrawKind::Fill)[0].rect, m_legend->m_rect);
    EXPECT_EQ(*dc.Calls(DrawKind::Text)[0].text.background, RGB(1, 2, 3));
}

// Three states in turn: visible without names, visible with a larger font, and hidden. Each needs
// a layout before its rectangle can be read.
TEST_F(LineLegendTest, TakesAStripAboveThePlotAsHighAsItsFirstName)
{
    RecordingDC dc;
    m_chart->LayOut(&dc);
    const RECT empty = m_legend->m_rect;
    EXPECT_EQ(empty.bottom - empty.top, 11) << "no names: the space of an empty line";
    EXPECT_LE(empty.bottom, m_chart->GetPlotAreaObject()->GetRect()->top) << "above the plot";
    EXPECT_EQ(m_chart->Title()->GetRect()->bottom, empty.top) << "below the title, placed after it";
    dc.Clear();
    m_legend->Draw(&dc);
    EXPECT_TRUE(dc.Calls(DrawKind::Line).empty());
    EXPECT_TRUE(dc.Calls(DrawKind::Text).empty());

    // 160 is 16 points: 16 x 96 / 72 = 21.33, hence 21 pixels, as 8 points give 10.67 and hence
    // 11.
    m_legend->GetFont()->SetSize(160);
    static const char* const names[] = {"Only"};
    // The name stands in the last list looked at, sticks of data set 1, so the lists before it are
    // empty and must not decide the height.
    m_legend->SetLines(1, names, nullptr, nullptr, 1, 1, false);
    m_chart->LayOut(&dc);
    EXPECT_EQ(m_legend->m_rect.bottom - m_legend->m_rect.top, 21);

    m_legend->SetVisible(false);
    m_chart->LayOut(&dc);
    // A hidden legend gives its strip back, and its empty rectangle leaves nothing to draw, not
    // even a background.
    EXPECT_EQ(m_legend->m_rect, RECT{});
    dc.Clear();
    m_legend->Draw(&dc);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(LineLegendTest, ARowWiderThanThePlotStaysWithinTheChartsSides)
{
    // A tall range kept in aspect: a narrow plot at the left of the 400
    // wide chart, as in a narrow ship-track pane.
    m_chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0, 400, false);
    m_chart->GetPlotArea()->SetKeepAspect(true);
    RecordingDC dc;
    static const char* const one[] = {"A"};
    // A short row first: its layout gives the strip and the plot that the wider rows below are
    // compared with.
    m_legend->SetLines(1, one, &kRed, nullptr, 0, 0, false);
    m_chart->LayOut(&dc);
    const RECT strip = m_legend->m_rect;
    const RECT plot = *m_chart->GetPlotAreaObject()->GetRect();
    ASSERT_LT(plot.right, 200) << "the plot lies left of the chart's middle";
    const LONG stripWidth = strip.right - strip.left;

    // Two lines of n-character names: 24 + 6n + 12 + 24 + 6n wide.
    struct Case {
        int chars;
        // -1: centred over the strip as a fitting row is.
        LONG left;
    };
    // The longest name whose row still fits: for a strip of 100 this would be (100 - 60) / 12 = 3
    // characters, a row of 96.
    const int fitting = static_cast<int>((stripWidth - 60) / 12);
    // Two characters more overhang the strip by at most 24 pixels and are still centred. Rows of
    // 20 and 28 characters are 300 and 396 wide and would begin left of the chart if centred, so
    // they start at 0; 40 characters give 540, more than the chart's 400.
    for (const Case c : {Case{fitting, -1}, Case{fitting + 2, -1}, Case{20, 0}, Case{28, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.chars);
        const std::string name(static_cast<std::size_t>(c.chars), 'N');
        const char* const names[] = {name.c_str(), name.c_str()};
        static const COLORREF colors[] = {kRed, kRed};
        m_legend->SetLines(2, names, colors, nullptr, 0, 0, false);
        m_chart->LayOut(&dc);
        EXPECT_EQ(*m_chart->GetPlotAreaObject()->GetRect(), plot) << "the legend's strip is all the layout sees";
        EXPECT_EQ(m_chart->Title()->GetRect()->bottom, strip.top);
        const RECT rect = m_legend->m_rect;
        // Just the sides of the rectangle may grow for a wide row; its height is what the layout
        // reserved.
        EXPECT_EQ(rect.top, strip.top);
        EXPECT_EQ(rect.bottom, strip.bottom);
        dc.Clear();
        m_legend->Draw(&dc);
        const std::vector<DrawCall> lines = dc.Calls(DrawKind::Line);
        const std::vector<DrawCall> texts = dc.Calls(DrawKind::Text);
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(texts.size(), 2u);
        const LONG width = 60 + 12 * c.chars;
        // The row is measured from the start of the first sample to the end of the last name,
        // without a gap behind it.
        const LONG left = lines[0].from.x, right = texts[1].rect.right;
        ASSERT_EQ(right - left, width);
        if (c.left < 0) {
            EXPECT_EQ(left, strip.left + stripWidth / 2 - width / 2) << "centred over the plot";
        } else {
            EXPECT_EQ(left, c.left);
        }
        // What is drawn is not clipped short of the chart's sides.
        for (const DrawCall& call : dc.Calls())
            EXPECT_EQ(call.clip, rect);
        EXPECT_LE(rect.left, std::max<LONG>(left, 0));
        // For the row of 540 this asks for 400 at least, and the check on the right side below
        // allows 400 at most, so the rectangle ends exactly at the chart's side.
        EXPECT_GE(rect.right, std::min<LONG>(right, 400));
        EXPECT_GE(rect.left, 0);
        EXPECT_LE(rect.right, 400);
        // True for the first case alone when its name was chosen to fit; there the rectangle must
        // not grow at all.
        if (width <= stripWidth) {
            EXPECT_EQ(rect, strip) << "a fitting row keeps its strip";
        }
    }
}

TEST_F(LineLegendTest, UpdatePensWritesBackInLegendOrder)
{
    // Two tracks, one stick and one track of the other data set make four pens, one for each value
    // in the vectors below.
    SetTracks(2, nullptr);
    static const char* const sticks[] = {"s"};
    static const COLORREF stickColor[] = {9};
    m_legend->SetLines(1, sticks, stickColor, nullptr, 1, 0, false);
    SetTracks(1, nullptr, 1);
    m_chart->ForgetRequests();
    const std::vector<COLORREF> colors{11, 12, 13, 14};
    const std::vector<int> widths{5, 6, 12, 0};
    const std::vector<int> styles{4, 3, 2, 1};
    // The flat lists are dealt out in listing order: 11 and 12 to the tracks, 13 to the stick, 14
    // to data set 1. A position in them therefore means the same line as in a listing with the
    // hidden lines included.
    m_legend->UpdatePens(&colors, &widths, &styles);
    EXPECT_EQ(*m_legend->GetColors(0, 0), (std::vector<COLORREF>{11, 12}));
    EXPECT_EQ(*m_legend->GetColors(1, 0), std::vector<COLORREF>{13});
    // The third width, 12, goes to the stick and is cut to 9, the same upper limit as in SetLines.
    EXPECT_EQ(*m_legend->GetWidths(1, 0), std::vector<int>{9});
    // Styles are taken as given and not dealt from the table again.
    EXPECT_EQ(*m_legend->GetStyles(1, 0), std::vector<int>{2});
    EXPECT_EQ(*m_legend->GetColors(0, 1), std::vector<COLORREF>{14});
    // A width of 0 is kept, so this is also a way to hide a line.
    EXPECT_EQ(*m_legend->GetWidths(0, 1), std::vector<int>{0});
    EXPECT_EQ(*m_legend->GetNames(0, 0), (std::vector<std::string>{"A", "B"}));
    // Four pens were written, but one layout is enough for them.
    EXPECT_EQ(m_chart->relayouts, 1);
}

// --- The settings block ---------------------------------------------------

class LineLegendBlockTest : public LineLegendTest {
protected:
    // Two track pens and three stick pens in data set 0, one track pen in
    // data set 1; stick line 2 selected.
    void Fill(CLineLegend& legend)
    {
        static const char* const names[] = {"a", "b", "c"};
        static const COLORREF colors[] = {0x112233, 0x445566, 0x778899};
        const int widths[] = {3, 0, 9};
        legend.SetLines(2, names, colors, widths, 0, 0, false);
        legend.SetLines(3, names, colors, widths, 1, 0, false);
        // The pointer is moved on by two, so this pen has the third colour, 0x778899, and with no
        // widths given it is 1 wide.
        legend.SetLines(1, names, colors + 2, nullptr, 0, 1, false);
        legend.SetSelectedLine(2, 0);
    }
    std::vector<BYTE> Saved(CLineLegend& legend) { return testsupport::SavedBlock(legend); }
    // Offset of the line-legend block after the text data block.
    size_t BlockStart()
    {
        CMemoryStream stream;
        // The qualified call writes the text data alone, without the pens. Its length is where the
        // pens begin, whatever the text part holds.
        EXPECT_TRUE(m_legend->CTextComponentData::Save(&stream));
        return stream.Bytes().size();
    }
    bool Load(CLineLegend& legend, const std::vector<BYTE>& bytes) { return testsupport::LoadBlock(legend, bytes); }
};

TEST_F(LineLegendBlockTest, RoundTripsByteForByteWithStylesContinuedOverTheBlock)
{
    // Saves a filled legend, compares the block with known words, then loads it into a second
    // legend and saves that again.
    Fill(*m_legend);
    const std::vector<BYTE> bytes = Saved(*m_legend);
    std::vector<BYTE> block(bytes.begin() + static_cast<std::ptrdiff_t>(BlockStart()), bytes.end());
    // Version; set 0: 2 track pens, 3 stick pens, selected 2; set 1: one
    // track pen, no stick pen, selected 0.
    const std::vector<DWORD> golden{1, 2, 0x112233, 3, 0x445566, 0, 3, 0x112233, 3, 0x445566, 0, 0x778899, 9,
                                    2, 1, 0x778899, 1, 0, 0};
    // Nineteen words of four bytes, 76 bytes in all. The tests below address them by index: 1, 6,
    // 14 and 17 are pen counts, 13 and 18 the selected lines.
    ASSERT_EQ(block.size(), golden.size() * 4);
    std::vector<DWORD> words(golden.size());
    std::memcpy(words.data(), block.data(), block.size());
    EXPECT_EQ(words, golden);

    CLineLegend other(m_chart, Plotra::IDS_LEGEND, 6);
    Fill(other);
    // Set to another line than the saved one, so that the 2 found after loading must have come
    // from the block.
    other.SetSelectedLine(0, 0);
    ASSERT_TRUE(Load(other, bytes));
    EXPECT_EQ(Saved(other), bytes);
    EXPECT_EQ(other.GetSelectedLine(0), 2);
    // The stick list continues the table where the track list stopped.
    EXPECT_EQ(*other.GetStyles(0, 0), (std::vector<int>{PS_SOLID, PS_DOT}));
    // The block holds no styles; loading deals them out again. The two tracks take solid and dot,
    // so the sticks begin at the third entry, unlike after SetLines, and data set 1 starts over.
    EXPECT_EQ(*other.GetStyles(1, 0), (std::vector<int>{PS_DASHDOT, PS_DASHDOTDOT, PS_DASH}));
    EXPECT_EQ(*other.GetStyles(0, 1), std::vector<int>{PS_SOLID});
}

TEST_F(LineLegendBlockTest, HostileBlocksFailOrAreBroughtIntoRange)
{
    Fill(*m_legend);
    const std::vector<BYTE> good = Saved(*m_legend);
    const size_t start = BlockStart();
    // Replaces one word of a good block, counted from the version, so each case differs from a
    // loadable block in a single place.
    const auto patched = [&](size_t word, DWORD value) {
        std::vector<BYTE> bytes = good;
        std::memcpy(bytes.data() + start + 4 * word, &value, 4);
        return bytes;
    };
    // The legend already holds the pens of the block, so lists read before the bad count come out
    // the same; a huge count must not empty or resize them.
    const auto pensUnchanged = [this] {
        EXPECT_EQ(*m_legend->GetColors(0, 0), (std::vector<COLORREF>{0x112233, 0x445566}));
        EXPECT_EQ(*m_legend->GetWidths(1, 0), (std::vector<int>{3, 0, 9}));
    };
    // Another version; pen counts above the limit (one more, a huge one).
    for (const auto& [word, value] : std::vector<std::pair<size_t, DWORD>>{
             {0, 2}, {1, Plotra::kMaxLoadedPens + 1}, {1, 0xFFFFFFFF}, {6, 0x80000000u}, {17, 1001}}) {
        EXPECT_FALSE(Load(*m_legend, patched(word, value))) << word << " " << value;
        pensUnchanged();
    }
    // Every truncated block fails (what it keeps: below).
    for (size_t n = start; n < good.size(); ++n) {
        std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Load(*m_legend, cut)) << n;
    }
    // Widths are brought to 0 to 9, the selection to the stick names.
    std::vector<BYTE> wide = patched(3, 12);
    // Four words are changed in one block: width 12 in word 3, width -5 in word 5, selection 99 in
    // word 13 and selection -5 in word 18.
    const DWORD minus = static_cast<DWORD>(-5), huge = 99;
    std::memcpy(wide.data() + start + 4 * 5, &minus, 4);
    std::memcpy(wide.data() + start + 4 * 13, &huge, 4);
    std::memcpy(wide.data() + start + 4 * 18, &minus, 4);
    m_legend->SetSelectedLine(0, 0);
    ASSERT_TRUE(Load(*m_legend, wide));
    // Loading turns -5 into 0 and so hides the line, whereas SetLines makes a negative width 1.
    EXPECT_EQ(*m_legend->GetWidths(0, 0), (std::vector<int>{9, 0}));
    EXPECT_EQ(m_legend->GetSelectedLine(0), 2);
    EXPECT_EQ(m_legend->GetSelectedLine(1), 0);
}

TEST_F(LineLegendBlockTest, ABlockCutShortKeepsWhatWasRead)
{
    Fill(*m_legend);
    const std::vector<BYTE> good = Saved(*m_legend);
    const size_t start = BlockStart();
    // How much of the block is kept, and the colours and selection that must be found after the
    // failed load.
    struct Case {
        const char* name;
        size_t bytes; // of the block kept, the version's first
        std::vector<COLORREF> tracks0, sticks0, tracks1;
        int selected0;
    };
    // The legend loaded into had tracks {1, 2, 3} and sticks {1, 2, 3} in
    // data set 0, tracks {7} in data set 1, stick line 1 selected.
    const std::vector<COLORREF> mine{1, 2, 3}, tracks{0x112233, 0x445566}, sticks{0x112233, 0x445566, 0x778899};
    // The sizes are whole words with the version as the first: 4 x 4 bytes hold the version, a
    // count, one colour and its width. A count that was read empties the old list before its pens
    // arrive; half a count leaves the list alone, as the {7} shows.
    const Case cases[] = {
        {"the version only", 4, mine, mine, {7}, 1},
        {"the first track count", 2 * 4, {}, mine, {7}, 1},
        {"one track pen", 4 * 4, {0x112233}, mine, {7}, 1},
        {"a track pen's colour without its width", 5 * 4, {0x112233}, mine, {7}, 1},
        {"data set 0 without its selected line", 13 * 4, tracks, sticks, {7}, 1},
        {"data set 0 whole", 14 * 4, tracks, sticks, {7}, 2},
        {"half of data set 1's first count", 14 * 4 + 2, tracks, sticks, {7}, 2},
        {"data set 1's first count", 15 * 4, tracks, sticks, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static const char* const names[] = {"x", "y", "z"};
        static const COLORREF colors[] = {1, 2, 3}, seven = 7;
        // A new legend for each case, since a load that fails part of the way still changes the
        // one it is given.
        CLineLegend legend(m_chart, Plotra::IDS_LEGEND, 6);
        legend.SetLines(3, names, colors, nullptr, 0, 0, false);
        legend.SetLines(3, names, colors, nullptr, 1, 0, false);
        legend.SetLines(1, names, &seven, nullptr, 0, 1, false);
        legend.SetSelectedLine(1, 0);
        const size_t bytes = start + c.bytes;
        // False even when data set 0 was read whole, so a failed load does not mean that nothing
        // changed.
        EXPECT_FALSE(Load(legend, std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(bytes))));
        EXPECT_EQ(*legend.GetColors(0, 0), c.tracks0);
        EXPECT_EQ(*legend.GetColors(1, 0), c.sticks0);
        EXPECT_EQ(*legend.GetColors(0, 1), c.tracks1);
        EXPECT_EQ(legend.GetSelectedLine(0), c.selected0);
        // Each pen read has its width and its style.
        EXPECT_EQ(legend.GetWidths(0, 0)->size(), c.tracks0.size());
        EXPECT_EQ(legend.GetStyles(1, 0)->size(), c.sticks0.size());
    }
}

// The block says how many pens each list has; a host may load its
// settings before it fills its data sets, or with other line counts.
TEST_F(LineLegendBlockTest, ReadsThePensTheBlockCountsWhateverTheLegendHas)
{
    Fill(*m_legend);
    const std::vector<BYTE> bytes = Saved(*m_legend);

    // No SetLines here: the pens come from the block alone, without names to go with them.
    CLineLegend fresh(m_chart, Plotra::IDS_LEGEND, 6);
    ASSERT_TRUE(Load(fresh, bytes));
    EXPECT_EQ(*fresh.GetColors(0, 0), (std::vector<COLORREF>{0x112233, 0x445566}));
    EXPECT_EQ(*fresh.GetWidths(1, 0), (std::vector<int>{3, 0, 9}));
    EXPECT_EQ(*fresh.GetStyles(1, 0), (std::vector<int>{PS_DASHDOT, PS_DASHDOTDOT, PS_DASH}));
    EXPECT_EQ(*fresh.GetColors(0, 1), std::vector<COLORREF>{0x778899});
    EXPECT_TRUE(fresh.GetColors(1, 1)->empty());
    // There are no stick names to limit the selection by, so the 2 stays; limiting it now would
    // lose it before the names come.
    EXPECT_EQ(fresh.GetSelectedLine(0), 2) << "kept for the stick names to come";
    EXPECT_EQ(Saved(fresh), bytes);

    // A legend with other counts (one track line more, no stick lines)
    // takes the block's.
    static const char* const names[] = {"x", "y", "z"};
    static const COLORREF colors[] = {1, 2, 3};
    CLineLegend other(m_chart, Plotra::IDS_LEGEND, 6);
    // Three track names and no sticks, against two tracks and three sticks in the block.
    other.SetLines(3, names, colors, nullptr, 0, 0, false);
    ASSERT_TRUE(Load(other, bytes));
    // Afterwards there are fewer pens than names, so code that walks the names cannot assume a pen
    // for each.
    EXPECT_EQ(*other.GetColors(0, 0), (std::vector<COLORREF>{0x112233, 0x445566}));
    EXPECT_EQ(other.GetColors(1, 0)->size(), 3u);
    EXPECT_EQ(*other.GetNames(0, 0), (std::vector<std::string>{"x", "y", "z"})) << "names are not stored";

    // The largest count still loads.
    Plotra::LineLegendBlock most;
    // One list is filled to the limit and the others stay empty; the test above shows that one pen
    // more is refused.
    most.pens[1][1].assign(Plotra::kMaxLoadedPens, Plotra::LinePen{0x0000FF, 2});
    CMemoryStream stream;
    // The text data goes first, because loading a legend reads it ahead of the pens.
    ASSERT_TRUE(m_legend->CTextComponentData::Save(&stream));
    ASSERT_TRUE(Plotra::SaveLineLegendBlock(&stream, most));
    ASSERT_TRUE(Load(fresh, stream.Bytes()));
    EXPECT_EQ(fresh.GetColors(1, 1)->size(), Plotra::kMaxLoadedPens);
    // An empty list in the block is also applied: the two track pens from the earlier load are
    // gone.
    EXPECT_TRUE(fresh.GetColors(0, 0)->empty());
}

} // namespace
