#pragma once
// The lines of a chart: per data set (0 or 1) its track lines (kind 0) and
// its stick lines (kind 1), each a name and a pen (colour, width 0 to 9,
// style). The data sets fill it, the chart draws its lines with its pens,
// and it draws itself as one centred row of line samples, each followed by
// its line's name, kept within the chart's sides like a title. A line of
// width 0 is hidden from both. The stick lines of a data set that shows one
// stick at a time share one pen, entry 0.

#include "plotra/Component.h"
#include "plotra/ComponentData.h"
#include "plotra/DataParts.h"
#include "plotra/Interfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Plotra {

// Where a listed line's pen lies: its kind, data set and index in that
// list (entry 0 for the shared pen of stick lines shown one at a time).
struct LinePenRef {
    int kind = 0;
    int dataSet = 0;
    size_t index = 0;
};

// The pen styles of new pens, taken in turn.
constexpr int kLineStyles[] = {PS_SOLID, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_DASH};
int LineStyleAt(size_t index);

class CLineLegend : public CTextComponentData, public ILineLegend, public _ILineLegend, public _IComponent {
public:
    // 8 point Arial; the charts place it with position code 6 (above the
    // plot area).
    CLineLegend(CBaseChart* chart, UINT nameId, int position);

    // ILineLegend and CTextComponentData
    bool IsVisible() override { return m_bVisible; }
    COLORREF GetBackgroundColor() override { return m_bkColor; }
    void SetVisible(bool visible) override { CTextComponentData::SetVisible(visible); }
    void SetBackgroundColor(COLORREF color) override { CComponentData::SetBackgroundColor(color); }
    CChartFont* GetFont() override { return &m_font; }
    const std::vector<std::string>* GetNames(int kind, int dataSet) override;
    const std::vector<int>* GetStyles(int kind, int dataSet) override;
    const std::vector<int>* GetWidths(int kind, int dataSet) override;
    const std::vector<COLORREF>* GetColors(int kind, int dataSet) override;
    int GetSelectedLine(int dataSet) override;
    // Stored without a range test; a change relayouts.
    void SetSelectedLine(int line, int dataSet) override;

    // _ILineLegend: replaces the lines of one kind and data set. Widths
    // below 0 become 1, above 9 become 9, null gives 1. Stick lines shown
    // one at a time keep their shared pen and get none with their names (a
    // count of 0 makes it anew from colors[0] and widths[0]), and the
    // selected line is pulled below the count.
    void SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths, int kind,
                  int dataSet, bool showOneStick) override;
    bool IsShowOneStick(int dataSet) override;

    // The lines as they are drawn on `dc`, in legend order (data set 0's
    // track then stick lines, then data set 1's): on a monochrome context
    // black, width 1 (0 for a hidden line) in the line's style, else in the
    // line's colour and width, solid. Hidden lines only with includeHidden.
    // `origins`, when given, gets the pen each listed line came from.
    void GetLineListing(CDC* dc, std::vector<std::string>* names, std::vector<COLORREF>* colors,
                        std::vector<int>* widths, std::vector<int>* styles, bool includeHidden,
                        std::vector<LinePenRef>* origins = nullptr);
    // Gives the pen at `ref` a colour and a width; false, changing nothing,
    // when the legend has no such pen. No relayout.
    bool SetPen(const LinePenRef& ref, COLORREF color, int width);
    // Writes pens back in legend order (the property page's Apply); the
    // names stay. Relayouts.
    void UpdatePens(const std::vector<COLORREF>* colors, const std::vector<int>* widths,
                    const std::vector<int>* styles);

    // _IComponent
    void Layout(LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    // The text data block, then the pens and selected lines; names, styles
    // and the one-stick flags are not kept. A block cut short fails and
    // keeps the pens and lines it read.
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;
    using CTextComponentData::Load;
    using CTextComponentData::Save;

    // [kind][data set]
    std::vector<std::string> m_names[2][2];
    std::vector<COLORREF> m_colors[2][2];
    std::vector<int> m_widths[2][2];
    std::vector<int> m_styles[2][2];
    int m_nSelected[2] = {0, 0};
    bool m_bShowOneStick[2] = {false, false};

private:
    // The row drawn on a context with the legend's font selected: the
    // lines shown, the sample's width, each item's step after its sample
    // (name and gap), the whole row's width and half a name's height.
    struct Row {
        std::vector<std::string> names;
        std::vector<COLORREF> colors;
        std::vector<int> widths, styles;
        std::vector<LONG> steps;
        LONG sample = 0, halfHeight = 0;
        // Many long names in a big font pass the int range.
        int64_t total = 0;
    };
    Row MeasureRow(CDC* dc);

    static bool IsList(int kind, int dataSet);
    // Appends one pen to (kind, dataSet): the style follows the `index`-th
    // entry of the style table.
    void AddPen(int kind, int dataSet, COLORREF color, int width, size_t index);
    void ClearPens(int kind, int dataSet);
};

} // namespace Plotra
