// The contour chart on a recording context: its columns and rows thinned
// to the pixels of the plot, bad bins left out, both directions of Y, the
// same picture straight in a back buffer, and the tooltip's text.

#include "plotra/ContourChart.h"

#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"
#include "platform/Stream.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SettingsBlocks.h"
#include "tests/plotra/ContourTestChart.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::ContourChartTest;
using testsupport::DrawCall;
using testsupport::RecordingDC;

// The cells grouped by column, left to right, each column top to bottom.
std::map<LONG, std::vector<DrawCall>> Columns(const std::vector<DrawCall>& cells)
{
    std::map<LONG, std::vector<DrawCall>> columns;
    for (const DrawCall& c : cells)
        columns[c.rect.left].push_back(c);
    for (auto& [left, column] : columns)
        std::sort(column.begin(), column.end(),
                  [](const DrawCall& a, const DrawCall& b) { return a.rect.top < b.rect.top; });
    return columns;
}

TEST_F(ContourChartTest, ManyProfilesAreThinnedToOneColumnPerPixel)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 512, 10);
    // Each profile's column a unit wide: 0.78 px.
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(-0.5, 511.5, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 10.0, false);
    const RECT plot = SizePlot(chart, 400, 200);
    ASSERT_EQ(plot.right - plot.left, 400);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto cells = CellFills(dc, plot);
    const auto columns = Columns(cells);
    // 400 columns, each of the 10 bins.
    EXPECT_EQ(columns.size(), 400u);
    for (const auto& [left, column] : columns)
        EXPECT_EQ(column.size(), 10u) << left;
    // Column 0 the oldest profile, the last column the newest: with Y
    // upward, the top cell is bin 9.
    EXPECT_EQ(columns.begin()->second.front().color, ShadeColor(chart, 0 + 9));
    EXPECT_EQ(columns.rbegin()->second.front().color, ShadeColor(chart, 511 + 9));
    EXPECT_EQ(columns.rbegin()->second.back().color, ShadeColor(chart, 511));
    // Half a profile's step beyond the outer positions.
    EXPECT_EQ(columns.begin()->first, plot.left);
    EXPECT_EQ(columns.rbegin()->second.front().rect.right, plot.right);
    // One fill per cell, none repeated over another.
    EXPECT_EQ(cells.size(), 10 * columns.size());
}

TEST_F(ContourChartTest, ASingleProfileFillsThePlotWidth)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 1, 4);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 4.0, false);
    const RECT plot = SizePlot(chart, 400, 200);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto cells = CellFills(dc, plot);
    ASSERT_EQ(cells.size(), 4u);
    for (const DrawCall& c : cells) {
        EXPECT_EQ(c.rect.left, plot.left);
        EXPECT_EQ(c.rect.right, plot.right);
    }
    // The bins stack from the bottom edge to the top one.
    EXPECT_EQ(cells.front().rect.bottom, plot.bottom);
    EXPECT_EQ(cells.back().rect.top, plot.top);
}

TEST_F(ContourChartTest, ManyBinsAreThinnedToOneRowPerPixel)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 2, 100);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 1.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 100.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(false);
    const RECT plot = SizePlot(chart, 400, 50);
    ASSERT_EQ(plot.bottom - plot.top, 50);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto columns = Columns(CellFills(dc, plot));
    ASSERT_EQ(columns.size(), 2u);
    const auto& first = columns.begin()->second;
    // Depth downward: row L from the top shows bin L x 99 / 49 rounded, so
    // row 0 bin 0 and row 49 bin 99, which ends at the last edge: edges of
    // half a pixel leave row 49 (bins 99 to 100) no height, and row 48
    // ends at the plot's bottom.
    ASSERT_EQ(first.size(), 49u);
    EXPECT_EQ(first.front().rect.top, plot.top);
    for (size_t row = 0; row < first.size(); ++row)
        EXPECT_EQ(first[row].color, ShadeColor(chart, static_cast<int>(row * 99.0 / 49.0 + 0.5))) << row;
    EXPECT_EQ(first.back().rect.bottom, plot.bottom);
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i].rect.top, first[i - 1].rect.bottom);

    // With the edges moved by half a pixel (bins of a half, the axis from
    // 0.5) edges 99 and 100 fall on two pixels: row 49 is bin 99, a pixel
    // high, at the bottom.
    chart->GetData()->Clear();
    std::vector<double> values(100);
    for (int j = 0; j < 100; ++j)
        values[static_cast<size_t>(j)] = Shade(j);
    chart->GetData()->AddProfile(0.0, 0.25, 0.5, 100, values.data(), 0, nullptr, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.5, 50.5, false);
    const RECT same = SizePlot(chart, 400, 50);
    RecordingDC half;
    DrawOn(chart, half);
    const auto cells = CellFills(half, same);
    ASSERT_EQ(cells.size(), 50u);
    EXPECT_EQ(cells.back().color, ShadeColor(chart, 99));
    EXPECT_EQ(cells.back().rect.bottom, same.bottom);
    EXPECT_EQ(cells.back().rect.top, same.bottom - 1);
}

