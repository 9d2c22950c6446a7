#include "plotra/ContourChart.h"

#include "platform/SegmentClip.h"
#include "platform/Stream.h"
#include "platform/StringTable.h"
#include "platform/ui/DC.h"
#include "plotra/PPComponents.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SettingsBlocks.h"
#include "platform/TextFormat.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Plotra {

// The frame's pixels inside the plot's clip that are not yet in the back
// buffer; whatever the cells did not write is copied when it goes.
class FrameUnderPlot {
public:
    FrameUnderPlot() = default;
    FrameUnderPlot(const FrameUnderPlot&) = delete;
    FrameUnderPlot& operator=(const FrameUnderPlot&) = delete;
    ~FrameUnderPlot() { CopyAll(); }

    void Hold(const QImage* frame, QImage* image, const RECT& rect)
    {
        m_pFrame = frame;
        m_pImage = image;
        m_rect = rect;
    }
    bool Holds() const { return m_pFrame != nullptr; }
    const RECT& Rect() const { return m_rect; }
    // The frame's pixels from `left` to `right` of rows `top` to `bottom`.
    void Copy(int top, int bottom, int left, int right) const
    {
        if (!m_pFrame || left >= right)
            return;
        const size_t bytes = static_cast<size_t>(right - left) * sizeof(uint32_t);
        for (int y = top; y < bottom; ++y)
            std::memcpy(reinterpret_cast<uint32_t*>(m_pImage->scanLine(y)) + left,
                        reinterpret_cast<const uint32_t*>(m_pFrame->constScanLine(y)) + left, bytes);
    }
    // Everything held, for a painter that writes over it.
    void CopyAll()
    {
        Copy(m_rect.top, m_rect.bottom, m_rect.left, m_rect.right);
        Release();
    }
    // The caller has written every pixel held.
    void Release() { m_pFrame = nullptr; }

private:
    const QImage* m_pFrame = nullptr;
    QImage* m_pImage = nullptr;
    RECT m_rect{};
};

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

// Whether two profiles' bins of component c fall on the same pixels: the
// same number, exactly the same first edge and first edge plus bin size.
bool SameBinLayout(const CContourProfile& a, const CContourProfile& b, int c)
{
    const size_t i = static_cast<size_t>(c);
    return a.m_values[i].size() == b.m_values[i].size() && a.m_dFirstEdge == b.m_dFirstEdge &&
           a.m_dFirstEdge + a.m_dBinSize == b.m_dFirstEdge + b.m_dBinSize;
}

// A column of cells: its pixel edges and its bins' colour entries.
struct CellSpan {
    int left = 0;
    int right = 0;
    const int* entries = nullptr;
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

    bool HasImage() const { return m_pImage != nullptr; }

