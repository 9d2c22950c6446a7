#pragma once
// The host's view of the XY chart and the XY stick chart: the line legend,
// the data sets, and per stick data set its stick scale and stick legend.
// Like every interface of the library, none counts references; the chart
// deletes them with itself.

#include "platform/Types.h"
#include "plotra/DataSets.h"
#include "plotra/Interfaces.h"

namespace Plotra {

// The scale of one data set's sticks: a stick whose magnitude equals the
// scale is drawn a quarter of the plot height long.
class IStick {
public:
    virtual double GetScale() = 0;
    // Zero, infinite and not-a-number scales are refused, and so is the
    // scale in force; a change repaints the plot and the stick legend.
    virtual void SetScale(double scale) = 0;
    // SetScale(scale x factor); a factor of 0 is ignored.
    virtual void ScaleBy(double factor) = 0;

protected:
    ~IStick() = default;
};

// The reference stick beside the plot, with the magnitude it stands for.
class IStickLegend {
public:
    virtual bool IsVisible() = 0;
    virtual COLORREF GetBackgroundColor() = 0;
    virtual int GetPrecision() = 0;
    // The display multiplier of the magnitudes shown.
    virtual double GetScale() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    // The unit text and the colour of a reference stick without a stick pen.
    virtual void SetUnits(const char* text, COLORREF color) = 0;
    // 0 to 9 decimals; any other number is ignored.
    virtual void SetPrecision(int digits) = 0;
    virtual void SetScale(double multiplier) = 0;
    virtual IFont* GetFont() = 0;

protected:
    ~IStickLegend() = default;
};

class IXYChart : public IChart {
public:
    virtual ILineLegend* GetLineLegend() = 0;
    // Data set 0 or 1; null for an absent second set.
    virtual IXYData* GetData(int dataSet) = 0;
    // A 9 x 9 square around the last point drawn of every line.
    virtual void SetMarkLastPoint(bool mark) = 0;

protected:
    ~IXYChart() = default;
};

// Data set 0 or 1 for every getter; null when absent.
class IXYStickChart : public IChart {
public:
    virtual ILineLegend* GetLineLegend() = 0;
    virtual IStickLegend* GetStickLegend(int dataSet) = 0;
    virtual IStick* GetStick(int dataSet) = 0;
    virtual IStickData* GetStickData(int dataSet) = 0;
    // Marks the last track point drawn.
    virtual void SetMarkLastPoint(bool mark) = 0;

protected:
    ~IXYStickChart() = default;
};

} // namespace Plotra