TEST_F(ContourChartTest, APlotOnePixelWideOrHighShowsTheNewestProfileAndTheLastBin)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 5, 8);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 4.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 8.0, false);
    const RECT plot = SizePlot(chart, 1, 1);
    ASSERT_EQ(plot.right - plot.left, 1);
    ASSERT_EQ(plot.bottom - plot.top, 1);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto cells = CellFills(dc, plot);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].color, ShadeColor(chart, 4 + 7));
    EXPECT_EQ(cells[0].rect, plot);
}

TEST_F(ContourChartTest, BadBinsAreLeftUnpainted)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->GetBarLegend()->SetUseDataMinMax(false);
    chart->GetBarLegend()->SetRange(0.0, 61.0);
    const double values[] = {1.5, -32768.0, 3.5, std::nan(""), 5.5};
    chart->GetData()->AddProfile(0.0, 0.5, 1.0, 5, values, 0, nullptr, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 5.0, false);
    const RECT plot = SizePlot(chart, 400, 200);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto cells = CellFills(dc, plot);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].color, ShadeColor(chart, 1));
    EXPECT_EQ(cells[1].color, ShadeColor(chart, 3));
    EXPECT_EQ(cells[2].color, ShadeColor(chart, 5));
    // A gap of one bin (40 px) between the painted cells.
    EXPECT_EQ(cells[0].rect.top - cells[1].rect.bottom, 40);
    EXPECT_EQ(cells[1].rect.top - cells[2].rect.bottom, 40);
}

TEST_F(ContourChartTest, ReversingYMirrorsTheCells)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 3, 12);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 2.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 12.0, false);
    const RECT plot = SizePlot(chart, 300, 240);
    RecordingDC up;
    DrawOn(chart, up);
    chart->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(false);
    RecordingDC down;
    DrawOn(chart, down);
    const auto a = CellFills(up, plot), b = CellFills(down, plot);
    ASSERT_EQ(a.size(), 36u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].color, b[i].color);
        EXPECT_EQ(a[i].rect.left, b[i].rect.left);
        EXPECT_EQ(a[i].rect.right, b[i].rect.right);
        EXPECT_EQ(a[i].rect.top - plot.top, plot.bottom - b[i].rect.bottom) << i;
        EXPECT_EQ(a[i].rect.bottom - plot.top, plot.bottom - b[i].rect.top) << i;
    }
}

TEST_F(ContourChartTest, ThreeProfilesReachHalfWayToTheirNeighbours)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->GetBarLegend()->SetUseDataMinMax(false);
    chart->GetBarLegend()->SetRange(0.0, 61.0);
    const double v[] = {1.5};
    // Positions 10, 20 and 40 on an axis of 0 to 50: 8 px to a unit.
    for (double x : {10.0, 20.0, 40.0})
        chart->GetData()->AddProfile(x, 0.5, 1.0, 1, v, 0, nullptr, false);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 50.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 1.0, false);
    const RECT plot = SizePlot(chart, 400, 200);
    RecordingDC dc;
    DrawOn(chart, dc);
    const auto cells = CellFills(dc, plot);
    ASSERT_EQ(cells.size(), 3u);
    const auto px = [&](double x) { return plot.left + static_cast<LONG>(x * 8.0 + 0.5); };
    EXPECT_EQ(cells[0].rect.left, px(5.0));
    EXPECT_EQ(cells[0].rect.right, px(15.0));
    EXPECT_EQ(cells[1].rect.left, px(15.0));
    EXPECT_EQ(cells[1].rect.right, px(30.0));
    EXPECT_EQ(cells[2].rect.left, px(30.0));
    EXPECT_EQ(cells[2].rect.right, px(50.0));
}

