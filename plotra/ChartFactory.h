#pragma once
// How every factory export makes its chart: a child window of the host's
// `parent` at `rect` (in the parent's client coordinates) with control id
// `id`, made under the library's module. On failure the chart is already
// gone (its window deleted it) and null comes back.

#include "platform/ui/Wnd.h"
#include "plotra/PlotraApp.h"

namespace Plotra {

template <class Chart>
Chart* CreateChart(const RECT* rect, HWND parent, UINT id, int twoDataSets)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CWnd* parentWnd = CWnd::FromHandle(parent);
    if (!rect || !parentWnd)
        return nullptr;
    // Deleted by its own window from here on, also when creation fails.
    auto* chart = new Chart;
    int dataSets = twoDataSets;
    if (!chart->CreateEx(0, "PlotraChart", "", WS_CHILD | WS_VISIBLE, *rect, parentWnd, id, &dataSets))
        return nullptr;
    return chart;
}

} // namespace Plotra
