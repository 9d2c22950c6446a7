/*
 * Drives a contour chart that shows speed as colour over depth, one profile after another. Create
 * must succeed first, since the other methods work through m_pChart, and Initialize then gives the
 * chart its look. Both axis ranges pass through SetRangeForWholeLabels, which also picks the
 * number of sections until OnSectionsSet records that the user chose one.
 */
#include "display/charts/ChartContour.h"

#include "display/charts/WholeTicks.h"

#include "platform/ui/Wnd.h"
#include "plotra/Exports.h"

namespace {

constexpr int kSections = 4;
constexpr int kMinorTicks = 4;
constexpr int kDottedGrid = 2;
constexpr int kProfiles = 512;
constexpr int kLegendPrecision = 3;
constexpr double kTopSpeed = 5.0; // m/s
constexpr int kLowInWindowColour = 0;

} // namespace

BOOL CChartContour::Create(const RECT* rect, HWND parent, UINT id)
{
    m_pChart = CreateContourChart(rect, parent, id);
    if (!m_pChart)
        return FALSE;
    // Orientation 0 is the X axis and 1 the Y axis, here and as the index of m_bUserSections.
    for (int orientation = 0; orientation < 2; ++orientation)
        m_pChart->GetPlotArea()->GetAxis(orientation, 0)->SetNotifyWindow(parent);
    return TRUE;
}

void CChartContour::Initialize()
{
    Plotra::IContourData* data = m_pChart->GetData();
    data->Clear();
    Plotra::IPlotArea* plot = m_pChart->GetPlotArea();
    plot->SetGridStyle(kDottedGrid);
    for (int orientation = 0; orientation < 2; ++orientation) {
        Plotra::IAxis* axis = plot->GetAxis(orientation, 0);
        axis->SetSections(kSections);
        axis->SetMinorTicks(kMinorTicks);
        // From here the next range set on this axis picks the section count again.
        m_bUserSections[orientation] = false;
    }
    plot->SetGridVisible(true);
    plot->SetOriginLinesVisible(false);
    // Depth grows toward the bottom.
    plot->GetAxis(1, 0)->SetNormalDirection(false);
    m_pChart->GetAxisValuesText(0, 0)->SetPrecision(0);
    m_pChart->GetAxisValuesText(1, 0)->SetPrecision(0);
    data->SetDimensions(1, 1, 0);
    data->SetCapacity(kProfiles);
    Plotra::IBarLegend* legend = m_pChart->GetBarLegend();
    legend->SetPrecision(kLegendPrecision);
    // The colour scale does not follow the data, so one colour stands for the same speed whatever
    // profiles are held.
    legend->SetUseDataMinMax(false);
    legend->SetRange(0.0, kTopSpeed);
    legend->SetLowOutlierMode(kLowInWindowColour);
    legend->SetSameMinMaxColor(false);
}

void CChartContour::AddProfile(double x, const double* values, double firstBinCentre, double binSize, int bins)
{
    Plotra::IContourData* data = m_pChart->GetData();
    data->AddProfile(x, firstBinCentre, binSize, bins, values, 0, nullptr, false);
    // Read back after the profile is added, so the X range takes in the new profile too.
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    data->GetDataRange(&xMin, &xMax, &yMin, &yMax);
    SetXRange(xMin, xMax);
}

void CChartContour::Clear() { m_pChart->GetData()->Clear(); }

void CChartContour::SetXRange(double min, double max)
{
    SetRangeForWholeLabels(0, min, max);
}

void CChartContour::SetYRange(double min, double max)
{
    SetRangeForWholeLabels(1, min, max);
}

// The test is a negated comparison, so a NaN bound is refused along with a reversed range, while
// equal bounds pass. The sections are settled before the range is set.
void CChartContour::SetRangeForWholeLabels(int orientation, double min, double max)
{
    // A range the axis refuses leaves its sections as they were too.
    if (!(min <= max))
        return;
    Plotra::IAxis* axis = m_pChart->GetPlotArea()->GetAxis(orientation, 0);
    // Both axes show their values without decimals.
    if (!m_bUserSections[orientation]) {
        const int chosen = SectionsForWholeLabels(min, max, kSections);
        if (axis->GetSections() != chosen)
            axis->SetSections(chosen);
    }
    axis->SetRange(min, max, false);
}

// The axis is recognised by its address; one that is neither of the chart's two changes nothing.
void CChartContour::OnSectionsSet(const Plotra::IAxis* axis)
{
    Plotra::IPlotArea* plot = m_pChart->GetPlotArea();
    for (int orientation = 0; orientation < 2; ++orientation)
        if (axis == plot->GetAxis(orientation, 0))
            m_bUserSections[orientation] = true;
}

void CChartContour::Resize(int cx, int cy)
{
    // The chart stays at the view's corner, where it was made.
    if (CWnd* wnd = CWnd::FromHandle(m_pChart->GetHwnd()))
        wnd->MoveWindow(0, 0, cx, cy);
}
