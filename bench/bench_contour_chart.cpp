// Cost of one repaint of a contour chart of 800 x 400 pixels holding 512
// profiles of 128 bins, drawn into its back buffer as its paint does,
// beside writing the same colours straight into an 800 x 400 image: each
// cell's colour looked up from its value once, then every pixel written
// with the colour of the cell over it.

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

void BM_ChartRepaint(benchmark::State& state)
{
    ParentWnd parent;
    Plotra::CContourChart* chart = MakeChart(parent);
    if (!chart) {
        state.SkipWithError("no chart");
        return;
    }
    CClientDC screen(chart);
    CDC memory;
    CBitmap bitmap;
    memory.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
    memory.SelectObject(&bitmap);
    const RECT all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        memory.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
        chart->Draw(&memory);
        benchmark::DoNotOptimize(bitmap.GetImage()->constBits());
    }
    parent.DestroyWindow();
}
BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_StraightColours(benchmark::State& state)
{
    ParentWnd parent;
    Plotra::CContourChart* chart = MakeChart(parent);
    if (!chart) {
        state.SkipWithError("no chart");
        return;
    }
    const std::vector<COLORREF> table = chart->GetBarLegendObject()->GetColorTable();
    const int n = static_cast<int>(table.size());
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The values as the data holds them.
    std::vector<double> values(static_cast<size_t>(kProfiles) * kBins);
    for (int p = 0; p < kProfiles; ++p)
        for (int j = 0; j < kBins; ++j)
            values[static_cast<size_t>(p) * kBins + static_cast<size_t>(j)] = Value(p, j);
    std::vector<uint32_t> cells(values.size());
    // Which cell covers each column and row of pixels.
    std::vector<size_t> columnOf(kWidth), rowOf(kHeight);
    for (int x = 0; x < kWidth; ++x)
        columnOf[static_cast<size_t>(x)] = static_cast<size_t>(x) * kProfiles / kWidth * kBins;
    for (int y = 0; y < kHeight; ++y)
        rowOf[static_cast<size_t>(y)] = static_cast<size_t>(y) * kBins / kHeight;
    for (auto _ : state) {
        for (int p = 0; p < kProfiles; ++p)
            for (int j = 0; j < kBins; ++j) {
                const double v = values[static_cast<size_t>(p) * kBins + static_cast<size_t>(j)];
                const int i = v < 0.0 ? 0 : v >= kTop ? n - 1 : static_cast<int>(v * n / kTop);
                const COLORREF c = table[static_cast<size_t>(i)];
                cells[static_cast<size_t>(p) * kBins + static_cast<size_t>(j)] =
                    0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        for (int y = 0; y < kHeight; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            const size_t bin = rowOf[static_cast<size_t>(y)];
            for (int x = 0; x < kWidth; ++x)
                line[x] = cells[columnOf[static_cast<size_t>(x)] + bin];
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    parent.DestroyWindow();
}
BENCHMARK(BM_StraightColours)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunGuiBenchmarks(argc, argv, reporter))
        return 1;
    const double chart = reporter.RealTimeNs("BM_ChartRepaint");
    const double straight = reporter.RealTimeNs("BM_StraightColours");
    if (chart > 0 && straight > 0)
        std::printf("contour repaint %.3f ms, straight colours %.3f ms, repaint / straight = %.2f\n", chart / 1e6,
                    straight / 1e6, chart / straight);
    return 0;
}
