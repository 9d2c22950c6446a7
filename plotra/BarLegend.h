#pragma once
// The contour chart's colour scale: it owns the colour table the cells are
// painted with, maps each value to one of its colours (values outside the
// range are outliers with colours of their own), and draws itself as a bar
// of the colours with value labels below it. The range it maps is the
// user's or the data's current extremes, read anew for every layout,
// drawing and brush set.

#include "platform/ui/DC.h"
#include "plotra/BarLegendBlock.h"
#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/ContourInterfaces.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Plotra {

// The base colours of the ramp, in table order: Blue, Cyan, Green, Yellow,
// Red (COLORREF is 0x00BBGGRR).
inline constexpr COLORREF kBaseColors[kBaseColorCount] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF};

// How many colours the screen shows: a palette screen 8, else 2 to the
// power of its bits per pixel (the largest int from 32 bits on). The depth
// is read from a context of the screen unless a test puts another screen in
// (none: the screen's own again).
struct ScreenColorDepth {
    bool palette = false;
    int bitsPerPixel = 32;
};
int ColorLimitOf(const ScreenColorDepth& depth);
// Gives back the depth it replaces.
std::optional<ScreenColorDepth> SetScreenColorDepth(std::optional<ScreenColorDepth> depth);

// The brushes of one drawing of the contour cells, made by the legend and
// released after the drawing. `value` is the caller's lookup argument.
struct ContourBrushSet {
    double value = 0.0;
    double min = 0.0;
    double max = 0.0;
    double range = 0.0;
    std::vector<std::unique_ptr<CBrush>> brushes;
    // Hollow on monochrome output, so that outliers stay unpainted.
    CBrush* lowBrush = nullptr;
    CBrush* highBrush = nullptr;
    // Written by the caller before the set is made.
    bool monochrome = false;
    std::unique_ptr<CBrush> ownedLow;
    std::unique_ptr<CBrush> ownedHigh;
};

class CBarLegend : public CTextComponentData, public IBarLegend, public _IComponent {
public:
    // 8 point Arial; the data gives the extremes when they are used.
    CBarLegend(CBaseChart* chart, UINT nameId, int position, IContourData* data);
    ~CBarLegend() override = default;

    // IBarLegend and CTextComponentData
    CChartFont* GetFont() override { return &m_font; }
    double GetMin() override { return m_dMin; }
    double GetMax() override { return m_dMax; }
    bool GetUseDataMinMax() override { return m_bUseDataMinMax; }
    int GetPrecision() override;
    int GetSections() override { return m_nSections; }
    int GetLowOutlierMode() override { return m_nLowMode; }
    int GetHighOutlierMode() override { return m_nHighMode; }
    double GetScale() override { return m_dScale; }
    std::vector<bool>* GetColorSelection() override { return &m_colorSelection; }
    void SetVisible(bool visible) override { CTextComponentData::SetVisible(visible); }
    void SetBackgroundColor(COLORREF color) override { CComponentData::SetBackgroundColor(color); }
    void SetPrecision(int digits) override;
    void SetSections(int count) override;
    void SetLowOutlierColor(COLORREF color) override;
    void SetHighOutlierColor(COLORREF color) override;
    void SetLowOutlierMode(int mode) override;
    void SetHighOutlierMode(int mode) override;
    void SetColorCount(int count) override;
    void SetSameMinMaxColor(bool same) override;
    bool SetUseDataMinMax(bool use) override;
    bool SetRange(double min, double max) override;
    void SetScale(double scale) override;
    void SetColorSelection(const std::vector<bool>* flags) override;
    void SetNotifyWindow(HWND hwnd) override { m_hNotifyWnd = hwnd; }

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    // The "Contour Legend" page.
    CPropertyPage* CreatePropertyPage() override;
    // The text data block, then the legend's own.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CTextComponentData::Load;
    using CTextComponentData::Save;

