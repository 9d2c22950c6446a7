/*
 * Exercises the XY and stick data sets through their public calls, with a chart fixture behind
 * them and fake legends that record what they are told. A test sets capacity or layout where it
 * needs one, initialises the lines, adds arrays, then reads back elements, ranges, nearest
 * positions or tooltip text. Series arrays run position by position, with the lines of a position
 * side by side, so most expected numbers follow from position * lines + line. Client points are
 * chosen from the fixture's linear pixel mapping, and repaint counts are compared as differences
 * because the chart is shared within a test.
 */
#include "plotra/XYData.h"

#include "platform/Automation.h"
#include "tests/plotra/FakeDataParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Plotra::CStickData;
using Plotra::CXYData;
using Plotra::DataPoint;
using Plotra::DataSeries;
using testsupport::FakeLineLegend;
using testsupport::FakeStickLegend;

// The value the data sets treat as missing: ranges skip it and point texts print "Bad" for it, as
// they do for NaN.
constexpr double kBad = -32768.0;

// Flattens a series into plain pairs so that a whole series can be compared in one expectation. A
// null series gives an empty list, so it compares like a series without elements.
std::vector<std::pair<double, double>> Elements(const DataSeries* series)
{
    std::vector<std::pair<double, double>> out;
    if (series)
        for (const DataPoint& e : *series)
            out.emplace_back(e.x, e.y);
    return out;
}

// Value x lies at pixel 20 + x / 2, value y at pixel 320 - y / 2.
class DataSetTest : public testsupport::DataChartTest {
protected:
    // The text under a client point; "-" when the data set finds no position.
    template <class Data>
    std::string TextAt(Data& data, LONG x, LONG y)
    {
        // Starts with a text that no data set produces, so a lookup that fails without clearing
        // its output comes back as "not emptied: stale" instead of "-".
        std::string text = "stale";
        const POINT p{x, y};
        const int index = data.GetPointText(text, &p, PlotArea());
        return index < 0 ? (text.empty() ? "-" : "not emptied: " + text) : text;
    }

    FakeLineLegend m_legend;
    FakeStickLegend m_stickLegend;
};

class XYDataTest : public DataSetTest {
protected:
    // Names and colours exist for three lines, so `lines` must not exceed 3. Series share these
    // names; the null argument leaves the widths out.
    void InitLines(CXYData& data, int series, int lines)
    {
        static const char* const names[] = {"A", "B", "C"};
        static const COLORREF colors[] = {1, 2, 3};
        data.Init(series, lines, names, colors, nullptr);
    }
};

// Runs each layout through the six add calls and expects the same elements from them, whatever
// type x arrives in.
TEST_F(XYDataTest, EveryLayoutAndAddFormGivesItsElementOrder)
{
    using Pairs = std::vector<std::pair<double, double>>;
    // Two positions of two lines; x carries values a byte and a short hold.
    const int xs[] = {1, 2, 3, 200};
    // Four values fill two positions of two lines. Where a layout shares an axis, only the first
    // two values of that axis are used, one for each position.
    const double ys[] = {10, 20, 30, 40};
    struct Case {
        int layout;
        Pairs expected;
    };
    // Layout -1 pairs the arrays one to one. Layout 0 takes one x per position, so x 1 goes with
    // 10 and 20, and x 2 with 30 and 40. Layout 1 takes one y per position, so y 10 goes with x 1
    // and 2. Layout 5 is expected to act like 1.
    const Case cases[] = {
        {-1, {{1, 10}, {2, 20}, {3, 30}, {200, 40}}},
        {0, {{1, 10}, {1, 20}, {2, 30}, {2, 40}}},
        {1, {{1, 10}, {2, 10}, {3, 20}, {200, 20}}},
        {5, {{1, 10}, {2, 10}, {3, 20}, {200, 20}}},
    };
    // Shifts the expected y by 100 to match `ys2`, so a second series filled from the first one's
    // array would be noticed.
    const auto second = [](Pairs p) {
        for (auto& e : p)
            e.second += 100;
        return p;
    };
    const double ys2[] = {110, 120, 130, 140};
    for (const Case& c : cases) {
        // Forms 0 to 2 pass one series as double, short and byte; forms 3 to 5 pass two series in
        // the same order of types.
        for (int form = 0; form < 6; ++form) {
            SCOPED_TRACE("layout " + std::to_string(c.layout) + " form " + std::to_string(form));
            CXYData data(m_chart, 0, &m_legend);
            // The layout is set before the data is added, because changing it later empties the
            // set.
            data.SetLayout(c.layout);
            const bool multi = form >= 3;
            InitLines(data, multi ? 2 : 1, 2);
            std::vector<double> xd(std::begin(xs), std::end(xs));
            std::vector<short> xsh(std::begin(xs), std::end(xs));
            // 200 fits an unsigned byte only; read as a signed one it would come back as -56.
            std::vector<unsigned char> xb(std::begin(xs), std::end(xs));
            const double* xdp[] = {xd.data(), xd.data()};
            const short* xshp[] = {xsh.data(), xsh.data()};
            const unsigned char* xbp[] = {xb.data(), xb.data()};
            const double* yp[] = {ys, ys2};
            switch (form) {
            case 0: data.AddData(xd.data(), ys, 2, false); break;
            case 1: data.AddDataShort(xsh.data(), ys, 2, false); break;
            case 2: data.AddDataBytes(xb.data(), ys, 2, false); break;
            case 3: data.AddDataMulti(xdp, yp, 2, false); break;
            case 4: data.AddDataShortMulti(xshp, yp, 2, false); break;
            case 5: data.AddDataBytesMulti(xbp, yp, 2, false); break;
            }
            EXPECT_EQ(Elements(data.GetSeries(0)), c.expected);
            if (multi) {
                EXPECT_EQ(Elements(data.GetSeries(1)), second(c.expected));
            }
            // Four elements in two lines make two positions; the count is not one of elements.
            EXPECT_EQ(data.GetPositionCount(), 2);
        }
    }
}

