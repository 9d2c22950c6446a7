#pragma once
// Contour charts made by the library's export as children of a shown
// widget, drawn on a recording context whose plot rectangle a test sizes,
// with helpers to fill them with profiles whose colours can be told apart.

#include "plotra/ContourChart.h"
#include "plotra/Exports.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/support/gui/RecordingDC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

class ContourChartTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A chart of width x height at (0, 0), one component of stride 1.
    Plotra::CContourChart* Make(int width = 600, int height = 400);
    // Draws the whole chart on `dc`, laid out anew for it.
    static void DrawOn(Plotra::CContourChart* chart, RecordingDC& dc);
    // Resizes the chart until its plot on a recording context is width x
    // height pixels; the plot rectangle.
    static RECT SizePlot(Plotra::CContourChart* chart, int width, int height);
    // The fills of the cells: those clipped to the plot.
    static std::vector<DrawCall> CellFills(const RecordingDC& dc, const RECT& plot);
    // The chart drawn, laid out anew, into a back buffer of its client size
    // as its paint makes one, filled with `background` first.
    static QImage DrawInBackBuffer(Plotra::CContourChart* chart, COLORREF background);
    // As its paint draws it: over the window colour, in the layout it has.
    static QImage PaintInBackBuffer(Plotra::CContourChart* chart);
    // Its components alone (no cells), in the layout it has.
    static QImage DrawComponentsInBackBuffer(Plotra::CContourChart* chart, COLORREF background);

    // Profiles 0 to count - 1 at x = their index, `bins` bins of 1 from 0,
    // bin j of profile i holding Shade(i + j); the legend maps 0 to 61 over
    // its 61 colours, so that Shade(n) has colour n % 61.
    static void AddShadedProfiles(Plotra::CContourChart* chart, int count, int bins);
    static double Shade(int n) { return n % 61 + 0.5; }
    static COLORREF ShadeColor(Plotra::CContourChart* chart, int n);

    WidgetWnd m_parent;

private:
    static QImage DrawWith(Plotra::CContourChart* chart, COLORREF background, void (*draw)(Plotra::CContourChart*, CDC*));
};

} // namespace testsupport
