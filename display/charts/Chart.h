#pragma once
// The host of one 2-D chart control window: it owns the window, hands the
// series vectors to the control and sizes it. The profile chart builds on it
// and makes every other setting through the control itself.

#include "platform/Chart2D.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

class CChart {
public:
    // With the control window of the display, made by CreateControl.
    CChart();
    // With another control window: the tests' recording control.
    explicit CChart(std::unique_ptr<chart2d::IControlWindow> control);
    virtual ~CChart();
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    chart2d::IControlWindow& GetControl() const { return *m_wndChart; }

    // The depth vector (X) or value vector (Y) of series `series`, counted
    // from 1. Returns the control's answer, 0 when the control refused the
    // vector; a failure to reach the series' data reaches the caller.
    SHORT SetSeriesX(std::span<const double> values, int series);
    SHORT SetSeriesY(std::span<const double> values, int series);

    // Sizes the control window to cx by cy without moving it (`type` is not
    // used), then its chart area to left 0, top 0, cx by cy. TRUE.
    BOOL Resize(UINT type, int cx, int cy);

    // Runs a message handler of the window that shows the chart. A failure
    // inside it ends repainting suspension, is reported (once while the
    // same failure repeats) and gives `failed`: no exception leaves the
    // handler.
    LRESULT RunHandler(const std::function<LRESULT()>& handler, LRESULT failed = 0);

protected:
    // The control window; it goes with the window it is a child of.
    std::unique_ptr<chart2d::IControlWindow> m_wndChart;

private:
    SHORT Upload(std::span<const double> values, int series, bool depth);
    void Report(const std::string& text);

    std::string m_lastFailure;
};