TEST_F(XYDataTest, SignedShortsAndTheSingleFormsReadOnlyWhatTheyAreGiven)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 2, 1);
    // The negative value shows that a short keeps its sign on the way to double.
    const short x[] = {-7, 3};
    const double y[] = {1, 2};
    // Two series, but the single form is given the arrays of one.
    data.AddDataShort(x, y, 2, false);
    EXPECT_EQ(Elements(data.GetSeries(0)), (std::vector<std::pair<double, double>>{{-7, 1}, {3, 2}}));
    EXPECT_TRUE(data.GetSeries(1)->empty());
}

// Adds one position more than the default capacity holds, then changes the capacity of a filled
// set. Trimming has to remove whole positions, so that the lines stay aligned.
TEST_F(XYDataTest, CapacityKeepsTheNewestPositions)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 1, 3);
    std::vector<double> x, y;
    // y encodes its origin as position * 10 + line, so a value read back tells which element it
    // was.
    for (int p = 0; p < 2049; ++p)
        for (int l = 0; l < 3; ++l) {
            x.push_back(p);
            y.push_back(p * 10 + l);
        }
    data.AddData(x.data(), y.data(), 2049, false);
    // 2048 positions of three lines are 6144 elements.
    EXPECT_EQ(data.GetSeries(0)->size(), 6144u);
    EXPECT_EQ(data.GetPositionCount(), 2048);
    EXPECT_EQ(data.GetValue(0, 0, false), 1.0);
    EXPECT_EQ(data.GetValue(0, 2, true), 12.0);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ASSERT_TRUE(data.GetDataRange(&x0, &x1, &y0, &y1));
    EXPECT_EQ(x0, 1.0);
    EXPECT_EQ(x1, 2048.0);
    EXPECT_EQ(y0, 10.0);

    // 50 positions, then 10 kept at once, then none; a negative capacity is
    // no capacity at all and changes nothing.
    CXYData small(m_chart, 0, &m_legend);
    InitLines(small, 2, 1);
    std::vector<double> sx(50), sy(50);
    for (int p = 0; p < 50; ++p)
        sx[p] = sy[p] = p;
    const double* xs[] = {sx.data(), sx.data()};
    const double* ys[] = {sy.data(), sy.data()};
    small.AddDataMulti(xs, ys, 50, false);
    const int before = PlotRepaints();
    small.SetCapacity(10);
    // Two series are trimmed, yet the plot repaints once for the whole change.
    EXPECT_EQ(PlotRepaints(), before + 1);
    EXPECT_EQ(small.GetPositionCount(), 10);
    // Of the values 0 to 49 the last ten stay, so the first is now 40.
    EXPECT_EQ(small.GetValue(0, 0, false), 40.0);
    EXPECT_EQ(small.GetSeries(1)->size(), 10u);
    small.SetCapacity(-1);
    EXPECT_EQ(small.GetCapacity(), 10);
    EXPECT_EQ(small.GetPositionCount(), 10);
    small.SetCapacity(0);
    EXPECT_TRUE(small.GetSeries(0)->empty());
    EXPECT_TRUE(small.GetSeries(1)->empty());
}

