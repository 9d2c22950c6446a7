#pragma once
// The contour chart of the contour view, made by the charting library's
// export and driven through its interfaces: the wrapper fixes the chart's
// look (grid, ticks, depth downward, the colour scale from 0 to 5 m/s) and
// adds one profile at a time, the X axis following the profiles held.

#include "platform/Types.h"
#include "plotra/ContourInterfaces.h"

class CChartContour {
public:
    virtual ~CChartContour() = default;

    // The chart as a child of `parent`; FALSE when the library made none.
    BOOL Create(const RECT* rect, HWND parent, UINT id);
    // The fixed set-up, every profile dropped.
    void Initialize();
    // One profile at `x`: bin j centred at firstBinCentre + j x binSize.
    void AddProfile(double x, const double* values, double firstBinCentre, double binSize, int bins);
    void Clear();
    // The range of the X or the Y axis of the chart, as given; a reversed
    // range is refused. Until the user sets the axis's sections on the
    // chart's pages, it gets as many as keep its labels (no decimals)
    // apart; the user's count stays until the next set-up.
    void SetXRange(double min, double max);
    void SetYRange(double min, double max);
    void Resize(int cx, int cy);
    // The chart's pages applied a section count the user typed for `axis`
    // (the chart's WM_AXIS_SECTIONS_SET to the parent given to Create).
    void OnSectionsSet(const Plotra::IAxis* axis);

    // Not released here: the chart is a child window of the view's window
    // and deletes itself when that window is destroyed.
    Plotra::IContourChart* m_pChart = nullptr;

private:
    void SetRangeForWholeLabels(int orientation, double min, double max);

    // By axis, X then Y: the user set its sections since the set-up.
    bool m_bUserSections[2] = {false, false};
};