TEST_F(ContourChartTest, LineOverlaysRunOverGoodColumnsWithStubsToTheirOuterEdges)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    const char* names[] = {"Bottom", "Hidden"};
    const COLORREF colors[] = {RGB(200, 0, 100), RGB(0, 0, 0)};
    const int widths[] = {2, 0};
    chart->GetData()->SetLines(2, names, colors, widths);
    EXPECT_EQ(*chart->GetLineLegend()->GetNames(0, 0), (std::vector<std::string>{"Bottom", "Hidden"}));
    const double v[] = {1.5};
    const double lines[4][2] = {{1.0, 5.0}, {2.0, 5.0}, {-32768.0, 5.0}, {4.0, 5.0}};
    for (int i = 0; i < 4; ++i)
        chart->GetData()->AddProfile(10.0 * (i + 1), 0.5, 1.0, 1, v, 0, lines[i], false);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 50.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 10.0, false);
    const RECT plot = SizePlot(chart, 400, 200);
    RecordingDC dc;
    DrawOn(chart, dc);
    const RECT clip{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
    std::vector<DrawCall> drawn;
    for (const DrawCall& c : dc.Calls(testsupport::DrawKind::Line))
        if (c.clip && *c.clip == clip && c.pen.color == colors[0])
            drawn.push_back(c);
    const auto px = [&](double x) { return static_cast<LONG>(plot.left + x * 8.0 + 0.5); };
    const auto py = [&](double y) { return static_cast<LONG>(plot.bottom - y * 20.0 + 0.5); };
    // Run 1 over the first two columns, run 2 over the last one alone.
    const std::vector<std::pair<POINT, POINT>> expected = {
        {{px(5.0), py(1.0)}, {px(10.0), py(1.0)}}, {{px(10.0), py(1.0)}, {px(20.0), py(2.0)}},
        {{px(20.0), py(2.0)}, {px(25.0), py(2.0)}}, {{px(35.0), py(4.0)}, {px(40.0), py(4.0)}},
        {{px(40.0), py(4.0)}, {px(45.0), py(4.0)}}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].from, expected[i].first) << i;
        EXPECT_EQ(drawn[i].to, expected[i].second) << i;
        EXPECT_EQ(drawn[i].pen.width, 2);
    }
    // The line of width 0 is not drawn at all: nothing at y = 5.
    for (const DrawCall& c : dc.Calls(testsupport::DrawKind::Line)) {
        if (c.clip && *c.clip == clip) {
            EXPECT_FALSE(c.from.y == py(5.0) && c.to.y == py(5.0)) << c.from.x;
        }
    }

    // Monochrome: black, one pixel, in the line's style (solid for line 0).
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    RecordingDC mono(caps);
    DrawOn(chart, mono);
    int black = 0;
    for (const DrawCall& c : mono.Calls(testsupport::DrawKind::Line))
        if (c.clip && *c.clip == clip && c.from.y == py(1.0) && c.to.y == py(1.0)) {
            EXPECT_EQ(c.pen.color, RGB(0, 0, 0));
            EXPECT_EQ(c.pen.width, 1);
            ++black;
        }
    EXPECT_EQ(black, 1);
}