// A count of zero is a valid request to clear, while a set without lines ignores data altogether.
TEST_F(XYDataTest, AddingNothingClearsOnlyOnceInitialised)
{
    CXYData data(m_chart, 0, &m_legend);
    const double x[] = {1}, y[] = {2};
    data.AddData(x, y, 1, true);
    // Without Init there are no series to fill, so not even the repaint asked for takes place.
    EXPECT_EQ(PlotRepaints(), 0);
    EXPECT_TRUE(data.IsEmpty());

    InitLines(data, 1, 1);
    data.AddData(x, y, 1, false);
    const int before = PlotRepaints();
    // Nothing is added, but `clearFirst` still empties the set, and that change is worth one
    // repaint.
    data.AddData(x, y, 0, true);
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(PlotRepaints(), before + 1);
    // A negative count touches nothing, not even with clearFirst.
    data.AddData(x, y, 1, false);
    data.AddData(x, y, -1, true);
    EXPECT_EQ(data.GetPositionCount(), 1);
}

TEST_F(XYDataTest, RangeSkipsBadValuesAndLeavesAnAxisWithoutValuesUntouched)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 1, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No usable x at all, while y has two values around a bad one. The bad value is lower than
    // both, so it would become the minimum if it were counted.
    const double x[] = {kBad, nan, kBad};
    const double y[] = {3, kBad, -4};
    data.AddData(x, y, 3, false);
    // Start values for x that the data cannot produce, to show whether they were written.
    double x0 = 7, x1 = 8, y0 = 0, y1 = 0;
    // False means that at least one axis had no value; the y range is still filled in, here from
    // -4 to 3.
    EXPECT_FALSE(data.GetDataRange(&x0, &x1, &y0, &y1));
    EXPECT_EQ(x0, 7.0);
    EXPECT_EQ(x1, 8.0);
    EXPECT_EQ(y0, -4.0);
    EXPECT_EQ(y1, 3.0);

    CXYData none(m_chart, 0, &m_legend);
    EXPECT_FALSE(none.GetDataRange(&x0, &x1, &y0, &y1));
}

// Covers which series each query looks at and what reads outside the data return.
TEST_F(XYDataTest, SeriesLayoutAndReadsOutsideTheData)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 3, 2);
    // Three series of two lines give the legend two entries, and the third name in the array is
    // left unused.
    EXPECT_EQ(m_legend.calls.back(), "kind 0 set 0 count 2 colours 1,2 widths null");
    EXPECT_EQ(m_legend.names[0][0], (std::vector<std::string>{"A", "B"}));
    const double sx[] = {1, 2, 3, 4}, sy[] = {5, 6, 7, 8};
    // Series 0 gets nothing: IsEmpty looks at it alone.
    const double* x[] = {nullptr, sx, sx};
    const double* y[] = {nullptr, sy, sy};
    data.AddDataMulti(x, y, 2, false);
    data.SetCurrentSeries(1);
    EXPECT_EQ(data.GetCurrentSeries(), 1);
    EXPECT_TRUE(data.IsEmpty());
    // Series 0 is empty, so the two positions counted here come from the current series 1.
    EXPECT_EQ(data.GetPositionCount(), 2);
    // With three series the valid indices are 0 to 2; both calls are ignored and the selection
    // stays.
    data.SetCurrentSeries(3);
    data.SetCurrentSeries(-1);
    EXPECT_EQ(data.GetCurrentSeries(), 1);

    struct Read {
        int position, line;
        bool y;
        double expected;
    };
    for (const Read& r : {Read{1, 1, true, 8}, Read{1, 0, false, 3}, Read{-1, 0, true, 0}, Read{0, -1, true, 0},
                          Read{0, 2, true, 0}, Read{2, 0, true, 0}})
        EXPECT_EQ(data.GetValue(r.position, r.line, r.y), r.expected) << r.position << "," << r.line;

    // Fewer series than the current one: the first is shown.
    InitLines(data, 1, 2);
    EXPECT_EQ(data.GetCurrentSeries(), 0);
    // A new layout drops the data; then one x serves every line.
    data.AddData(sx, sy, 2, false);
    data.SetLayout(0);
    EXPECT_TRUE(data.IsEmpty());
    data.AddData(sx, sy, 2, false);
    EXPECT_EQ(Elements(data.GetSeries(0)), (std::vector<std::pair<double, double>>{{1, 5}, {1, 6}, {2, 7}, {2, 8}}));
}

