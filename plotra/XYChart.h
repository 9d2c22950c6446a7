#pragma once
// The XY chart: for each of its one or two data sets the lines of the
// current series as polylines with gaps at missing values, under a line
// legend. The XY stick chart: its data sets are tracks with sticks; each
// track is drawn as a line, and at every track position one stick per
// stick line (or only the selected one), scaled by the data set's stick
// scale and explained by its stick legend. Its toolbar lengthens and
// shortens the sticks, and Up and Down choose the stick line shown.

#include "plotra/ChartInterface.h"
#include "plotra/LineLegend.h"
#include "plotra/StickLegend.h"
#include "plotra/XYChartInterfaces.h"
#include "plotra/XYData.h"

#include <string>
#include <vector>

namespace Plotra {

class CXYChart : public CChartInterface<CBaseChart, IXYChart> {
public:
    CXYChart();
    ~CXYChart() override;

    // IXYChart
    ILineLegend* GetLineLegend() override { return m_pLineLegend; }
    IXYData* GetData(int dataSet) override;
    // A change repaints the plot.
    void SetMarkLastPoint(bool mark) override;

    // The base chart's components, then every line of the data sets.
    void Draw(CDC* dc) override;
    void CreateComponents(int twoDataSets) override;
    void AddPropertyPages(std::vector<CPropertyPage*>& pages) override;
    // Data set 0's point text, then data set 1's after a blank.
    void GetTooltipText(std::string& text, POINT point) override;

    CLineLegend* GetLineLegendObject() const { return m_pLineLegend; }
    CXYData* GetDataObject(int dataSet) const { return dataSet == 0 || dataSet == 1 ? m_pData[dataSet] : nullptr; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    // The data set of `dataSet` for a chart of this kind.
    virtual CXYData* CreateData(int dataSet);
    // The lines of one data set, with `mono` pens, in its current series'
    // `pixels`.
    void DrawLines(CDC* dc, CXYData& data, const std::vector<POINT>& pixels, bool mono);

    CLineLegend* m_pLineLegend = nullptr;
    CXYData* m_pData[2] = {nullptr, nullptr};
    bool m_bMarkLastPoint = false;
};

class CXYStickChart : public CChartInterface<CXYChart, IXYStickChart> {
public:
    CXYStickChart();
    ~CXYStickChart() override;

    // IXYStickChart
    ILineLegend* GetLineLegend() override { return m_pLineLegend; }
    IStickLegend* GetStickLegend(int dataSet) override;
    IStick* GetStick(int dataSet) override;
    IStickData* GetStickData(int dataSet) override;
    void SetMarkLastPoint(bool mark) override { CXYChart::SetMarkLastPoint(mark); }

    // The tracks, then the sticks over them.
    void Draw(CDC* dc) override;
    void CreateComponents(int twoDataSets) override;
    void AddToolbarButtons() override;
    void AddPropertyPages(std::vector<CPropertyPage*>& pages) override;
    // The stick popups while data set 0 shows one stick line.
    int GetContextMenuIndex(bool toolbarVisible) override;

    CStickData* GetStickDataObject(int dataSet) const;
    CStick* GetStickObject(int dataSet) const { return dataSet == 0 || dataSet == 1 ? m_pStick[dataSet] : nullptr; }
    CStickLegend* GetStickLegendObject(int dataSet) const
    {
        return dataSet == 0 || dataSet == 1 ? m_pStickLegend[dataSet] : nullptr;
    }

    // The commands.
    void OnScaleSticksUp();
    void OnScaleSticksDown();
    void OnSelectStick();

protected:
    CXYData* CreateData(int dataSet) override;
    // Up and Down move the selected stick line of data set 0 while it has
    // stick names; every other key is the base chart's.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    CStickLegend* m_pStickLegend[2] = {nullptr, nullptr};
    CStick* m_pStick[2] = {nullptr, nullptr};

private:
    void DrawSticks(CDC* dc, CStickData& data, bool mono);
};

} // namespace Plotra
