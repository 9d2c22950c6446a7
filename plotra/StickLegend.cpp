/*
 * Keeps the scale of one data set's sticks and draws the legend that explains it. The stick and
 * its legend point at each other: the stick asks the legend for its orientation and has it
 * repainted, while the legend reads the scale and the quarter plot size from the stick. Both use
 * that same quarter size, so the reference stick matches the sticks in the plot. Layout must set
 * the strip before Draw uses it.
 */
#include "plotra/StickLegend.h"

#include "platform/TextFormat.h"
#include "platform/ui/DC.h"
#include "plotra/BaseChart.h"
#include "plotra/LineLegend.h"
#include "plotra/PlotArea.h"
#include "plotra/PlotraApp.h"
#include "plotra/SettingsBlocks.h"

#include <cmath>

namespace Plotra {

namespace {

constexpr int kLegendTextSize = 80; // tenths of a point
constexpr int kUpward = 900;        // tenths of a degree

// Text beside the plot is turned by 90 degrees to run along the strip, while a horizontal strip
// keeps level text.
int EscapementFor(int position) { return (position & POSITION_HORIZONTAL) ? 0 : kUpward; }

} // namespace

// ---------------------------------------------------------------------------
// Stick scale

CStick::CStick(int dataSet, CPlotArea* plotArea) : m_nDataSet(dataSet), m_pPlotArea(plotArea) {}

void CStick::SetScale(double scale)
{
    // An unusable scale is ignored without a report, and an unchanged one causes no repaint.
    if (!IsValidStickScale(scale) || scale == m_dScale)
        return;
    m_dScale = scale;
    if (m_pPlotArea)
        m_pPlotArea->InvalidatePlot(m_nDataSet);
    if (m_pLegend)
        m_pLegend->RepaintLegend();
}

void CStick::ScaleBy(double factor)
{
    if (factor == 0.0)
        return;
    // SetScale checks the product, so one that overflows to infinity or sinks to zero leaves the
    // old scale in place.
    SetScale(m_dScale * factor);
}

int CStick::GetQuarterPlotSize(bool vertical) const
{
    if (!m_pPlotArea)
        return 0;
    const RECT& plot = *m_pPlotArea->GetRect();
    return vertical ? (plot.bottom - plot.top) / 4 : (plot.right - plot.left) / 4;
}

void CStick::StickToPixels(double u, double v, POINT* out) const
{
    if (!out)
        return;
    if (m_dScale == 0.0) {
        *out = POINT{0, 0};
        return;
    }
    // Without a legend the vertical quarter is used. One size serves both components, so the
    // stick's angle does not depend on the plot's proportions. With a plot 400 pixels high and a
    // scale of 500, q is 100 and a u of 250 gives 50 pixels.
    const double q = GetQuarterPlotSize(!m_pLegend || m_pLegend->IsVertical());
    double dx = q * u / m_dScale;
    double dy = q * v / m_dScale;
    // Infinite or NaN offsets become no offset at all, since converting them to LONG would be
    // undefined.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        *out = POINT{0, 0};
        return;
    }
    if (std::fabs(dx) > kMaxStickPixels || std::fabs(dy) > kMaxStickPixels) {
        // Dividing both parts by the same factor keeps the direction: 64000 by 16000 gives m = 2
        // and becomes 32000 by 8000.
        const double m = std::max(std::fabs(dx), std::fabs(dy)) / kMaxStickPixels;
        dx /= m;
        dy /= m;
    }
    *out = POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)};
}

// The loaded scale goes straight into the member, so unlike SetScale this asks for no repaint.
bool CStick::Load(IStream* stream) { return LoadStickBlock(stream, m_dScale); }

bool CStick::Save(IStream* stream) { return SaveStickBlock(stream, m_dScale); }

// ---------------------------------------------------------------------------
// Stick legend

CStickLegend::CStickLegend(CBaseChart* chart, CStick* stick, CLineLegend* lineLegend, UINT nameId, int position)
    : CTextComponentData(chart, nameId, position, kLegendTextSize, EscapementFor(position), EscapementFor(position),
                         FW_NORMAL, "Arial", kDefaultColor),
      m_pStick(stick), m_pLineLegend(lineLegend)
{
    // From here on the stick can ask for the orientation and request repaints. A later legend
    // built on the same stick would take this one's place.
    if (m_pStick)
        m_pStick->m_pLegend = this;
}

void CStickLegend::RepaintLegend()
{
    if (_IWnd* owner = Owner())
        owner->InvalidateRect(&m_rect);
}

int CStickLegend::GetPrecision()
{
    const int digits = FormatPrecision(m_strFormat);
    // A format that cannot be read counts as one decimal, the same as the initial format.
    return digits < 0 ? 1 : digits;
}

void CStickLegend::SetUnits(const char* text, COLORREF color)
{
    m_strUnits = text ? text : "";
    m_unitsColor = color;
    RepaintLegend();
}

void CStickLegend::SetPrecision(int digits)
{
    if (digits < 0 || digits > 9)
        return;
    m_strFormat = PrecisionFormat(digits);
    RepaintLegend();
}

void CStickLegend::SetScale(double multiplier)
{
    m_dScale = multiplier;
    RepaintLegend();
}