// Init calls with unusable labels must leave the legend and the line count as they were; only the
// last Init here succeeds.
TEST_F(XYDataTest, NamesComeFromAnArrayOfTextsOnly)
{
    // The array's lower bound is 1, so the texts sit at indices 1 to 3 and a reader that assumes 0
    // would miss them.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 3);
    const char* texts[] = {"Speed", "Tiefe °", "Dir"};
    for (LONG i = 0; i < 3; ++i) {
        BSTR text = SysAllocString(texts[i]);
        const LONG index = i + 1;
        ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
        // SafeArrayPutElement stores a copy of a BSTR, so the local string is still ours to free.
        SysFreeString(text);
    }
    VARIANT labels;
    labels.vt = VT_ARRAY | VT_BSTR;
    labels.parray = array;
    const COLORREF colors[] = {1, 2, 3};
    CXYData data(m_chart, 0, &m_legend);

    data.InitOneSeriesFromVariant(4, &labels, colors, nullptr); // too few texts
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString("Speed");
    data.InitFromVariant(1, 1, &text, colors, nullptr); // not an array
    VariantClear(&text);
    VARIANT none;
    none.vt = VT_ARRAY | VT_BSTR;
    data.InitFromVariant(1, 1, &none, colors, nullptr); // no array behind it
    SAFEARRAY shapeless;
    none.parray = &shapeless;
    data.InitFromVariant(1, 0, &none, colors, nullptr); // no dimension
    EXPECT_TRUE(m_legend.calls.empty());
    EXPECT_EQ(data.GetLineCount(), 0);

    data.InitFromVariant(2, 2, &labels, colors, nullptr);
    // Two lines take the first two of three texts; spare texts are accepted, too few are not.
    EXPECT_EQ(m_legend.names[0][0], (std::vector<std::string>{"Speed", "Tiefe °"}));
    EXPECT_EQ(data.GetLineCount(), 2);
    EXPECT_EQ(data.GetSeriesCount(), 2);
    // Each lock taken while reading the names must be released, since a locked array cannot be
    // destroyed and the VariantClear below would fail.
    EXPECT_EQ(array->cLocks, 0u);
    EXPECT_EQ(VariantClear(&labels), S_OK);
}

// The axis along which the positions spread more decides which pixel coordinate is compared; the
// other coordinate of the point is ignored.
TEST_F(XYDataTest, NearestPositionKeepsTheEarlierOfTwoAndNoneOutsideTheExtent)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 1, 1);
    // Pixels x 20, 40, 60 and y 315, 315, 314: spread along X.
    const double x[] = {0, 40, 80}, y[] = {10, 10, 12};
    data.AddData(x, y, 3, false);
    // Pixel 30 is as far from 20 as from 40 and keeps index 0; 50 likewise keeps 1. 19 and 61 lie
    // one pixel outside the extent and find nothing.
    const POINT points[] = {{30, 0}, {50, 300}, {60, 25}, {19, 25}, {61, 25}};
    const int expected[] = {0, 1, 2, -1, -1};
    for (size_t i = 0; i < std::size(points); ++i) {
        const CXYData::NearestPosition n = data.FindNearestPosition(points[i], PlotArea());
        EXPECT_EQ(n.index, expected[i]) << points[i].x;
        EXPECT_EQ(n.orientation, 0);
    }
    EXPECT_EQ(TextAt(data, 19, 25), "-");

    // Pixels x 20, 21, 22 and y 320, 270, 220: spread along Y, the Y pixel
    // decides.
    CXYData tall(m_chart, 0, &m_legend);
    InitLines(tall, 1, 1);
    const double tx[] = {0, 2, 4}, ty[] = {0, 100, 200};
    tall.AddData(tx, ty, 3, false);
    // Y pixel 269 is nearest to 270, the second position; the far-off x of 500 plays no part.
    const CXYData::NearestPosition n = tall.FindNearestPosition(POINT{500, 269}, PlotArea());
    EXPECT_EQ(n.orientation, 1);
    EXPECT_EQ(n.index, 1);
    // 219 is one pixel above the topmost position at 220, so the extent is checked along Y as
    // well.
    EXPECT_EQ(tall.FindNearestPosition(POINT{21, 219}, PlotArea()).index, -1);

    // Shared Y keeps to Y even when X spreads more; element indices count
    // every line. Line 0 lies at pixels (20, 320) and (25, 310).
    CXYData shared(m_chart, 0, &m_legend);
    shared.SetLayout(1);
    InitLines(shared, 1, 2);
    const double sx[] = {0, 400, 10, 300}, sy[] = {0, 20};
    shared.AddData(sx, sy, 2, false);
    const CXYData::NearestPosition s = shared.FindNearestPosition(POINT{20, 311}, PlotArea());
    EXPECT_EQ(s.orientation, 1);
    // Y pixel 311 is nearest to 310, which is position 1; with two lines its first element has
    // index 1 * 2 = 2.
    EXPECT_EQ(s.index, 2);
}

