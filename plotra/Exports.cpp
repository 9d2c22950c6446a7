/*
 * Makes the library's chart and table windows for a host, and adds a range helper and a printing
 * switch. The factories all go through the CreateChart template and differ only in the window
 * class and the last argument, which passes on the data set choice or is 0. The range helper works
 * on its arguments alone, while the printing switch sets a flag on the application object.
 */
#include "plotra/Exports.h"

#include "plotra/ChartFactory.h"
#include "plotra/ContourChart.h"
#include "plotra/NiceScale.h"
#include "plotra/XYChart.h"
#include "plotra/PlotraApp.h"
#include "plotra/Tabular.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

extern "C" Plotra::IContourChart* CreateContourChart(const RECT* rect, HWND parent, UINT id)
{
    return Plotra::CreateChart<Plotra::CContourChart>(rect, parent, id, 0);
}

extern "C" Plotra::ITabularWnd* CreateTabularWnd(const RECT* rect, HWND parent, UINT id)
{
    // The window reads no creation parameter; a failed creation has deleted it.
    return Plotra::CreateChart<Plotra::CTabular>(rect, parent, id, 0);
}

extern "C" Plotra::IXYChart* CreateXYChart(const RECT* rect, HWND parent, UINT id, int twoDataSets)
{
    return Plotra::CreateChart<Plotra::CXYChart>(rect, parent, id, twoDataSets);
}

extern "C" Plotra::IXYStickChart* CreateXYStickChart(const RECT* rect, HWND parent, UINT id, int twoDataSets)
{
    return Plotra::CreateChart<Plotra::CXYStickChart>(rect, parent, id, twoDataSets);
}

extern "C" void GetBestMinMaxGrid(double scale, double* min, double* max, double* step, int* sections)
{
    if (*min == *max) {
        *step = 1.0;
        return;
    }
    if (*min > *max)
        std::swap(*min, *max);
    double low = *min * scale;
    double high = *max * scale;
    // A negative scale turns the pair over; its step is still that of the
    // range's width.
    const double nice = Plotra::NiceStep(std::fabs(high - low));
    // With scale 1, a range of 0.3 to 9.7 and a step of 2, low becomes 0, high becomes 10 and the
    // count is 5.
    low = std::floor(low / nice) * nice;
    high = std::ceil(high / nice) * nice;
    const double count = std::trunc((high - low) / nice);
    // Converting a double outside the int range is undefined, so such a count leaves *sections as
    // it was.
    if (sections && std::isfinite(count) && std::fabs(count) <= static_cast<double>(INT_MAX))
        *sections = static_cast<int>(count);
    *min = low / scale;
    *max = high / scale;
    *step = nice;
}

extern "C" void SetColorsForPrinting()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    PlotraApp().m_bBlackAndWhitePrint = false;
}
