/*
 * Draws a colour bar with value labels and supplies matching brushes for the contour plot.
 * BuildColorRamp turns the selected base colours into a colour table and a grey table of equal
 * length; Draw and MakeBrushSet both pick from these two and take their limits from
 * GetDisplayedRange, so bar and brushes agree. Setters that affect colours or limits repaint plot
 * and legend together, while precision and scale ask for a new layout. Load fills the fields first
 * and rebuilds the ramp last.
 */
#include "plotra/BarLegend.h"

#include "platform/MessageTarget.h"
#include "platform/ui/Desktop.h"
#include "plotra/BaseChart.h"
#include "plotra/PPBarLegend.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SettingsBlocks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Plotra {

namespace {

constexpr int kLegendSize = 80; // tenths of a point
constexpr int kPaletteColors = 8;
constexpr int kMinColorCount = 7;
// The grey table runs from 25 to 248; a one-entry table is mid grey.
constexpr int kGrayLow = 25;
constexpr int kGraySpan = 223;

// While set, this replaces the depth the screen reports in BuildColorRamp; empty means the screen
// is asked.
std::optional<ScreenColorDepth> g_screenDepth;

// A COLORREF holds red at shift 0, green at 8 and blue at 16.
BYTE Channel(COLORREF c, int shift) { return static_cast<BYTE>((c >> shift) & 0xFF); }

// Brings a selection of any length to the fixed count: missing entries become false, surplus ones
// are dropped.
std::array<bool, kBaseColorCount> ToFlags(const std::vector<bool>& selection)
{
    std::array<bool, kBaseColorCount> flags{};
    for (size_t i = 0; i < flags.size() && i < selection.size(); ++i)
        flags[i] = selection[i];
    return flags;
}

} // namespace

int ColorLimitOf(const ScreenColorDepth& depth)
{
    if (depth.palette)
        return kPaletteColors;
    // 1 << 31 does not fit an int, so such depths count as unlimited. A depth of 8 gives 256, and
    // a negative one counts as 0 and gives 1.
    if (depth.bitsPerPixel >= 31)
        return INT_MAX;
    return 1 << std::max(depth.bitsPerPixel, 0);
}

std::optional<ScreenColorDepth> SetScreenColorDepth(std::optional<ScreenColorDepth> depth)
{
    // Hands back the previous setting so that a caller can restore it. Ramps already built stay as
    // they are until their next build.
    return std::exchange(g_screenDepth, depth);
}

CBarLegend::CBarLegend(CBaseChart* chart, UINT nameId, int position, IContourData* data)
    : CTextComponentData(chart, nameId, position, kLegendSize, 0, 0, FW_NORMAL, "Arial", kDefaultColor), m_pData(data)
{
    BuildColorRamp(m_colorSelection, m_bSameMinMaxColor);
}