// The wording follows the layout, while numbers take precision and scale from the axis values'
// text.
TEST_F(XYDataTest, PointTextsNameTheAxesAndFormatLikeTheirValues)
{
    CXYData data(m_chart, 0, &m_legend);
    InitLines(data, 1, 1);
    const double x[] = {0, 40, 80}, y[] = {10, 11, 12};
    data.AddData(x, y, 3, false);
    EXPECT_EQ(TextAt(data, 20, 0), "A x = 0 , y = 10");

    Plotra::ITextComponent* xLabel = m_chart->GetAxisLabel(0, 0);
    xLabel->SetText("Easting");
    m_chart->GetAxisValuesText(0, 0)->SetPrecision(2);
    m_chart->GetAxisValuesText(0, 0)->SetScale(0.001);
    // Pixel 60 is x 80; scaled by 0.001 and printed with two decimals it reads 0.08. The y axis
    // keeps its own format.
    EXPECT_EQ(TextAt(data, 60, 0), "A Easting = 0.08 , y = 12");
    xLabel->SetVisible(false);
    // A hidden axis label no longer lends its text, so the name falls back to "x"; the number
    // format stays.
    EXPECT_EQ(TextAt(data, 60, 0), "A x = 0.08 , y = 12");

    // Shared X: the position's x, then every line's y.
    m_chart->GetAxisValuesText(0, 0)->SetPrecision(0);
    m_chart->GetAxisValuesText(0, 0)->SetScale(1.0);
    CXYData shared(m_chart, 0, &m_legend);
    shared.SetLayout(0);
    InitLines(shared, 1, 2);
    const double sx[] = {0, 40}, sy[] = {1, 2, 3, kBad};
    shared.AddData(sx, sy, 2, false);
    // Pixel 39 is nearest to x 40, position 1, whose two lines hold 3 and the bad value.
    EXPECT_EQ(TextAt(shared, 39, 0), "x = 40, A = 3, B = Bad");
    // Shared Y: the position's y, then every line's x.
    CXYData byY(m_chart, 0, &m_legend);
    byY.SetLayout(1);
    InitLines(byY, 1, 2);
    const double yx[] = {1, 2, 3, 4}, yy[] = {0, 40};
    byY.AddData(yx, yy, 2, false);
    // y 0 lies at pixel 320 and y 40 at 300, so 319 picks position 0 with the x values 1 and 2.
    EXPECT_EQ(TextAt(byY, 0, 319), "y = 0, A = 1, B = 2");
}

class StickDataTest : public DataSetTest {
protected:
    // A track line and two stick lines, "Near" and "Far".
    void InitSticks(CStickData& data, int series = 1)
    {
        static const char* const names[] = {"Track", "Near", "Far"};
        static const COLORREF colors[] = {1, 2, 3};
        static const int widths[] = {4, 5, 6};
        // The line count covers the sticks only: the first name, colour and width belong to the
        // track, and the two after it to the sticks.
        data.Init(series, 2, names, colors, widths);
    }
};

