/*
 * Drives one XY stick chart by fetching its axis, stick, data or legend object at each call and
 * changing it there. The lines are described in order: SetTrackName starts the list, AddStickLine
 * extends it, InitStickData hands it to the chart, and AddPoint then supplies positions with their
 * sticks. Stepping, centring and zooming read the present range from the axes themselves, so the
 * wrapper keeps no copy that could go stale. The horizontal span alone decides a zoom, and the
 * vertical span follows from it.
 */
#include "display/charts/ChartSeries.h"

#include "core/Unit.h"
#include "platform/ui/Wnd.h"
#include "plotra/Exports.h"
#include "plotra/XYChartInterfaces.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kSpanTolerance = 1e-6;
constexpr COLORREF kUnitsColor = RGB(0, 0, 128);
constexpr int kGridDotted = 2;
constexpr int kSections = 4;
constexpr int kMinorTicks = 4;

struct LinePen {
    COLORREF color;
    int width;
};
// COLORREF is 0x00BBGGRR: 0x0000FF is red.
constexpr LinePen kLinePens[SHIP_TRACK_LINE_CODES] = {
    {0xC0C0C0, 3}, {0x0000FF, 1}, {0x00C000, 1}, {0xFF0000, 1}, {0xFFFF00, 1}, {0xFF00FF, 1}, {0x00E0E0, 1},
};

// A span that equals a limit except for rounding does not count as above it: 30.0000001 against 30
// gives false. The zoom functions rely on this to recognise the ends of the unit's row after the
// span has been recomputed from the axis bounds.
bool Above(double a, double b) { return a - b >= kSpanTolerance; }

} // namespace

COLORREF ShipTrackLineColor(int code)
{
    // A code outside 0 to 6 gives black here and width 1 below, so the table is not read beyond
    // its ends.
    return code >= 0 && code < SHIP_TRACK_LINE_CODES ? kLinePens[code].color : 0;
}

int ShipTrackLineWidth(int code) { return code >= 0 && code < SHIP_TRACK_LINE_CODES ? kLinePens[code].width : 1; }

void ResizeChartWindow(HWND chart, int cx, int cy)
{
    // Where it is: only the size changes.
    CWnd* wnd = CWnd::FromHandle(chart);
    // A handle without a window or widget is passed over, and a negative size becomes 0.
    if (QWidget* widget = wnd ? wnd->GetWidget() : nullptr)
        widget->resize(std::max(cx, 0), std::max(cy, 0));
}

int AxisDecimalsForSpan(double span)
{
    // The limit runs 30, 3, 0.3 and so on. A span of 4 is not above 30 but is above 3, so it gets
    // 1 decimal; exactly 30 also gets 1. A span not above 0.0003 leaves the loop and gets 6.
    double limit = 30.0;
    for (int decimals = 0; decimals < 6; ++decimals, limit /= 10.0)
        if (Above(span, limit))
            return decimals;
    return 6;
}

BOOL CChartSeries::Create(const RECT* rect, HWND parent, UINT id)
{
    m_pChart = CreateXYStickChart(rect, parent, id, 0);
    if (!m_pChart)
        return FALSE;
    Initialize();
    return TRUE;
}

Plotra::IAxis* CChartSeries::Axis(int axis) const
{
    Plotra::IPlotArea* plot = m_pChart ? m_pChart->GetPlotArea() : nullptr;
    return plot ? plot->GetAxis(axis, 0) : nullptr;
}

void CChartSeries::ResetPoints()
{
    // Only the point count and the last values are reset; line names, pens and axis ranges
    // survive, so points can be added again without naming the lines anew.
    m_nCount = 0;
    m_dLastX = m_dLastY = 0.0;
    m_dPrevRefU = m_dPrevRefV = 0.0;
}

void CChartSeries::Initialize()
{
    if (!m_pChart)
        return;
    if (Plotra::IStickData* data = m_pChart->GetStickData(0))
        data->Clear();
    ResetPoints();
    if (Plotra::ILineLegend* legend = m_pChart->GetLineLegend())
        legend->SetVisible(true);
    if (Plotra::IStickLegend* legend = m_pChart->GetStickLegend(0))
        legend->SetVisible(true);
    Plotra::IPlotArea* plot = m_pChart->GetPlotArea();
    plot->SetGridStyle(kGridDotted);
    for (int axis = 0; axis < 2; ++axis)
        if (Plotra::IAxis* a = Axis(axis))
            a->SetSections(kSections);
    for (int axis = 0; axis < 2; ++axis)
        if (Plotra::IAxis* a = Axis(axis))
            a->SetMinorTicks(kMinorTicks);
    plot->SetGridVisible(true);
    plot->SetOriginLinesVisible(false);
    plot->SetKeepAspect(true);
    for (int axis = 0; axis < 2; ++axis)
        if (Plotra::IAxisValuesText* values = m_pChart->GetAxisValuesText(axis, 0))
            values->SetPrecision(0);
}

