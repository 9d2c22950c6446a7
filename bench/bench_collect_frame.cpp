// The GUI thread's time per ensemble in a collect window of 1600 x 975
// (offscreen) showing the raw display with its profile list: each ensemble
// of 100 bins reaches the raw column's views as from their display feed, and
// the window paints. Beside it, the same numbers set into a plain QTableView
// of the profile list's size and the charts' polylines drawn into two images
// of the charts' size; and the same window with every view of the column
// hidden, or with the window minimised.

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "bench/BenchRatio.h"
#include "core/WindowMessages.h"
#include "display/Resource.h"
#include "display/frames/ChildFrameSerial.h"
#include "display/views/ProfileView.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewSources.h"
#include "platform/ui/Chart2D.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WinApp.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/TempFiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPolygonF>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBins = 100;
constexpr int kEnsembles = 8;
constexpr int kWindowWidth = 1600;
constexpr int kWindowHeight = 975;

// Ensembles of a raw broad-band collection: beam coordinates, 100 bins,
// numbered on, the velocities and echoes moving from one to the next.
std::vector<CEns> MakeEnsembles()
{
    std::vector<CEns> all(kEnsembles);
    for (int e = 0; e < kEnsembles; ++e) {
        testsupport::EnsembleOptions o;
        o.bins = kBins;
        o.ensembleNumber = static_cast<DWORD>(5001 + e);
        testsupport::EnsembleFactory f(o);
        for (int k = 0; k < kBins; ++k) {
            const int v = 37 * k + 211 * e;
            f.BinVelocities(k, static_cast<SHORT>(v % 1500 - 750), static_cast<SHORT>((v * 3) % 1300 - 650),
                            static_cast<SHORT>((v * 7) % 400 - 200), static_cast<SHORT>((v * 11) % 100 - 50));
            for (int b = 0; b < 4; ++b) {
                f.Amplitude(k, b, static_cast<BYTE>(40 + (v + 13 * b) % 160));
                f.Correlation(k, b, static_cast<BYTE>(60 + (v + 7 * b) % 120));
            }
        }
        f.BuildInto(all[static_cast<std::size_t>(e)]);
    }
    return all;
}

// The feed the raw views read each ensemble from.
class BenchFeed final : public IEnsembleFeed {
public:
    void TakeEnsemble(CEns& ens) override { ens = *m_pEns; }
    const CEns* m_pEns = nullptr;
};