    // For the chart's drawing.
    void MakeBrushSet(ContourBrushSet* set);
    void ReleaseBrushSet(ContourBrushSet* set);
    // The entries of a brush set: the table's 0 to n - 1, then these.
    static constexpr int kLowEntry = 0;
    static constexpr int kHighEntry = 1;
    static constexpr int kHollowEntry = 2; // a value that is no number
    static constexpr int kExtraEntries = 3;
    // What maps a value to an entry: the displayed range and the table's
    // size. Two maps that compare equal map every value alike.
    struct EntryMap {
        double min = 0.0;
        double max = 0.0;
        double range = 0.0;
        int entries = 0;
        bool operator==(const EntryMap&) const = default;
    };
    static EntryMap EntryMapOf(const ContourBrushSet* set)
    {
        return EntryMap{set->min, set->max, set->range, static_cast<int>(set->brushes.size())};
    }
    // The entry of `v` under `map`.
    static int GetEntryForValue(const EntryMap& map, double v)
    {
        const int n = map.entries;
        if (v < map.min)
            return n + kLowEntry;
        if (v > map.max)
            return n + kHighEntry;
        if (n == 0 || !(v == v))
            return n + kHollowEntry;
        if (map.range == 0.0)
            return 0;
        // Inside the range the index lies from 0 to n; n (the maximum) is
        // the last entry. A range that is no number maps nothing past the
        // ends.
        const double index = (v - map.min) * n / map.range;
        return index >= 0.0 && index < n ? static_cast<int>(index) : index >= n ? n - 1 : 0;
    }
    // The entry of set->value.
    static int GetEntryForValue(const ContourBrushSet* set) { return GetEntryForValue(EntryMapOf(set), set->value); }
    static CBrush* GetEntryBrush(const ContourBrushSet* set, int entry)
    {
        const int n = static_cast<int>(set->brushes.size());
        if (entry >= 0 && entry < n)
            return set->brushes[static_cast<size_t>(entry)].get();
        if (entry == n + kLowEntry)
            return set->lowBrush;
        if (entry == n + kHighEntry)
            return set->highBrush;
        return HollowBrush();
    }
    // The brush of set->value; the hollow brush for a value that is no
    // number.
    CBrush* GetBrushForValue(const ContourBrushSet* set) const { return GetEntryBrush(set, GetEntryForValue(set)); }
    static CBrush* HollowBrush();
    // The label of v: the format applied to v times the multiplier.
    void FormatValue(double v, std::string& out) const;
    // WM_BAR_LEGEND_CHANGED to the notify window, when there is one.
    void PostChanged();

    // The range shown: the data's extremes or the user's range.
    void GetDisplayedRange(double& lo, double& hi);
    int GetColorTableSize() const { return m_nColors; }
    const std::vector<COLORREF>& GetColorTable() const { return m_colors; }
    const std::vector<COLORREF>& GetGrayTable() const { return m_grays; }

    IContourData* m_pData;
    HWND m_hNotifyWnd = nullptr;
    std::vector<bool> m_colorSelection = std::vector<bool>(kBaseColorCount, true);
    int m_nColors = 0;
    int m_nColorCount = 64;
    bool m_bSameMinMaxColor = false;
    COLORREF m_lowColor = 0;
    COLORREF m_highColor = 0xC0C0C0;
    int m_nLowMode = 1;
    int m_nHighMode = 1;
    bool m_bUseDataMinMax = true;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    std::string m_strFormat = "%.0f";
    double m_dScale = 1.0;
    int m_nSections = 4;

private:
    // Builds the table from the selection, the count asked for and the
    // screen; false, with the table kept, when the selection gives the ramp
    // fewer than two colours.
    bool BuildColorRamp(const std::vector<bool>& selection, bool sameMinMaxColor);
    void RepaintPlotAndLegend();
    // The colour of an outlier mode: the user's, the table's end, or the
    // window colour.
    COLORREF OutlierColor(int mode, COLORREF user, bool low) const;

    std::vector<COLORREF> m_colors;
    std::vector<COLORREF> m_grays;
};

} // namespace Plotra