TEST_F(ContourChartTest, ALineToAValueFarOffItsAxisHeadsForItAndStaysWithinThePixelLimit)
{
    // Profile 3's line value lies a trillion metres up and profile 5's as far
    // down: billions of pixels beyond the plot, beyond what a pixel holds.
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    const char* names[] = {"Bottom"};
    const COLORREF colors[] = {RGB(200, 0, 100)};
    const int widths[] = {1};
    chart->GetData()->SetLines(1, names, colors, widths);
    const double v[] = {1.5};
    const double lines[7] = {2.0, 2.0, 2.0, 1e12, 4.0, -1e12, 4.0};
    for (int i = 0; i < 7; ++i)
        chart->GetData()->AddProfile(10.0 * (i + 1), 0.5, 1.0, 1, v, 0, &lines[i], false);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 80.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 10.0, false);
    SizePlot(chart, 400, 200);

    RecordingDC dc;
    DrawOn(chart, dc);
    int lineCalls = 0;
    for (const DrawCall& c : dc.Calls(testsupport::DrawKind::Line))
        if (c.pen.color == colors[0]) {
            ++lineCalls;
            for (LONG coordinate : {c.from.x, c.from.y, c.to.x, c.to.y})
                EXPECT_LE(std::abs(coordinate), 32000) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        }
    EXPECT_GT(lineCalls, 0);

    // Painted: from profile 3's neighbours the line runs straight up to the
    // plot's top, and from profile 5's straight down to its bottom; beside
    // those columns nothing of it but its level parts.
    const QImage image = DrawInBackBuffer(chart, RGB(1, 2, 3));
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    const auto pixel = [&](int axis, double value) {
        int p = 0;
        chart->GetPlotAreaObject()->GetAxisObject(axis, 0)->ValuesToPixels(&value, &p, 1);
        return static_cast<LONG>(p);
    };
    const auto lineAt = [&](LONG x, LONG y) {
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p)) == colors[0];
    };
    const LONG at2 = pixel(1, 2.0), at4 = pixel(1, 4.0);
    const struct {
        LONG x;
        LONG from;
        LONG to;
    } verticals[] = {{pixel(0, 30.0), plot.top + 1, at2},
                     {pixel(0, 50.0), plot.top + 1, at4},
                     {pixel(0, 50.0), at4, plot.bottom - 2},
                     {pixel(0, 70.0), at4, plot.bottom - 2}};
    for (const auto& line : verticals) {
        int missing = 0, beside = 0;
        for (LONG y = line.from; y <= line.to; ++y) {
            missing += !lineAt(line.x, y);
            if (y != at2 && y != at4)
                beside += lineAt(line.x - 3, y) + lineAt(line.x + 3, y);
        }
        EXPECT_EQ(missing, 0) << "x " << line.x << " from " << line.from << " to " << line.to;
        EXPECT_EQ(beside, 0) << "x " << line.x;
    }
}

TEST_F(ContourChartTest, TheBackBufferGetsTheSameCellsAsTheRecording)
{
    auto* chart = Make(500, 360);
    ASSERT_NE(chart, nullptr);
    AddShadedProfiles(chart, 300, 40);
    const double gap[] = {-32768.0, -32768.0, -32768.0, -32768.0};
    chart->GetData()->AddProfile(300, 0.5, 1.0, 4, gap, 0, nullptr, false);
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, 300.0, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 40.0, false);
    // The chart's own back buffer, as its paint makes it.
    const QImage image = DrawInBackBuffer(chart, RGB(1, 2, 3));
    ASSERT_EQ(image.size(), QSize(500, 360));
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();

    // The same layout on a recording context with the screen's metrics is
    // not given, so the recording is made after the chart is laid out for
    // the image: the plot stays where it is.
    RecordingDC dc;
    chart->Draw(&dc);
    ASSERT_EQ(*chart->GetPlotAreaObject()->GetRect(), plot);
    const auto cells = CellFills(dc, plot);
    ASSERT_FALSE(cells.empty());
    // Inside the clip, which the recording leaves to the surface.
    for (const DrawCall& c : cells)
        for (LONG y = std::max(c.rect.top, c.clip->top); y < std::min(c.rect.bottom, c.clip->bottom); ++y)
            for (LONG x = std::max(c.rect.left, c.clip->left); x < std::min(c.rect.right, c.clip->right); ++x) {
                const QRgb p = image.pixel(x, y);
                ASSERT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), c.color) << x << "," << y;
            }
    // The bad profile's column shows what the plot area drew there.
    const LONG right = plot.right - 1, bottom = plot.bottom - 2;
    const QRgb p = image.pixel(right, bottom);
    EXPECT_NE(RGB(qRed(p), qGreen(p), qBlue(p)), ShadeColor(chart, 299));
    // Nothing outside the plot's clip was touched by the cells.
    const QRgb outside = image.pixel(plot.right + 3, plot.top + 5);
    EXPECT_NE(RGB(qRed(outside), qGreen(outside), qBlue(outside)), ShadeColor(chart, 299 + 5));
}

