/*
 * Stands in for the chart window by overriding the hooks of chart2d::CControlModel. OnCall first
 * checks the call against the failures a test asked for and then logs it, while StateChanged and
 * SuspensionChanged share m_pending to count redraws. Text sizes come from arithmetic alone, so
 * layouts do not depend on installed fonts.
 */
#include "tests/support/RecordingChartControl.h"

#include <cmath>
#include <utility>

namespace testsupport {

RecordingChartControl::RecordingChartControl()
{
    SetCallHook(true);
}

int RecordingChartControl::TextWidth(double points, std::string_view text)
{
    std::size_t characters = 0;
    // Continuation bytes are skipped, so a two-byte letter counts once. Three characters at 9
    // points give 13.5, rounded to 14.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80; // UTF-8 lead bytes
    return static_cast<int>(std::lround(static_cast<double>(characters) * points / 2.0));
}

chart2d::TextExtent RecordingChartControl::MeasureText(const chart2d::Font& font, std::string_view text) const
{
    return {TextWidth(font.points, text), LineHeight(font.points)};
}

void RecordingChartControl::StateChanged(Change)
{
    // Three changes during a suspension set the same flag three times and so cost one repaint,
    // counted when the suspension ends.
    if (GetState().repaintSuspended)
        m_pending = true;
    else
        ++m_repaints;
}

void RecordingChartControl::SuspensionChanged(bool suspended)
{
    if (!suspended && m_pending) {
        m_pending = false;
        ++m_repaints;
    }
}

void RecordingChartControl::OnCall(std::string_view object, std::string_view setting, const std::string* arguments)
{
    std::string call = std::string(object) + "." + std::string(setting);
    // The failure comes before the log entry, so a refused call leaves no trace in the log.
    if (m_failing.contains(call))
        throw chart2d::Error(chart2d::kErrorInvalidArg, call + ": failed as the test asked");
    if (arguments)
        m_log.push_back(call + *arguments);
}

BOOL RecordingChartControl::CreateControl(CWnd*)
{
    // Asked directly rather than through OnCall, which would throw instead of returning FALSE.
    if (m_failing.contains("Window.Create"))
        return FALSE;
    m_log.push_back("Window.Create");
    m_created = true;
    return TRUE;
}

void RecordingChartControl::SizeControl(int cx, int cy)
{
    // Null arguments let the call fail on request without logging it, as the entry below has its
    // own form.
    OnCall("Window", "Size", nullptr);
    m_log.push_back("Window.Size=" + std::to_string(cx) + "x" + std::to_string(cy));
    m_size = {cx, cy};
}

void SetUpFixedChart(chart2d::IControl& control)
{
    chart2d::IChartArea& area = control.ChartArea();
    area.SetWidth(300);
    area.SetHeight(200);
    chart2d::IPlotArea& plot = area.PlotArea();
    const std::pair<chart2d::Side, int> margins[] = {
        {chart2d::Side::Top, 20}, {chart2d::Side::Bottom, 30}, {chart2d::Side::Left, 40}, {chart2d::Side::Right, 10}};
    for (auto [side, value] : margins) {
        plot.SetMarginAuto(side, false);
        plot.SetMargin(side, value);
    }
    for (auto [name, high] : {std::pair{"X", 100.0}, std::pair{"Y", 10.0}}) {
        chart2d::IAxis& axis = area.Axis(name);
        axis.SetMinimumAuto(false);
        axis.SetMaximumAuto(false);
        axis.SetMinimum(0.0);
        axis.SetMaximum(high);
        axis.SetNumberingStepAuto(false);
        // The steps are 25 for X and 2.5 for Y.
        axis.SetNumberingStep(high / 4);
    }
}

} // namespace testsupport
