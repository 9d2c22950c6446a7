/*
 * Fixture support for chart tests. While a RecordingFactory exists, component creation goes
 * through it: each request is counted, then either refused or logged and passed on to the base
 * factory. ChartTest shows a parent widget before each test and destroys it afterwards, checking
 * that no TestChart is left alive.
 */
#include "tests/plotra/TestChart.h"

#include "platform/Stream.h"
#include "plotra/Resource.h"

#include <QWidget>

namespace testsupport {

bool RangeData::GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax)
{
    // With no range set, the four outputs are left untouched.
    if (!range)
        return false;
    *xMin = range->xMin;
    *xMax = range->xMax;
    *yMin = range->yMin;
    *yMax = range->yMax;
    return true;
}

// Installing returns the factory to put back, so nested recorders must be destroyed in reverse
// order of construction.
RecordingFactory::RecordingFactory() : m_previous(Plotra::SetComponentFactory(this)) {}

RecordingFactory::~RecordingFactory() { Plotra::SetComponentFactory(m_previous); }

// All four Create methods share this count, and refused calls count too: with failAt 3 the third
// request gets null and the fourth succeeds. The default 0 refuses none.
bool RecordingFactory::Fails() { return ++m_nMade == failAt; }

Plotra::CPlotArea* RecordingFactory::CreatePlotArea(Plotra::CBaseChart* chart, UINT nameId)
{
    if (Fails())
        return nullptr;
    // Logged before the base call, so an entry records a request that was let through, not its
    // result.
    made.push_back("PlotArea " + std::to_string(nameId));
    return IComponentFactory::CreatePlotArea(chart, nameId);
}

Plotra::CAxisValuesText* RecordingFactory::CreateAxisValuesText(Plotra::CBaseChart* chart, UINT nameId, int position,
                                                                int orientation, int dataSet)
{
    if (Fails())
        return nullptr;
    made.push_back("Values " + std::to_string(nameId) + " at " + std::to_string(position) + " of " +
                   std::to_string(orientation) + "," + std::to_string(dataSet));
    return IComponentFactory::CreateAxisValuesText(chart, nameId, position, orientation, dataSet);
}

Plotra::CTextComponent* RecordingFactory::CreateTextComponent(Plotra::CBaseChart* chart, UINT nameId, int position)
{
    if (Fails())
        return nullptr;
    made.push_back("Text " + std::to_string(nameId) + " at " + std::to_string(position));
    return IComponentFactory::CreateTextComponent(chart, nameId, position);
}

Plotra::CVerticalTextComponent* RecordingFactory::CreateVerticalTextComponent(Plotra::CBaseChart* chart, UINT nameId,
                                                                              int position)
{
    if (Fails())
        return nullptr;
    made.push_back("Vertical " + std::to_string(nameId) + " at " + std::to_string(position));
    return IComponentFactory::CreateVerticalTextComponent(chart, nameId, position);
}

RangeWindow::RangeWindow()
{
    MapMessage(Plotra::WM_AXIS_RANGE_CHANGED, [this](WPARAM wParam, LPARAM lParam) {
        received.emplace_back(reinterpret_cast<Plotra::IAxis*>(wParam), reinterpret_cast<Plotra::IAxis*>(lParam));
        return LRESULT{0};
    });
    MapMessage(Plotra::WM_AXIS_SECTIONS_SET, [this](WPARAM, LPARAM lParam) {
        sectionsSet.push_back(reinterpret_cast<Plotra::IAxis*>(lParam));
        return LRESULT{0};
    });
}

void ChartTest::SetUp()
{
    m_parent.GetWidget()->resize(480, 360);
    m_parent.GetWidget()->show();
    // Only `deleted` starts afresh; `alive` carries over, so a leaked chart also fails later
    // tests.
    TestChart::deleted = 0;
}

void ChartTest::TearDown()
{
    // Must precede the check, since charts are children of this window.
    m_parent.DestroyWindow();
    EXPECT_EQ(TestChart::alive, 0);
}

std::vector<BYTE> SavedBlock(Plotra::_IComponent& component)
{
    CMemoryStream stream;
    // A failed save marks the test failed but still returns the bytes written so far.
    EXPECT_TRUE(component.Save(&stream, 0));
    return stream.Bytes();
}

bool LoadBlock(Plotra::_IComponent& component, const std::vector<BYTE>& bytes)
{
    CMemoryStream stream(bytes);
    return component.Load(&stream, 0);
}

} // namespace testsupport