// Works in local tables and stores them only at the end, so a false result, for fewer than two
// stops, leaves the current ramp untouched.
bool CBarLegend::BuildColorRamp(const std::vector<bool>& selection, bool sameMinMaxColor)
{
    std::vector<COLORREF> chosen;
    for (int i = 0; i < kBaseColorCount; ++i)
        if (i < static_cast<int>(selection.size()) && selection[static_cast<size_t>(i)])
            chosen.push_back(kBaseColors[i]);
    // The first colour is repeated as the last stop, so three chosen colours make four stops.
    if (sameMinMaxColor && !chosen.empty())
        chosen.push_back(chosen.front());
    const int k = static_cast<int>(chosen.size());
    if (k < 2)
        return false;
    CClientDC screen(nullptr);
    const ScreenColorDepth depth = g_screenDepth.value_or(
        ScreenColorDepth{(screen.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0, screen.GetDeviceCaps(BITSPIXEL)});
    const int n = std::min(m_nColorCount, ColorLimitOf(depth));
    // g is the number of steps between neighbouring stops, rounded down. With n = 20 and k = 4, g
    // is 6 and the table has 19 entries. When n is less than k, g is 0, the mixing loop never
    // runs, and only the last stop remains.
    const int g = (n - 1) / (k - 1);
    const int size = (k - 1) * g + 1;
    std::vector<COLORREF> colors(static_cast<size_t>(size));
    for (int s = 0; s + 1 < k; ++s) {
        const COLORREF a = chosen[static_cast<size_t>(s)], b = chosen[static_cast<size_t>(s + 1)];
        for (int i = 0; i < g; ++i) {
            // Each quotient is truncated before the sum.
            const auto mix = [&](int shift) {
                // Two equal channels of 255 with g = 4 and i = 1 give 191 + 63 = 254, one less
                // than either end.
                return static_cast<COLORREF>((Channel(a, shift) * (g - i)) / g + (Channel(b, shift) * i) / g);
            };
            colors[static_cast<size_t>(s * g + i)] = mix(0) | (mix(8) << 8) | (mix(16) << 16);
        }
    }
    // Each segment writes its first stop but not its last, so the final stop is set here.
    colors.back() = chosen.back();
    std::vector<COLORREF> grays(colors.size());
    for (int i = 0; i < size; ++i) {
        // Three entries give 25, 136 and 248; a single one gives 136 and avoids dividing by size -
        // 1 = 0.
        const int v = size > 1 ? (i * kGraySpan) / (size - 1) + kGrayLow : kGrayLow + kGraySpan / 2;
        grays[static_cast<size_t>(i)] = RGB(v, v, v);
    }
    // Mapped to displayable colours only after mixing, so the mix works from the exact stops.
    for (COLORREF& c : colors)
        c = screen.GetNearestColor(c);
    m_colors = std::move(colors);
    m_grays = std::move(grays);
    // The length reached, which can be below the m_nColorCount asked for.
    m_nColors = size;
    return true;
}

void CBarLegend::RepaintPlotAndLegend()
{
    _IWnd* owner = Owner();
    if (!owner)
        return;
    if (CPlotArea* plot = m_pChart->GetPlotAreaObject())
        owner->InvalidateRect(plot->GetRect());
    owner->InvalidateRect(&m_rect);
}

// Reads the digit of a "%.Nf" format: in "%.3f" the character at index 2 is '3'.
int CBarLegend::GetPrecision() { return m_strFormat.size() > 2 ? m_strFormat[2] - '0' : 0; }

void CBarLegend::SetPrecision(int digits)
{
    if (digits < 0 || digits > 9)
        return;
    m_strFormat = PrecisionFormat(digits);
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CBarLegend::SetSections(int count)
{
    // A count outside the limits is ignored. No repaint is requested, so a new count shows at the
    // next one.
    if (count >= kMinLegendSections && count <= kMaxLegendSections)
        m_nSections = count;
}

void CBarLegend::SetLowOutlierColor(COLORREF color)
{
    if (color == m_lowColor)
        return;
    m_lowColor = color;
    RepaintPlotAndLegend();
}

void CBarLegend::SetHighOutlierColor(COLORREF color)
{
    if (color == m_highColor)
        return;
    m_highColor = color;
    RepaintPlotAndLegend();
}

void CBarLegend::SetLowOutlierMode(int mode)
{
    if (mode == m_nLowMode)
        return;
    m_nLowMode = mode;
    RepaintPlotAndLegend();
}

void CBarLegend::SetHighOutlierMode(int mode)
{
    if (mode == m_nHighMode)
        return;
    m_nHighMode = mode;
    RepaintPlotAndLegend();
}

void CBarLegend::SetColorCount(int count)
{
    if (count == m_nColorCount || count < kMinColorCount)
        return;
    m_nColorCount = count;
    BuildColorRamp(m_colorSelection, m_bSameMinMaxColor);
    RepaintPlotAndLegend();
}

void CBarLegend::SetSameMinMaxColor(bool same)
{
    // Without the repeat a single chosen colour would make no ramp.
    if (!BuildColorRamp(m_colorSelection, same))
        return;
    // Stored only once the ramp exists, so the flag and the tables stay in step.
    m_bSameMinMaxColor = same;
    RepaintPlotAndLegend();
}

bool CBarLegend::SetUseDataMinMax(bool use)
{
    if (use == m_bUseDataMinMax)
        return false;
    m_bUseDataMinMax = use;
    RepaintPlotAndLegend();
    return true;
}

bool CBarLegend::SetRange(double min, double max)
{
    if (min == m_dMin && max == m_dMax)
        return false;
    // Limits given in reverse are put in order. Equal limits are accepted, and Draw has a case for
    // them.
    if (min >= max)
        std::swap(min, max);
    m_dMin = min;
    m_dMax = max;
    RepaintPlotAndLegend();
    return true;
}

void CBarLegend::SetScale(double scale)
{
    if (scale == m_dScale)
        return;
    m_dScale = scale;
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CBarLegend::SetColorSelection(const std::vector<bool>* flags)
{
    if (!flags)
        return;
    const std::array<bool, kBaseColorCount> chosen = ToFlags(*flags);
    const std::vector<bool> selection(chosen.begin(), chosen.end());
    // The selection is kept only if it makes a ramp; otherwise the old selection and colours both
    // stay.
    if (!BuildColorRamp(selection, m_bSameMinMaxColor))
        return;
    m_colorSelection = selection;
    RepaintPlotAndLegend();
}

void CBarLegend::GetDisplayedRange(double& lo, double& hi)
{
    // Without a data source the set range applies even when the flag is on. The data's limits are
    // read on each call, so nothing here needs updating when they change.
    if (m_bUseDataMinMax && m_pData) {
        lo = m_pData->GetMinValue();
        hi = m_pData->GetMaxValue();
    } else {
        lo = m_dMin;
        hi = m_dMax;
    }
}

void CBarLegend::FormatValue(double v, std::string& out) const { FormatFixed(v * m_dScale, m_strFormat, out); }

CPropertyPage* CBarLegend::CreatePropertyPage() { return new CPPBarLegend(this); }

void CBarLegend::PostChanged()
{
    // The message is posted, so the legend must still exist when it is handled. The pointer is
    // converted to IBarLegend first, and the receiver must cast back to that same type, as a
    // base's address can differ from the object's.
    if (m_hNotifyWnd)
        ::PostMessage(m_hNotifyWnd, WM_BAR_LEGEND_CHANGED, 0,
                      reinterpret_cast<LPARAM>(static_cast<IBarLegend*>(this)));
}

// Mode 2 takes the user's colour and mode 1 the near end of the ramp. Other modes, and mode 1 with
// an empty ramp, give the window background.
COLORREF CBarLegend::OutlierColor(int mode, COLORREF user, bool low) const
{
    if (mode == 2)
        return user;
    if (mode == 1 && !m_colors.empty())
        return low ? m_colors.front() : m_colors.back();
    return GetSysColor(COLOR_WINDOW);
}

void CBarLegend::MakeBrushSet(ContourBrushSet* set)
{
    GetDisplayedRange(set->min, set->max);
    set->range = set->max - set->min;
    // The caller must set `monochrome` beforehand. Brushes follow the table's order, with index 0
    // at the low end.
    const std::vector<COLORREF>& table = set->monochrome ? m_grays : m_colors;
    set->brushes.clear();
    set->brushes.reserve(table.size());
    for (COLORREF c : table)
        set->brushes.push_back(std::make_unique<CBrush>(c));
    if (set->monochrome) {
        set->ownedLow.reset();
        set->ownedHigh.reset();
        // The stock brush belongs to the system, so it is held only through the plain pointers and
        // the owning ones stay empty.
        set->lowBrush = set->highBrush = HollowBrush();
        return;
    }
    set->ownedLow = std::make_unique<CBrush>(OutlierColor(m_nLowMode, m_lowColor, true));
    set->ownedHigh = std::make_unique<CBrush>(OutlierColor(m_nHighMode, m_highColor, false));
    // These point into the owned brushes and are valid only as long as those are.
    set->lowBrush = set->ownedLow.get();
    set->highBrush = set->ownedHigh.get();
}

void CBarLegend::ReleaseBrushSet(ContourBrushSet* set)
{
    set->brushes.clear();
    set->ownedLow.reset();
    set->ownedHigh.reset();
    // The owned brushes are gone by now, so the plain pointers must not outlive them.
    set->lowBrush = set->highBrush = nullptr;
}

CBrush* CBarLegend::HollowBrush() { return static_cast<CBrush*>(CGdiObject::FromStock(NULL_BRUSH)); }

void CBarLegend::Layout(LayoutContext* context)
{
    if (!m_bVisible) {
        m_rect = RECT{};
        return;
    }
    double lo = 0.0, hi = 0.0;
    GetDisplayedRange(lo, hi);
    std::string low, high;
    FormatValue(lo, low);
    FormatValue(hi, high);
    CDC* dc = context->pDC;
    ::CFont font;
    m_font.CreateGdiFont(dc, font);
    ::CFont* old = dc->SelectObject(&font);
    // Only the height is used: a text height of 13 asks for a strip of 26.
    const SIZE extent = dc->GetTextExtent(low + " " + high);
    if (old)
        dc->SelectObject(old);
    // The bar above, its labels below.
    m_rect = PlaceStrip(context, m_nPosition, 2 * extent.cy);
    Occupy(context, m_rect);
}

void CBarLegend::Draw(CDC* dc)
{
    if (!m_bVisible)
        return;
    const bool clipped = BeginDraw(dc);
    const bool mono = IsMonochromeDC(dc);
    const std::vector<COLORREF>& table = mono ? m_grays : m_colors;
    {
        CTextDrawState text(dc, m_font);
        const RECT& R = m_rect;
        RECT r;
        r.top = R.top + 1;
        r.bottom = R.top + (R.bottom - R.top) / 2 - 1;
        // The bar takes the middle half of the strip, leaving room for the end labels and
        // swatches: a strip from 0 to 400 puts it at 100 to 300.
        const LONG q = (R.right - R.left) / 4;
        r.left = R.left + q;
        r.right = R.right - q;
        const int w0 = dc->GetTextExtent("0").cx;

        if (!mono) {
            // Only modes 1 and 2 get a swatch. Each is w0 + 1 wide and touches the bar, whose
            // cells cover r.left to r.right inclusive.
            if (m_nLowMode == 1 || m_nLowMode == 2) {
                const RECT swatch{r.left - w0 - 1, r.top, r.left, r.bottom + 1};
                dc->FillSolidRect(&swatch, m_nLowMode == 2 ? m_lowColor : table.front());
            }
            if (m_nHighMode == 1 || m_nHighMode == 2) {
                const RECT swatch{r.right + 1, r.top, r.right + w0 + 2, r.bottom + 1};
                dc->FillSolidRect(&swatch, m_nHighMode == 2 ? m_highColor : table.back());
            }
        }

        // A cell's edge is its share of the bar's width; the products are
        // taken in 64 bits, which a wide bar of many colours needs.
        const int64_t W = static_cast<int64_t>(r.right) + 1 - r.left;
        const int64_t n = static_cast<int64_t>(table.size());
        // Neighbouring cells share an edge, so rounding leaves neither gap nor overlap. With
        // r.left 100, W 201 and 4 colours the edges are 100, 150, 200, 250 and 301, the last cell
        // taking the spare pixel.
        const auto edge = [&](int64_t i) { return static_cast<LONG>(r.left + (i * W) / n); };
        for (int64_t i = 0; i < n; ++i) {
            const RECT cell{edge(i), r.top, edge(i + 1), r.bottom + 1};
            dc->FillSolidRect(&cell, table[static_cast<size_t>(i)]);
        }

        double lo = 0.0, hi = 0.0;
        GetDisplayedRange(lo, hi);
        // Equal limits keep one section, whose two ticks bear the same value.
        int m = 1;
        if (lo != hi) {
            std::string low, high;
            FormatValue(lo, low);
            FormatValue(hi, high);
            const LONG label = std::max(dc->GetTextExtent(low).cx, dc->GetTextExtent(high).cx);
            m = m_nSections;
            // Drops sections until each has more room than the wider end label, after one "0"
            // width of gap between neighbours. With width 200, w0 6 and label 40, five sections
            // leave 35 each, four leave 45, so m is 4.
            while (m > 1 && (static_cast<int64_t>(r.right) - r.left - int64_t{m - 1} * w0) / m <= label)
                --m;
        }

        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen* oldPen = dc->SelectObject(&pen);
        const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
        std::string label;
        // m sections need m + 1 ticks, the first at r.left and the last at r.right.
        for (int k = 0; k <= m; ++k) {
            FormatValue(lo + (hi - lo) * k / m, label);
            const int x = static_cast<int>(r.left + (k * (static_cast<int64_t>(r.right) - r.left)) / m);
            dc->TextOut(x, r.bottom, label);
            // The tick mark covers about the lowest quarter of the bar: from 9 to 12 for a bar of
            // 1 to 12.
            dc->MoveTo(x, r.top + ((r.bottom - r.top) * 3) / 4);
            dc->LineTo(x, r.bottom);
        }
        dc->SetTextAlign(oldAlign);
        // The pen must be deselected before it is destroyed at the end of this scope.
        if (oldPen)
            dc->SelectObject(oldPen);
    }
    if (clipped)
        dc->SelectClipRgn(nullptr);
}

bool CBarLegend::Save(IStream* stream, DWORD flags)
{
    BarLegendBlock block;
    block.sameMinMaxColor = m_bSameMinMaxColor;
    block.lowColor = m_lowColor;
    block.highColor = m_highColor;
    block.lowMode = m_nLowMode;
    block.highMode = m_nHighMode;
    block.min = m_dMin;
    block.max = m_dMax;
    block.useDataMinMax = m_bUseDataMinMax;
    block.format = m_strFormat;
    block.colors = ToFlags(m_colorSelection);
    block.sections = m_nSections;
    return CTextComponentData::Save(stream) && SaveBarLegendBlock(stream, flags, block);
}

bool CBarLegend::Load(IStream* stream, DWORD flags)
{
    if (!CTextComponentData::Load(stream))
        return false;
    BarLegendBlock block;
    // These four start from the current values, so they survive if the loader leaves them unset;
    // the other fields start from the block's own defaults.
    block.min = m_dMin;
    block.max = m_dMax;
    block.useDataMinMax = m_bUseDataMinMax;
    block.sections = m_nSections;
    if (!LoadBarLegendBlock(stream, flags, block))
        return false;
    // Reached only after a complete block, so a failed one changes none of these fields, though
    // the text data has been read by then.
    m_bSameMinMaxColor = block.sameMinMaxColor;
    m_lowColor = block.lowColor;
    m_highColor = block.highColor;
    m_nLowMode = block.lowMode;
    m_nHighMode = block.highMode;
    m_dMin = block.min;
    m_dMax = block.max;
    m_bUseDataMinMax = block.useDataMinMax;
    m_strFormat = block.format;
    m_colorSelection.assign(block.colors.begin(), block.colors.end());
    m_nSections = block.sections;
    // Needs the selection and the flag set above. With fewer than two stops the previous ramp
    // stays in use.
    BuildColorRamp(m_colorSelection, m_bSameMinMaxColor);
    return true;
}

} // namespace Plotra
