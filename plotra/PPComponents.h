#pragma once
// The font pages over a chart's components: the axis labels (and, alone,
// the title), the axis tick values, the line legend and the stick legends. Each shows one of
// its components at a time, chosen in the Item list, and writes back on
// Apply only the components that were edited.

#include "plotra/LineLegend.h"
#include "plotra/LineListBox.h"
#include "plotra/PPControls.h"
#include "plotra/PPFont.h"
#include "plotra/StickLegend.h"

#include <string>
#include <vector>

namespace Plotra {

class CAxisValuesText;
class CTextComponent;

// A text component's font and visibility.
class CPPTextComponentCache : public CPPFontCache {
public:
    explicit CPPTextComponentCache(CTextComponent* component);
    void Apply() override;

    bool m_bVisible;
    CTextComponent* m_pComponent;
};

// "Axis Labels", or with one component the page of that component alone,
// captioned with its name ("Title").
class CPPTextComponent : public CPPComponentPage<CPPTextComponentCache> {
public:
    explicit CPPTextComponent(const std::vector<CTextComponent*>& components);

protected:
    void LoadControls() override;
    void SaveControls() override;
    void SetSampleFont(CFont* font) override { SetSampleControlFont(font); }
    bool IsItemListEnabled() const override { return m_caches.size() != 1; }
};

// A values text's font, visibility and decimals.
class CPPAxisValuesTextCache : public CPPFontCache {
public:
    explicit CPPAxisValuesTextCache(CAxisValuesText* component);
    void Apply() override;

    bool m_bVisible;
    int m_nPrecision;
    CAxisValuesText* m_pComponent;
};

// "Axis Values": font, visibility and precision, with the axis's ends as
// the sample.
class CPPAxisValuesText : public CPPComponentPage<CPPAxisValuesTextCache> {
public:
    explicit CPPAxisValuesText(const std::vector<CAxisValuesText*>& components);

protected:
    void FillLists() override;
    void LoadControls() override;
    void SaveControls() override;
    void SetSampleFont(CFont* font) override { SetSampleControlFont(font); }
    bool CheckPage() override;

private:
    void UpdateSampleText();

    CComboBox m_listPrecision;
    bool m_bPrecisionEdited = false;
};

// A line legend's font, visibility and the pens of the lines it lists,
// each with the place of the pen it came from.
class CPPLineLegendCache : public CPPFontCache {
public:
    explicit CPPLineLegendCache(CLineLegend* legend);
    // Writes exactly the listed pens back, then has the chart relaid out.
    void Apply() override;

    bool m_bVisible;
    std::vector<std::string> m_names;
    std::vector<COLORREF> m_colors;
    std::vector<int> m_widths;
    std::vector<int> m_styles;
    std::vector<LinePenRef> m_origins;
    CLineLegend* m_pLegend;
};

// "Line Legend": font and visibility, and each line's colour and width.
class CPPLineLegend : public CPPComponentPage<CPPLineLegendCache> {
public:
    explicit CPPLineLegend(const std::vector<CLineLegend*>& legends);

protected:
    BOOL OnInitDialog() override;
    void FillLists() override;
    void LoadControls() override;
    void SaveControls() override;
    bool IsItemListEnabled() const override { return m_caches.size() != 1; }

private:
    void SelectWidthOfLine();
    void OnWidthChanged();
    void OnChangeColor();

    CLineListBox m_listLines;
    CComboBox m_listWidth;
};

// A stick legend's font, visibility and decimals, and the magnitude of its
// data set's stick scale.
class CPPStickLegendCache : public CPPFontCache {
public:
    explicit CPPStickLegendCache(CStickLegend* legend);
    void Apply() override;

    bool m_bVisible;
    double m_dMagnitude;
    int m_nPrecision;
    // Which of the values the user gave (the others stay the legend's).
    bool m_bMagnitudeEdited = false;
    bool m_bPrecisionEdited = false;
    CStickLegend* m_pLegend;
    IStick* m_pStick;
};

// "Stick Legend": font, visibility, precision and the stick scale's
// magnitude, with the legend's magnitude text as the sample.
class CPPStickLegend : public CPPComponentPage<CPPStickLegendCache> {
public:
    explicit CPPStickLegend(const std::vector<CStickLegend*>& legends);

protected:
    BOOL OnInitDialog() override;
    void FillLists() override;
    void LoadControls() override;
    void SaveControls() override;
    void SetSampleFont(CFont* font) override { SetSampleControlFont(font); }
    bool CheckPage() override;

private:
    // The legend's display multiplier; 0 is taken as 1.
    double Scale() const;
    void UpdateSampleText();
    void OnEdited(bool& edited);

    CComboBox m_listPrecision;
    CNumEdit m_editMagnitude;
    bool m_bMagnitudeEdited = false;
    bool m_bPrecisionEdited = false;
};

} // namespace Plotra