TEST_F(StickDataTest, InitFillsTheTrackAndStickLinesOfTheLegend)
{
    CStickData data(m_chart, 1, &m_legend, &m_stickLegend);
    InitSticks(data);
    // Kind 0 is the track and kind 1 the sticks; both carry the data set number 1 given to the
    // constructor.
    EXPECT_EQ(m_legend.calls, (std::vector<std::string>{"kind 0 set 1 count 1 colours 1 widths 4",
                                                        "kind 1 set 1 count 2 colours 2,3 widths 5,6"}));
    EXPECT_EQ(data.GetLineCount(), 1);
    EXPECT_EQ(data.GetStickLineCount(), 2);

    m_legend.calls.clear();
    // Gives one colour and width to the track and another to the sticks, but no stick names, so
    // the stick line count drops to 0 until SetStickLabels supplies them.
    data.InitSinglePenOneSeries("Ship", 10, 20, 2, 3);
    EXPECT_EQ(m_legend.calls, (std::vector<std::string>{"kind 0 set 1 count 1 colours 10 widths 2",
                                                        "kind 1 set 1 count 0 one colours 20 widths 3"}));
    EXPECT_EQ(data.GetStickLineCount(), 0);
    const char* const three[] = {"A", "B", "C"};
    data.SetStickLabels(three, 3);
    EXPECT_EQ(m_legend.calls.back(), "kind 1 set 1 count 3 one colours widths null");
    EXPECT_EQ(data.GetStickLineCount(), 3);
}

// Sticks are stored apart from the track, so both must be trimmed by the same positions or
// FindStick would pair a position with another one's sticks.
TEST_F(StickDataTest, SticksAreTrimmedWithTheirTrackPositions)
{
    CStickData data(m_chart, 0, &m_legend, &m_stickLegend);
    InitSticks(data);
    data.SetCapacity(3);
    std::vector<double> x, y, u, v;
    for (int p = 0; p < 5; ++p) {
        x.push_back(p);
        y.push_back(0);
        for (int l = 0; l < 2; ++l) {
            // The value encodes position and line as in the capacity test; v is the negative of u,
            // so mixed-up components show.
            u.push_back(p * 10 + l);
            v.push_back(-(p * 10 + l));
        }
    }
    data.AddStickData(x.data(), y.data(), u.data(), v.data(), 5, false);
    EXPECT_EQ(data.GetSeries(0)->size(), 3u);
    // Three positions of two stick lines; positions 2, 3 and 4 survive, so position 0 now holds u
    // 20 and 21.
    EXPECT_EQ(data.GetStickSeries(0)->size(), 6u);
    EXPECT_EQ(data.GetValue(0, 0, false), 2.0);
    ASSERT_NE(data.FindStick(0, 0), nullptr);
    EXPECT_EQ(data.FindStick(0, 0)->x, 20.0);
    EXPECT_EQ(data.FindStick(2, 1)->y, -41.0);
    EXPECT_EQ(data.FindStick(3, 0), nullptr);
    EXPECT_EQ(data.FindStick(0, 2), nullptr);

    // The records form reads u and v from the first two of four; a count
    // the track refuses leaves track and sticks as they were.
    const double rx[] = {9}, ry[] = {0}, records[] = {1, 2, 77, 77, 3, 4, 77, 77};
    data.AddStickRecords(rx, ry, records, 1, false);
    EXPECT_EQ(data.FindStick(2, 0)->x, 1.0);
    EXPECT_EQ(data.FindStick(2, 1)->y, 4.0);
    data.AddStickRecords(rx, ry, records, -1, true);
    EXPECT_EQ(data.GetPositionCount(), 3);
    EXPECT_EQ(data.GetStickSeries(0)->size(), 6u);

    data.SetCapacity(1);
    EXPECT_EQ(data.GetStickSeries(0)->size(), 2u);
    data.Clear();
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.GetStickSeries(0)->empty());
}

