#pragma once
// What the data sets use of a chart: a test chart on the library's own
// components, whose plot area is kPlot and whose axes are ranged so that
// the pixels stay readable, and, as stand-ins, a line legend that keeps the
// lines it is given (and lists each SetLines call) and a stick legend that
// formats magnitudes with two digits and "m/s".

#include "plotra/DataParts.h"
#include "tests/plotra/TestChart.h"

#include <string>
#include <vector>

namespace testsupport {

// X runs from 0 to 800 and Y from 0 to 600 over kPlot: value x lies at
// pixel 20 + x / 2, value y at pixel 320 - y / 2 (Y grows upward). No
// request the chart made before the test is counted.
class DataChartTest : public ChartTest {
protected:
    static constexpr RECT kPlot{20, 20, 420, 320};

    void SetUp() override;

    Plotra::CPlotArea* PlotArea() { return m_chart->GetPlotAreaObject(); }
    int PlotRepaints() const { return m_chart->RepaintsOf(kPlot); }

    TestChart* m_chart = nullptr;
};

class FakeLineLegend : public Plotra::_ILineLegend {
public:
    // "kind K set D count N [one] colours c,.. widths w,..|null" per call.
    std::vector<std::string> calls;
    std::vector<std::string> names[2][2];
    int selected[2] = {0, 0};
    bool showOne[2] = {false, false};

    void SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths, int kind,
                  int dataSet, bool showOneStick) override;
    const std::vector<std::string>* GetNames(int kind, int dataSet) override { return &names[kind][dataSet]; }
    int GetSelectedLine(int dataSet) override { return selected[dataSet]; }
    bool IsShowOneStick(int dataSet) override { return showOne[dataSet]; }
};

class FakeStickLegend : public Plotra::_IStickLegend {
public:
    std::string& FormatMagnitude(double value, std::string& out, int precision) override;
};

} // namespace testsupport
