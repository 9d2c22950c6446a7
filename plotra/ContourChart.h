#pragma once
// The contour chart: a base chart of one data set whose data is a rolling
// sequence of profiles, each painted as a column of cells coloured by the
// colour-scale legend, bad bins left unpainted. With more profiles or bins
// than pixels it thins them out to one column and one row per pixel, so a
// repaint costs at most one fill per pixel of the plot. In its back buffer
// it keeps the picture of its components (axes, texts, legends) while only
// the cells change, and writes the cells row by row from colour entries
// each profile maps once. The tooltip names the position, the bin and the
// value under the mouse. The data's line overlays are drawn over the cells
// with the pens of the line legend.

#include "plotra/BarLegend.h"
#include "plotra/ChartKind.h"
#include "plotra/ContourData.h"
#include "plotra/ContourInterfaces.h"
#include "plotra/LineLegend.h"

#include <memory>
#include <string>
#include <vector>

namespace Plotra {

class FrameUnderPlot;

class CContourChart : public CChartKind<IContourChart> {
public:
    CContourChart();
    // Deletes the legends, then the data.
    ~CContourChart() override;

    // IContourChart
    IBarLegend* GetBarLegend() override { return m_pBarLegend; }
    ILineLegend* GetLineLegend() override { return m_pLineLegend; }
    IContourData* GetData() override { return m_pData; }

    // CBaseChart
    IData* GetData(int dataSet) override;
    void Draw(CDC* dc) override;
    void CreateComponents(int twoDataSets) override;
    // The line legend's page.
    void AddPropertyPages(std::vector<CPropertyPage*>& pages) override;
    void GetTooltipText(std::string& text, POINT point) override;

    // The tooltip's text for a point in data values: the profile's
    // position, the bin's centre and its value; empty outside the data.
    void GetPointText(std::string& text, double x, double y);

    // _IWnd: a component that asks for a repaint has changed what the
    // frame shows.
    void InvalidateLayout() override;
    void InvalidateRect(const RECT* rect) override;
    // The data's repaint: the cells change, the frame stays.
    void RepaintCells();

    CBarLegend* GetBarLegendObject() const { return m_pBarLegend; }
    CLineLegend* GetLineLegendObject() const { return m_pLineLegend; }
    CContourData* GetDataObject() const { return m_pData; }

protected:
    // The data first, so that the components made by the base find it.
    int OnCreate(LPCREATESTRUCT cs) override;

    CBarLegend* m_pBarLegend = nullptr;
    CLineLegend* m_pLineLegend = nullptr;
    CContourData* m_pData = nullptr;

private:
    struct Frame;

    // What a column keeps for the line overlays: its pixel edges, its
    // profile's position and line values.
    struct LineColumn {
        int left = 0;
        int right = 0;
        double x = 0.0;
        const std::vector<double>* lines = nullptr;
    };

    // On a 32-bit back buffer of the window's size: the components copied
    // from the kept frame, drawn into it first when anything but the cells
    // changed since, and the clip left on the plot as the base leaves it.
    // What the frame holds inside the plot's clip is left to `under`, for
    // the cells to write each pixel once. False, with nothing drawn, on any
    // other context.
    bool DrawFromFrame(CDC* dc, FrameUnderPlot& under);
    void DrawCells(CDC* dc, ContourBrushSet& brushes, const RECT& plot, FrameUnderPlot& under,
                   std::vector<LineColumn>& lineColumns);
    void DrawLines(CDC* dc, bool monochrome, const std::vector<LineColumn>& columns);
    // The name of an axis (or of the values, the title): its text when it
    // is visible and not empty, else `fallback`.
    static std::string NameOf(ITextComponent* text, UINT fallback);

    std::unique_ptr<Frame> m_pFrame;
    bool m_bFrameStale = true;
};

} // namespace Plotra
