#include "plotra/ContourChart.h"

#include "platform/StringTable.h"
#include "platform/ui/DC.h"
#include "plotra/PPComponents.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "platform/TextFormat.h"

#include <QImage>

#include <algorithm>
#include <new>

namespace Plotra {

namespace {

// v + 0.5 truncated toward zero.
int Nearest(double v) { return static_cast<int>(v + 0.5); }

// Pixels beyond the plot by more than one show nothing; an axis zoomed in
// far puts edges near the int limits, where the width or height of a cell
// would overflow. Clamped, every difference of two edges is small.
void ClampEdges(std::vector<int>& pixels, LONG first, LONG last)
{
    for (int& p : pixels)
        p = std::clamp<int>(p, first - 1, last + 1);
}

// Which of `count` items the n-th of `places` shows when there are more
// items than places: evenly spread, the first and the last included; a
// single slot shows the newest (last) item.
class Thinning {
public:
    Thinning(int count, int places)
        : m_nCount(count), m_nSlots(count > places ? places : count),
          m_dStep(count > places && places > 1 ? static_cast<double>(count - 1) / (places - 1) : 1.0)
    {
    }
    int Slots() const { return m_nSlots; }
    int Item(int slot) const
    {
        if (m_nSlots == m_nCount)
            return slot;
        if (m_nSlots == 1)
            return m_nCount - 1;
        return std::min(Nearest(slot * m_dStep), m_nCount - 1);
    }
    // The edge that ends slot - 1: never beyond the last item's end.
    int Edge(int slot) const
    {
        if (m_nSlots == m_nCount)
            return slot;
        if (m_nSlots == 1)
            return slot == 0 ? 0 : m_nCount;
        return std::min(Nearest(slot * m_dStep), m_nCount);
    }

private:
    int m_nCount;
    int m_nSlots;
    double m_dStep;
};

// Fills the cells of one drawing with the entries of a brush set:
// straight into the pixels of a 32-bit back buffer inside its clip, or
// with the context's brush and PatBlt on any other context (a printer, a
// recording).
class CellPainter {
public:
    CellPainter(CDC* dc, const ContourBrushSet& set) : m_pDC(dc)
    {
        // Each entry's brush and pixel, looked up once for every cell.
        const int entries = static_cast<int>(set.brushes.size()) + CBarLegend::kExtraEntries;
        for (int i = 0; i < entries; ++i) {
            const CBrush* brush = CBarLegend::GetEntryBrush(&set, i);
            if (brush && brush->m_bHollow)
                brush = nullptr;
            m_entryBrushes.push_back(brush);
            const COLORREF c = brush ? brush->m_color : 0;
            m_entryPixels.push_back(brush ? 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)
                                          : kUnpainted);
        }
        QImage* image = dc->IsPrinting() ? nullptr : dc->GetImage();
        if (!image || image->format() != QImage::Format_RGB32 || dc->GetDeviceCaps(BITSPIXEL) != 32)
            return;
        RECT clip;
        dc->GetClipBox(&clip);
        m_clip = RECT{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0),
                      std::min<LONG>(clip.right, image->width()), std::min<LONG>(clip.bottom, image->height())};
        m_pImage = image;
        m_pBits = reinterpret_cast<uint32_t*>(image->bits());
        m_nStride = image->bytesPerLine() / 4;
    }

    // The column from `left`, `width` pixels wide (either way); false
    // when none of it can show.
    bool BeginColumn(int left, int width)
    {
        m_nLeft = left;
        m_nWidth = width;
        if (!m_pImage)
            return width != 0;
        m_nFrom = std::max<int>(width < 0 ? left + width : left, m_clip.left);
        m_nTo = std::min<int>(width < 0 ? left : left + width, m_clip.right);
        return m_nFrom < m_nTo;
    }

