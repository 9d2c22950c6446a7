// Cost of one repaint of a contour chart of 800 x 400 pixels holding 512
// profiles of 128 bins, drawn into its back buffer as its paint does (the
// window colour, then the chart), beside the tight loop that writes the
// same pixels: each pixel row of the picture of the axes, texts and legends
// copied, with each distinct row of cells built once and copied into the
// plot of the other pixel rows of its bin. The baseline is checked to give
// the chart's very picture before it is timed. The repetitions (5 unless
// --benchmark_repetitions says otherwise) are interleaved at random, and
// the ratio is that of the medians.

#include "bench/GuiBench.h"
#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"
#include "plotra/ContourChart.h"
#include "plotra/Exports.h"

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr int kProfiles = 512;
constexpr int kBins = 128;
constexpr double kTop = 5.0;

double Value(int profile, int bin) { return 2.5 + 2.6 * std::sin(0.03 * profile + 0.07 * bin); }

class ParentWnd : public CWnd {
public:
    ParentWnd() { AttachWidget(new QWidget); }
};

// As the contour view sets its chart up: a fixed range of 0 to 5.
Plotra::CContourChart* MakeChart(ParentWnd& parent)
{
    const RECT rect{0, 0, kWidth, kHeight};
    auto* chart = dynamic_cast<Plotra::CContourChart*>(CreateContourChart(&rect, parent.GetSafeHwnd(), 1));
    if (!chart)
        return nullptr;
    Plotra::IContourData* data = chart->GetData();
    data->SetDimensions(1, 1, 0);
    data->SetCapacity(kProfiles);
    Plotra::IBarLegend* legend = chart->GetBarLegend();
    legend->SetUseDataMinMax(false);
    legend->SetRange(0.0, kTop);
    legend->SetLowOutlierMode(0);
    std::vector<double> bins(kBins);
    for (int p = 0; p < kProfiles; ++p) {
        for (int j = 0; j < kBins; ++j)
            bins[static_cast<size_t>(j)] = Value(p, j);
        data->AddProfile(p, 0.5, 1.0, kBins, bins.data(), 0, nullptr, false);
    }
    chart->GetPlotArea()->GetAxis(0, 0)->SetRange(0.0, kProfiles - 1, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetRange(0.0, kBins, false);
    chart->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(false);
    return chart;
}

// A back buffer of the chart's size, as the paint makes one.
struct BackBuffer {
    explicit BackBuffer(CWnd* chart)
    {
        CClientDC screen(chart);
        memory.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
        memory.SelectObject(&bitmap);
    }
    // The paint's steps: the window colour, then the chart.
    void Paint(Plotra::CContourChart* chart)
    {
        const RECT all{0, 0, kWidth, kHeight};
        memory.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
        chart->Draw(&memory);
    }
    CDC memory;
    CBitmap bitmap;
};

uint32_t PixelOf(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

void BM_ChartRepaint(benchmark::State& state)
{
    ParentWnd parent;
    Plotra::CContourChart* chart = MakeChart(parent);
    if (!chart) {
        state.SkipWithError("no chart");
        return;
    }
    BackBuffer buffer(chart);
    for (auto _ : state) {
        buffer.Paint(chart);
        benchmark::DoNotOptimize(buffer.bitmap.GetImage()->constBits());
    }
    parent.DestroyWindow();
}
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMicrosecond);

// What the tight loop starts from, all of it made before the timing: the
// picture of everything but the cells, the pixel of every cell (bin-major),
// the pixel span of every column and the bin of every pixel row.
struct TightInput {
    QImage frame;
    RECT clip{};
    std::vector<uint32_t> cells;
    std::vector<int> columnFrom, columnTo;
    std::vector<int> binOfRow;
};

// False, with `error` set, when the chart's picture is not one the loop
// can write: a pixel column of the plot without a cell.
bool MakeTightInput(Plotra::CContourChart* chart, TightInput& in, std::string& error)
{
    // The components alone, drawn as the paint draws them.
    BackBuffer components(chart);
    const RECT all{0, 0, kWidth, kHeight};
    components.memory.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
    chart->InvalidateLayout();
    chart->Plotra::CBaseChart::Draw(&components.memory);
    in.frame = components.bitmap.GetImage()->copy();
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    in.clip = RECT{plot.left, plot.top, plot.right + 1, plot.bottom + 1};

    Plotra::CBarLegend* legend = chart->GetBarLegendObject();
    Plotra::ContourBrushSet set;
    legend->MakeBrushSet(&set);
    const Plotra::CBarLegend::EntryMap map = Plotra::CBarLegend::EntryMapOf(&set);
    in.cells.resize(static_cast<size_t>(kProfiles) * kBins);
    for (int p = 0; p < kProfiles; ++p)
        for (int j = 0; j < kBins; ++j) {
            const CBrush* brush = Plotra::CBarLegend::GetEntryBrush(
                &set, Plotra::CBarLegend::GetEntryForValue(map, Value(p, j)));
            in.cells[static_cast<size_t>(j) * kProfiles + static_cast<size_t>(p)] = PixelOf(brush->m_color);
        }
    legend->ReleaseBrushSet(&set);

    // Profile p reaches half way to its neighbours; bin j spans j to j + 1.
    Plotra::CAxis* x = chart->GetPlotAreaObject()->GetAxisObject(0, 0);
    Plotra::CAxis* y = chart->GetPlotAreaObject()->GetAxisObject(1, 0);
    std::vector<double> xs(kProfiles + 1), ys(kBins + 1);
    for (int p = 0; p <= kProfiles; ++p)
        xs[static_cast<size_t>(p)] = p - 0.5;
    for (int j = 0; j <= kBins; ++j)
        ys[static_cast<size_t>(j)] = j;
    std::vector<int> px(xs.size()), py(ys.size());
    x->ValuesToPixels(xs.data(), px.data(), static_cast<int>(px.size()));
    y->ValuesToPixels(ys.data(), py.data(), static_cast<int>(py.size()));
    in.columnFrom.resize(kProfiles);
    in.columnTo.resize(kProfiles);
    int covered = 0;
    for (int p = 0; p < kProfiles; ++p) {
        const int e0 = px[static_cast<size_t>(p)], e1 = px[static_cast<size_t>(p) + 1];
        const int a = std::max<int>(std::min(e0, e1), in.clip.left);
        const int b = std::min<int>(std::max(e0, e1), in.clip.right);
        in.columnFrom[static_cast<size_t>(p)] = a;
        in.columnTo[static_cast<size_t>(p)] = std::max(a, b);
        covered += std::max(0, b - a);
    }
    // A pixel row without a bin shows the picture of the components.
    in.binOfRow.assign(kHeight, -1);
    for (int j = 0; j < kBins; ++j) {
        const int e0 = py[static_cast<size_t>(j)], e1 = py[static_cast<size_t>(j) + 1];
        for (int r = std::max<int>(std::min(e0, e1), in.clip.top); r < std::min<int>(std::max(e0, e1), in.clip.bottom);
             ++r)
            in.binOfRow[static_cast<size_t>(r)] = j;
    }
    if (covered != in.clip.right - in.clip.left) {
        error = "pixel columns of the plot without a profile";
        return false;
    }
    return true;
}

void BM_TightRows(benchmark::State& state)
{
    ParentWnd parent;
    Plotra::CContourChart* chart = MakeChart(parent);
    if (!chart) {
        state.SkipWithError("no chart");
        return;
    }
    TightInput in;
    std::string error;
    if (!MakeTightInput(chart, in, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The picture the chart paints, for the check.
    BackBuffer painted(chart);
    painted.Paint(chart);
    const QImage expected = painted.bitmap.GetImage()->copy();
    parent.DestroyWindow();

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const int left = in.clip.left, right = in.clip.right;
    const size_t leftBytes = static_cast<size_t>(left) * 4, plotBytes = static_cast<size_t>(right - left) * 4,
                 rightBytes = static_cast<size_t>(kWidth - right) * 4;
    std::vector<uint32_t> line(kWidth);
    const auto write = [&] {
        int built = -1;
        for (int y = 0; y < kHeight; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
            const auto* frame = reinterpret_cast<const uint32_t*>(in.frame.constScanLine(y));
            const int bin = in.binOfRow[static_cast<size_t>(y)];
            if (bin < 0) {
                std::memcpy(out, frame, kWidth * 4);
                continue;
            }
            if (bin != built) {
                const uint32_t* cells = in.cells.data() + static_cast<size_t>(bin) * kProfiles;
                for (int p = 0; p < kProfiles; ++p)
                    std::fill(line.data() + in.columnFrom[static_cast<size_t>(p)],
                              line.data() + in.columnTo[static_cast<size_t>(p)], cells[p]);
                built = bin;
            }
            std::memcpy(out, frame, leftBytes);
            std::memcpy(out + left, line.data() + left, plotBytes);
            std::memcpy(out + right, frame + right, rightBytes);
        }
    };
    write();
    if (image != expected) {
        state.SkipWithError("the tight loop does not write the chart's picture");
        return;
    }
    for (auto _ : state) {
        write();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TightRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunGuiBenchmarks(argc, argv, reporter))
        return 1;
    const double chart = reporter.RealTimeNs("BM_ChartRepaint");
    const double tight = reporter.RealTimeNs("BM_TightRows");
    if (chart > 0 && tight > 0)
        std::printf("contour repaint %.3f ms, tight rows %.3f ms, repaint / tight (medians) = %.2f\n", chart / 1e6,
                    tight / 1e6, chart / tight);
    return 0;
}
