#pragma once
// What a host drives a contour chart through: the chart itself, its
// colour-scale legend and, in DataSets.h, its data. Like every interface of
// the library they count no references and are owned by the chart window.

#include "plotra/DataSets.h"
#include "plotra/Interfaces.h"

#include <vector>

namespace Plotra {

// The colour scale: maps the values of the current component to a ramp of
// colours made from up to five base colours (Blue, Cyan, Green, Yellow,
// Red), and draws itself as a bar with value labels.
class IBarLegend {
public:
    virtual IFont* GetFont() = 0;
    // The range given by the user.
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    // The data's extremes are mapped instead of the user range.
    virtual bool GetUseDataMinMax() = 0;
    virtual int GetPrecision() = 0;
    // The most label intervals.
    virtual int GetSections() = 0;
    // 0 the window colour, 1 the nearest end of the ramp, 2 the user colour.
    virtual int GetLowOutlierMode() = 0;
    virtual int GetHighOutlierMode() = 0;
    // The multiplier applied to values before they are written.
    virtual double GetScale() = 0;
    // The legend's own five flags, in base-colour order.
    virtual std::vector<bool>* GetColorSelection() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    // 0 to 9 decimals; other values are ignored.
    virtual void SetPrecision(int digits) = 0;
    // 1 to 32; other values are ignored.
    virtual void SetSections(int count) = 0;
    virtual void SetLowOutlierColor(COLORREF color) = 0;
    virtual void SetHighOutlierColor(COLORREF color) = 0;
    virtual void SetLowOutlierMode(int mode) = 0;
    virtual void SetHighOutlierMode(int mode) = 0;
    // Colours asked of the ramp, at least 7; fewer are ignored.
    virtual void SetColorCount(int count) = 0;
    // The first chosen colour closes the ramp again.
    virtual void SetSameMinMaxColor(bool same) = 0;
    // Whether anything changed.
    virtual bool SetUseDataMinMax(bool use) = 0;
    // Kept in order; whether anything changed.
    virtual bool SetRange(double min, double max) = 0;
    virtual void SetScale(double scale) = 0;
    // Five flags; a choice that leaves the ramp fewer than two colours is
    // refused and the ramp stays as it was.
    virtual void SetColorSelection(const std::vector<bool>* flags) = 0;
    // The window told of the user's range changes (WM_BAR_LEGEND_CHANGED).
    virtual void SetNotifyWindow(HWND hwnd) = 0;

protected:
    ~IBarLegend() = default;
};

// A chart of vertical profiles over X, coloured by the colour scale, with
// the line overlays of the data drawn on top; one data set.
class IContourChart : public IChart {
public:
    virtual IBarLegend* GetBarLegend() = 0;
    virtual ILineLegend* GetLineLegend() = 0;
    virtual IContourData* GetData() = 0;

protected:
    ~IContourChart() = default;
};

} // namespace Plotra
