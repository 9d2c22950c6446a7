#pragma once
// The stick scale of one data set of an XY stick chart, which turns a stick
// vector (u, v) into a pixel offset, and its legend: a strip beside the
// plot with a reference stick exactly as long as a stick whose magnitude
// equals the scale, followed by that magnitude and the unit text.

#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/DataParts.h"
#include "plotra/Resource.h"
#include "plotra/XYChartInterfaces.h"

#include <string>

namespace Plotra {

class CLineLegend;
class CPlotArea;
class CStickLegend;

// The longest pixel offset a stick is given, so that drawing coordinates
// stay in the range the device accepts.
constexpr double kMaxStickPixels = 32000.0;

class CStick : public IStick {
public:
    // The plot area outlives the stick.
    CStick(int dataSet, CPlotArea* plotArea);
    virtual ~CStick() = default;

    // IStick
    double GetScale() override { return m_dScale; }
    void SetScale(double scale) override;
    void ScaleBy(double factor) override;

    // A quarter of the plot rectangle of the last layout, down (vertical)
    // or across, truncated.
    int GetQuarterPlotSize(bool vertical) const;
    // The offset of a stick: a quarter plot size per scale along both
    // components (the legend's orientation picks the quarter), the longer
    // component cut to 32000 pixels keeping the direction, truncated.
    void StickToPixels(double u, double v, POINT* out) const;
    // The stick block; a loaded scale must be one SetScale takes, else the
    // load fails and the scale stays.
    bool Load(IStream* stream);
    bool Save(IStream* stream);

    int m_nDataSet;
    CPlotArea* m_pPlotArea;
    // Set by the legend's constructor.
    CStickLegend* m_pLegend = nullptr;
    double m_dScale = 500.0;
};

class CStickLegend : public CTextComponentData, public IStickLegend, public _IStickLegend, public _IComponent {
public:
    // 8 point Arial, upward unless `position` is a horizontal strip. The
    // stick and the line legend outlive the legend; the stick is told
    // about it here.
    CStickLegend(CBaseChart* chart, CStick* stick, CLineLegend* lineLegend, UINT nameId, int position);

    // IStickLegend and CTextComponentData
    bool IsVisible() override { return m_bVisible; }
    COLORREF GetBackgroundColor() override { return m_bkColor; }
    int GetPrecision() override;
    double GetScale() override { return m_dScale; }
    void SetVisible(bool visible) override { CTextComponentData::SetVisible(visible); }
    void SetBackgroundColor(COLORREF color) override { CComponentData::SetBackgroundColor(color); }
    void SetUnits(const char* text, COLORREF color) override;
    void SetPrecision(int digits) override;
    void SetScale(double multiplier) override;
    CChartFont* GetFont() override { return &m_font; }

    // _IStickLegend: the multiplier times `value` with `precision` decimals
    // (the legend's own outside 0 to 9), a blank and the units.
    std::string& FormatMagnitude(double value, std::string& out, int precision) override;

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    // The text data block, then the stick's; format, units and multiplier
    // are not kept.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CTextComponentData::Load;
    using CTextComponentData::Save;

    bool IsVertical() const { return (m_nPosition & POSITION_HORIZONTAL) == 0; }
    void RepaintLegend();

    CStick* m_pStick;
    CLineLegend* m_pLineLegend;
    std::string m_strFormat = "%.1f";
    std::string m_strUnits;
    COLORREF m_unitsColor = RGB(0, 0, 128);
    double m_dScale = 1.0;
};

} // namespace Plotra
