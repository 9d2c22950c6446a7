#pragma once
// The ship-track chart: an XY stick chart of the charting library with one
// data set, the ship's path with up to six current sticks at each point.
// The wrapper fixes the chart's look, names the lines with their fixed pens,
// adds points, sets the stick scale on the nice scales of the velocity unit
// and moves and zooms the axes on the nice spans of the distance unit, the
// vertical span half the horizontal. Axis 0 is east (or longitude), axis 1
// north (or latitude). GUI thread only.

#include "platform/MessageTarget.h"
#include "platform/Types.h"

#include <array>
#include <string>

namespace Plotra {
class IAxis;
class IXYStickChart;
} // namespace Plotra

// Pen codes of the ship-track lines: 0 the track, 1 to 3 the broad-band
// red, green and blue sticks, 4 to 6 the narrow-band ones.
constexpr int SHIP_TRACK_LINE_CODES = 7;
constexpr int SHIP_TRACK_STICK_CODES = 6;
COLORREF ShipTrackLineColor(int code);
int ShipTrackLineWidth(int code);

// The chart window the wrapper makes: a child of its view, sized by it.
// Sizes `chart`'s window to cx by cy where it is.
void ResizeChartWindow(HWND chart, int cx, int cy);

class CChartSeries {
public:
    static constexpr int kMaxCount = 1024;

    CChartSeries() = default;
    virtual ~CChartSeries() = default;
    CChartSeries(const CChartSeries&) = delete;
    CChartSeries& operator=(const CChartSeries&) = delete;

    // The chart as a child `id` of `parent` at `rect`, set up; FALSE when it
    // cannot be made.
    BOOL Create(const RECT* rect, HWND parent, UINT id);
    // The fixed look: data cleared, legends shown, dotted full grid of 4
    // sections and 4 minor ticks, no origin lines, aspect kept, no decimals.
    void Initialize();
    void Clear();
    void Resize(int cx, int cy);

    // Line 0, the track.
    void SetTrackName(const char* name);
    // The next stick line with the pen of `code`; nothing beyond 7 lines.
    void AddStickLine(int code, const char* name);
    // The named lines become the data set's track and stick lines.
    void InitStickData();
    // One position with its m_nLines - 1 sticks from u and v.
    void AddPoint(const double* x, const double* y, const double* u, const double* v, double refU, double refV);

    // The nice stick scale of the velocity unit nearest to `scale` (the
    // present one for 0 or less), with the unit and its decimals on the
    // stick legend.
    void SetStickScale(double scale);
    void EnlargeSticks();
    void ShrinkSticks();
    void ToggleLegends();

    void GetCentreAndSpan(int axis, double* centre, double* span);
    double GetStep(int axis);
    void StepForward(int axis);
    void StepBack(int axis);
    // The axis from centre - span / 2 to centre + span / 2, its numbers with
    // the decimals the span needs.
    void SetAxisCentreSpan(int axis, double centre, double span);
    void SetCentre(double x, double y);
    // Moves both axes by whole steps until the point lies inside them.
    void KeepOnScreen(double x, double y);
    // The next nice span of the distance unit; nothing at the end of the row.
    void ZoomIn();
    void ZoomOut();

    // Not released: the chart window deletes itself with the view's window.
    Plotra::IXYStickChart* m_pChart = nullptr;
    int m_nCount = 0;
    double m_dLastX = 0.0;
    double m_dLastY = 0.0;
    double m_dPrevRefU = 0.0;
    double m_dPrevRefV = 0.0;
    std::array<COLORREF, SHIP_TRACK_LINE_CODES> m_colors{};
    std::array<int, SHIP_TRACK_LINE_CODES> m_widths{};
    std::array<std::string, SHIP_TRACK_LINE_CODES> m_names;
    int m_nLines = 0;
    int m_nDistUnit = 0;
    // The frame's velocity unit.
    int* m_pVelUnit = nullptr;

private:
    Plotra::IAxis* Axis(int axis) const;
    int VelUnit() const { return m_pVelUnit ? *m_pVelUnit : 0; }
    void ResetPoints();
    void ZoomTo(double span);
    void StepStickScale(bool larger);
};

// The decimals of an axis's numbers for a span: 0 above 30, one more for
// every tenth, 6 at most.
int AxisDecimalsForSpan(double span);
