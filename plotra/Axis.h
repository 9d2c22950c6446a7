#pragma once
// One axis of a chart: the X or the Y axis of data set 0 or 1. It keeps the
// range asked for and the range shown (which the plot area's aspect rule
// may widen), maps values to pixels of the plot rectangle and back, caches
// the pixels and values of its ticks for the current plot rectangle, and
// remembers up to four earlier ranges for zooming back.

#include "platform/Stream.h"
#include "platform/Types.h"
#include "plotra/Interfaces.h"

#include <deque>
#include <vector>

namespace Plotra {

class CBaseChart;
class CPlotArea;

class CAxis : public IAxis {
public:
    // Shows the range 0 to 100 from the start.
    CAxis(int orientation, int dataSet, CBaseChart* chart, CPlotArea* plotArea);
    virtual ~CAxis() = default;
    CAxis(const CAxis&) = delete;
    CAxis& operator=(const CAxis&) = delete;

    int GetOrientation() override { return m_nOrientation; }
    int GetDataSet() override { return m_nDataSet; }
    double GetMin() override { return m_dMin; }
    double GetMax() override { return m_dMax; }
    double GetOrigin() override { return m_dOrigin; }
    int GetSections() override { return m_nSections; }
    int GetMinorTicks() override { return m_nMinorTicks; }
    bool IsNormalDirection() override { return m_nDirection == NormalDirection(); }
    bool IsReversible() override { return m_bReversible; }
    bool SetRange(double min, double max, bool remember) override;
    bool SetNiceRange(double min, double max, bool remember) override;
    bool SetRangeOriented(double a, double b) override;
    bool SetMin(double value) override { return SetRange(value, m_dMax, false); }
    bool SetMax(double value) override { return SetRange(m_dMin, value, false); }
    void Zoom(double factor) override;
    void Scroll(double fraction) override;
    void SetOrigin(double origin) override;
    // Any number: with fewer than 1 there are no ticks.
    void SetSections(int sections) override;
    void SetMinorTicks(int ticks) override;
    bool SetNormalDirection(bool normal) override;
    void SetReversible(bool reversible) override { m_bReversible = reversible; }
    void SetNotifyWindow(HWND hwnd) override { m_hNotifyWnd = hwnd; }
    bool HasZoomHistory() override { return !m_minHistory.empty(); }
    void ZoomBack() override;
    HWND GetNotifyWindow() override { return m_hNotifyWnd; }
    // The axis block; loaded values are taken as they are (the next layout
    // derives the range shown), the history is left alone.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;

    // Derives the range shown from the range asked for, by the plot
    // area's aspect method.
    void ApplyDisplayRange();
    void SetDisplayRange(double lo, double hi);
    double GetDisplayMin() const { return m_dDisplayMin; }
    double GetDisplayMax() const { return m_dDisplayMax; }
    // Shown maximum less minimum, or 1 when they are equal.
    double GetDisplayWidth() const;
    int GetDirection() const { return m_nDirection; }

    // The ticks for the current plot rectangle: sections + 1 major ticks
    // from the start edge to the far one, minor ticks + 1 minor ones.
    const std::vector<int>& GetMajorTickPixels();
    const std::vector<double>& GetMajorTickValues();
    const std::vector<int>& GetMinorTickPixels();

    // start + (value - anchor) x length x direction / width + 0.5, the
    // anchor being the value shown at the start pixel.
    double ValueToPixel(double value, double width);
    void ValuesToPixels(const double* values, int* pixels, int count);
    void PixelsToValues(const int* pixels, double* values, int count);

    // A pixel coordinate as an int, truncated toward zero and held inside
    // the int range (NaN gives 0).
    static int TruncatePixel(double pixel);

private:
    int NormalDirection() const { return m_nOrientation == 0 ? 1 : -1; }
    // The plot rectangle's start pixel and length along this axis.
    void Extent(int& start, int& length);
    double Anchor() const { return m_nDirection > 0 ? m_dDisplayMin : m_dDisplayMax; }
    void MarkTicksStale();
    void RecalcTicks();
    void EnsureTicks();
    // Tells the plot area and the values text that something changed.
    void Notice();

    int m_nOrientation;
    int m_nDataSet;
    CBaseChart* m_pChart;
    CPlotArea* m_pPlotArea;
    HWND m_hNotifyWnd = nullptr;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dOrigin = 50.0;
    double m_dDisplayMin = -1.0;
    double m_dDisplayMax = -1.0;
    // Oldest first, at most four each, always as long as each other.
    std::deque<double> m_minHistory;
    std::deque<double> m_maxHistory;
    int m_nSections = 4;
    // Over the whole axis, not per section.
    int m_nMinorTicks = 8;
    int m_nDirection;
    bool m_bReversible = true;
    std::vector<int> m_majorPixels;
    std::vector<int> m_minorPixels;
    std::vector<double> m_majorValues;
    // The plot rectangle the ticks hold for; left INT_MIN marks them stale.
    RECT m_rcTickCache;
};

} // namespace Plotra