    // One cell of the column, from `top` to `bottom` (either way), in the
    // set's `entry`; a hollow one leaves it unpainted.
    void FillRows(int top, int bottom, int entry)
    {
        if (!m_pImage) {
            const CBrush* brush = m_entryBrushes[static_cast<size_t>(entry)];
            if (!brush)
                return;
            CBrush* old = m_pDC->SelectObject(const_cast<CBrush*>(brush));
            m_pDC->PatBlt(m_nLeft, top, m_nWidth, bottom - top, PATCOPY);
            m_pDC->SelectObject(old);
            return;
        }
        const uint32_t pixel = m_entryPixels[static_cast<size_t>(entry)];
        if (pixel == kUnpainted)
            return;
        const int t = std::max<int>(std::min(top, bottom), m_clip.top);
        const int b = std::min<int>(std::max(top, bottom), m_clip.bottom);
        uint32_t* line = m_pBits + static_cast<ptrdiff_t>(t) * m_nStride + m_nFrom;
        const int width = m_nTo - m_nFrom;
        // Columns of one or two pixels are the common case of a full chart.
        if (width == 1) {
            for (int y = t; y < b; ++y, line += m_nStride)
                line[0] = pixel;
        } else if (width == 2) {
            for (int y = t; y < b; ++y, line += m_nStride)
                line[0] = line[1] = pixel;
        } else {
            for (int y = t; y < b; ++y, line += m_nStride)
                std::fill(line, line + width, pixel);
        }
    }

private:
    // Every pixel written is opaque.
    static constexpr uint32_t kUnpainted = 0;

    CDC* m_pDC;
    std::vector<const CBrush*> m_entryBrushes;
    std::vector<uint32_t> m_entryPixels;
    QImage* m_pImage = nullptr;
    uint32_t* m_pBits = nullptr;
    ptrdiff_t m_nStride = 0;
    RECT m_clip{};
    int m_nLeft = 0;
    int m_nWidth = 0;
    // The column's pixels inside the clip.
    int m_nFrom = 0;
    int m_nTo = 0;
};

} // namespace

CContourChart::~CContourChart()
{
    delete std::exchange(m_pLineLegend, nullptr);
    delete std::exchange(m_pBarLegend, nullptr);
    delete std::exchange(m_pData, nullptr);
}

int CContourChart::OnCreate(LPCREATESTRUCT cs)
{
    m_pData = new (std::nothrow) CContourData(this);
    if (!m_pData)
        return -1;
    return CBaseChart::OnCreate(cs) == -1 ? -1 : 0;
}

IData* CContourChart::GetData(int dataSet) { return dataSet == 0 ? m_pData : nullptr; }

void CContourChart::AddPropertyPages(std::vector<CPropertyPage*>& pages)
{
    if (m_pLineLegend)
        pages.push_back(new CPPLineLegend({m_pLineLegend}));
}

void CContourChart::CreateComponents(int)
{
    m_pBarLegend = new CBarLegend(this, IDS_BAR_LEGEND, POSITION_HORIZONTAL | POSITION_BEFORE, m_pData);
    m_components.push_back(m_pBarLegend);
    m_pLineLegend = new CLineLegend(this, IDS_LEGEND, POSITION_HORIZONTAL | POSITION_BEFORE);
    m_components.push_back(m_pLineLegend);
    if (m_pData)
        m_pData->SetLegends(m_pLineLegend, &m_pBarLegend->m_rect);
}

void CContourChart::Draw(CDC* dc)
{
    CBaseChart::Draw(dc);
    const RECT plot = *m_pPlotArea->GetRect();
    if (!m_pData || !m_pBarLegend || m_pData->IsEmpty() || plot.right - plot.left <= 0 ||
        plot.bottom - plot.top <= 0)
        return;
    ContourBrushSet brushes;
    brushes.monochrome = IsMonochromeDC(dc);
    m_pBarLegend->MakeBrushSet(&brushes);
    CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);
    std::vector<LineColumn> lineColumns;
    DrawCells(dc, brushes, plot, lineColumns);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    if (!lineColumns.empty())
        DrawLines(dc, brushes.monochrome, lineColumns);
    m_pBarLegend->ReleaseBrushSet(&brushes);
}

