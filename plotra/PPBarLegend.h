#pragma once
// "Contour Legend": the colour-scale legend's value range (its own or the
// data's), its label sections, the colours of values below and above the
// range, and the base colours of its ramp. It edits the legend directly,
// without a cache.

#include "platform/ui/PropertyPage.h"
#include "plotra/PPControls.h"

namespace Plotra {

class CBarLegend;

class CPPBarLegend : public CPropertyPage {
public:
    explicit CPPBarLegend(CBarLegend* legend);
    ~CPPBarLegend() override;

    // Writes what the user changed since the last Apply.
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;

private:
    bool CheckPage();
    void EnableControls();
    double Scale() const;
    void ShowValue(CNumEdit& field, double value);
    // Marks the page modified, except while the fields are being filled.
    void Edited();
    void ChangeColor(CColorStatic& swatch);
    // 0 background, 1 the end colour, 2 the user's.
    int LowMode() const;
    int HighMode() const;

    CButton m_checkSame;
    CButton m_checkUseData;
    CColorsCheckListBox m_listColors;
    CNumEdit m_editMin;
    CNumEdit m_editMax;
    CNumEdit m_editSections;
    CColorStatic m_swatchLow;
    CColorStatic m_swatchHigh;
    CBarLegend* m_pLegend;
    bool m_bLoading = false;
};

} // namespace Plotra
