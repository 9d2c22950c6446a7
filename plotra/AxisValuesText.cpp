/*
 * Measures, places and draws the tick labels of one axis beside the plot rectangle. Layout sizes a
 * strip from the labels of the end ticks and keeps their size in m_sizeLabel; Draw then writes a
 * label at each major tick pixel the axis reports. After a change of the axis, Refresh measures
 * again and compares with the kept size to choose between a repaint and a new layout.
 */
#include "plotra/AxisValuesText.h"

#include "platform/ui/DC.h"
#include "plotra/Axis.h"
#include "plotra/BaseChart.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"

namespace Plotra {

namespace {

constexpr int kValuesSize = 80; // tenths of a point

// Even, rounded up, so that the halves of a label are whole pixels.
LONG Even(LONG n) { return n + (n & 1); }

} // namespace

CAxisValuesText::CAxisValuesText(int orientation, int dataSet, CBaseChart* chart, UINT nameId, int position)
    : CTextComponentData(chart, nameId, position, kValuesSize, 0, 0, FW_NORMAL, "Arial", kDefaultColor),
      m_nOrientation(orientation), m_nDataSet(dataSet)
{
}

CAxis* CAxisValuesText::Axis() const
{
    // Looked up on each use, not stored; callers must expect null when the chart, the plot area or
    // the axis is absent.
    CPlotArea* plot = m_pChart ? m_pChart->GetPlotAreaObject() : nullptr;
    return plot ? plot->GetAxisObject(m_nOrientation, m_nDataSet) : nullptr;
}

void CAxisValuesText::SetPrecision(int digits)
{
    if (digits < 0 || digits > 9)
        return;
    m_strFormat = PrecisionFormat(digits);
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

int CAxisValuesText::GetPrecision() { return FormatPrecision(m_strFormat); }

void CAxisValuesText::SetScale(double scale)
{
    if (scale == m_dScale)
        return;
    m_dScale = scale;
    // Only the labels are repainted: the strip keeps its size until the
    // next relayout.
    if (_IWnd* owner = Owner())
        owner->InvalidateRect(&m_rect);
}

void CAxisValuesText::FormatValue(double value, std::string& text) const
{
    FormatFixed(value * m_dScale, m_strFormat, text);
}

void CAxisValuesText::MeasureLabels(CDC* dc, SIZE* out)
{
    *out = SIZE{};
    CAxis* axis = Axis();
    if (!axis || axis->GetMajorTickValues().empty())
        return;
    // The getter rebuilds stale ticks first, so the labels measured belong to the range now shown.
    const std::vector<double>& values = axis->GetMajorTickValues();
    ::CFont font;
    m_font.CreateGdiFont(dc, font);
    ::CFont* old = dc->SelectObject(&font);
    std::string first, last;
    FormatValue(values.front(), first);
    FormatValue(values.back(), last);
    const SIZE a = dc->GetTextExtent(first), b = dc->GetTextExtent(last);
    *out = b.cx > a.cx ? b : a;
    // The old font goes back before `font` is destroyed, since a GDI object must not be deleted
    // while selected.
    if (old)
        dc->SelectObject(old);
}

void CAxisValuesText::Refresh()
{
    CClientDC screen(nullptr);
    SIZE size;
    MeasureLabels(&screen, &size);
    _IWnd* owner = Owner();
    if (!owner)
        return;
    // m_sizeLabel is only compared here; the relayout stores the new size.
    if (size.cx == m_sizeLabel.cx && size.cy == m_sizeLabel.cy)
        owner->InvalidateRect(&m_rect);
    else
        owner->InvalidateLayout();
}

void CAxisValuesText::Layout(LayoutContext* context)
{
    if (!m_bVisible) {
        m_rect = RECT{};
        return;
    }
    // The unrounded size is kept, because Refresh compares it with another unrounded measurement.
    MeasureLabels(context->pDC, &m_sizeLabel);
    const LONG cx = Even(m_sizeLabel.cx), cy = Even(m_sizeLabel.cy);
    const RECT& plot = *context->pPlotArea->GetRect();
    RECT r;
    if (m_nPosition & POSITION_HORIZONTAL) {
        // Half a label beyond either end, for the labels of the end ticks.
        r.left = plot.left - cx / 2;
        r.right = plot.right + cx / 2;
        if (m_nPosition & POSITION_BEFORE) {
            r.top = plot.top - 3 * cy / 2;
            r.bottom = plot.top - cy / 2;
        } else {
            // With cy 14 and the plot's bottom at 300, the strip runs from 307 to 321: half a
            // label of gap, then one label. The branch above mirrors this over the plot.
            r.top = plot.bottom + cy / 2;
            r.bottom = plot.bottom + 3 * cy / 2;
        }
    } else {
        // Labels are centred on their ticks, so those at the two ends reach half a label past the
        // plot.
        r.top = plot.top - cy / 2;
        r.bottom = plot.bottom + cy / 2;
        if (m_nPosition & POSITION_BEFORE) {
            r.left = plot.left - cx;
            r.right = plot.left;
        } else {
            r.left = plot.right;
            r.right = plot.right + cx;
        }
    }
    m_rect = r;
    Occupy(context, m_rect);
}

void CAxisValuesText::Draw(CDC* dc)
{
    CAxis* axis = Axis();
    if (!m_bVisible || !axis)
        return;
    const bool clipped = BeginDraw(dc);
    {
        CTextDrawState state(dc, m_font);
        // Copies, so the loops do not depend on the axis's own vectors, which a rebuild would
        // clear.
        const std::vector<int> pixels = axis->GetMajorTickPixels();
        const std::vector<double> values = axis->GetMajorTickValues();
        std::string label;
        UINT oldAlign;
        if (m_nPosition & POSITION_HORIZONTAL) {
            oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
            for (std::size_t i = 0; i < pixels.size() && i < values.size(); ++i) {
                FormatValue(values[i], label);
                // Under TA_CENTER the tick's pixel is the middle of the label.
                dc->TextOut(pixels[i], m_rect.top, label);
            }
        } else {
            TEXTMETRIC tm;
            dc->GetTextMetrics(&tm);
            const bool before = (m_nPosition & POSITION_BEFORE) != 0;
            // Left of the plot the labels end at the strip's right edge.
            oldAlign = dc->SetTextAlign((before ? TA_RIGHT : TA_LEFT) | TA_TOP);
            const LONG x = before ? m_rect.right : m_rect.left;
            for (std::size_t i = 0; i < pixels.size() && i < values.size(); ++i) {
                FormatValue(values[i], label);
                // Moves the label up by half its height to centre it on the tick: height 14 at
                // pixel 100 starts at 93.
                dc->TextOut(x, pixels[i] - tm.tmHeight / 2, label);
            }
        }
        dc->SetTextAlign(oldAlign);
    }
    // Removes the clip region altogether, after the text state's scope has ended.
    if (clipped)
        dc->SelectClipRgn(nullptr);
}

bool CAxisValuesText::Load(IStream* stream, DWORD)
{
    // The order matches Save: text data, then format. If the format fails, the text data has
    // already been read.
    return CTextComponentData::Load(stream) && LoadFormatBlock(stream, m_strFormat);
}

bool CAxisValuesText::Save(IStream* stream, DWORD)
{
    return CTextComponentData::Save(stream) && SaveFormatBlock(stream, m_strFormat);
}

} // namespace Plotra
