/*
 * Keeps each data set's track and stick lines as parallel lists of names, colours, widths and
 * styles, and draws them as a legend row. SetLines fills the lists, and GetLineListing flattens
 * them into the lines to show. Layout has to run before Draw, since it sets the rectangle that
 * Draw works in, and both take the row's width from MeasureRow. SetLines, SetSelectedLine and
 * UpdatePens ask the owner, if there is one, for a new layout.
 */
#include "plotra/LineLegend.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DC.h"
#include "plotra/BaseChart.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SettingsBlocks.h"
#include "plotra/TextComponent.h"

#include <algorithm>
#include <climits>
#include <new>

namespace Plotra {

namespace {

constexpr int kLegendTextSize = 80; // tenths of a point

} // namespace

// The table has five entries and wraps round: index 5 gives PS_SOLID again, and index 7 gives
// entry 2, PS_DASHDOT.
int LineStyleAt(size_t index) { return kLineStyles[index % std::size(kLineStyles)]; }

CLineLegend::CLineLegend(CBaseChart* chart, UINT nameId, int position)
    : CTextComponentData(chart, nameId, position, kLegendTextSize, 0, 0, FW_NORMAL, "Arial", kDefaultColor)
{
}

// Guards the [2][2] arrays. ClearPens and AddPen index them without a test, so their callers must
// have valid values already.
bool CLineLegend::IsList(int kind, int dataSet) { return kind >= 0 && kind < 2 && dataSet >= 0 && dataSet < 2; }

const std::vector<std::string>* CLineLegend::GetNames(int kind, int dataSet)
{
    return IsList(kind, dataSet) ? &m_names[kind][dataSet] : nullptr;
}

const std::vector<int>* CLineLegend::GetStyles(int kind, int dataSet)
{
    return IsList(kind, dataSet) ? &m_styles[kind][dataSet] : nullptr;
}

const std::vector<int>* CLineLegend::GetWidths(int kind, int dataSet)
{
    return IsList(kind, dataSet) ? &m_widths[kind][dataSet] : nullptr;
}

const std::vector<COLORREF>* CLineLegend::GetColors(int kind, int dataSet)
{
    return IsList(kind, dataSet) ? &m_colors[kind][dataSet] : nullptr;
}

int CLineLegend::GetSelectedLine(int dataSet) { return dataSet == 0 || dataSet == 1 ? m_nSelected[dataSet] : 0; }

// An index past the names does no harm here: GetLineListing tests it before use and then lists no
// stick line for that data set.
void CLineLegend::SetSelectedLine(int line, int dataSet)
{
    if ((dataSet != 0 && dataSet != 1) || m_nSelected[dataSet] == line)
        return;
    m_nSelected[dataSet] = line;
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

bool CLineLegend::IsShowOneStick(int dataSet) { return (dataSet == 0 || dataSet == 1) && m_bShowOneStick[dataSet]; }

void CLineLegend::ClearPens(int kind, int dataSet)
{
    m_colors[kind][dataSet].clear();
    m_widths[kind][dataSet].clear();
    m_styles[kind][dataSet].clear();
}

// The three lists grow together, colour first. If memory runs out between two of them their
// lengths differ, which is why readers of the lists test each length or take the shortest.
void CLineLegend::AddPen(int kind, int dataSet, COLORREF color, int width, size_t index)
{
    m_colors[kind][dataSet].push_back(color);
    m_widths[kind][dataSet].push_back(width);
    m_styles[kind][dataSet].push_back(LineStyleAt(index));
}

void CLineLegend::SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths, int kind,
                           int dataSet, bool showOneStick)
{
    if (!IsList(kind, dataSet) || count < 0 || (count > 0 && !names))
        return;
    const auto widthAt = [widths](int j) {
        if (!widths)
            return 1;
        return widths[j] < 0 ? 1 : std::min(widths[j], kMaxLineWidth);
    };
    try {
        std::vector<std::string>& list = m_names[kind][dataSet];
        list.assign(names, names + count);
        // Only stick lines shown one at a time share a pen. In the other case each name gets its
        // own pen, and null colors leaves the names without pens, so they are not listed.
        const bool shared = kind == LINE_KIND_STICK && showOneStick;
        if (!shared) {
            ClearPens(kind, dataSet);
            for (int j = 0; j < count && colors; ++j)
                AddPen(kind, dataSet, colors[j], widthAt(j), static_cast<size_t>(j));
        } else if (count == 0) {
            // This call sets up the shared pen, and a later one with names keeps it. Entry 0 of
            // colors and widths is read although count is 0, so an array that is given must hold
            // at least one entry.
            ClearPens(kind, dataSet);
            AddPen(kind, dataSet, colors ? colors[0] : RGB(0, 0, 0), widthAt(0), 0);
        }
        // With names, stick lines shown one at a time keep the pen they
        // share, or go on without one (the stick legend then draws its
        // stick in the units colour).
        if (kind == LINE_KIND_STICK) {
            m_bShowOneStick[dataSet] = showOneStick;
            if (showOneStick && count > 0 && m_nSelected[dataSet] >= count)
                m_nSelected[dataSet] = count - 1;
        }
    } catch (const std::bad_alloc&) {
        // What was stored stays; the chart goes on with it.
        return;
    }
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CLineLegend::GetLineListing(CDC* dc, std::vector<std::string>* names, std::vector<COLORREF>* colors,
                                 std::vector<int>* widths, std::vector<int>* styles, bool includeHidden,
                                 std::vector<LinePenRef>* origins)
{
    names->clear();
    colors->clear();
    widths->clear();
    styles->clear();
    if (origins)
        origins->clear();
    const bool mono = IsMonochromeDC(dc);
    // The pen index is passed apart from the name because a shared stick pen is entry 0 whichever
    // name is shown.
    const auto append = [&](const std::string& name, int kind, int set, size_t pen) {
        const int width = m_widths[kind][set][pen];
        if (!includeHidden && width == 0)
            return;
        names->push_back(name);
        colors->push_back(mono ? RGB(0, 0, 0) : m_colors[kind][set][pen]);
        widths->push_back(mono ? (width != 0 ? 1 : 0) : width);
        // Without colour only the pattern tells lines apart. A GDI pen of this kind shows dashes
        // and dots only at width 1, hence the fixed width on monochrome contexts.
        styles->push_back(mono ? m_styles[kind][set][pen] : PS_SOLID);
        if (origins)
            origins->push_back(LinePenRef{kind, set, pen});
    };
    // A name is listed only with a pen of its own (or the shared one).
    const auto pens = [this](int kind, int set) {
        return std::min({m_colors[kind][set].size(), m_widths[kind][set].size(), m_styles[kind][set].size()});
    };
    for (int set = 0; set < 2; ++set) {
        const std::vector<std::string>& tracks = m_names[LINE_KIND_TRACK][set];
        for (size_t i = 0; i < tracks.size() && i < pens(LINE_KIND_TRACK, set); ++i)
            append(tracks[i], LINE_KIND_TRACK, set, i);
        const std::vector<std::string>& sticks = m_names[LINE_KIND_STICK][set];
        if (!m_bShowOneStick[set]) {
            for (size_t i = 0; i < sticks.size() && i < pens(LINE_KIND_STICK, set); ++i)
                append(sticks[i], LINE_KIND_STICK, set, i);
            continue;
        }
        const int selected = m_nSelected[set];
        if (selected >= 0 && static_cast<size_t>(selected) < sticks.size() && pens(LINE_KIND_STICK, set) > 0)
            append(sticks[static_cast<size_t>(selected)], LINE_KIND_STICK, set, 0);
    }
}

// Takes the references that GetLineListing returns in `origins`. They are positions, so a list
// rebuilt by SetLines or Load may hold another line's pen there. The width is stored as given, and
// the style stays.
bool CLineLegend::SetPen(const LinePenRef& ref, COLORREF color, int width)
{
    if (!IsList(ref.kind, ref.dataSet))
        return false;
    std::vector<COLORREF>& colors = m_colors[ref.kind][ref.dataSet];
    std::vector<int>& widths = m_widths[ref.kind][ref.dataSet];
    if (ref.index >= colors.size() || ref.index >= widths.size())
        return false;
    colors[ref.index] = color;
    widths[ref.index] = width;
    return true;
}

void CLineLegend::UpdatePens(const std::vector<COLORREF>* colors, const std::vector<int>* widths,
                             const std::vector<int>* styles)
{
    if (!colors || !widths || !styles)
        return;
    // k runs on across all four lists, so the input needs an entry for every stored pen, hidden
    // ones included. With two track pens and one stick pen in data set 0, data set 1 starts at
    // entry 3.
    size_t k = 0;
    for (int set = 0; set < 2; ++set) {
        for (int kind = 0; kind < 2; ++kind) {
            std::vector<COLORREF>& c = m_colors[kind][set];
            std::vector<int>& w = m_widths[kind][set];
            std::vector<int>& s = m_styles[kind][set];
            for (size_t i = 0; i < c.size(); ++i, ++k) {
                // The break leaves only this list, but k stays past the end, so the later lists
                // stop at once too and the remaining pens keep their values.
                if (k >= colors->size() || k >= widths->size() || k >= styles->size())
                    break;
                c[i] = (*colors)[k];
                if (i < w.size())
                    w[i] = std::clamp((*widths)[k], 0, kMaxLineWidth);
                if (i < s.size())
                    s[i] = (*styles)[k];
            }
        }
    }
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CLineLegend::Layout(LayoutContext* context)
{
    // The empty rectangle makes Draw return at once, and returning before Occupy means a hidden
    // legend takes no room.
    if (!m_bVisible) {
        m_rect = RECT{};
        return;
    }
    // The first name found stands for all of them, since only the height of the text is used for
    // the strip.
    std::string sample;
    for (int set = 0; set < 2 && sample.empty(); ++set)
        for (int kind = 0; kind < 2 && sample.empty(); ++kind)
            if (!m_names[kind][set].empty())
                sample = m_names[kind][set].front();
    const SIZE extent = m_font.GetTextExtent(context->pDC, sample);
    m_rect = PlaceStrip(context, m_nPosition, extent.cy);
    Occupy(context, m_rect);
    // Only the strip counts for what comes after; the row may reach beyond
    // it, as far as the chart's sides.
    if (!(m_nPosition & POSITION_HORIZONTAL))
        return;
    ::CFont font;
    // MeasureRow measures with whatever font is selected, so the legend's font has to be in the
    // context first.
    m_font.CreateGdiFont(context->pDC, font);
    ::CFont* oldFont = context->pDC->SelectObject(&font);
    // Beyond the page the row is cut anyway.
    const LONG total = static_cast<LONG>(std::min<int64_t>(MeasureRow(context->pDC).total, INT_MAX / 2));
    if (oldFont)
        context->pDC->SelectObject(oldFont);
    // The row is centred on the strip: for a strip from 100 to 500 and a total of 600, the left
    // edge passed is 100 + 200 - 300 = 0.
    m_rect = KeepRowInPage(m_rect, m_rect.left + (m_rect.right - m_rect.left) / 2 - total / 2, total,
                           *context->pPage);
}

CLineLegend::Row CLineLegend::MeasureRow(CDC* dc)
{
    Row row;
    row.sample = dc->GetTextExtent("AAAA").cx;
    const LONG gap = dc->GetTextExtent("  ").cx;
    GetLineListing(dc, &row.names, &row.colors, &row.widths, &row.styles, false);
    for (const std::string& name : row.names) {
        const SIZE extent = dc->GetTextExtent(name);
        row.steps.push_back(extent.cx + gap);
        row.total += int64_t{row.sample} + row.steps.back();
        row.halfHeight = extent.cy / 2;
    }
    // The last name needs no gap after it. With a sample of 40, a gap of 6 and names 50 and 30
    // wide, the total is 96 + 76 - 6 = 166.
    if (!row.names.empty())
        row.total -= gap;
    return row;
}

void CLineLegend::Draw(CDC* dc)
{
    const RECT r = m_rect;
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    const bool clipped = BeginDraw(dc);
    ::CFont font;
    m_font.CreateGdiFont(dc, font);
    ::CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldText = dc->SetTextColor(m_font.GetColorForDC(dc));
    const COLORREF oldBack = dc->SetBkColor(m_bkColor == kDefaultColor ? GetSysColor(COLOR_WINDOW) : m_bkColor);
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);

    // Measured anew because both the listing and the text extents depend on the context drawn on.
    const Row row = MeasureRow(dc);
    // Centred; a row wider than the rectangle (wider than the chart) starts
    // at its left edge.
    const LONG w = r.right - r.left;
    // With left 10 and width 400, a row of 300 starts at 10 + 200 - 150 = 60, and a row of 500
    // starts at 10.
    int64_t x = row.total > w ? r.left : r.left + w / 2 - row.total / 2;
    const LONG y = r.top + (r.bottom - r.top) / 2;
    for (size_t i = 0; i < row.names.size() && x < INT_MAX / 2; ++i) {
        CPen pen(row.styles[i], row.widths[i], row.colors[i]);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->MoveTo(static_cast<int>(x), y);
        dc->LineTo(static_cast<int>(x + row.sample), y);
        // The pen is destroyed at the end of each pass, so it must be out of the context by then.
        dc->SelectObject(oldPen);
        x += row.sample;
        dc->TextOut(static_cast<int>(x), y - row.halfHeight, row.names[i]);
        x += row.steps[i];
    }

    if (oldFont)
        dc->SelectObject(oldFont);
    if (clipped)
        dc->SelectClipRgn(nullptr);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    dc->SetTextAlign(oldAlign);
}

bool CLineLegend::Save(IStream* stream, DWORD)
{
    if (!CTextComponentData::Save(stream))
        return false;
    // The block is indexed [set][kind], the reverse of the members' [kind][data set].
    LineLegendBlock block;
    for (size_t set = 0; set < 2; ++set) {
        for (size_t kind = 0; kind < 2; ++kind) {
            const std::vector<COLORREF>& c = m_colors[kind][set];
            const std::vector<int>& w = m_widths[kind][set];
            for (size_t i = 0; i < c.size(); ++i)
                block.pens[set][kind].push_back(LinePen{c[i], i < w.size() ? w[i] : 1});
        }
        block.selected[set] = m_nSelected[set];
    }
    return SaveLineLegendBlock(stream, block);
}

bool CLineLegend::Load(IStream* stream, DWORD)
{
    if (!CTextComponentData::Load(stream))
        return false;
    std::array<size_t, 2> stickNames{};
    for (size_t set = 0; set < 2; ++set)
        stickNames[set] = m_names[LINE_KIND_STICK][set].size();
    // Styles follow the table over the whole block, not per list.
    size_t read = 0;
    LineLegendReader reader;
    // A list loses its old pens only when the reader begins it, so lists that a short block never
    // reaches keep theirs.
    reader.beginList = [this](size_t set, size_t kind) { ClearPens(static_cast<int>(kind), static_cast<int>(set)); };
    reader.pen = [this, &read](size_t set, size_t kind, const LinePen& pen) {
        // If the first list read has three pens, the next one starts at style index 3,
        // PS_DASHDOTDOT, where SetLines would start each list at 0.
        AddPen(static_cast<int>(kind), static_cast<int>(set), pen.color, pen.width, read++);
    };
    reader.selected = [this](size_t set, int line) { m_nSelected[set] = line; };
    // A block cut short keeps what was read of it.
    return LoadLineLegendBlock(stream, stickNames, reader);
}

} // namespace Plotra