void CChartSeries::Clear()
{
    if (m_pChart)
        if (Plotra::IStickData* data = m_pChart->GetStickData(0))
            data->Clear();
    ResetPoints();
}

void CChartSeries::Resize(int cx, int cy)
{
    if (m_pChart)
        ResizeChartWindow(m_pChart->GetHwnd(), cx, cy);
}

void CChartSeries::SetTrackName(const char* name)
{
    // Setting the count to 1 also drops the stick lines named before, so the sticks have to be
    // added again after a new track name.
    m_colors[0] = ShipTrackLineColor(0);
    m_widths[0] = ShipTrackLineWidth(0);
    m_names[0] = name ? name : "";
    m_nLines = 1;
}

void CChartSeries::AddStickLine(int code, const char* name)
{
    // Refused until SetTrackName has filled slot 0, and again once the seven slots are full.
    if (m_nLines < 1 || m_nLines >= SHIP_TRACK_LINE_CODES)
        return;
    // The slot comes from the order of the calls, the pen from the code: code 4 added right after
    // the track sits in slot 1 with pen 4.
    const auto i = static_cast<size_t>(m_nLines);
    m_colors[i] = ShipTrackLineColor(code);
    m_widths[i] = ShipTrackLineWidth(code);
    m_names[i] = name ? name : "";
    ++m_nLines;
}

void CChartSeries::InitStickData()
{
    Plotra::IStickData* data = m_pChart ? m_pChart->GetStickData(0) : nullptr;
    if (!data || m_nLines < 1)
        return;
    // The pointers refer to the buffers of m_names, which must not change while the call uses
    // them. Entry 0 is the track, hence one stick fewer than there are lines.
    std::vector<const char*> names;
    for (int i = 0; i < m_nLines; ++i)
        names.push_back(m_names[static_cast<size_t>(i)].c_str());
    data->InitOneSeries(m_nLines - 1, names.data(), m_colors.data(), m_widths.data());
}

void CChartSeries::AddPoint(const double* x, const double* y, const double* u, const double* v, double refU,
                            double refV)
{
    if (m_nLines < 1 || m_nLines > SHIP_TRACK_LINE_CODES || !x || !y)
        return;
    if (Plotra::IStickData* data = m_pChart ? m_pChart->GetStickData(0) : nullptr)
        data->AddStickData(x, y, u, v, 1, false);
    // The count stops at kMaxCount, but the point has already gone to the chart and the last
    // values are still updated, so m_nCount is no measure of all points added.
    if (m_nCount < kMaxCount)
        ++m_nCount;
    m_dLastX = *x;
    m_dLastY = *y;
    m_dPrevRefU = refU;
    m_dPrevRefV = refV;
}

void CChartSeries::SetStickScale(double scale)
{
    Plotra::IStick* stick = m_pChart ? m_pChart->GetStick(0) : nullptr;
    if (!stick)
        return;
    // Zero or less keeps the present scale, but it is still moved to the nearest nice value of the
    // current unit, which matters after the unit has changed.
    if (scale <= 0.0)
        scale = stick->GetScale();
    const CUnitVel unit;
    stick->SetScale(unit.NearestScale(scale, VelUnit()));
    if (Plotra::IStickLegend* legend = m_pChart->GetStickLegend(0)) {
        legend->SetUnits(unit.GetLabel(VelUnit()).c_str(), kUnitsColor);
        legend->SetPrecision(DecimalsForStep(unit.GetFactor(VEL_UNIT_MM_S, VelUnit())));
    }
}

void CChartSeries::EnlargeSticks() { StepStickScale(true); }

void CChartSeries::ShrinkSticks() { StepStickScale(false); }

void CChartSeries::StepStickScale(bool larger)
{
    Plotra::IStick* stick = m_pChart ? m_pChart->GetStick(0) : nullptr;
    if (!stick)
        return;
    // A smaller scale (velocity per stick length) draws longer sticks.
    const CUnitVel unit;
    // The new scale is set first; SetStickScale(-1.0) then reads it back from the stick and
    // refreshes the legend's unit and decimals.
    stick->SetScale(larger ? unit.NextScaleDown(stick->GetScale(), VelUnit())
                           : unit.NextScaleUp(stick->GetScale(), VelUnit()));
    SetStickScale(-1.0);
}

void CChartSeries::ToggleLegends()
{
    if (!m_pChart)
        return;
    // Each legend flips its own state, so if one is shown and the other hidden they swap.
    if (Plotra::IStickLegend* legend = m_pChart->GetStickLegend(0))
        legend->SetVisible(!legend->IsVisible());
    if (Plotra::ILineLegend* legend = m_pChart->GetLineLegend())
        legend->SetVisible(!legend->IsVisible());
}

