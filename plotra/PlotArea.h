#pragma once
// The first component of every chart: the rectangle the data are drawn in.
// It owns the chart's axes, takes the page first in every layout pass and
// shrinks by what the strips around it overhang, keeps the aspect ratio
// when asked, draws its background, grid or tick marks, origin lines and
// frame, turns data values into pixels for the chart kinds, and tells the
// host's windows when the user moved the ranges.

#include "plotra/Axis.h"
#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/Interfaces.h"

#include <memory>
#include <span>

namespace Plotra {

// Aspect methods.
constexpr int ASPECT_NONE = 0;
constexpr int ASPECT_RANGE_TO_RECT = 1; // "Size Range To Rect"
constexpr int ASPECT_RECT_TO_RANGE = 2; // "Size Rect To Range"

// Pixel coordinates beyond this do not reach the device: the XY charts scale
// them back toward the device origin, the contour cuts its lines there.
constexpr double kPixelLimit = 32000.0;

class CPlotArea : public CComponentData, public IPlotArea, public _IComponent {
public:
    // Makes the axes of data set 0.
    CPlotArea(CBaseChart* chart, UINT nameId);
    ~CPlotArea() override;

    // Null when absent.
    virtual CAxis* GetAxisObject(int orientation, int dataSet);
    // An axis changed its shown range, ticks, direction or origin.
    virtual void OnAxisChanged(int orientation, int dataSet);
    // Repaints the plot (data sets after a change).
    virtual void InvalidatePlot(int dataSet);
    // A remembered zoom of every data set's axes to a pixel rectangle.
    virtual void ZoomToRect(const RECT* pixels);
    // WM_AXIS_RANGE_CHANGED to the notify windows of data set 0's axes,
    // once to a window that is both.
    virtual void NotifyRangeChanged();
    // Makes the X and Y axes of `dataSet` (again).
    void CreateAxes(int dataSet);

    // Value pairs of `dataSet` to pixels; a point beyond the 16-bit range
    // is scaled back toward the device origin unless it is the bad value.
    void ValuesToPixels(int dataSet, const double* x, const double* y, POINT* out, int count);
    // The same for pairs held x then y one after the other.
    void PointsToPixels(int dataSet, std::span<const double> xy, POINT* out);

    // CComponentData (also IPlotArea's): repaints the plot.
    void SetBackgroundColor(COLORREF color) override;

    // IPlotArea
    bool IsGridVisible() override { return m_bGrid; }
    int GetGridStyle() override { return m_nGridStyle; }
    bool IsKeepAspect() override { return m_nAspectMethod == ASPECT_RECT_TO_RANGE; }
    int GetAspectMethod() override { return m_nAspectMethod; }
    void SetGridColor(COLORREF color) override;
    void SetOriginLineColor(COLORREF color) override;
    void SetOriginLinesVisible(bool visible) override;
    void SetGridVisible(bool visible) override;
    void SetGridStyle(int style) override;
    void SetKeepAspect(bool keep) override;
    void SetAspectMethod(int method) override;
    IAxis* GetAxis(int orientation, int dataSet) override { return GetAxisObject(orientation, dataSet); }
    bool ZoomToData(int dataSet) override;

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override;
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CComponentData::Load;
    using CComponentData::Save;

    // -1: the button-shadow colour.
    COLORREF m_originLineColor = RGB(0, 255, 0);
    COLORREF m_gridColor = kDefaultColor;
    bool m_bOriginLines = true;
    // Full grid lines, or short tick marks at the left and bottom edges.
    bool m_bGrid = true;
    int m_nGridStyle = PS_DOT;
    int m_nAspectMethod = ASPECT_NONE;
    // [orientation][data set]; data set 1's are null with one data set.
    std::unique_ptr<CAxis> m_pAxis[2][2];

private:
    void RepaintPlot();
    // Every existing axis derives its shown range, X0, X1, Y0, Y1.
    void ApplyDisplayRanges();
};

// WM_AXIS_RANGE_CHANGED (wParam x, lParam y) sent to the X axis's window
// and to the Y axis's when that is another; to windows that exist only.
void SendAxisRangeChanged(IAxis* x, IAxis* y, HWND xWindow, HWND yWindow);

} // namespace Plotra
