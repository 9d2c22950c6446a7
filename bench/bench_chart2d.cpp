// Cost of one profile-chart update as the display makes it: a new header
// (ensemble number and time) and six 255-point series uploaded to the chart
// control and the control repainted offscreen, beside drawing the same six
// polylines straight with QPainter on an image of the same size.

#include "bench/GuiBench.h"
#include "platform/ui/Chart2D.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Both benchmarks take their sizes from here, so chart and painter handle the same 6 x 255 = 1530
// points in the same 600 x 400 pixels. Changing a size for one alone would make the ratio
// meaningless.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kSeries = 6;
constexpr int kPoints = 255;
// Indexed from 0, while the chart numbers its series from 1: entry s belongs to series s + 1.
const COLORREF kColours[kSeries] = {RGB(255, 0, 0), RGB(0, 208, 0), RGB(0, 0, 255),
                                    RGB(0, 255, 255), RGB(255, 0, 255), RGB(112, 112, 0)};
const char* const kLabels[kSeries] = {"BB RSSI", "BB Correlation", "BB Percent good",
                                      "NB RSSI", "NB Filter Energy", "NB Percent good"};

struct Profiles {
    // Depths run from 2 to 1018, so the last five points (k = 250 on, depth 1002 and more) lie
    // past the X axis, which ends at 1000. Values stay within 28 to 228, inside the Y range of 0
    // to 256 and never equal to the hole value 0, so no point counts as a hole.
    Profiles()
    {
        for (int k = 0; k < kPoints; ++k)
            depth.push_back(2.0 + 4.0 * k);
        for (int s = 0; s < kSeries; ++s) {
            values.emplace_back();
            for (int k = 0; k < kPoints; ++k)
                values.back().push_back(128 + 100 * std::sin(0.05 * k + s));
        }
    }
    std::vector<double> depth;
    std::vector<std::vector<double>> values;
};

// Every ensemble's header differs, as in a collection.
std::string HeaderOf(int ensemble)
{
    char text[80];
    // Fifty ensembles make a second, 0.02 s apart: 1234 gives 1234 / 50 = 24 s and 34 * 2 = 68
    // hundredths, "12:00:24.68".
    std::snprintf(text, sizeof text, "Data Quality - Ens %d,   05 Mar 2024 12:%02d:%02d.%02d", ensemble,
                  ensemble / 3000 % 60, ensemble / 50 % 60, ensemble % 50 * 2);
    return text;
}

class ParentWnd : public CWnd {
public:
    ParentWnd() { AttachWidget(new QWidget); }
};

// Set up as a data-quality chart of both bands: header, six labels in the
// legend, "X" reversed with its title, "Y" and "Y2" numbered.
void SetUpChart(CChart2D& chart)
{
    // Repainting stays suspended until the last line of the setup, so the chart is not drawn half
    // configured.
    chart.SetRepaintSuspended(true);
    chart2d::IChartArea& area = chart.ChartArea();
    area.SetWidth(kWidth);
    area.SetHeight(kHeight);
    area.SetBorderWidth(4);
    chart.Header().SetText(HeaderOf(1234));
    chart.Header().SetTop(4);
    chart2d::IChartGroup& group = chart.ChartGroup(1);
    group.Data().SetLayout(2);
    group.Data().SetSeriesCount(kSeries);
    group.Data().SetHoleValue(0.0);
    for (int s = 0; s < kSeries; ++s) {
        group.AddSeriesLabel(kLabels[s], s + 1);
        group.SetLineColor(s + 1, kColours[s]);
        group.Data().SetPointCount(s + 1, kPoints);
    }
    // Turns the automatic limits and steps off and fixes them, so the scale does not hang on the
    // uploaded data. One step serves numbering, ticks and grid: X gets 0, 250, 500, 750 and 1000.
    const auto range = [&](const char* name, double low, double high, double step, const char* title) {
        chart2d::IAxis& axis = area.Axis(name);
        axis.SetShown(true);
        axis.SetMinimumAuto(false);
        axis.SetMaximumAuto(false);
        axis.SetNumberingStepAuto(false);
        axis.SetTickStepAuto(false);
        axis.SetGridStepAuto(false);
        axis.SetMinimum(low);
        axis.SetMaximum(high);
        axis.SetNumberingStep(step);
        axis.SetTickStep(step);
        axis.SetGridStep(step);
        axis.SetTitle(title);
    };
    range("X", 0, 1000, 250, "Depth (m)");
    range("Y", 0, 256, 64, "Counts & Percent");
    range("Y2", 0, 100, 25, "");
    area.Axis("X").SetReversed(true);
    chart2d::IPlotArea& plot = area.PlotArea();
    plot.SetMarginAuto(chart2d::Side::Top, false);
    plot.SetMarginAuto(chart2d::Side::Bottom, false);
    // The heights are read after the header text and the series labels are set, since both depend
    // on them. A header 20 pixels high gives a top margin of 62.
    plot.SetMargin(chart2d::Side::Top, 38 + 4 + chart.Header().GetHeight());
    plot.SetMargin(chart2d::Side::Bottom, 38 + 4 + chart.Legend().GetHeight());
    chart.Legend().SetLeft(kWidth - chart.Legend().GetWidth() - 5);
    chart.Legend().SetTop(kHeight - chart.Legend().GetHeight() - 4);
    chart.SetRepaintSuspended(false);
}

