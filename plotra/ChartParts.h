#pragma once
// The standard components of every chart as the base chart makes them: the
// plot area with its axes, the axes' values texts, the axis labels and the
// title. They are made through one factory, so that a test can stand in
// for it; the library's own is the factory from the start.

#include "plotra/Axis.h"
#include "plotra/AxisValuesText.h"
#include "plotra/Component.h"
#include "plotra/Interfaces.h"
#include "plotra/PlotArea.h"
#include "plotra/TextComponent.h"

namespace Plotra {

class IComponentFactory {
public:
    virtual ~IComponentFactory() = default;
    // The plot area with the axes of data set 0.
    virtual CPlotArea* CreatePlotArea(CBaseChart* chart, UINT nameId);
    virtual CAxisValuesText* CreateAxisValuesText(CBaseChart* chart, UINT nameId, int position, int orientation,
                                                  int dataSet);
    virtual CTextComponent* CreateTextComponent(CBaseChart* chart, UINT nameId, int position);
    virtual CVerticalTextComponent* CreateVerticalTextComponent(CBaseChart* chart, UINT nameId, int position);
};

// The factory charts are made with (not owned); null for none. Returns the
// one it replaces.
IComponentFactory* SetComponentFactory(IComponentFactory* factory);
IComponentFactory* GetComponentFactory();

} // namespace Plotra
