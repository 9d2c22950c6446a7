#pragma once
// What the library's tests build charts with: the least chart kind, whose
// data set answers a range the test sets; a component factory that makes
// the library's own components, writes down what it made and can be told
// to fail; a window that records the range messages it is sent; and a
// fixture that makes charts as children of a shown widget.

#include "plotra/BaseChart.h"
#include "plotra/ChartFactory.h"
#include "plotra/ChartParts.h"
#include "tests/support/gui/GuiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A data set with nothing but its range (none until set).
class RangeData : public Plotra::IData {
public:
    struct Range {
        double xMin, xMax, yMin, yMax;
    };
    std::optional<Range> range;

    bool GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax) override;
    int GetCurrentSeries() override { return 0; }
    void SetCurrentSeries(int) override {}
    void SetCapacity(int) override {}
    void Clear() override { range.reset(); }
    bool IsEmpty() override { return !range; }
};

// The least chart kind; counts its objects alive and deleted and the
// relayouts and repaints its components ask for.
class TestChart : public Plotra::CBaseChart {
public:
    TestChart() { ++alive; }
    ~TestChart() override
    {
        --alive;
        ++deleted;
    }
    Plotra::IData* GetData(int dataSet) override { return dataSet == 0 ? &data : nullptr; }

    void InvalidateLayout() override
    {
        ++relayouts;
        CBaseChart::InvalidateLayout();
    }
    void InvalidateRect(const RECT* rect) override
    {
        repaints.push_back(rect ? *rect : RECT{});
        CBaseChart::InvalidateRect(rect);
    }

    // Reaches the protected parts for the tests.
    bool LayoutInvalid() const { return m_bLayoutInvalid; }
    void ForgetRequests()
    {
        relayouts = 0;
        repaints.clear();
    }
    // Repaints asked for of exactly this rectangle.
    int RepaintsOf(const RECT& rect) const
    {
        return static_cast<int>(std::count(repaints.begin(), repaints.end(), rect));
    }
    // A fresh layout on `dc`, as the next paint on it would do.
    void LayOut(CDC* dc)
    {
        m_bLayoutInvalid = true;
        LayoutComponents(dc, nullptr);
    }
    Plotra::CTextComponent* Label(int orientation, int dataSet) { return m_pAxisLabel[orientation][dataSet]; }
    Plotra::CTextComponent* Title() { return m_pTitle; }

    RangeData data;
    int relayouts = 0;
    std::vector<RECT> repaints;

    static inline int alive = 0;
    static inline int deleted = 0;
};

// Makes the library's components while it is the factory, writing down
// each one made ("Values 8501 at 2 of 0,0"); `failAt` (from 1) makes the
// n-th fail.
class RecordingFactory : public Plotra::IComponentFactory {
public:
    RecordingFactory();
    ~RecordingFactory() override;

    std::vector<std::string> made;
    int failAt = 0;

    Plotra::CPlotArea* CreatePlotArea(Plotra::CBaseChart* chart, UINT nameId) override;
    Plotra::CAxisValuesText* CreateAxisValuesText(Plotra::CBaseChart* chart, UINT nameId, int position,
                                                  int orientation, int dataSet) override;
    Plotra::CTextComponent* CreateTextComponent(Plotra::CBaseChart* chart, UINT nameId, int position) override;
    Plotra::CVerticalTextComponent* CreateVerticalTextComponent(Plotra::CBaseChart* chart, UINT nameId,
                                                                int position) override;

private:
    bool Fails();
    int m_nMade = 0;
    Plotra::IComponentFactory* m_previous;
};

// A window that keeps every WM_AXIS_RANGE_CHANGED sent to it as the pair
// of axes it names, and the axis of every WM_AXIS_SECTIONS_SET.
class RangeWindow : public WidgetWnd {
public:
    RangeWindow();
    std::vector<std::pair<Plotra::IAxis*, Plotra::IAxis*>> received;
    std::vector<Plotra::IAxis*> sectionsSet;
};

// Charts of 400 x 300 at (10, 10) in a shown 480 x 360 widget.
// The settings block `component` saves, and whether it loads `bytes`.
std::vector<BYTE> SavedBlock(Plotra::_IComponent& component);
bool LoadBlock(Plotra::_IComponent& component, const std::vector<BYTE>& bytes);

class ChartTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestChart* Make(int twoDataSets = 0) { return MakeChart<TestChart>(twoDataSets); }
    // A chart of `Chart`'s kind at (10, 10, 410, 310) in the parent.
    template <class Chart>
    Chart* MakeChart(int twoDataSets = 0)
    {
        const RECT rect{10, 10, 410, 310};
        return Plotra::CreateChart<Chart>(&rect, m_parent.GetSafeHwnd(), 5, twoDataSets);
    }
    Plotra::CAxis* Axis(TestChart* chart, int orientation, int dataSet)
    {
        return chart->GetPlotAreaObject()->GetAxisObject(orientation, dataSet);
    }

    RecordingFactory m_factory;
    WidgetWnd m_parent;
};

} // namespace testsupport