TEST_F(ContourChartTest, DeepZoomAndFarRangesStillPaintEveryPlotPixel)
{
    // Ranges so narrow that a cell's edges lie billions of pixels outside
    // the plot on both sides, beyond what a pixel coordinate holds.
    struct Case {
        const char* name;
        int zoomsIn;
        // A range loaded from a stream for orientation `axis` (-1: none).
        int axis;
        double from;
        double to;
    };
    const Case cases[] = {
        {"40 Zoom X In", 40, -1, 0.0, 0.0},
        {"far X range from a stream", 0, 0, 150.2, 150.2 + 1e-7},
        {"far Y range from a stream", 0, 1, 20.3, 20.3 + 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 300 profiles of 40 bins, each cell 2 x 10 px before the zoom.
        const auto showAll = [](Plotra::CContourChart* chart) {
            chart->GetPlotArea()->GetAxis(0, 0)->SetRange(-0.5, 299.5, false);
            chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 40.0, false);
        };
        auto* chart = Make(600, 400);
        ASSERT_NE(chart, nullptr);
        AddShadedProfiles(chart, 300, 40);
        showAll(chart);
        for (int i = 0; i < c.zoomsIn; ++i)
            chart->SendMessage(WM_COMMAND, Plotra::ID_ZOOM_X_IN);
        if (c.axis >= 0) {
            auto* source = Make(600, 400);
            ASSERT_NE(source, nullptr);
            showAll(source);
            source->GetPlotArea()->GetAxis(c.axis, 0)->SetRange(c.from, c.to, false);
            CMemoryStream saved;
            ASSERT_TRUE(source->SaveSettings(&saved, Plotra::SETTINGS_AXIS_RANGES));
            CMemoryStream in(saved.Bytes());
            ASSERT_TRUE(chart->LoadSettings(&in));
            source->DestroyWindow();
        }
        const std::vector<COLORREF>& table = chart->GetBarLegendObject()->GetColorTable();
        const std::set<COLORREF> shades(table.begin(), table.end());

        // In the back buffer, every pixel of the plot shows a cell.
        const QImage image = DrawInBackBuffer(chart, RGB(1, 2, 3));
        const RECT plot = *chart->GetPlotAreaObject()->GetRect();
        ASSERT_GT(plot.right - plot.left, 0);
        int unpainted = 0;
        for (LONG y = plot.top; y < plot.bottom; ++y)
            for (LONG x = plot.left; x < plot.right; ++x) {
                const QRgb p = image.pixel(x, y);
                unpainted += shades.count(RGB(qRed(p), qGreen(p), qBlue(p))) == 0;
            }
        EXPECT_EQ(unpainted, 0);

        // Through PatBlt, as printing and recordings fill: the cells cover
        // the plot too.
        RecordingDC dc;
        chart->Draw(&dc);
        ASSERT_EQ(*chart->GetPlotAreaObject()->GetRect(), plot);
        const LONG width = plot.right - plot.left, height = plot.bottom - plot.top;
        std::vector<bool> covered(static_cast<size_t>(width * height));
        for (const DrawCall& cell : CellFills(dc, plot))
            for (LONG y = std::max(cell.rect.top, plot.top); y < std::min(cell.rect.bottom, plot.bottom); ++y)
                for (LONG x = std::max(cell.rect.left, plot.left); x < std::min(cell.rect.right, plot.right); ++x)
                    covered[static_cast<size_t>((y - plot.top) * width + (x - plot.left))] = true;
        EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
        chart->DestroyWindow();
    }
}

