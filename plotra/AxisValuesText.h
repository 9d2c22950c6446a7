#pragma once
// The tick values of one axis, written beside the plot area at every major
// tick, both ends included, each value times a display multiplier in a
// "%.Nf" format (numbers in the "C" locale, whatever the user's).

#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/Interfaces.h"

#include <string>

namespace Plotra {

class CAxis;

class CAxisValuesText : public CTextComponentData, public IAxisValuesText, public _IComponent {
public:
    // 8 point Arial, no decimals, multiplier 1.
    CAxisValuesText(int orientation, int dataSet, CBaseChart* chart, UINT nameId, int position);

    // IAxisValuesText and CTextComponentData
    void SetVisible(bool visible) override { CTextComponentData::SetVisible(visible); }
    void SetBackgroundColor(COLORREF color) override { CComponentData::SetBackgroundColor(color); }
    // 0 to 9 decimals relayout; any other number is ignored.
    void SetPrecision(int digits) override;
    // A new multiplier repaints, or relayouts when the labels change size.
    void SetScale(double scale) override;
    bool IsVisible() override { return m_bVisible; }
    COLORREF GetBackgroundColor() override { return m_bkColor; }
    int GetPrecision() override;
    double GetScale() override { return m_dScale; }
    CChartFont* GetFont() override { return &m_font; }

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    // The text data block and the format; the multiplier is not kept.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CTextComponentData::Load;
    using CTextComponentData::Save;

    // The size of the wider of the first and the last tick's label, in
    // this component's font on `dc`; 0, 0 without ticks.
    void MeasureLabels(CDC* dc, SIZE* out);
    // The label of `value`.
    void FormatValue(double value, std::string& text) const;
    // After a change of the axis: a relayout when the widest label changed
    // its size, else a repaint of the strip.
    void Refresh();

    const std::string& GetFormat() const { return m_strFormat; }

    int m_nOrientation;
    int m_nDataSet;
    std::string m_strFormat = "%.0f";
    // The label size of the last layout.
    SIZE m_sizeLabel{};
    double m_dScale = 1.0;

private:
    CAxis* Axis() const;
};

} // namespace Plotra