void CContourChart::DrawCells(CDC* dc, ContourBrushSet& brushes, const RECT& plot,
                              std::vector<LineColumn>& lineColumns)
{
    CAxis* xAxis = m_pPlotArea->GetAxisObject(0, 0);
    CAxis* yAxis = m_pPlotArea->GetAxisObject(1, 0);
    if (!xAxis || !yAxis)
        return;
    const int c = m_pData->GetCurrentSeries();
    const double bad = GetBadValue();
    const Thinning columns(m_pData->GetProfileCount(), plot.right - plot.left);
    const int count = columns.Slots();
    const auto positionOf = [&](int column) { return m_pData->GetProfile(columns.Item(column))->m_dX; };

    // Column B runs from edge B to edge B + 1; each reaches half way to
    // its neighbours, the outer ones as far beyond their positions.
    std::vector<int> edges(static_cast<size_t>(count) + 1);
    if (count == 1) {
        edges[0] = plot.left;
        edges[1] = plot.right;
    } else {
        std::vector<double> values(static_cast<size_t>(count) + 1);
        const double half = (positionOf(1) - positionOf(0)) / 2.0;
        values[0] = positionOf(0) - half;
        values[1] = positionOf(0) + half;
        for (int b = 1; b < count; ++b) {
            const double x = positionOf(b);
            const double d = b + 1 < count ? positionOf(b + 1) - x : x - positionOf(b - 1);
            values[static_cast<size_t>(b) + 1] = x + d / 2.0;
        }
        xAxis->ValuesToPixels(values.data(), edges.data(), count + 1);
        ClampEdges(edges, plot.left, plot.right);
    }

    CellPainter painter(dc, brushes);
    const int height = plot.bottom - plot.top;
    // The bin edges in pixels, kept while the profiles share their layout.
    std::vector<double> binValues;
    std::vector<int> binPixels;
    size_t layoutBins = 0;
    double layoutFirst = 0.0, layoutEnd = 0.0;
    bool haveLayout = false;
    const bool lines = m_pData->GetLineCount() > 0;
    if (lines)
        lineColumns.reserve(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        const CContourProfile& profile = *m_pData->GetProfile(columns.Item(b));
        if (lines)
            lineColumns.push_back(LineColumn{edges[static_cast<size_t>(b)], edges[static_cast<size_t>(b) + 1],
                                             profile.m_dX,
                                             c >= 0 && c < static_cast<int>(profile.m_lines.size())
                                                 ? &profile.m_lines[static_cast<size_t>(c)]
                                                 : nullptr});
        if (c < 0 || c >= static_cast<int>(profile.m_values.size()))
            continue;
        const std::vector<double>& values = profile.m_values[static_cast<size_t>(c)];
        const size_t n = values.size();
        if (n == 0)
            continue;
        const double e = profile.m_dFirstEdge, s = profile.m_dBinSize;
        if (!haveLayout || n != layoutBins || e != layoutFirst || e + s != layoutEnd) {
            binValues.resize(n + 1);
            const double start = s >= 0.0 ? e : e + (-s);
            for (size_t j = 0; j <= n; ++j)
                binValues[j] = start + static_cast<double>(j) * s;
            binPixels.resize(n + 1);
            yAxis->ValuesToPixels(binValues.data(), binPixels.data(), static_cast<int>(n + 1));
            ClampEdges(binPixels, plot.top, plot.bottom);
            layoutBins = n;
            layoutFirst = e;
            layoutEnd = e + s;
            haveLayout = true;
        }
        const Thinning rows(static_cast<int>(n), height);
        const int left = edges[static_cast<size_t>(b)], width = edges[static_cast<size_t>(b) + 1] - left;
        if (!painter.BeginColumn(left, width))
            continue;
        int top = binPixels[0];
        for (int row = 0; row < rows.Slots(); ++row) {
            const int bottom = binPixels[static_cast<size_t>(rows.Edge(row + 1))];
            const double v = values[static_cast<size_t>(rows.Item(row))];
            if (!IsBadValue(v, bad)) {
                brushes.value = v;
                painter.FillRows(top, bottom, CBarLegend::GetEntryForValue(&brushes));
            }
            top = bottom;
        }
    }
}