void SetRanges(Plotra::CContourChart* chart, double x0, double x1, double y0, double y1)
{
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(x0, x1, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(y0, y1, false);
}

// The recorded cells painted in their order over the picture of the
// components, as a device would: what the back buffer must show.
QImage PaintCells(QImage image, const std::vector<DrawCall>& cells)
{
    for (const DrawCall& c : cells) {
        const LONG left = std::max({std::min(c.rect.left, c.rect.right), c.clip->left, LONG{0}});
        const LONG right = std::min({std::max(c.rect.left, c.rect.right), c.clip->right, LONG{image.width()}});
        const LONG top = std::max({std::min(c.rect.top, c.rect.bottom), c.clip->top, LONG{0}});
        const LONG bottom = std::min({std::max(c.rect.top, c.rect.bottom), c.clip->bottom, LONG{image.height()}});
        for (LONG y = top; y < bottom; ++y)
            for (LONG x = left; x < right; ++x)
                image.setPixel(x, y, qRgb(GetRValue(c.color), GetGValue(c.color), GetBValue(c.color)));
    }
    return image;
}

// How many pixels differ, and where the first one is.
std::string Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) && count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
    return std::to_string(count) + " pixels differ" + first;
}

TEST_F(ContourChartTest, TheBackBufferShowsTheRecordedCellsOverTheComponents)
{
    // Each a chart whose cells the back buffer writes its own way (rows of
    // columns of one layout, holes, thinning, either direction, columns out
    // of order or of other layouts), against the cells recorded one by one.
    struct Case {
        const char* name;
        int width, height;
        void (*setUp)(Plotra::CContourChart* chart);
    };
    const Case cases[] = {
        {"columns that abut, no hole", 400, 300,
         [](Plotra::CContourChart* c) {
             AddShadedProfiles(c, 200, 30);
             SetRanges(c, -0.5, 199.5, 0.0, 30.0);
         }},
        {"bad and NaN bins", 400, 300,
         [](Plotra::CContourChart* c) {
             c->GetBarLegend()->SetUseDataMinMax(false);
             c->GetBarLegend()->SetRange(0.0, 61.0);
             std::vector<double> v(30);
             for (int i = 0; i < 200; ++i) {
                 for (int j = 0; j < 30; ++j)
                     v[static_cast<size_t>(j)] = (i + j) % 7 == 0 ? -32768.0 : (i * j) % 11 == 5 ? std::nan("") : Shade(i + j);
                 c->GetData()->AddProfile(i, 0.5, 1.0, 30, v.data(), 0, nullptr, false);
             }
             SetRanges(c, -0.5, 199.5, 0.0, 30.0);
         }},
        {"more profiles and bins than pixels", 380, 240,
         [](Plotra::CContourChart* c) {
             AddShadedProfiles(c, 600, 300);
             SetRanges(c, -0.5, 599.5, 0.0, 300.0);
         }},
        {"depth downward, X reversed", 400, 300,
         [](Plotra::CContourChart* c) {
             AddShadedProfiles(c, 150, 40);
             SetRanges(c, -0.5, 149.5, 0.0, 40.0);
             c->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(false);
             c->GetPlotArea()->GetAxis(0, 0)->SetNormalDirection(false);
         }},
        {"data inside wider ranges", 400, 300,
         [](Plotra::CContourChart* c) {
             AddShadedProfiles(c, 100, 20);
             SetRanges(c, -40.0, 150.0, -7.5, 31.0);
         }},
        {"profiles out of order", 400, 300,
         [](Plotra::CContourChart* c) {
             c->GetBarLegend()->SetUseDataMinMax(false);
             c->GetBarLegend()->SetRange(0.0, 61.0);
             std::vector<double> v(25);
             for (int i = 0; i < 60; ++i) {
                 for (int j = 0; j < 25; ++j)
                     v[static_cast<size_t>(j)] = (i + 3 * j) % 9 == 0 ? -32768.0 : Shade(i + j);
                 c->GetData()->AddProfile((i * 37) % 60, 0.5, 1.0, 25, v.data(), 0, nullptr, false);
             }
             SetRanges(c, -0.5, 59.5, 0.0, 25.0);
         }},
        {"no profile", 400, 300, [](Plotra::CContourChart* c) { SetRanges(c, 0.0, 10.0, 0.0, 10.0); }},
        {"profiles of two layouts", 400, 300,
         [](Plotra::CContourChart* c) {
             AddShadedProfiles(c, 100, 20);
             const double deeper[] = {3.5, -32768.0, 9.5, 12.5, 30.5, 44.5};
             for (int i = 100; i < 120; ++i)
                 c->GetData()->AddProfile(i, 2.0, 3.0, 6, deeper, 0, nullptr, false);
             SetRanges(c, -0.5, 119.5, 0.0, 20.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* chart = Make(c.width, c.height);
        ASSERT_NE(chart, nullptr);
        c.setUp(chart);
        // Over the window colour, as every paint and copy draws; holes show
        // the plot's own background.
        chart->GetPlotArea()->SetBackgroundColor(RGB(1, 2, 3));
        const COLORREF background = GetSysColor(COLOR_WINDOW);
        const QImage drawn = DrawInBackBuffer(chart, background);
        const RECT plot = *chart->GetPlotAreaObject()->GetRect();
        const QImage components = DrawComponentsInBackBuffer(chart, background);
        // The recording keeps the layout made for the back buffer.
        RecordingDC dc;
        chart->Draw(&dc);
        ASSERT_EQ(*chart->GetPlotAreaObject()->GetRect(), plot);
        EXPECT_EQ(Differences(drawn, PaintCells(components, CellFills(dc, plot))), "0 pixels differ");
        chart->DestroyWindow();
    }
}

TEST_F(ContourChartTest, ARepaintShowsEveryChangeAsAChartMadeWithItDoes)
{
    // A chart painted, changed and painted again, as its window does,
    // against a chart given the same change before its first paint.
    struct Case {
        const char* name;
        void (*change)(Plotra::CContourChart* chart);
    };
    const Case cases[] = {
        {"a new profile", [](Plotra::CContourChart* c) {
             const double v[] = {1.5, 20.5, 40.5, 60.5, 0.5, 33.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5};
             c->GetData()->AddProfile(80, 0.5, 1.0, 12, v, 0, nullptr, false);
         }},
        {"a new profile with a new extreme", [](Plotra::CContourChart* c) {
             c->GetBarLegend()->SetUseDataMinMax(true);
             const double v[] = {-20.0, 20.5, 40.5, 90.0};
             c->GetData()->AddProfile(80, 0.5, 1.0, 4, v, 0, nullptr, false);
         }},
        {"the title", [](Plotra::CContourChart* c) { c->GetTitle()->SetText("BB Velocity Mag"); }},
        {"the legend's range", [](Plotra::CContourChart* c) { c->GetBarLegend()->SetRange(10.0, 30.0); }},
        {"the legend's colours", [](Plotra::CContourChart* c) { c->GetBarLegend()->SetColorCount(9); }},
        {"the legend's sections", [](Plotra::CContourChart* c) { c->GetBarLegend()->SetSections(2); }},
        {"the legend's high outliers", [](Plotra::CContourChart* c) {
             c->GetBarLegend()->SetRange(0.0, 30.0);
             c->GetBarLegend()->SetHighOutlierMode(2);
             c->GetBarLegend()->SetHighOutlierColor(RGB(250, 0, 250));
         }},
        {"a scroll of X", [](Plotra::CContourChart* c) { c->SendMessage(WM_COMMAND, Plotra::ID_SCROLL_RIGHT); }},
        {"the grid colour", [](Plotra::CContourChart* c) { c->GetPlotArea()->SetGridColor(RGB(255, 0, 0)); }},
        {"the bad value", [](Plotra::CContourChart* c) { c->SetBadValue(Shade(3)); }},
        {"the component", [](Plotra::CContourChart* c) { c->GetData()->SetCurrentSeries(1); }},
        {"a smaller window", [](Plotra::CContourChart* c) { c->MoveWindow(0, 0, 430, 300); }},
    };
    const auto make = [this]() {
        auto* chart = Make(500, 360);
        chart->GetData()->SetDimensions(2, 1, 0);
        chart->GetBarLegend()->SetUseDataMinMax(false);
        chart->GetBarLegend()->SetRange(0.0, 61.0);
        std::vector<double> a(12), b(12);
        for (int i = 0; i < 80; ++i) {
            for (int j = 0; j < 12; ++j) {
                a[static_cast<size_t>(j)] = Shade(i + j);
                b[static_cast<size_t>(j)] = Shade(2 * i + 5 * j);
            }
            const double* values[] = {a.data(), b.data()};
            chart->GetData()->AddProfileMulti(i, 0.5, 1.0, 12, values, 0, nullptr, false);
        }
        chart->GetPlotArea()->GetAxis(0, 0)->SetRange(-0.5, 80.5, false);
        chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, 12.0, false);
        return chart;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* painted = make();
        ASSERT_NE(painted, nullptr);
        const QImage before = DrawInBackBuffer(painted, GetSysColor(COLOR_WINDOW));
        PaintInBackBuffer(painted);
        c.change(painted);
        const QImage after = PaintInBackBuffer(painted);
        auto* fresh = make();
        ASSERT_NE(fresh, nullptr);
        c.change(fresh);
        const QImage expected = DrawInBackBuffer(fresh, GetSysColor(COLOR_WINDOW));
        EXPECT_NE(Differences(before, expected), "0 pixels differ") << "the change shows";
        EXPECT_EQ(Differences(after, expected), "0 pixels differ");
        painted->DestroyWindow();
        fresh->DestroyWindow();
    }
}

TEST_F(ContourChartTest, TheTooltipNamesThePositionTheBinAndTheValue)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->GetBarLegend()->SetPrecision(2);
    const double a[] = {1.0, 2.0, -32768.0};
    const double b[] = {4.0, 5.0, 6.0};
    chart->GetData()->AddProfile(10.0, 1.0, 2.0, 3, a, 0, nullptr, false);
    chart->GetData()->AddProfile(20.0, 1.0, 2.0, 3, b, 0, nullptr, false);
    // As the chart's window procedure does, under the library's module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    std::string text;
    chart->GetPointText(text, 12.0, 2.5);
    EXPECT_EQ(text, "x = 10, y = 3, z = 2.00");
    chart->GetPointText(text, 14.9, 4.0);
    EXPECT_EQ(text, "x = 10, y = 5, z = Bad");
    chart->GetAxisLabel(0, 0)->SetText("Ens Num");
    chart->GetAxisLabel(1, 0)->SetText("Depth (m)");
    chart->GetTitle()->SetText("BB Velocity Mag ");
    chart->GetPointText(text, 24.9, 0.0);
    EXPECT_EQ(text, "Ens Num = 20, Depth (m) = 1, BB Velocity Mag  = 4.00");
    chart->GetTitle()->SetVisible(false);
    chart->GetPointText(text, 15.0, 0.0);
    EXPECT_EQ(text, "Ens Num = 20, Depth (m) = 1, z = 4.00");
    // Outside the profiles or the bins: nothing.
    for (const auto& [x, y] : {std::pair{4.9, 1.0}, std::pair{25.0, 1.0}, std::pair{12.0, 6.0}, std::pair{12.0, -0.1}}) {
        chart->GetPointText(text, x, y);
        EXPECT_EQ(text, "") << x << "," << y;
    }
}

TEST_F(ContourChartTest, AnEmptyChartDrawsOnlyTheBaseAndTheChartIsDeletedWithItsWindow)
{
    auto* chart = Make();
    ASSERT_NE(chart, nullptr);
    const RECT plot = SizePlot(chart, 200, 100);
    RecordingDC dc;
    DrawOn(chart, dc);
    EXPECT_TRUE(CellFills(dc, plot).empty());
    EXPECT_EQ(chart->GetPlotArea()->GetAxis(1, 1), nullptr);
    EXPECT_EQ(chart->GetData(1), nullptr);
    EXPECT_EQ(chart->GetData(0), chart->GetData());
    // The window's end deletes the chart with its legend and data (the
    // leak checker of the sanitizer build sees anything left).
    chart->DestroyWindow();
}

} // namespace