void BM_ChartUploadAndRepaint(benchmark::State& state)
{
    const Profiles p;
    // Declared before the chart, so it is destroyed after it.
    ParentWnd parent;
    CChart2D chart;
    chart.CreateControl(&parent);
    chart.SizeControl(kWidth, kHeight);
    SetUpChart(chart);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QWidget* widget = chart.GetWidget();
    int ensemble = 1234;
    for (auto _ : state) {
        chart.SetRepaintSuspended(true);
        // Incremented first, so the first timed header is 1235 and already differs from the 1234
        // of the setup; no iteration sets the text it finds.
        chart.Header().SetText(HeaderOf(++ensemble));
        chart2d::IChartData& data = chart.ChartGroup(1).Data();
        for (int s = 0; s < kSeries; ++s) {
            data.SetX(s + 1, p.depth);
            data.SetY(s + 1, p.values[static_cast<std::size_t>(s)]);
        }
        chart.SetRepaintSuspended(false);
        // Renders synchronously into the image, which puts the painting inside the timed loop
        // without an event loop running.
        widget->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartUploadAndRepaint)->Unit(benchmark::kMicrosecond);

void BM_StraightPolylines(benchmark::State& state)
{
    const Profiles p;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The same points over a plot of about the chart's size.
    std::vector<QPolygonF> lines(kSeries);
    // Built before the timing, so the loop measures drawing alone. Values go across and depths
    // down: x runs from about 116 to 516 and y from about 60.6 to 345, all inside the image.
    for (int s = 0; s < kSeries; ++s)
        for (int k = 0; k < kPoints; ++k)
            lines[static_cast<std::size_t>(s)] << QPointF(60 + p.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] * 2,
                                                          60 + p.depth[static_cast<std::size_t>(k)] * 0.28);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        for (int s = 0; s < kSeries; ++s) {
            painter.setPen(QColor(GetRValue(kColours[s]), GetGValue(kColours[s]), GetBValue(kColours[s])));
            painter.drawPolyline(lines[static_cast<std::size_t>(s)]);
        }
        // Ends painting before the pixels are read; the next iteration starts a new painter and
        // clears the image to white.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StraightPolylines)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunGuiBenchmarks(argc, argv, reporter))
        return 1;
    // The names must match the registered functions exactly, as an unknown name yields 0. Times
    // are turned into seconds here and printed as microseconds: 250000 ns becomes 0.00025 s, then
    // 250.0 us.
    const double chart = 1e-9 * reporter.RealTimeNs("BM_ChartUploadAndRepaint");
    const double straight = 1e-9 * reporter.RealTimeNs("BM_StraightPolylines");
    // A command line filter may leave one benchmark out; its time is then 0, and the line is
    // skipped rather than dividing by zero.
    if (chart > 0 && straight > 0)
        std::printf("chart update %.1f us, straight polylines %.1f us, chart / straight = %.2f\n", chart * 1e6,
                    straight * 1e6, chart / straight);
    return 0;
}
