/*
 * Prepares a chart whose scales are easy to compute by hand, and implements the recording line
 * legend and the magnitude formatter. SetUp makes the chart, ranges its axes, fixes its plot
 * rectangle and finally clears the counted requests, in that order.
 */
#include "tests/plotra/FakeDataParts.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

void DataChartTest::SetUp()
{
    ChartTest::SetUp();
    m_chart = Make();
    ASSERT_NE(m_chart, nullptr);
    ASSERT_TRUE(Axis(m_chart, 0, 0)->SetRange(0, 800, false));
    ASSERT_TRUE(Axis(m_chart, 1, 0)->SetRange(0, 600, false));
    // Written directly instead of by a layout pass, so the pixel positions do not depend on fonts.
    PlotArea()->m_rect = kPlot;
    // Last, because the steps above may themselves make the chart ask for repaints.
    m_chart->ForgetRequests();
}

void FakeLineLegend::SetLines(int count, const char* const* given, const COLORREF* colors, const int* widths,
                              int kind, int dataSet, bool showOneStick)
{
    // Pens are read as the legend reads them: one shared stick pen for a
    // one-stick list of no names, none kept-only for other one-stick lists.
    const int pens = kind == 1 && showOneStick ? (count == 0 ? 1 : 0) : count;
    std::string call = "kind " + std::to_string(kind) + " set " + std::to_string(dataSet) + " count " +
                       std::to_string(count) + (showOneStick ? " one" : "") + " colours";
    // With no pens to read, the colours are not touched and may be null.
    for (int i = 0; i < pens; ++i)
        call += (i ? "," : " ") + std::to_string(colors[i]);
    call += " widths";
    if (!widths)
        call += " null";
    for (int i = 0; widths && i < pens; ++i)
        call += (i ? "," : " ") + std::to_string(widths[i]);
    calls.push_back(call);
    names[kind][dataSet].assign(given, given + count);
    if (kind == 1) {
        showOne[dataSet] = showOneStick;
        // Selection 7 with five names becomes 4; an empty list leaves it alone, as there is no
        // last line to fall back to.
        if (showOneStick && count > 0)
            selected[dataSet] = std::min(selected[dataSet], count - 1);
    }
}

std::string& FakeStickLegend::FormatMagnitude(double value, std::string& out, int)
{
    char text[64];
    // The precision argument is ignored: 3.14159 gives "3.14 m/s" whatever is asked.
    std::snprintf(text, sizeof text, "%.2f m/s", value);
    out = text;
    return out;
}

} // namespace testsupport
