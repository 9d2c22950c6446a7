// Cost of plotting one 100-bin ensemble in each profile-chart kind, into the
// recording control (the chart's own work: reading the ensemble, converting,
// the direction line) and into the control window with its repaint, beside
// uploading the same number of ready vectors straight to the same control;
// and of a whole frame of profile views (one of every kind) taking one
// ensemble and repainting, beside the same charts taking ready vectors. Each
// update is of the next of a few ensembles, numbered apart, so that the
// header changes with every one as in a collection.

#include "display/charts/ChartEns.h"

#include "bench/GuiBench.h"
#include "core/FixedLeader.h"
#include "platform/ui/Chart2D.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/display/views/ProfileTestFrame.h"
#include "tests/support/RecordingChartControl.h"

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBins = 100;
constexpr int kWidth = 400;
constexpr int kHeight = 500;
const int kKinds[] = {CHART_KIND_VELOCITY,  CHART_KIND_MAG_DIR,      CHART_KIND_QUALITY,  CHART_KIND_MAG_DIR_BOTH,
                      CHART_KIND_QUALITY_BOTH, CHART_KIND_VB_QUALITY, CHART_KIND_VB_VELOCITY};

constexpr int kEnsembles = 16;

// Both profile sets, earth coordinates, the vertical beam, with currents
// turning through north down the profile.
void BuildEnsemble(DWORD number, CEns& out)
{
    testsupport::EnsembleOptions o;
    o.bins = kBins;
    o.secondSet = true;
    o.secondSetBins = kBins;
    o.coordTransform = COORD_EARTH;
    o.verticalBeam = true;
    o.verticalBeamCells = kBins;
    o.bottomTrack = false;
    testsupport::EnsembleFactory f(o);
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < kBins; ++k)
            f.BinVelocities(k, static_cast<SHORT>(300 * ((k % 7) - 3)), static_cast<SHORT>(200 + 5 * k), 10, 5, set);
    f.EnsembleNumber(number).EnsembleNumber(number, 1);
    f.BuildInto(out);
}

// The same ensemble numbered 1001 on.
std::vector<CEns>& Ensembles()
{
    static std::vector<CEns> all = [] {
        std::vector<CEns> built(kEnsembles);
        for (int i = 0; i < kEnsembles; ++i)
            BuildEnsemble(static_cast<DWORD>(1001 + i), built[static_cast<std::size_t>(i)]);
        return built;
    }();
    return all;
}

CEns& Ensemble()
{
    return Ensembles().front();
}

// The ensembles in turn.
CEns& NextEnsemble()
{
    static int next = 0;
    next = (next + 1) % kEnsembles;
    return Ensembles()[static_cast<std::size_t>(next)];
}

class ParentWnd : public CWnd {
public:
    ParentWnd()
    {
        AttachWidget(new QWidget);
        GetWidget()->resize(kWidth, kHeight);
    }
};

int g_depthUnit = 0;
int g_velUnit = 1;

void SetUp(CChartEns& chart, int kind, CWnd* parent)
{
    const bool counts = kind == CHART_KIND_QUALITY || kind == CHART_KIND_QUALITY_BOTH || kind == CHART_KIND_VB_QUALITY;
    const bool both = kind == CHART_KIND_MAG_DIR_BOTH || kind == CHART_KIND_QUALITY_BOTH;
    chart.SetUnitSources(g_depthUnit, g_velUnit);
    chart.SetUp(kind, 0.0, 500.0, counts ? 0.0 : -1.0, counts ? 256.0 : 1.0, "Profile");
    chart.m_nBand = both ? 2 : 0;
    chart.Create(parent);
    chart.OnSize(0, kWidth, kHeight);
    chart.ConfigureKind(&Ensemble());
    chart.Plot(Ensemble());
}