void Settle()
{
    // The list's change signal and the paints are posted: twice takes both.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The program's main window with one collect window maximised in it, in
// the raw display with the profile list and the two profile charts shown.
struct World {
    World()
    {
        if (!main.LoadFrame(IDR_MAINFRAME))
            return;
        app.m_pMainWnd = &main;
        main.GetMainWindow()->resize(kWindowWidth, kWindowHeight + 25);
        main.ShowWindow(SW_SHOWNORMAL);
        doc = dynamic_cast<CSerialDoc*>(docTemplate->OpenDocumentFile(nullptr));
        if (!doc || !doc->GetFirstView())
            return;
        frame = dynamic_cast<CChildFrameSerial*>(doc->GetFirstView()->GetParentFrame());
        if (!frame)
            return;
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        main.SendMessage(WM_COMMAND, ID_CHART_RAW);
        for (PaneRole role : {ROLE_LIST, ROLE_VELOCITY, ROLE_QUALITY})
            if (!frame->GetLayout().IsShown(0, role))
                frame->GetLayout().TogglePane(0, role);
        for (int i = 0; i < 20; ++i)
            Settle();
        list = dynamic_cast<CViewListProfile*>(frame->GetView(0, ROLE_LIST));
        for (PaneRole role : {ROLE_VELOCITY, ROLE_QUALITY})
            charts.push_back(dynamic_cast<CProfileView*>(frame->GetView(0, role)));
        for (CView* view : frame->m_rawViews)
            if (view)
                views.push_back(view);
        ensembles = MakeEnsembles();
        ok = list && list->GetTableView() && charts[0] && charts[1];
        // Once round, so that every chart is set up and every list row made.
        for (int e = 0; e < kEnsembles; ++e)
            Announce(e);
    }
    ~World()
    {
        CloseAllDocuments(FALSE);
        app.m_pMainWnd = nullptr;
    }

    // The ensemble reaches every raw view as from its feed; the window paints.
    void Announce(int e)
    {
        feed.m_pEns = &ensembles[static_cast<std::size_t>(e % kEnsembles)];
        for (CView* view : views)
            view->SendMessage(WM_NEW_ENSEMBLE, FeedParam(&feed));
        Settle();
    }

    testsupport::TempDir home;
    testsupport::ScopedEnv xdg{"XDG_DATA_HOME", home.Path().c_str()};
    optiontest::TestOptionHost host{{"COM1", "COM2"}};
    COstrelApp app;
    CMainFrame main;
    std::unique_ptr<CMultiDocTemplate> docTemplate =
        CMultiDocTemplate::Make<CSerialDoc, CChildFrameSerial, CView>(IDR_DOCUMENT);
    CSerialDoc* doc = nullptr;
    CChildFrameSerial* frame = nullptr;
    CViewListProfile* list = nullptr;
    std::vector<CProfileView*> charts;
    std::vector<CView*> views;
    std::vector<CEns> ensembles;
    BenchFeed feed;
    bool ok = false;
};

// Made by the first benchmark, gone before the application.
std::unique_ptr<World> g_world;

World& TheWorld()
{
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

void RunEnsembles(benchmark::State& state, World& world)
{
    int e = 0;
    for (auto _ : state)
        world.Announce(e++);
}

void BM_CollectFrameShown(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no collect window");
        return;
    }
    RunEnsembles(state, world);
}
BENCHMARK(BM_CollectFrameShown)->Unit(benchmark::kMillisecond);

void BM_CollectFrameViewsHidden(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no collect window");
        return;
    }
    for (CView* view : world.views)
        view->ShowWindow(SW_HIDE);
    Settle();
    RunEnsembles(state, world);
    for (CView* view : world.views)
        view->ShowWindow(SW_SHOW);
    Settle();
}
BENCHMARK(BM_CollectFrameViewsHidden)->Unit(benchmark::kMillisecond);

void BM_CollectFrameMinimised(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no collect window");
        return;
    }
    world.main.ShowWindow(SW_MINIMIZE);
    Settle();
    RunEnsembles(state, world);
    world.main.ShowWindow(SW_RESTORE);
    Settle();
}
BENCHMARK(BM_CollectFrameMinimised)->Unit(benchmark::kMillisecond);

// The same numbers the plain way: the list's texts (formatted as the list
// formats them) set cell by cell into a QTableView of the list's size, and
// the charts' points drawn as polylines into images of the charts' size.
struct Baseline {
    explicit Baseline(World& world)
    {
        QTableView* shown = world.list->GetTableView();
        const CListCtrl& from = world.list->GetListCtrl();
        model.setRowCount(from.GetItemCount());
        model.setColumnCount(from.GetColumnCount());
        for (int c = 0; c < from.GetColumnCount(); ++c)
            model.setHeaderData(c, Qt::Horizontal, QString::fromStdString(from.GetColumnHeading(c)));
        table.setModel(&model);
        table.verticalHeader()->hide();
        table.setWordWrap(false);
        table.resize(shown->size());
        for (int c = 0; c < from.GetColumnCount(); ++c)
            table.setColumnWidth(c, shown->columnWidth(c));
        table.verticalHeader()->setDefaultSectionSize(shown->verticalHeader()->defaultSectionSize());
        table.show();
        // What each ensemble makes the charts show, in the charts' geometry.
        for (CProfileView* chart : world.charts) {
            auto& control = dynamic_cast<CChart2D&>(chart->m_chart.GetControl());
            images.emplace_back(control.GetWidget()->size(), QImage::Format_RGB32);
            geometries.push_back(control.ComputeGeometry());
        }
        for (int e = 0; e < kEnsembles; ++e) {
            world.Announce(e);
            for (CProfileView* chart : world.charts)
                series.push_back(dynamic_cast<CChart2D&>(chart->m_chart.GetControl()).GetState().series);
        }
        shownList = world.list->GetShown();
        texts.BuildColumns(formatted, shownList);
        Settle();
    }