void CContourChart::DrawLines(CDC* dc, bool monochrome, const std::vector<LineColumn>& columns)
{
    CAxis* xAxis = m_pPlotArea->GetAxisObject(0, 0);
    CAxis* yAxis = m_pPlotArea->GetAxisObject(1, 0);
    if (!xAxis || !yAxis || !m_pLineLegend)
        return;
    const double bad = GetBadValue();
    const size_t n = columns.size();
    std::vector<double> positions(n), values(n);
    std::vector<int> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i)
        positions[i] = columns[i].x;
    xAxis->ValuesToPixels(positions.data(), xs.data(), static_cast<int>(n));
    const std::vector<int>& widths = *m_pLineLegend->GetWidths(LINE_KIND_TRACK, 0);
    const std::vector<int>& styles = *m_pLineLegend->GetStyles(LINE_KIND_TRACK, 0);
    const std::vector<COLORREF>& colors = *m_pLineLegend->GetColors(LINE_KIND_TRACK, 0);
    for (int k = 0; k < m_pData->GetLineCount(); ++k) {
        const size_t line = static_cast<size_t>(k);
        // A line without a pen of its own is not drawn.
        if (line >= widths.size() || line >= colors.size() || widths[line] == 0)
            continue;
        for (size_t i = 0; i < n; ++i)
            values[i] = columns[i].lines && line < columns[i].lines->size() ? (*columns[i].lines)[line] : bad;
        yAxis->ValuesToPixels(values.data(), ys.data(), static_cast<int>(n));
        CPen pen;
        if (monochrome)
            pen.CreatePen(line < styles.size() ? styles[line] : PS_SOLID, 1, RGB(0, 0, 0));
        else
            pen.CreatePen(PS_SOLID, widths[line], colors[line]);
        CPen* old = dc->SelectObject(&pen);
        // Runs of good columns: each starts at its first column's left
        // edge and ends at its last column's right edge.
        bool inRun = false;
        for (size_t i = 0; i < n; ++i) {
            if (IsBadValue(positions[i], bad) || IsBadValue(values[i], bad)) {
                inRun = false;
                continue;
            }
            if (!inRun) {
                dc->MoveTo(columns[i].left, ys[i]);
                dc->LineTo(xs[i], ys[i]);
                inRun = true;
            } else {
                dc->LineTo(xs[i], ys[i]);
            }
            const bool last = i + 1 == n || IsBadValue(positions[i + 1], bad) || IsBadValue(values[i + 1], bad);
            if (last)
                dc->LineTo(columns[i].right, ys[i]);
        }
        if (old)
            dc->SelectObject(old);
    }
}

std::string CContourChart::NameOf(ITextComponent* text, UINT fallback)
{
    if (text && text->IsVisible() && text->GetText() && *text->GetText())
        return text->GetText();
    return LoadStringText(fallback);
}

void CContourChart::GetTooltipText(std::string& text, POINT point)
{
    text.clear();
    double vx = 0.0, vy = 0.0;
    if (GetValuesAt(point, vx, vy))
        GetPointText(text, vx, vy);
}

void CContourChart::GetPointText(std::string& text, double x, double y)
{
    text.clear();
    int index = 0, bin = 0;
    if (!m_pData || !m_pData->FindPoint(x, y, index, bin))
        return;
    const CContourProfile& profile = *m_pData->GetProfile(index);
    const double value = profile.m_values[static_cast<size_t>(m_pData->GetCurrentSeries())][static_cast<size_t>(bin)];
    std::string xText, yText, valueText;
    if (const CAxisValuesText* values = GetAxisValuesObject(0, 0))
        values->FormatValue(profile.m_dX, xText);
    const double size = profile.m_dBinSize < 0.0 ? -profile.m_dBinSize : profile.m_dBinSize;
    if (const CAxisValuesText* values = GetAxisValuesObject(1, 0))
        values->FormatValue(profile.m_dFirstEdge + bin * profile.m_dBinSize + size / 2.0, yText);
    if (IsBadValue(value, GetBadValue()))
        valueText = LoadStringText(IDS_BAD);
    else if (m_pBarLegend)
        m_pBarLegend->FormatValue(value, valueText);
    text = FormatText(LoadStringText(IDS_POINT_CONTOUR).c_str(), NameOf(GetAxisLabel(0, 0), IDS_NAME_X).c_str(),
                      xText.c_str(), NameOf(GetAxisLabel(1, 0), IDS_NAME_Y).c_str(), yText.c_str(),
                      NameOf(GetTitle(), IDS_NAME_Z).c_str(), valueText.c_str());
}

} // namespace Plotra
