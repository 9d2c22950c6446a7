/*
 * Places the plot rectangle during layout, draws it, and converts data values to pixels through
 * one X and one Y axis per data set. Layout settles m_rect and then has the axes derive their
 * shown ranges, and Draw and the conversions build on that. Setters store a value and ask the
 * owner window for a repaint, or for a new layout where the rectangle may change. Data set 0's
 * axes exist from construction and are used unchecked, while data set 1's may be null.
 */
#include "plotra/PlotArea.h"

#include "platform/ui/Desktop.h"
#include "plotra/BaseChart.h"
#include "plotra/PPPlotArea.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"

#include <algorithm>
#include <cmath>

namespace Plotra {

CPlotArea::CPlotArea(CBaseChart* chart, UINT nameId) : CComponentData(chart, nameId) { CreateAxes(0); }

CPlotArea::~CPlotArea() = default;

// Destroys the old pair before building the new one, so pointers obtained earlier from
// GetAxisObject for this data set become invalid. Data sets other than 0 and 1 are ignored.
void CPlotArea::CreateAxes(int dataSet)
{
    if (dataSet < 0 || dataSet > 1)
        return;
    m_pAxis[0][dataSet].reset();
    m_pAxis[1][dataSet].reset();
    m_pAxis[0][dataSet] = std::make_unique<CAxis>(0, dataSet, m_pChart, this);
    m_pAxis[1][dataSet] = std::make_unique<CAxis>(1, dataSet, m_pChart, this);
}

CAxis* CPlotArea::GetAxisObject(int orientation, int dataSet)
{
    if (orientation < 0 || orientation > 1 || dataSet < 0 || dataSet > 1)
        return nullptr;
    return m_pAxis[orientation][dataSet].get();
}

void CPlotArea::ApplyDisplayRanges()
{
    for (auto& row : m_pAxis)
        for (auto& axis : row)
            if (axis)
                axis->ApplyDisplayRange();
}

void CPlotArea::RepaintPlot()
{
    if (_IWnd* owner = Owner())
        owner->InvalidateRect(&m_rect);
}

void CPlotArea::OnAxisChanged(int, int)
{
    // When the rectangle is sized to the range, a new range changes the rectangle, so the page
    // needs a new layout; otherwise redrawing the plot is enough.
    if (m_nAspectMethod == ASPECT_RECT_TO_RANGE) {
        if (_IWnd* owner = Owner())
            owner->InvalidateLayout();
    } else {
        RepaintPlot();
    }
}

void CPlotArea::InvalidatePlot(int) { RepaintPlot(); }

void CPlotArea::SetBackgroundColor(COLORREF color) { CComponentData::SetBackgroundColor(color); }

void CPlotArea::SetGridColor(COLORREF color)
{
    m_gridColor = color;
    RepaintPlot();
}

void CPlotArea::SetOriginLineColor(COLORREF color)
{
    if (color == m_originLineColor)
        return;
    m_originLineColor = color;
    RepaintPlot();
}

void CPlotArea::SetOriginLinesVisible(bool visible)
{
    if (visible == m_bOriginLines)
        return;
    m_bOriginLines = visible;
    RepaintPlot();
}

void CPlotArea::SetGridVisible(bool visible)
{
    if (visible == m_bGrid)
        return;
    m_bGrid = visible;
    RepaintPlot();
}

void CPlotArea::SetGridStyle(int style)
{
    if (style == m_nGridStyle)
        return;
    m_nGridStyle = style;
    RepaintPlot();
}

void CPlotArea::SetKeepAspect(bool keep)
{
    m_nAspectMethod = keep ? ASPECT_RECT_TO_RANGE : ASPECT_NONE;
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

void CPlotArea::SetAspectMethod(int method)
{
    if (method == m_nAspectMethod)
        return;
    m_nAspectMethod = method;
    ApplyDisplayRanges();
    if (_IWnd* owner = Owner())
        owner->InvalidateLayout();
}

// Returns false before touching either axis when the axes, the data or a data range is absent, so
// a failure leaves both ranges as they were.
bool CPlotArea::ZoomToData(int dataSet)
{
    CAxis* x = GetAxisObject(0, dataSet);
    CAxis* y = GetAxisObject(1, dataSet);
    IData* data = m_pChart && x && y ? m_pChart->GetData(dataSet) : nullptr;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    if (!data || !data->GetDataRange(&xMin, &xMax, &yMin, &yMax))
        return false;
    x->SetRange(xMin, xMax, false);
    y->SetRange(yMin, yMax, false);
    return true;
}

void CPlotArea::ZoomToRect(const RECT* pixels)
{
    for (int dataSet = 0; dataSet < 2; ++dataSet) {
        CAxis* x = GetAxisObject(0, dataSet);
        CAxis* y = GetAxisObject(1, dataSet);
        if (!x || !y)
            continue;
        const int px[2] = {pixels->left, pixels->right};
        const int py[2] = {pixels->top, pixels->bottom};
        double vx[2], vy[2];
        x->PixelsToValues(px, vx, 2);
        y->PixelsToValues(py, vy, 2);
        // Pixels and values may run opposite ways, as with rows counted downward and a Y axis
        // rising upward, so the converted ends are sorted: 80 and 20 give 20 to 80.
        x->SetRange(std::min(vx[0], vx[1]), std::max(vx[0], vx[1]), true);
        y->SetRange(std::min(vy[0], vy[1]), std::max(vy[0], vy[1]), true);
    }
}

void CPlotArea::NotifyRangeChanged()
{
    CAxis* x = GetAxisObject(0, 0);
    CAxis* y = GetAxisObject(1, 0);
    SendAxisRangeChanged(x, y, x->GetNotifyWindow(), y->GetNotifyWindow());
}

// The pointers travel as IAxis*, so a receiver must cast them back to that type. The Y window is
// tested only after the first SendMessage has returned, so a window destroyed by the first handler
// is skipped.
void SendAxisRangeChanged(IAxis* x, IAxis* y, HWND xWindow, HWND yWindow)
{
    const WPARAM wParam = reinterpret_cast<WPARAM>(x);
    const LPARAM lParam = reinterpret_cast<LPARAM>(y);
    if (IsWindow(xWindow))
        ::SendMessage(xWindow, WM_AXIS_RANGE_CHANGED, wParam, lParam);
    if (IsWindow(yWindow) && yWindow != xWindow)
        ::SendMessage(yWindow, WM_AXIS_RANGE_CHANGED, wParam, lParam);
}

void CPlotArea::ValuesToPixels(int dataSet, const double* x, const double* y, POINT* out, int count)
{
    CAxis* ax = GetAxisObject(0, dataSet);
    CAxis* ay = GetAxisObject(1, dataSet);
    if (!ax || !ay)
        return;
    const double wx = ax->GetDisplayWidth(), wy = ay->GetDisplayWidth();
    const double bad = m_pChart ? m_pChart->GetBadValue() : -32768.0;
    for (int i = 0; i < count; ++i) {
        double px = ax->ValueToPixel(x[i], wx);
        double py = ay->ValueToPixel(y[i], wy);
        // Both coordinates are divided by the larger excess: 64000, 16000 gives f = 2 and becomes
        // 32000, 8000. A pair with a bad value in either place is not scaled.
        if (x[i] != bad && y[i] != bad && (std::fabs(px) > kPixelLimit || std::fabs(py) > kPixelLimit)) {
            // Keeps the point's direction from the device origin.
            const double f = std::max(std::fabs(px) / kPixelLimit, std::fabs(py) / kPixelLimit);
            px /= f;
            py /= f;
        }
        out[i] = POINT{CAxis::TruncatePixel(px), CAxis::TruncatePixel(py)};
    }
}

void CPlotArea::PointsToPixels(int dataSet, std::span<const double> xy, POINT* out)
{
    // The caller's out needs room for xy.size() / 2 points; a last value without a partner is
    // ignored, so five values give two points.
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        ValuesToPixels(dataSet, &xy[i], &xy[i + 1], out + i / 2, 1);
}

void CPlotArea::Layout(LayoutContext* context)
{
    const RECT& page = *context->pPage;
    // Pass 0 takes the whole page, since no overhang is known yet, and leaves bRepeat as it was;
    // later passes shrink the rectangle and clear it.
    if (context->nPass == 0) {
        m_rect = page;
    } else {
        // The page less what the strips of the last pass hung over it.
        const RECT& o = context->rcOccupied;
        // Each side moves inward by its own overhang: with a page from 0 to 400 and occupied space
        // from -40 to 430, the sides become 40 and 370.
        RECT r{page.left + (page.left - o.left), page.top + (page.top - o.top), page.right + (page.right - o.right),
               page.bottom + (page.bottom - o.bottom)};
        if (r.right <= r.left)
            r.right = r.left + 1;
        if (r.bottom <= r.top)
            r.bottom = r.top + 1;
        CAxis* x = GetAxisObject(0, 0);
        CAxis* y = GetAxisObject(1, 0);
        const double xr = x->GetMax() - x->GetMin(), yr = y->GetMax() - y->GetMin();
        if (m_nAspectMethod == ASPECT_RECT_TO_RANGE && xr != 0.0 && yr != 0.0) {
            const LONG w = r.right - r.left, h = r.bottom - r.top;
            // Fits the width to the height first, then the height to the width if that is too
            // wide. For 400 by 300 pixels and ranges 10 and 5, newW is 600, so the result is 400
            // by 200. Left and top stay put.
            LONG newW = CAxis::TruncatePixel(h * xr / yr), newH = h;
            if (newW > w) {
                newW = w;
                newH = CAxis::TruncatePixel(w * yr / xr);
            }
            r.right = r.left + newW;
            r.bottom = r.top + newH;
        }
        m_rect = r;
        context->bRepeat = false;
    }
    // Has to follow the assignment of m_rect, which the axes map their ranges onto. rcOccupied
    // then starts as the bare plot, for the strips to widen.
    ApplyDisplayRanges();
    context->rcOccupied = m_rect;
}

void CPlotArea::Draw(CDC* dc)
{
    const RECT plot = m_rect;
    BeginDraw(dc);
    const bool mono = IsMonochromeDC(dc);
    const auto colour = [mono](COLORREF c) {
        return mono ? RGB(0, 0, 0) : c == kDefaultColor ? GetSysColor(COLOR_BTNSHADOW) : c;
    };
    CPen gridPen(m_bGrid ? m_nGridStyle : PS_SOLID, 0, colour(m_gridColor));
    CPen* oldPen = dc->SelectObject(&gridPen);
    // Tick lengths are a tenth and a twentieth of an inch, rounded by MulDiv: at 96 dots per inch,
    // 9.6 becomes 10 and 4.8 becomes 5.
    const int major = MulDiv(dc->GetDeviceCaps(LOGPIXELSY), 10, 100);
    const int minor = MulDiv(dc->GetDeviceCaps(LOGPIXELSY), 5, 100);
    // The edges carry no tick lines: every tick but the first and the last
    // is drawn, wherever the rounding of a short axis puts them.
    const auto interior = [](const std::vector<int>& ticks, auto draw) {
        for (std::size_t i = 1; i + 1 < ticks.size(); ++i)
            draw(ticks[i]);
    };
    CAxis* x = GetAxisObject(0, 0);
    CAxis* y = GetAxisObject(1, 0);
    interior(x->GetMajorTickPixels(), [&](int px) {
        dc->MoveTo(px, m_bGrid ? plot.top : plot.bottom - major);
        dc->LineTo(px, plot.bottom);
    });
    interior(x->GetMinorTickPixels(), [&](int px) {
        dc->MoveTo(px, plot.bottom - minor);
        dc->LineTo(px, plot.bottom);
    });
    interior(y->GetMajorTickPixels(), [&](int py) {
        dc->MoveTo(plot.left, py);
        dc->LineTo(m_bGrid ? plot.right : plot.left + major, py);
    });
    interior(y->GetMinorTickPixels(), [&](int py) {
        dc->MoveTo(plot.left, py);
        dc->LineTo(plot.left + minor, py);
    });

    CPen originPen(PS_SOLID, 0, colour(m_originLineColor));
    if (m_bOriginLines) {
        dc->SelectObject(&originPen);
        const double ox = x->GetOrigin(), oy = y->GetOrigin();
        POINT origin;
        ValuesToPixels(0, &ox, &oy, &origin, 1);
        dc->MoveTo(origin.x, plot.top);
        dc->LineTo(origin.x, plot.bottom);
        dc->MoveTo(plot.left, origin.y);
        dc->LineTo(plot.right, origin.y);
    }

    CPen framePen(PS_SOLID, 0, mono ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    dc->SelectObject(&framePen);
    // A rectangle's right and bottom lie just outside it, so the - 1 keeps those sides of the
    // frame within the area RepaintPlot invalidates.
    dc->MoveTo(plot.left, plot.bottom);
    dc->LineTo(plot.left, plot.top);
    dc->LineTo(plot.right - 1, plot.top);
    dc->LineTo(plot.right - 1, plot.bottom - 1);
    dc->LineTo(plot.left, plot.bottom - 1);

    // The pens are local, so the old one must be selected again before they are destroyed. Lifting
    // the clip region lets later drawing reach beyond the plot.
    dc->SelectObject(oldPen);
    dc->SelectClipRgn(nullptr);
}

CPropertyPage* CPlotArea::CreatePropertyPage() { return new CPPPlotArea(this); }

// Writes the block, then the X axes of sets 0 and 1, then the Y axes. An absent axis leaves no
// marker, so reading back needs the same axes in place.
bool CPlotArea::Save(IStream* stream, DWORD flags)
{
    const PlotAreaBlock block{m_bkColor, m_originLineColor, m_gridColor, m_bOriginLines,
                              m_bGrid,   m_nGridStyle,      m_nAspectMethod};
    if (!SavePlotAreaBlock(stream, block))
        return false;
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int dataSet = 0; dataSet < 2; ++dataSet)
            if (CAxis* axis = GetAxisObject(orientation, dataSet); axis && !axis->Save(stream, flags))
                return false;
    return true;
}

// Reads in Save's order into axes that must already exist, and asks for no repaint. If an axis
// fails, the block's settings have already replaced the old ones.
bool CPlotArea::Load(IStream* stream, DWORD flags)
{
    PlotAreaBlock block;
    if (!LoadPlotAreaBlock(stream, block))
        return false;
    m_bkColor = block.background;
    m_originLineColor = block.originLineColor;
    m_gridColor = block.gridColor;
    m_bOriginLines = block.originLines;
    m_bGrid = block.grid;
    m_nGridStyle = block.gridStyle;
    m_nAspectMethod = block.aspectMethod;
    for (int orientation = 0; orientation < 2; ++orientation)
        for (int dataSet = 0; dataSet < 2; ++dataSet)
            if (CAxis* axis = GetAxisObject(orientation, dataSet); axis && !axis->Load(stream, flags))
                return false;
    return true;
}

} // namespace Plotra