void CChartSeries::GetCentreAndSpan(int axis, double* centre, double* span)
{
    // On failure the outputs are left untouched, which is why the callers here start them at 0.
    Plotra::IAxis* a = Axis(axis);
    if (!a || !centre || !span)
        return;
    const double min = a->GetMin(), max = a->GetMax();
    *centre = (min + max) * 0.5;
    *span = max - min;
}

double CChartSeries::GetStep(int axis)
{
    Plotra::IAxis* a = Axis(axis);
    if (!a || a->GetSections() <= 0)
        return 0.0;
    // One step is one section: a range of 0 to 100 with 4 sections gives 25. Without an axis or
    // sections it is 0, which makes the step functions leave the range as it is.
    return (a->GetMax() - a->GetMin()) / a->GetSections();
}

void CChartSeries::StepForward(int axis)
{
    if (Plotra::IAxis* a = Axis(axis)) {
        // The step is taken before the range changes and added to both ends, so the span is kept:
        // 0 to 100 becomes 25 to 125.
        const double step = GetStep(axis);
        a->SetRange(a->GetMin() + step, a->GetMax() + step, false);
    }
}

void CChartSeries::StepBack(int axis)
{
    if (Plotra::IAxis* a = Axis(axis)) {
        const double step = GetStep(axis);
        a->SetRange(a->GetMin() - step, a->GetMax() - step, false);
    }
}

void CChartSeries::SetAxisCentreSpan(int axis, double centre, double span)
{
    if (Plotra::IAxis* a = Axis(axis))
        a->SetRange(centre - span * 0.5, centre + span * 0.5, false);
    if (Plotra::IAxisValuesText* values = m_pChart ? m_pChart->GetAxisValuesText(axis, 0) : nullptr)
        values->SetPrecision(AxisDecimalsForSpan(span));
}

void CChartSeries::SetCentre(double x, double y)
{
    double c = 0.0, s = 0.0;
    // Only the span is used; the centre read with it gives way to the new one.
    GetCentreAndSpan(0, &c, &s);
    SetAxisCentreSpan(0, x, s);
    GetCentreAndSpan(1, &c, &s);
    SetAxisCentreSpan(1, y, s);
}

void CChartSeries::KeepOnScreen(double x, double y)
{
    const double point[2] = {x, y};
    for (int axis = 0; axis < 2; ++axis) {
        Plotra::IAxis* a = Axis(axis);
        if (!a)
            continue;
        // With a range of 0 to 100 and a step of 25, a point at 130 gives ceil(30 / 25) = 2 steps,
        // so 50 to 150. A point at -10 gives floor(-10 / 25) = -1 step, so -25 to 75. A point
        // inside, or a step of 0, leaves the shift at 0.
        const double min = a->GetMin(), max = a->GetMax(), t = GetStep(axis);
        double shift = 0.0;
        if (t > 0.0 && point[axis] < min)
            shift = std::floor((point[axis] - min) / t) * t;
        else if (t > 0.0 && point[axis] > max)
            shift = std::ceil((point[axis] - max) / t) * t;
        a->SetRange(min + shift, max + shift, false);
    }
}

void CChartSeries::ZoomTo(double span)
{
    // Each axis keeps its own centre; a span of 10 puts 10 on axis 0 and 5 on axis 1.
    double c = 0.0, s = 0.0;
    GetCentreAndSpan(0, &c, &s);
    SetAxisCentreSpan(0, c, span);
    GetCentreAndSpan(1, &c, &s);
    SetAxisCentreSpan(1, c, span * 0.5);
}

void CChartSeries::ZoomIn()
{
    const CUnitLatLon unit;
    const double smallest = unit.GetRowMin(m_nDistUnit), largest = unit.GetRowMax(m_nDistUnit);
    double c = 0.0, s = 0.0;
    GetCentreAndSpan(0, &c, &s);
    if (!Above(s, smallest))
        return;
    // A span beyond the row's largest goes straight to the largest; otherwise the next smaller one
    // is taken.
    ZoomTo(!Above(s, largest) ? unit.NextScaleDown(s, m_nDistUnit) : largest);
}

void CChartSeries::ZoomOut()
{
    const CUnitLatLon unit;
    const double smallest = unit.GetRowMin(m_nDistUnit), largest = unit.GetRowMax(m_nDistUnit);
    double c = 0.0, s = 0.0;
    GetCentreAndSpan(0, &c, &s);
    if (!Above(largest, s))
        return;
    // The mirror case of ZoomIn: a span below the row's smallest goes to the smallest, not to a
    // step computed from outside the row.
    ZoomTo(Above(smallest, s) ? smallest : unit.NextScaleUp(s, m_nDistUnit));
}
