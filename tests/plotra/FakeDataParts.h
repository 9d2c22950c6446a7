#pragma once
// What the data sets use of a chart, as stand-ins: a chart kind on the fake
// components that records every repaint it is asked for, a line legend that
// keeps the lines it is given (and lists each SetLines call), and a stick
// legend that formats magnitudes with two digits and "m/s".

#include "plotra/DataParts.h"
#include "tests/plotra/FakeComponents.h"
#include "tests/support/gui/GuiTest.h"

#include <string>
#include <vector>

namespace testsupport {

class DataTestChart : public TestChart {
public:
    std::vector<RECT> repaints;
    void InvalidateRect(const RECT* rect) override
    {
        repaints.push_back(rect ? *rect : RECT{});
        Plotra::CBaseChart::InvalidateRect(rect);
    }
    // Repaints of exactly this rectangle.
    int RepaintsOf(const RECT& rect) const;
};

// A shown parent holding a DataTestChart on the fake components, whose plot
// area is kPlot (the fake's own layout of it); the axes put value v at
// pixel start + v / 2.
class DataChartHost {
public:
    static constexpr RECT kPlot{20, 20, 440, 320};

    DataChartHost();
    ~DataChartHost();
    DataChartHost(const DataChartHost&) = delete;
    DataChartHost& operator=(const DataChartHost&) = delete;

    FakeComponentFactory factory;
    WidgetWnd parent;
    DataTestChart* chart = nullptr;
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
