/*
 * Creates contour charts inside a shown parent widget and draws them either on a recording
 * context, whose calls a test can inspect, or into a memory bitmap, whose pixels it can compare.
 * SetUp must have shown the parent before Make creates a chart in it, and TearDown destroys that
 * parent. The image helpers go through DrawWith, which prepares the bitmap and hands its context
 * to a callback, so they differ in background, layout and the Draw they call.
 */
#include "tests/plotra/ContourTestChart.h"

#include "platform/ui/Desktop.h"

#include <QWidget>

namespace testsupport {

void ContourChartTest::SetUp()
{
    m_parent.GetWidget()->resize(1000, 800);
    m_parent.GetWidget()->show();
}

void ContourChartTest::TearDown() { m_parent.DestroyWindow(); }

Plotra::CContourChart* ContourChartTest::Make(int width, int height)
{
    const RECT rect{0, 0, width, height};
    auto* chart = dynamic_cast<Plotra::CContourChart*>(CreateContourChart(&rect, m_parent.GetSafeHwnd(), 1));
    // A failed creation, or an object of another chart class, gives null, so callers check the
    // result before use.
    if (chart)
        chart->GetData()->SetDimensions(1, 1, 0);
    return chart;
}

void ContourChartTest::DrawOn(Plotra::CContourChart* chart, RecordingDC& dc)
{
    chart->InvalidateLayout();
    chart->Draw(&dc);
}

RECT ContourChartTest::SizePlot(Plotra::CContourChart* chart, int width, int height)
{
    RECT plot{};
    for (int attempt = 0; attempt < 4; ++attempt) {
        RecordingDC dc;
        DrawOn(chart, dc);
        plot = *chart->GetPlotAreaObject()->GetRect();
        const int dw = width - (plot.right - plot.left), dh = height - (plot.bottom - plot.top);
        if (dw == 0 && dh == 0)
            break;
        // A plot 20 pixels too wide gives dw = -20, so the client shrinks by 20. The margins may
        // change with the new size, hence another round of drawing and measuring.
        RECT client;
        chart->GetClientRect(&client);
        chart->MoveWindow(0, 0, client.right + dw, client.bottom + dh);
    }
    return plot;
}

std::vector<DrawCall> ContourChartTest::CellFills(const RecordingDC& dc, const RECT& plot)
{
    // Cell fills are clipped one pixel beyond the plot's right and bottom: the plot {20, 20, 420,
    // 320} matches the clip {20, 20, 421, 321}.
    const RECT clip{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
    std::vector<DrawCall> out;
    for (const DrawCall& c : dc.Calls(DrawKind::Fill))
        if (c.clip && *c.clip == clip)
            out.push_back(c);
    return out;
}

QImage ContourChartTest::DrawWith(Plotra::CContourChart* chart, COLORREF background,
                                  void (*draw)(Plotra::CContourChart*, CDC*))
{
    RECT client;
    chart->GetClientRect(&client);
    CClientDC screen(chart);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, client.right, client.bottom))
        return QImage();
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, client.right, client.bottom, background);
    draw(chart, &memory);
    // The copy owns its pixels, while the bitmap ends with this function.
    return bitmap.GetImage()->copy();
}

QImage ContourChartTest::DrawInBackBuffer(Plotra::CContourChart* chart, COLORREF background)
{
    return DrawWith(chart, background, [](Plotra::CContourChart* c, CDC* dc) {
        c->InvalidateLayout();
        c->Draw(dc);
    });
}

QImage ContourChartTest::PaintInBackBuffer(Plotra::CContourChart* chart)
{
    return DrawWith(chart, GetSysColor(COLOR_WINDOW), [](Plotra::CContourChart* c, CDC* dc) { c->Draw(dc); });
}

QImage ContourChartTest::DrawComponentsInBackBuffer(Plotra::CContourChart* chart, COLORREF background)
{
    // The qualified call skips virtual dispatch, so the base class draws even where the contour
    // chart overrides Draw.
    return DrawWith(chart, background, [](Plotra::CContourChart* c, CDC* dc) { c->Plotra::CBaseChart::Draw(dc); });
}

void ContourChartTest::AddShadedProfiles(Plotra::CContourChart* chart, int count, int bins)
{
    Plotra::IBarLegend* legend = chart->GetBarLegend();
    // A range taken from the data would shift the colours with the profiles added.
    legend->SetUseDataMinMax(false);
    legend->SetRange(0.0, 61.0);
    std::vector<double> values(static_cast<size_t>(bins));
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < bins; ++j)
            values[static_cast<size_t>(j)] = Shade(i + j);
        chart->GetData()->AddProfile(i, 0.5, 1.0, bins, values.data(), 0, nullptr, false);
    }
}

COLORREF ContourChartTest::ShadeColor(Plotra::CContourChart* chart, int n)
{
    return chart->GetBarLegendObject()->GetColorTable()[static_cast<size_t>(n % 61)];
}

} // namespace testsupport
