#pragma once
// The standard components of every chart as the base chart uses them: the
// plot area with its axes, the axes' values texts, the axis labels and the
// title. They are made through one factory, so that the library's own
// components and a test's fakes plug in alike; until a factory is set,
// no chart can be created.

#include "plotra/Component.h"
#include "plotra/Interfaces.h"

namespace Plotra {

class CAxis : public IAxis {
public:
    virtual ~CAxis() = default;
    // Client pixels along this axis to the values shown there.
    virtual void PixelsToValues(const int* pixels, double* values, int count) = 0;
};

class CPlotArea : public IPlotArea, public _IComponent {
public:
    virtual CAxis* GetAxisObject(int orientation, int dataSet) = 0;
    // An axis changed its shown range, ticks, direction or origin.
    virtual void OnAxisChanged(int orientation, int dataSet) = 0;
    virtual void InvalidatePlot(int dataSet) = 0;
    // A remembered zoom of every data set's axes to a pixel rectangle.
    virtual void ZoomToRect(const RECT* pixels) = 0;
    // WM_AXIS_RANGE_CHANGED to the notify windows of data set 0's axes.
    virtual void NotifyRangeChanged() = 0;
    // Makes the X and Y axes of `dataSet` (again).
    virtual void CreateAxes(int dataSet) = 0;
    // The plot rectangle of the last layout.
    virtual const RECT* GetRect() = 0;
};

class CAxisValuesText : public IAxisValuesText, public _IComponent {};

class CTextComponent : public ITextComponent, public _IComponent {};

// Written at 90 degrees, reading upward.
class CVerticalTextComponent : public CTextComponent {};

class IComponentFactory {
public:
    virtual ~IComponentFactory() = default;
    // The plot area with the axes of data set 0.
    virtual CPlotArea* CreatePlotArea(CBaseChart* chart, UINT nameId) = 0;
    virtual CAxisValuesText* CreateAxisValuesText(CBaseChart* chart, UINT nameId, int position, int orientation,
                                                  int dataSet) = 0;
    virtual CTextComponent* CreateTextComponent(CBaseChart* chart, UINT nameId, int position) = 0;
    virtual CVerticalTextComponent* CreateVerticalTextComponent(CBaseChart* chart, UINT nameId, int position) = 0;
};

// The factory charts are made with (not owned); null for none. Returns the
// one it replaces.
IComponentFactory* SetComponentFactory(IComponentFactory* factory);
IComponentFactory* GetComponentFactory();

} // namespace Plotra