std::string& CStickLegend::FormatMagnitude(double value, std::string& out, int precision)
{
    // The precision given applies to this call only; m_strFormat stays as it is. With a multiplier
    // of 2, units "m/s" and a precision of 1, the value 1.25 gives "2.5 m/s".
    const std::string format = precision >= 0 && precision <= 9 ? PrecisionFormat(precision) : m_strFormat;
    // The format is only ever "%.Nf" (SetPrecision and the constructor).
    out = FormatText(format.c_str(), m_dScale * value);
    out += ' ';
    out += m_strUnits;
    return out;
}

void CStickLegend::Layout(LayoutContext* context)
{
    if (!m_bVisible) {
        // The empty rectangle makes Draw return at once, and returning before Occupy means a
        // hidden legend claims no room.
        m_rect = RECT{};
        return;
    }
    // Only the text height matters here: the strip is two text heights thick.
    const SIZE extent = m_font.GetTextExtent(context->pDC, "AAAA");
    m_rect = PlaceStrip(context, m_nPosition, 2 * extent.cy);
    Occupy(context, m_rect);
}

void CStickLegend::Draw(CDC* dc)
{
    const RECT r = m_rect;
    if (r.right - r.left < 1 || r.bottom - r.top < 1 || !m_pStick)
        return;
    const bool clipped = BeginDraw(dc);
    const UINT oldAlign = dc->GetTextAlign();
    {
        CTextDrawState text(dc, m_font);
        const bool mono = IsMonochromeDC(dc);
        const int set = m_pStick->m_nDataSet;
        const std::vector<int>* styles = m_pLineLegend ? m_pLineLegend->GetStyles(LINE_KIND_STICK, set) : nullptr;
        const std::vector<int>* widths = m_pLineLegend ? m_pLineLegend->GetWidths(LINE_KIND_STICK, set) : nullptr;
        const std::vector<COLORREF>* colors =
            m_pLineLegend ? m_pLineLegend->GetColors(LINE_KIND_STICK, set) : nullptr;
        CPen pen;
        // The reference stick borrows the pen of the data set's first stick line, not of the
        // selected one. On a monochrome device the line style is used with a black pen one pixel
        // wide, while in colour the line is solid with its own width and colour. If any of the
        // lists is missing or empty, the units' colour is used.
        if (styles && !styles->empty() && widths && !widths->empty() && colors && !colors->empty()) {
            if (mono)
                pen.CreatePen((*styles)[0], 1, RGB(0, 0, 0));
            else
                pen.CreatePen(PS_SOLID, (*widths)[0], (*colors)[0]);
        } else {
            pen.CreatePen(PS_SOLID, 1, mono ? RGB(0, 0, 0) : m_unitsColor);
        }
        CPen* oldPen = dc->SelectObject(&pen);

        const bool vertical = IsVertical();
        const LONG L = m_pStick->GetQuarterPlotSize(vertical);
        // The two leading blanks are the gap between the stick's tip and the number. With the
        // initial scale of 500 and multiplier of 1 the number reads "500.0".
        std::string label = "  " + FormatText(m_strFormat.c_str(), m_dScale * m_pStick->GetScale());
        label += ' ';
        label += m_strUnits;
        const SIZE extent = dc->GetTextExtent(label);
        const LONG total = extent.cx + L;
        const LONG half = extent.cy / 2;
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        if (!vertical) {
            // Stick and label are centred as one piece. In a strip from 0 to 400 with a stick of
            // 100 and a label of 60, x0 is 200 - 80 = 120, the stick ends at 220 and the label at
            // 280.
            const LONG x0 = (r.right - r.left) / 2 - total / 2 + r.left;
            const LONG y0 = (r.bottom - r.top) / 2 + r.top;
            dc->MoveTo(x0, y0);
            dc->LineTo(x0 + L, y0);
            dc->TextOut(x0 + L, y0 - half, label);
        } else {
            const LONG x0 = (r.right - r.left) / 2 + r.left;
            // Here the piece starts at its lower end and runs up, towards smaller y. With the same
            // sizes y0 is 280, the stick ends at 180 and the label at 120.
            const LONG y0 = (r.bottom - r.top) / 2 + total / 2 + r.top;
            dc->MoveTo(x0, y0);
            dc->LineTo(x0, y0 - L);
            // Upward text: its top faces left, so it is centred across the
            // stick's tip.
            dc->TextOut(x0 - half, y0 - L, label);
        }
        // The old pen must go back before the local pen is destroyed at the end of this block,
        // because GDI does not delete a pen that is still selected.
        dc->SelectObject(oldPen);
    }
    if (clipped)
        dc->SelectClipRgn(nullptr);
    dc->SetTextAlign(oldAlign);
}

bool CStickLegend::Save(IStream* stream, DWORD)
{
    // The text data block comes first, then this legend's version, then the stick's block with a
    // version of its own. A legend without a stick fails here, and Load keeps the same order.
    return CTextComponentData::Save(stream) && SaveVersion(stream) && m_pStick && m_pStick->Save(stream);
}

bool CStickLegend::Load(IStream* stream, DWORD)
{
    return CTextComponentData::Load(stream) && LoadVersion(stream) && m_pStick && m_pStick->Load(stream);
}

} // namespace Plotra