// Paints the chart's window as the display would after an update.
void Repaint(CChartEns& chart)
{
    static QImage image;
    QWidget* widget = dynamic_cast<CWnd&>(chart.GetControl()).GetWidget();
    if (!widget || widget->size().isEmpty())
        return;
    if (image.size() != widget->size())
        image = QImage(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// The series the chart shows now.
std::vector<chart2d::SeriesState> ShownSeries(CChartEns& chart)
{
    return dynamic_cast<CChart2D&>(chart.GetControl()).GetState().series;
}

// Ready-made vectors into the chart's series, inside one suspension.
void UploadStraight(CChartEns& chart, const std::vector<chart2d::SeriesState>& series)
{
    auto& control = dynamic_cast<CChart2D&>(chart.GetControl());
    control.SetRepaintSuspended(true);
    for (std::size_t s = 0; s < series.size(); ++s) {
        if (s == 0 || control.GetState().layout == 2)
            chart.SetSeriesX(series[s].x, static_cast<int>(s + 1));
        chart.SetSeriesY(series[s].y, static_cast<int>(s + 1));
    }
    control.SetRepaintSuspended(false);
}

void BM_PlotIntoRecordingControl(benchmark::State& state)
{
    CChartEns chart(std::make_unique<testsupport::RecordingChartControl>());
    SetUp(chart, static_cast<int>(state.range(0)), nullptr);
    auto& fake = static_cast<testsupport::RecordingChartControl&>(chart.GetControl());
    for (auto _ : state) {
        chart.Plot(NextEnsemble());
        fake.ClearLog();
    }
}
BENCHMARK(BM_PlotIntoRecordingControl)->DenseRange(2, 8)->Unit(benchmark::kMicrosecond);

void BM_PlotIntoWindow(benchmark::State& state)
{
    ParentWnd parent;
    CChartEns chart;
    SetUp(chart, static_cast<int>(state.range(0)), &parent);
    for (auto _ : state) {
        chart.Plot(NextEnsemble());
        Repaint(chart);
    }
}
BENCHMARK(BM_PlotIntoWindow)->DenseRange(2, 8)->Unit(benchmark::kMicrosecond);

// The same vectors, ready made, uploaded inside one suspension and painted.
void BM_StraightUploadIntoWindow(benchmark::State& state)
{
    ParentWnd parent;
    CChartEns chart;
    SetUp(chart, static_cast<int>(state.range(0)), &parent);
    const std::vector<chart2d::SeriesState> series = ShownSeries(chart);
    for (auto _ : state) {
        UploadStraight(chart, series);
        Repaint(chart);
    }
}
BENCHMARK(BM_StraightUploadIntoWindow)->DenseRange(2, 8)->Unit(benchmark::kMicrosecond);

// Every view of the frame takes the ensemble as from its feed and draws it.
void ShowInEveryView(ProfileTestFrame& frame)
{
    const CEns& ens = NextEnsemble();
    for (int i = 0; i < kViewCount; ++i) {
        CProfileView& view = *frame.View(i);
        view.m_ens = ens;
        view.OnNewEnsemble(0, 0);
        Repaint(view.m_chart);
    }
}

void BM_FrameOfProfileViews(benchmark::State& state)
{
    ProfileFrameWorld world;
    if (!world.m_frame) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state)
        ShowInEveryView(*world.m_frame);
}
BENCHMARK(BM_FrameOfProfileViews)->Unit(benchmark::kMillisecond);

// The same charts take the vectors they showed, ready made, and repaint.
void BM_FrameStraightUpload(benchmark::State& state)
{
    ProfileFrameWorld world;
    if (!world.m_frame) {
        state.SkipWithError("no frame");
        return;
    }
    ShowInEveryView(*world.m_frame);
    std::vector<std::vector<chart2d::SeriesState>> shown;
    for (int i = 0; i < kViewCount; ++i)
        shown.push_back(ShownSeries(world.m_frame->View(i)->m_chart));
    for (auto _ : state) {
        for (int i = 0; i < kViewCount; ++i) {
            CChartEns& chart = world.m_frame->View(i)->m_chart;
            UploadStraight(chart, shown[static_cast<std::size_t>(i)]);
            Repaint(chart);
        }
    }
}
BENCHMARK(BM_FrameStraightUpload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunGuiBenchmarks(argc, argv, reporter))
        return 1;
    for (int kind : kKinds) {
        const std::string k = "/" + std::to_string(kind);
        const double fake = 1e-9 * reporter.RealTimeNs("BM_PlotIntoRecordingControl" + k);
        const double window = 1e-9 * reporter.RealTimeNs("BM_PlotIntoWindow" + k);
        const double straight = 1e-9 * reporter.RealTimeNs("BM_StraightUploadIntoWindow" + k);
        if (window > 0 && straight > 0)
            std::printf("kind %d: plot %.1f us into the recording control, %.1f us into the window; "
                        "window / straight upload = %.2f\n",
                        kind, fake * 1e6, window * 1e6, window / straight);
    }
    const double frame = 1e-9 * reporter.RealTimeNs("BM_FrameOfProfileViews");
    const double frameStraight = 1e-9 * reporter.RealTimeNs("BM_FrameStraightUpload");
    if (frame > 0 && frameStraight > 0)
        std::printf("frame of %d profile views: %.2f ms per view, %.2f ms per frame (%.0f %% of a 16 ms refresh); "
                    "frame / straight upload = %.2f\n",
                    kViewCount, frame * 1e3 / kViewCount, frame * 1e3, frame / 0.016 * 100.0, frame / frameStraight);
    return 0;
}
