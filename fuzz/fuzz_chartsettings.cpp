// Arbitrary bytes as the settings stream of real charts, made once with
// their data sets: a contour chart with profiles, its colour-scale legend
// and line overlays; XY charts and XY stick charts of one and of two data
// sets. The first byte chooses the chart, the rest is loaded into it after
// its own saved settings have put it back as it was made. Every block that
// loads holds only values a chart accepts, what loaded saves and loads back
// to the same bytes, and whatever loaded the chart lays itself out, draws
// into an image on the screen and on a one-bit page, and answers tooltips
// over its plot, all under the sanitizers.
//
// With FUZZ_CHARTSETTINGS_SEEDS set to a folder the target writes there the
// streams its charts save (their seed corpus) and ends.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Stream.h"
#include "platform/ui/DC.h"
#include "platform/ui/WinApp.h"
#include "plotra/BaseChart.h"
#include "plotra/ComponentData.h"
#include "plotra/ContourChart.h"
#include "plotra/Exports.h"
#include "plotra/PlotArea.h"
#include "plotra/SettingsBlocks.h"
#include "plotra/XYChart.h"
#include "tests/support/gui/GuiTest.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Qt and the font libraries keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\n";
}

namespace {

using fuzzcheck::Require;
using namespace Plotra;

constexpr int kWidth = 600, kHeight = 400;
constexpr COLORREF kColors[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(120, 60, 0)};
const char* const kNames[] = {"Ship Track", "Bin 1", "Bin 2", "Bin 3"};

struct Chart {
    std::string name;
    CBaseChart* window = nullptr;
    std::vector<BYTE> made; // its settings as it was made
};

struct Fixture {
    std::unique_ptr<CGuiApplication> app;
    std::unique_ptr<testsupport::WidgetWnd> parent;
    std::vector<Chart> charts;
};

Fixture* g_fixture = nullptr;

std::vector<BYTE> Saved(CBaseChart* chart, DWORD flags)
{
    CMemoryStream stream;
    Require(chart->SaveSettings(&stream, flags));
    return stream.Bytes();
}

bool Loaded(CBaseChart* chart, std::span<const BYTE> bytes, std::size_t* readTo = nullptr)
{
    CMemoryStream stream(bytes);
    const bool loaded = chart->LoadSettings(&stream);
    Require(stream.Position() <= bytes.size());
    if (readTo)
        *readTo = stream.Position();
    return loaded;
}

// 40 profiles of 30 bins with two overlay lines; values from 0 to 60.
void FillContour(IContourChart* chart)
{
    IContourData* data = chart->GetData();
    data->SetDimensions(1, 1, 0);
    data->SetLines(2, kNames, kColors, nullptr);
    std::vector<double> values(30);
    for (int i = 0; i < 40; ++i) {
        for (size_t j = 0; j < values.size(); ++j)
            values[j] = (i * 7 + static_cast<int>(j) * 3) % 61;
        const double lines[] = {5.0 + i % 7, 20.0 - i % 5};
        data->AddProfile(i, 0.5, 1.0, static_cast<int>(values.size()), values.data(), 0, lines, false);
    }
}

void FillXY(IXYData* data, int lines)
{
    data->InitOneSeries(lines, kNames, kColors, nullptr);
    std::vector<double> x, y;
    for (int p = 0; p < 50; ++p)
        for (int l = 0; l < lines; ++l) {
            x.push_back(p * 2.0);
            y.push_back(p % 9 == 4 ? -32768.0 : 10.0 * l + (p * 13) % 40);
        }
    data->AddData(x.data(), y.data(), 50, true);
}

// A track of 30 positions with three sticks each: the first data set has a
// pen per stick line, the second one pen shared by all.
void FillSticks(IStickData* data, bool singlePen)
{
    if (singlePen) {
        data->InitSinglePenOneSeries(kNames[0], kColors[0], kColors[1], 1, 2);
        data->SetStickLabels(kNames + 1, 3);
    } else {
        data->InitOneSeries(3, kNames, kColors, nullptr);
    }
    std::vector<double> x, y, u, v;
    for (int p = 0; p < 30; ++p) {
        x.push_back(p * 3.0);
        y.push_back(50.0 + p % 10);
        for (int l = 0; l < 3; ++l) {
            u.push_back(p % 11 == 5 ? -32768.0 : 10.0 * (l + 1));
            v.push_back(5.0 * l - p % 4);
        }
    }
    data->AddStickData(x.data(), y.data(), u.data(), v.data(), 30, true);
}

void MakeCharts(Fixture& f)
{
    const RECT rect{0, 0, kWidth, kHeight};
    const HWND parent = f.parent->GetSafeHwnd();
    IContourChart* contour = CreateContourChart(&rect, parent, 1);
    Require(contour != nullptr);
    FillContour(contour);
    f.charts.push_back({"contour", dynamic_cast<CBaseChart*>(contour), {}});
    for (int two : {0, 1}) {
        IXYChart* xy = CreateXYChart(&rect, parent, 2 + two, two);
        Require(xy != nullptr);
        for (int ds = 0; ds <= two; ++ds)
            FillXY(xy->GetData(ds), 2 + ds);
        f.charts.push_back({two ? "xy2" : "xy", dynamic_cast<CBaseChart*>(xy), {}});
    }
    for (int two : {0, 1}) {
        IXYStickChart* sticks = CreateXYStickChart(&rect, parent, 4 + two, two);
        Require(sticks != nullptr);
        for (int ds = 0; ds <= two; ++ds)
            FillSticks(sticks->GetStickData(ds), ds == 1);
        f.charts.push_back({two ? "sticks2" : "sticks", dynamic_cast<CBaseChart*>(sticks), {}});
    }
    for (Chart& chart : f.charts) {
        Require(chart.window != nullptr);
        chart.made = Saved(chart.window, SETTINGS_AXIS_RANGES | SETTINGS_AXIS_DIRECTIONS | SETTINGS_LEGEND_RANGE |
                                             SETTINGS_LEGEND_USE_DATA);
    }
}

// Settings a user could have chosen, so that the seeds hold other values
// than the defaults.
void Customise(CBaseChart* chart)
{
    IPlotArea* plot = chart->GetPlotArea();
    plot->SetGridStyle(PS_DASH);
    plot->SetAspectMethod(ASPECT_RECT_TO_RANGE);
    plot->GetAxis(0, 0)->SetRange(-1e6, 1e6, false);
    plot->GetAxis(1, 0)->SetNormalDirection(false);
    chart->GetTitle()->GetFont()->SetSize(140);
    chart->GetAxisValuesText(0, 0)->SetPrecision(3);
    if (auto* contour = dynamic_cast<CContourChart*>(chart)) {
        IBarLegend* legend = contour->GetBarLegend();
        legend->SetUseDataMinMax(false);
        legend->SetRange(-5.0, 75.0);
        legend->SetSections(7);
        legend->SetLowOutlierMode(2);
        legend->SetSameMinMaxColor(true);
    }
    if (auto* sticks = dynamic_cast<CXYStickChart*>(chart))
        sticks->GetStick(0)->SetScale(0.125);
}

void WriteSeeds(Fixture& f, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (size_t kind = 0; kind < f.charts.size(); ++kind) {
        CBaseChart* chart = f.charts[kind].window;
        const auto write = [&](const std::string& name, const std::vector<BYTE>& stream) {
            std::ofstream out(folder / (f.charts[kind].name + "_" + name), std::ios::binary);
            const char selector = static_cast<char>(kind);
            out.write(&selector, 1);
            out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        };
        write("flags_0", Saved(chart, 0));
        write("flags_15", f.charts[kind].made);
        Customise(chart);
        write("custom_flags_15", Saved(chart, 15));
    }
}

void CheckFont(IFont* font)
{
    Require(font != nullptr);
    Require(IsValidFontSize(font->GetSize()));
    if (auto* chartFont = dynamic_cast<CChartFont*>(font)) {
        Require(IsValidFontAngle(chartFont->GetLogFont().lfEscapement));
        Require(IsValidFontAngle(chartFont->GetLogFont().lfOrientation));
    }
}

void CheckLineLegend(ILineLegend* legend)
{
    if (!legend)
        return;
    CheckFont(legend->GetFont());
    for (int set = 0; set < 2; ++set)
        for (int kind = 0; kind < 2; ++kind) {
            Require(legend->GetWidths(kind, set)->size() <= kMaxLoadedPens);
            for (int width : *legend->GetWidths(kind, set))
                Require(width >= 0 && width <= kMaxLineWidth);
        }
}

// Whatever loaded holds what the setters of a chart would accept.
void Check(CBaseChart* chart)
{
    IPlotArea* plot = chart->GetPlotArea();
    for (int ds = 0; ds < 2; ++ds) {
        for (int o = 0; o < 2; ++o) {
            if (IAxis* axis = plot->GetAxis(o, ds)) {
                Require(IsValidRange(axis->GetMin(), axis->GetMax()));
                Require(axis->GetSections() >= 0 && axis->GetSections() <= kMaxLoadedTicks);
                Require(axis->GetMinorTicks() >= 0 && axis->GetMinorTicks() <= kMaxLoadedTicks);
            }
            if (IAxisValuesText* values = chart->GetAxisValuesText(o, ds)) {
                CheckFont(values->GetFont());
                Require(values->GetPrecision() >= 0 && values->GetPrecision() <= 9);
            }
            if (ITextComponent* label = chart->GetAxisLabel(o, ds))
                CheckFont(label->GetFont());
        }
    }
    CheckFont(chart->GetTitle()->GetFont());
    if (auto* contour = dynamic_cast<CContourChart*>(chart)) {
        IBarLegend* legend = contour->GetBarLegend();
        CheckFont(legend->GetFont());
        Require(IsValidRange(std::min(legend->GetMin(), legend->GetMax()), std::max(legend->GetMin(), legend->GetMax())));
        Require(legend->GetPrecision() >= 0 && legend->GetPrecision() <= 9);
        CheckLineLegend(contour->GetLineLegendObject());
    }
    if (auto* xy = dynamic_cast<CXYChart*>(chart))
        CheckLineLegend(xy->GetLineLegendObject());
    if (auto* sticks = dynamic_cast<CXYStickChart*>(chart))
        for (int ds = 0; ds < 2; ++ds)
            if (IStick* stick = sticks->GetStick(ds))
                Require(IsValidStickScale(stick->GetScale()));
}

// Laid out and drawn as a paint and as a one-bit print would, then asked
// for the tooltips at the plot's corners, its centre and outside it.
void Exercise(CBaseChart* chart)
{
    CClientDC screen(chart);
    {
        CDC memory;
        CBitmap bitmap;
        Require(memory.CreateCompatibleDC(&screen) && bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight));
        memory.SelectObject(&bitmap);
        chart->InvalidateLayout();
        chart->Draw(&memory);
    }
    {
        CDC page;
        CBitmap mono;
        Require(page.CreateCompatibleDC(&screen) && mono.CreateBitmap(kWidth, kHeight, 1, 1));
        page.SelectObject(&mono);
        page.m_bPrinting = TRUE;
        chart->PrintPage(&page, 1, nullptr);
    }
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    const POINT points[] = {{plot.left, plot.top},
                            {plot.right - 1, plot.bottom - 1},
                            {plot.left + (plot.right - plot.left) / 2, plot.top + (plot.bottom - plot.top) / 2},
                            {plot.left + 1, plot.bottom - 2},
                            {-5, kHeight + 5}};
    std::string text;
    for (POINT p : points)
        chart->GetTooltipText(text, p);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The registry file and Qt's folders are those of the process's own
    // home (fuzz/FuzzHome.cpp).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept to the end of the process: Qt must not go before its windows,
    // and the charts are the library's own to delete.
    g_fixture = new Fixture;
    g_fixture->app = std::make_unique<CGuiApplication>(*argc, *argv);
    g_fixture->parent = std::make_unique<testsupport::WidgetWnd>();
    g_fixture->parent->GetWidget()->resize(kWidth + 100, kHeight + 100);
    MakeCharts(*g_fixture);
    if (const char* seeds = std::getenv("FUZZ_CHARTSETTINGS_SEEDS")) {
        WriteSeeds(*g_fixture, seeds);
        fuzzfiles::RemoveHome();
        std::_Exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Chart& chart = g_fixture->charts[data[0] % g_fixture->charts.size()];
    const std::span<const BYTE> stream(data + 1, size - 1);
    Require(Loaded(chart.window, chart.made));
    const bool loaded = Loaded(chart.window, stream);
    Check(chart.window);
    if (loaded) {
        // What loaded is a chart's: it saves, and loads back the same.
        const std::vector<BYTE> saved = Saved(chart.window, 15);
        std::size_t readTo = 0;
        Require(Loaded(chart.window, saved, &readTo));
        Require(readTo == saved.size());
        Require(Saved(chart.window, 15) == saved);
    }
    Exercise(chart.window);
    // What the chart posted or asked to repaint is handled as the
    // program's event loop would, instead of piling up.
    QCoreApplication::processEvents();
    return 0;
}
