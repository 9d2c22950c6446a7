/*
 * Owns the chart control, passes series vectors to its first chart group, and keeps failures from
 * escaping window message handlers. SetSeriesX and SetSeriesY share Upload, which turns the
 * control's refusal into 0, while RunHandler is the outer boundary that reports whatever else is
 * thrown.
 */
#include "display/charts/Chart.h"

#include "platform/MessageBox.h"
#include "platform/ui/Chart2D.h"

#include <exception>

CChart::CChart() : m_wndChart(std::make_unique<CChart2D>()) {}

CChart::CChart(std::unique_ptr<chart2d::IControlWindow> control) : m_wndChart(std::move(control)) {}

CChart::~CChart() = default;

SHORT CChart::SetSeriesX(std::span<const double> values, int series) { return Upload(values, series, true); }

SHORT CChart::SetSeriesY(std::span<const double> values, int series) { return Upload(values, series, false); }

SHORT CChart::Upload(std::span<const double> values, int series, bool depth)
{
    // Fetched outside the try block, so that a failure here is not mistaken for a refused vector.
    chart2d::IChartData& data = m_wndChart->ChartGroup(1).Data();
    try {
        return depth ? data.SetX(series, values) : data.SetY(series, values);
    } catch (const chart2d::Error&) {
        return 0;
    }
}

BOOL CChart::Resize(UINT, int cx, int cy)
{
    m_wndChart->SizeControl(cx, cy);
    chart2d::IChartArea& area = m_wndChart->ChartArea();
    area.SetLeft(0);
    area.SetTop(0);
    area.SetWidth(cx);
    area.SetHeight(cy);
    return TRUE;
}

LRESULT CChart::RunHandler(const std::function<LRESULT()>& handler, LRESULT failed)
{
    try {
        const LRESULT result = handler();
        // A success forgets the last failure, so the same text is reported again if it comes back
        // later.
        m_lastFailure.clear();
        return result;
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unknown failure");
    }
    // The handler may have failed with repainting still suspended, which would leave the chart
    // frozen.
    try {
        m_wndChart->SetRepaintSuspended(false);
    } catch (...) {
        // The control refuses even this: nothing more to do for it here.
    }
    return failed;
}

void CChart::Report(const std::string& text)
{
    // A handler that fails fails again with the next ensemble: one box is
    // enough until something else happens.
    if (text == m_lastFailure)
        return;
    // Stored before the box opens: a modal box keeps dispatching messages, and a handler failing
    // meanwhile with the same text must not open another.
    m_lastFailure = text;
    AfxMessageBox("The chart could not be drawn: " + text, MB_OK | MB_ICONERROR);
}