// The direction is where the vector points, measured from the v axis towards u: u 3, v 4 has
// magnitude 5 and atan2(3, 4) = 36.9 degrees, printed as 37.
TEST_F(StickDataTest, PointTextsGiveMagnitudeAndDirectionClockwiseFromNorth)
{
    struct Case {
        double u, v;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, ", Near (Mag, Dir)  = 1.00 m/s, 180°"},
        {-1, 0, ", Near (Mag, Dir)  = 1.00 m/s, 270°"},
        {3, 0, ", Near (Mag, Dir)  = 3.00 m/s, 90°"},
        {3, 4, ", Near (Mag, Dir)  = 5.00 m/s, 37°"},
        {0, 2, ", Near (Mag, Dir)  = 2.00 m/s, 0°"},
        {kBad, 1, ", Near (Mag, Dir)  = Bad"},
        {1, std::numeric_limits<double>::quiet_NaN(), ", Near (Mag, Dir)  = Bad"},
    };
    for (const Case& c : cases) {
        CStickData data(m_chart, 0, &m_legend, &m_stickLegend);
        InitSticks(data);
        // The second stick is the same in each case, so its text also shows that a bad first stick
        // does not affect the next.
        const double x[] = {0}, y[] = {0}, u[] = {c.u, 1}, v[] = {c.v, 0};
        data.AddStickData(x, y, u, v, 1, false);
        EXPECT_EQ(TextAt(data, 20, 320), std::string("Track x = 0 , y = 0") + c.text + ", Far  = 1.00 m/s, 90°");
    }

    CStickData named(m_chart, 0, &m_legend, &m_stickLegend);
    InitSticks(named);
    // The set name takes the place of "(Mag, Dir)", and only after the first stick's name.
    named.SetName("ADCP");
    const double x[] = {0}, y[] = {0}, u[] = {0, 1}, v[] = {1, 0};
    named.AddStickData(x, y, u, v, 1, false);
    EXPECT_EQ(TextAt(named, 20, 320), "Track x = 0 , y = 0, Near ADCP = 1.00 m/s, 0°, Far  = 1.00 m/s, 90°");
    // A single position has an extent of one pixel, so a point away from it finds nothing.
    EXPECT_EQ(TextAt(named, 0, 0), "-");
}

TEST_F(StickDataTest, OneStickTooltipsNameOnlyALineThatExists)
{
    CStickData data(m_chart, 0, &m_legend, &m_stickLegend);
    data.InitSinglePen(2, "Ship", 10, 20, 1, 1);
    // u and v hold one value for two positions, which is enough because no stick line exists to
    // read them.
    const double x[] = {0, 40}, y[] = {0, 0}, u[] = {1}, v[] = {1};
    data.AddStickData(x, y, u, v, 2, false);
    // No stick lines: the track is kept and shown alone.
    EXPECT_EQ(data.GetPositionCount(), 2);
    EXPECT_TRUE(data.GetStickSeries(0)->empty());
    EXPECT_EQ(TextAt(data, 40, 320), "Ship x = 40 , y = 0");
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    EXPECT_TRUE(data.GetDataRange(&x0, &x1, &y0, &y1));
    EXPECT_EQ(x1, 40.0);

    // Names for three lines; only the selected one is reported, with the
    // set name.
    const char* const names[] = {"A", "B", "C"};
    data.SetStickLabels(names, 3);
    m_legend.selected[0] = 1;
    // The positions added before hold no sticks of those lines.
    EXPECT_EQ(TextAt(data, 40, 320), "Ship x = 40 , y = 0");
    const double su[] = {0, 0, 0, 1, 2, 3}, sv[] = {1, 1, 1, 0, 0, 0};
    data.AddStickData(x, y, su, sv, 2, true);
    EXPECT_EQ(TextAt(data, 40, 320), "Ship x = 40 , y = 0, B (Mag, Dir)  = 2.00 m/s, 90°");
    // A selection beyond the lines, or names shorter than them, show no stick.
    m_legend.selected[0] = 5;
    EXPECT_EQ(TextAt(data, 40, 320), "Ship x = 40 , y = 0");
    m_legend.selected[0] = 2;
    m_legend.names[1][0].resize(2);
    EXPECT_EQ(TextAt(data, 40, 320), "Ship x = 40 , y = 0");
}

TEST_F(StickDataTest, CurrentSeriesNeedsATrackAndAStickSeries)
{
    CStickData data(m_chart, 0, &m_legend, &m_stickLegend);
    InitSticks(data, 2);
    const double a[] = {1}, b[] = {2}, c[] = {0, 0};
    const double* x[] = {a, b};
    const double* u[] = {c, c};
    // Gives each of two series one position, with x 1 in the first and 2 in the second, so a read
    // tells which series is current.
    data.AddStickDataMulti(x, x, u, u, 1, false);
    data.SetCurrentSeries(1);
    EXPECT_EQ(data.GetCurrentSeries(), 1);
    EXPECT_EQ(data.GetValue(0, 0, false), 2.0);
    // Index 2 is one past the last series, so the call is ignored and series 1 stays current.
    data.SetCurrentSeries(2);
    EXPECT_EQ(data.GetCurrentSeries(), 1);
    EXPECT_FALSE(data.IsEmpty());
}

} // namespace
