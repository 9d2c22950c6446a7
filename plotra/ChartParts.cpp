/*
 * Makes each standard component with plain new and hands the bare pointer to the caller; nothing
 * here keeps or deletes it.
 */
#include "plotra/ChartParts.h"

namespace Plotra {

CPlotArea* IComponentFactory::CreatePlotArea(CBaseChart* chart, UINT nameId) { return new CPlotArea(chart, nameId); }

CAxisValuesText* IComponentFactory::CreateAxisValuesText(CBaseChart* chart, UINT nameId, int position, int orientation,
                                                         int dataSet)
{
    // Position, orientation and data set are all ints and change order here, so a mix-up would
    // compile unnoticed.
    return new CAxisValuesText(orientation, dataSet, chart, nameId, position);
}

CTextComponent* IComponentFactory::CreateTextComponent(CBaseChart* chart, UINT nameId, int position)
{
    return new CTextComponent(chart, nameId, position);
}

CVerticalTextComponent* IComponentFactory::CreateVerticalTextComponent(CBaseChart* chart, UINT nameId, int position)
{
    return new CVerticalTextComponent(chart, nameId, position);
}

} // namespace Plotra