    // The cells of every column at once when all of them share one row
    // layout (`rowEdges`, row R from edge R to edge R + 1, showing bin
    // items[R]): each distinct pixel row is built once and copied to the
    // other pixel rows of its cells. Only on a back buffer.
    void FillSharedRows(const std::vector<CellSpan>& columns, const std::vector<int>& rowEdges,
                        const std::vector<int>& items, FrameUnderPlot& under)
    {
        // The frame's pixels held back for the plot must lie in the clip.
        if (under.Holds()) {
            const RECT& r = under.Rect();
            if (r.left != m_clip.left || r.right != m_clip.right || r.top != m_clip.top || r.bottom != m_clip.bottom)
                under.CopyAll();
        }
        // Each column's pixels inside the clip.
        std::vector<CellSpan> spans;
        spans.reserve(columns.size());
        int from = m_clip.right, to = m_clip.left;
        for (const CellSpan& c : columns) {
            const int a = std::max<int>(std::min(c.left, c.right), m_clip.left);
            const int b = std::min<int>(std::max(c.left, c.right), m_clip.right);
            if (a >= b)
                continue;
            spans.push_back(CellSpan{a, b, c.entries});
            from = std::min(from, a);
            to = std::max(to, b);
        }
        // The rows that show inside the clip.
        struct Row {
            int top;
            int bottom;
            size_t item;
        };
        std::vector<Row> shown;
        for (size_t row = 0; row + 1 < rowEdges.size(); ++row) {
            const int t = std::max<int>(std::min(rowEdges[row], rowEdges[row + 1]), m_clip.top);
            const int b = std::min<int>(std::max(rowEdges[row], rowEdges[row + 1]), m_clip.bottom);
            if (t < b)
                shown.push_back(Row{t, b, static_cast<size_t>(items[row])});
        }
        if (spans.empty() || shown.empty())
            return;
        // What the cells leave of the frame: the rows without a cell and
        // the sides no column reaches.
        if (under.Holds()) {
            // The rows run up or down the plot, each below or above the one
            // before.
            const bool down = shown.front().top <= shown.back().top;
            int y = m_clip.top;
            for (size_t i = 0; i < shown.size(); ++i) {
                const Row& row = shown[down ? i : shown.size() - 1 - i];
                under.Copy(y, row.top, m_clip.left, m_clip.right);
                under.Copy(row.top, row.bottom, m_clip.left, from);
                under.Copy(row.top, row.bottom, to, m_clip.right);
                y = std::max(y, row.bottom);
            }
            under.Copy(y, m_clip.bottom, m_clip.left, m_clip.right);
        }
        // Columns that abut in order cover the line without overlap: each
        // writes its own pixels, and only an unpainted cell leaves a hole.
        // Over overlapping columns an unpainted cell leaves what the others
        // wrote.
        bool abutting = true;
        for (size_t i = 1; i < spans.size() && abutting; ++i)
            abutting = spans[i].left == spans[i - 1].right || spans[i].right == spans[i - 1].left;
        // Entry kUnpainted (-1) looks up slot 0.
        std::vector<uint32_t> pixels(m_entryPixels.size() + 1, kUnpainted);
        std::copy(m_entryPixels.begin(), m_entryPixels.end(), pixels.begin() + 1);
        const uint32_t* pixelOf = pixels.data() + 1;

        // A few lines at a time, so that each column reads its entries for
        // all of them while they are at hand.
        constexpr size_t kLines = 32;
        constexpr size_t kAhead = 8;
        const size_t width = static_cast<size_t>(to - from);
        std::vector<uint32_t> lines(kLines * width);
        for (size_t first = 0; first < shown.size(); first += kLines) {
            const size_t count = std::min(kLines, shown.size() - first);
            const Row* rows = shown.data() + first;
            bool holes[kLines] = {};
            if (!abutting) {
                std::fill(lines.begin(), lines.end(), kUnpainted);
                std::fill(holes, holes + kLines, true);
            }
            size_t item[kLines] = {};
            for (size_t k = 0; k < count; ++k)
                item[k] = rows[k].item;
            // With no more bins than pixel rows the lines show bins one
            // after the other: each column's entries are read in one run.
            const bool consecutive = item[count - 1] - item[0] == count - 1;
            bool unpainted = false;
            for (size_t i = 0; i < spans.size(); ++i) {
                const CellSpan& s = spans[i];
                // The entries of the columns ahead, each in a block of its
                // own, are fetched while this one is written.
                if (i + kAhead < spans.size())
                    __builtin_prefetch(spans[i + kAhead].entries + item[0]);
                uint32_t pixel[kLines];
                if (consecutive) {
                    const int* entries = s.entries + item[0];
                    for (size_t k = 0; k < count; ++k)
                        pixel[k] = pixelOf[entries[k]];
                } else {
                    for (size_t k = 0; k < count; ++k)
                        pixel[k] = pixelOf[s.entries[item[k]]];
                }
                for (size_t k = 0; k < count; ++k)
                    unpainted |= pixel[k] == kUnpainted;
                uint32_t* out = lines.data() + (s.left - from);
                const size_t w = static_cast<size_t>(s.right - s.left);
                // Columns of one or two pixels are the common case of a full
                // chart.
                if (w == 1 && abutting) {
                    for (size_t k = 0; k < count; ++k)
                        out[k * width] = pixel[k];
                } else if (w == 2 && abutting) {
                    for (size_t k = 0; k < count; ++k)
                        out[k * width] = out[k * width + 1] = pixel[k];
                } else {
                    for (size_t k = 0; k < count; ++k, out += width)
                        if (abutting || pixel[k] != kUnpainted)
                            std::fill(out, out + w, pixel[k]);
                }
            }
            // The lines with holes, found only when a cell was unpainted.
            for (size_t k = 0; k < count && unpainted && abutting; ++k) {
                const uint32_t* line = lines.data() + k * width;
                holes[k] = std::find(line, line + width, kUnpainted) != line + width;
            }
            for (size_t k = 0; k < count; ++k) {
                const uint32_t* line = lines.data() + k * width;
                uint32_t* out = m_pBits + static_cast<ptrdiff_t>(rows[k].top) * m_nStride + from;
                if (holes[k])
                    under.Copy(rows[k].top, rows[k].bottom, from, to);
                for (int y = rows[k].top; y < rows[k].bottom; ++y, out += m_nStride) {
                    if (!holes[k]) {
                        std::memcpy(out, line, width * sizeof(uint32_t));
                        continue;
                    }
                    for (size_t x = 0; x < width; ++x)
                        if (line[x] != kUnpainted)
                            out[x] = line[x];
                }
            }
        }
        under.Release();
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

CContourChart::CContourChart() = default;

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

// The components as the paint draws them over the window colour, in a
// bitmap of the window's size.
struct CContourChart::Frame {
    CDC dc;
    CBitmap bitmap;
    int width = 0;
    int height = 0;
    // The legend's range when the frame was drawn: the data's extremes
    // move it without a word to the chart.
    double lo = 0.0;
    double hi = 0.0;
    // Every component's settings then: a setter that asks for no repaint
    // still changes what the next drawing shows.
    std::vector<BYTE> settings;
};

namespace {

constexpr DWORD kEverySetting =
    SETTINGS_AXIS_RANGES | SETTINGS_AXIS_DIRECTIONS | SETTINGS_LEGEND_RANGE | SETTINGS_LEGEND_USE_DATA;

} // namespace

void CContourChart::InvalidateLayout()
{
    m_bFrameStale = true;
    CBaseChart::InvalidateLayout();
}

void CContourChart::InvalidateRect(const RECT* rect)
{
    m_bFrameStale = true;
    CBaseChart::InvalidateRect(rect);
}

void CContourChart::RepaintCells()
{
    if (m_pPlotArea)
        CBaseChart::InvalidateRect(m_pPlotArea->GetRect());
}

bool CContourChart::DrawFromFrame(CDC* dc, FrameUnderPlot& under)
{
    QImage* image = dc->IsPrinting() ? nullptr : dc->GetImage();
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (!image || image->format() != QImage::Format_RGB32 || dc->GetDeviceCaps(BITSPIXEL) != 32 ||
        image->width() != width || image->height() != height || width <= 0 || height <= 0)
        return false;
    double lo = 0.0, hi = 0.0;
    if (m_pBarLegend)
        m_pBarLegend->GetDisplayedRange(lo, hi);
    CMemoryStream settings;
    if (!SaveSettings(&settings, kEverySetting))
        return false;
    Frame* frame = m_pFrame.get();
    const bool current = frame && !m_bFrameStale && !m_bLayoutInvalid && frame->width == width &&
                         frame->height == height && frame->lo == lo && frame->hi == hi &&
                         frame->settings == settings.Bytes();
    if (!current) {
        m_pFrame.reset();
        auto made = std::make_unique<Frame>();
        if (!made->dc.CreateCompatibleDC(dc) || !made->bitmap.CreateCompatibleBitmap(dc, width, height))
            return false;
        made->dc.SelectObject(&made->bitmap);
        made->dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
        CBaseChart::Draw(&made->dc);
        made->dc.SelectClipRgn(nullptr);
        const QImage* drawn = made->bitmap.GetImage();
        if (!drawn || drawn->format() != QImage::Format_RGB32)
            return false;
        made->width = width;
        made->height = height;
        made->lo = lo;
        made->hi = hi;
        made->settings = settings.Bytes();
        m_pFrame = std::move(made);
        frame = m_pFrame.get();
        // Whatever the drawing itself asked for is in the frame.
        m_bFrameStale = false;
    }
    // The clip the base leaves, for the cells and the lines; the frame
    // inside it is held back for the cells.
    const RECT plot = *m_pPlotArea->GetRect();
    const RECT held{std::clamp<LONG>(plot.left, 0, width), std::clamp<LONG>(plot.top, 0, height),
                    std::clamp<LONG>(plot.right + 1, 0, width), std::clamp<LONG>(plot.bottom + 1, 0, height)};
    const QImage* from = frame->bitmap.GetImage();
    under.Hold(from, image, RECT{0, 0, width, height});
    if (held.left < held.right && held.top < held.bottom) {
        under.Copy(0, held.top, 0, width);
        under.Copy(held.top, held.bottom, 0, held.left);
        under.Copy(held.top, held.bottom, held.right, width);
        under.Copy(held.bottom, height, 0, width);
        under.Hold(from, image, held);
    } else {
        under.CopyAll();
    }
    CRgn region;
    region.CreateRectRgn(plot.left, plot.top, plot.right + 1, plot.bottom + 1);
    dc->SelectClipRgn(&region);
    return true;
}

void CContourChart::Draw(CDC* dc)
{
    // A layout for another context (a printer, a recording) moves what the
    // frame shows.
    if (m_bLayoutInvalid)
        m_bFrameStale = true;
    FrameUnderPlot under;
    if (!DrawFromFrame(dc, under))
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
    DrawCells(dc, brushes, plot, under, lineColumns);
    under.CopyAll();
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    if (!lineColumns.empty())
        DrawLines(dc, brushes.monochrome, lineColumns);
    m_pBarLegend->ReleaseBrushSet(&brushes);
}

void CContourChart::DrawCells(CDC* dc, ContourBrushSet& brushes, const RECT& plot, FrameUnderPlot& under,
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

    // The columns with bins, each with its profile's colour entries (mapped
    // once per profile and legend range, not per drawing).
    const CBarLegend::EntryMap map = CBarLegend::EntryMapOf(&brushes);
    std::vector<CellSpan> cells;
    std::vector<const CContourProfile*> profiles;
    cells.reserve(static_cast<size_t>(count));
    profiles.reserve(static_cast<size_t>(count));
    bool sharedLayout = true;
    const bool lines = m_pData->GetLineCount() > 0;
    if (lines)
        lineColumns.reserve(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        const CContourProfile& profile = *m_pData->GetProfile(columns.Item(b));
        const int left = edges[static_cast<size_t>(b)], right = edges[static_cast<size_t>(b) + 1];
        if (lines)
            lineColumns.push_back(LineColumn{left, right, profile.m_dX,
                                             c >= 0 && c < static_cast<int>(profile.m_lines.size())
                                                 ? &profile.m_lines[static_cast<size_t>(c)]
                                                 : nullptr});
        const std::vector<int>& entries = profile.GetEntries(c, map, bad);
        if (entries.empty())
            continue;
        if (!profiles.empty())
            sharedLayout = sharedLayout && SameBinLayout(profile, *profiles.front(), c);
        cells.push_back(CellSpan{left, right, entries.data()});
        profiles.push_back(&profile);
    }
    if (cells.empty())
        return;

    CellPainter painter(dc, brushes);
    const int height = plot.bottom - plot.top;
    // The bin edges in pixels, kept while the profiles share their layout.
    std::vector<double> binValues;
    std::vector<int> binPixels;
    const auto convertBins = [&](const CContourProfile& profile) {
        const size_t n = profile.m_values[static_cast<size_t>(c)].size();
        const double e = profile.m_dFirstEdge, s = profile.m_dBinSize;
        binValues.resize(n + 1);
        const double start = s >= 0.0 ? e : e + (-s);
        for (size_t j = 0; j <= n; ++j)
            binValues[j] = start + static_cast<double>(j) * s;
        binPixels.resize(n + 1);
        yAxis->ValuesToPixels(binValues.data(), binPixels.data(), static_cast<int>(n + 1));
        ClampEdges(binPixels, plot.top, plot.bottom);
    };

    if (sharedLayout && painter.HasImage()) {
        convertBins(*profiles.front());
        const Thinning rows(static_cast<int>(binPixels.size()) - 1, height);
        std::vector<int> rowEdges(static_cast<size_t>(rows.Slots()) + 1), items(static_cast<size_t>(rows.Slots()));
        for (int row = 0; row <= rows.Slots(); ++row)
            rowEdges[static_cast<size_t>(row)] = binPixels[static_cast<size_t>(rows.Edge(row))];
        for (int row = 0; row < rows.Slots(); ++row)
            items[static_cast<size_t>(row)] = rows.Item(row);
        painter.FillSharedRows(cells, rowEdges, items, under);
        return;
    }

    // Cell by cell, over the whole frame.
    under.CopyAll();
    const CContourProfile* layout = nullptr;
    for (size_t k = 0; k < cells.size(); ++k) {
        const CContourProfile& profile = *profiles[k];
        const size_t n = profile.m_values[static_cast<size_t>(c)].size();
        if (!layout || !SameBinLayout(profile, *layout, c)) {
            convertBins(profile);
            layout = &profile;
        }
        const Thinning rows(static_cast<int>(n), height);
        const CellSpan& cell = cells[k];
        if (!painter.BeginColumn(cell.left, cell.right - cell.left))
            continue;
        int top = binPixels[0];
        for (int row = 0; row < rows.Slots(); ++row) {
            const int bottom = binPixels[static_cast<size_t>(rows.Edge(row + 1))];
            const int entry = cell.entries[rows.Item(row)];
            if (entry != CContourProfile::kUnpainted)
                painter.FillRows(top, bottom, entry);
            top = bottom;
        }
    }
}

namespace {

// The overlay lines' segments for the device. The pixel of a value far off
// its axis can lie billions of pixels away; a segment reaching beyond
// kPixelLimit is cut to that square first, in doubles, so that its visible
// part stays where it is and no pixel arithmetic of the device overflows.
// Segments within it go to the device exactly as given.
class CLineSegments {
public:
    explicit CLineSegments(CDC* dc) : m_dc(dc) {}

    void MoveTo(int x, int y)
    {
        m_x = x;
        m_y = y;
        m_placed = false;
    }

    void LineTo(int x, int y)
    {
        if (Near(m_x) && Near(m_y) && Near(x) && Near(y)) {
            if (!m_placed)
                m_dc->MoveTo(m_x, m_y);
            m_dc->LineTo(x, y);
            m_placed = true;
        } else {
            double ax = m_x, ay = m_y, bx = x, by = y;
            if (Cut(ax, ay, bx, by)) {
                m_dc->MoveTo(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)));
                m_dc->LineTo(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)));
            }
            m_placed = false;
        }
        m_x = x;
        m_y = y;
    }

private:
    static bool Near(int v) { return std::fabs(static_cast<double>(v)) <= kPixelLimit; }

    // The part of a-b within ±kPixelLimit; false when it misses that square.
    static bool Cut(double& ax, double& ay, double& bx, double& by)
    {
        return ClipSegment(ax, ay, bx, by, ClipBox{-kPixelLimit, -kPixelLimit, kPixelLimit, kPixelLimit});
    }

    CDC* m_dc;
    int m_x = 0;
    int m_y = 0;
    // Whether the device's current position is (m_x, m_y).
    bool m_placed = false;
};

} // namespace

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
        CLineSegments segments(dc);
        bool inRun = false;
        for (size_t i = 0; i < n; ++i) {
            if (IsBadValue(positions[i], bad) || IsBadValue(values[i], bad)) {
                inRun = false;
                continue;
            }
            if (!inRun) {
                segments.MoveTo(columns[i].left, ys[i]);
                segments.LineTo(xs[i], ys[i]);
                inRun = true;
            } else {
                segments.LineTo(xs[i], ys[i]);
            }
            const bool last = i + 1 == n || IsBadValue(positions[i + 1], bad) || IsBadValue(values[i + 1], bad);
            if (last)
                segments.LineTo(columns[i].right, ys[i]);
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