    void Show(World& world, int e)
    {
        CEns ens = world.ensembles[static_cast<std::size_t>(e % kEnsembles)];
        texts.FillValues(formatted, ens, shownList);
        for (int r = 0; r < formatted.GetItemCount(); ++r)
            for (int c = 0; c < formatted.GetColumnCount(); ++c) {
                const QString text = QString::fromStdString(formatted.GetItemText(r, c));
                QStandardItem* item = model.item(r, c);
                if (!item)
                    model.setItem(r, c, new QStandardItem(text));
                else if (item->text() != text)
                    item->setText(text);
            }
        for (std::size_t i = 0; i < images.size(); ++i) {
            QPainter painter(&images[i]);
            painter.fillRect(images[i].rect(), Qt::white);
            const chart2d::Geometry& g = geometries[i];
            const auto& shownSeries = series[static_cast<std::size_t>(e % kEnsembles) * images.size() + i];
            for (const chart2d::SeriesState& s : shownSeries) {
                const std::vector<double>& xs = shownSeries.front().x;
                QPolygonF line;
                for (std::size_t k = 0; k < std::min(xs.size(), s.y.size()); ++k)
                    line << QPointF(g.MapY(s.y[k]), g.MapX(xs[k]));
                painter.setPen(QColor(GetRValue(s.color), GetGValue(s.color), GetBValue(s.color)));
                painter.drawPolyline(line);
            }
        }
        benchmark::DoNotOptimize(images.front().constBits());
        Settle();
    }

    QStandardItemModel model;
    QTableView table;
    CListCtrl formatted;
    CProfileListTable texts;
    ProfileListShown shownList;
    std::vector<QImage> images;
    std::vector<chart2d::Geometry> geometries;
    std::vector<std::vector<chart2d::SeriesState>> series;
};

std::unique_ptr<Baseline> g_baseline;

void BM_PlainTableAndPolylines(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no collect window");
        return;
    }
    if (!g_baseline)
        g_baseline = std::make_unique<Baseline>(world);
    int e = 0;
    for (auto _ : state)
        g_baseline->Show(world, e++);
}
BENCHMARK(BM_PlainTableAndPolylines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    UseOffscreenUnlessSet();
    {
        CGuiApplication gui(argc, argv);
        const bool ran = RunBenchmarks(argc, argv, reporter);
        g_baseline.reset();
        g_world.reset();
        if (!ran)
            return 1;
    }
    const double shown = reporter.RealTimeNs("BM_CollectFrameShown");
    const double hidden = reporter.RealTimeNs("BM_CollectFrameViewsHidden");
    const double minimised = reporter.RealTimeNs("BM_CollectFrameMinimised");
    const double plain = reporter.RealTimeNs("BM_PlainTableAndPolylines");
    if (shown > 0 && plain > 0)
        std::printf("raw display shown %.2f ms per ensemble, plain table and polylines %.2f ms; shown / plain = %.2f\n",
                    shown / 1e6, plain / 1e6, shown / plain);
    if (shown > 0 && hidden > 0)
        std::printf("views hidden %.3f ms per ensemble; hidden / shown = %.3f\n", hidden / 1e6, hidden / shown);
    if (shown > 0 && minimised > 0)
        std::printf("window minimised %.3f ms per ensemble; minimised / shown = %.3f\n", minimised / 1e6,
                    minimised / shown);
    return 0;
}
