/*
 * Carries out GDI-style device context calls with QPainter. A CDC points at an HDC__ record that
 * holds the selected objects, colours, clip, viewport origin and current position; it works out
 * colours and text placement from that record and hands plain drawing commands to a CDCSurface,
 * here PainterSurface. A memory context has no surface until a bitmap is selected into it, and the
 * bitmap and the record then point at each other, so both links must change together. The painter
 * on a bitmap has to end before its pixels go, which sets the order of steps in selecting,
 * deselecting and deleting.
 */
#include "platform/ui/DC.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Wnd.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// QRect is built from a width and a height, so right and bottom stay exclusive: {2, 3, 5, 7}
// becomes 3 by 4 pixels at (2, 3).
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// A rectangle with its edges the wrong way round counts as empty too, so callers that accept such
// rectangles put them through Normalised first.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b)
{
    // For rectangles that do not meet, this comes out inverted: 0..5 and 8..9 give left 8 and
    // right 5. The empty test then turns it into a plain empty rectangle.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{} : r;
}

// On a 1-bit device a colour is white when it is nearer white than black.
COLORREF MonoColor(COLORREF c)
{
    const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    // The three parts add up to at most 765, so 383 is the first sum above the middle. Grey 128
    // gives 384 and turns white, grey 127 gives 381 and turns black.
    return sum >= 383 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// A negative lfHeight is the em size in pixels, a positive one the height of the whole cell.
// Escapement is not carried into the QFont; whoever draws the text has to rotate it.
QFont ToQFont(const SurfaceFont& f, bool antialias)
{
    const LOGFONT& lf = f.logFont;
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    QFont font(QString::fromUtf8(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE))));
    int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (lf.lfHeight > 0) {
        // A cell height: the em that gives that cell in this face.
        QFont probe = font;
        probe.setPixelSize(100);
        const int cell = QFontMetrics(probe).height();
        // The cell height is taken to grow in proportion to the em. If the face has a cell of 125
        // at 100 pixels, a wanted cell of 20 gives an em of 16.
        pixels = cell > 0 ? static_cast<int>(std::lround(lf.lfHeight * 100.0 / cell)) : lf.lfHeight;
    }
    // Qt refuses pixel sizes of zero or less, so the size is at least 1.
    font.setPixelSize(std::max(1, pixels));
    // Weight 0 means no preference and becomes normal; the clamp keeps other values inside the
    // range Qt accepts.
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Smoothed edges would put greys on a device that has just black and white.
    if (!antialias)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

QFont ToQFont(const LOGFONT& logFont)
{
    return ToQFont(SurfaceFont{logFont}, true);
}

namespace {

// Draws in device coordinates on a painter it either borrows or owns. With a null painter the
// drawing calls do nothing, but measuring text and asking for capabilities still work, which the
// contexts without a drawing target rely on.
class PainterSurface final : public CDCSurface {
public:
    // A borrowed painter must outlive the surface. When `owned` is given, `painter` must be that
    // same object; destroying the surface then ends the painting. The image is not owned and is
    // kept for GetImage alone.
    PainterSurface(QPainter* painter, const DeviceCaps& caps, std::unique_ptr<QPainter> owned = {},
                   QImage* image = nullptr)
        : m_painter(painter), m_owned(std::move(owned)), m_image(image), m_caps(caps)
    {
    }

    int GetDeviceCaps(int index) const override { return m_caps.Get(index); }

    void Line(POINT from, POINT to, const SurfacePen& pen, int phase) override
    {
        if (!m_painter)
            return;
        QPen qpen(ToQColor(pen.color));
        // A wide line includes its end point and has round ends; the pattern phase plays no part.
        if (pen.width > 1) {
            qpen.setWidth(pen.width);
            qpen.setCapStyle(Qt::RoundCap);
            qpen.setJoinStyle(Qt::RoundJoin);
            m_painter->setPen(qpen);
            m_painter->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
            return;
        }
        // One pixel wide: the pixels from `from` up to, not including, `to`,
        // whichever way the line runs, drawn as runs of the pattern.
        qpen.setWidth(0);
        // A flat cap would leave out the end point, and the runs below are given by their first
        // and last pixel, both of which must be drawn.
        qpen.setCapStyle(Qt::SquareCap);
        m_painter->setPen(qpen);
        // The longer axis gives the number of pixels. From (0, 0) to (4, 2) that is 4, and `at`
        // yields (0, 0), (1, 1), (2, 1) and (3, 2). Since `at` divides by n, it may be called only
        // when n is above 0.
        const int n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        const auto at = [&](int i) {
            return QPoint(from.x + static_cast<int>(std::lround(static_cast<double>(to.x - from.x) * i / n)),
                          from.y + static_cast<int>(std::lround(static_cast<double>(to.y - from.y) * i / n)));
        };
        const std::vector<int> pattern = PenDashPattern(pen.style);
        if (pattern.empty()) {
            // A line of no length has no pixels, because its end is left out.
            if (n > 0)
                m_painter->drawLine(at(0), at(n - 1));
            return;
        }
        int period = 0;
        for (int run : pattern)
            period += run;
        // Finds the run in which the phase falls. For the dash pattern {18, 6} and phase 20, 18 is
        // taken off, leaving position 2 in run 1, so the line begins with the 4 gap pixels still
        // due. The phase must not be negative.
        int position = phase % period, run = 0;
        while (position >= pattern[run])
            position -= pattern[run++];
        for (int i = 0; i < n;) {
            // The last run is cut at the end of the line. Only the first run can start partway in,
            // so the position goes back to 0 after it.
            const int length = std::min(pattern[run] - position, n - i);
            // Even entries of the pattern are ink, odd ones gaps.
            if (run % 2 == 0)
                m_painter->drawLine(at(i), at(i + length - 1));
            i += length;
            position = 0;
            run = (run + 1) % static_cast<int>(pattern.size());
        }
    }

    // Draws a solid run whatever the pen's style says; CDC::Polyline sends dashed runs through
    // LineTo instead. One call for all points lets wide segments join roundly at the corners.
    void Polyline(const POINT* points, int count, const SurfacePen& pen) override
    {
        if (!m_painter || count < 2)
            return;
        QPolygon polygon(count);
        for (int i = 0; i < count; ++i)
            polygon[i] = QPoint(points[i].x, points[i].y);
        QPen qpen(ToQColor(pen.color));
        if (pen.width > 1) {
            qpen.setWidth(pen.width);
            qpen.setCapStyle(Qt::RoundCap);
            qpen.setJoinStyle(Qt::RoundJoin);
            m_painter->setPen(qpen);
            m_painter->drawPolyline(polygon);
            return;
        }
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::SquareCap);
        m_painter->setPen(qpen);
        // The last point is left out as Line leaves out its end: the run
        // stops at the pixel before it.
        const POINT a = points[count - 2], b = points[count - 1];
        const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        // Moves the last point one step back along its segment: from (0, 0) to (10, 5) n is 10 and
        // the run ends at (9, 5). Without the test, a last segment of no length would divide by
        // zero.
        if (n > 0)
            polygon[count - 1] = QPoint(a.x + static_cast<int>(std::lround(static_cast<double>(b.x - a.x) * (n - 1) / n)),
                                        a.y + static_cast<int>(std::lround(static_cast<double>(b.y - a.y) * (n - 1) / n)));
        else
            polygon[count - 1] = QPoint(a.x, a.y);
        m_painter->drawPolyline(polygon);
    }

    void Fill(const RECT& rect, COLORREF color) override
    {
        if (m_painter)
            m_painter->fillRect(ToQRect(rect), ToQColor(color));
    }

    void Pixel(POINT point, COLORREF color) override
    {
        // A filled one-pixel rectangle does not depend on the pen left in the painter by earlier
        // calls, as drawing a point would.
        if (m_painter)
            m_painter->fillRect(QRect(point.x, point.y, 1, 1), ToQColor(color));
    }

    void Text(const SurfaceText& t) override
    {
        if (!m_painter)
            return;
        // The origin is moved to the start of the baseline and the axes are turned, so background
        // and glyphs can be placed as for level text. The restore brings back transform, font and
        // pen; otherwise later drawing would be shifted and turned.
        m_painter->save();
        m_painter->translate(t.origin.x, t.origin.y);
        // Escapement counts tenths of a degree anticlockwise while QPainter turns clockwise, hence
        // the minus sign: 900 becomes -90 degrees.
        m_painter->rotate(-t.escapement / 10.0);
        // The cell is filled before the text is drawn over it, and starts one ascent above the
        // baseline.
        if (t.background)
            m_painter->fillRect(QRect(0, -t.ascent, t.cell.cx, t.cell.cy), ToQColor(*t.background));
        m_painter->setFont(ToQFont(t.font, m_caps.bitsPerPixel > 1));
        m_painter->setPen(ToQColor(t.color));
        m_painter->drawText(QPoint(0, 0), QString::fromUtf8(t.text.data(), static_cast<int>(t.text.size())));
        m_painter->restore();
    }

    SIZE MeasureText(const SurfaceFont& font, std::string_view text) const override
    {
        // Measured with the smoothed font at every colour depth and without the painter, so this
        // also works on a surface that has none.
        const QFontMetrics metrics(ToQFont(font, true));
        return SIZE{metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))),
                    metrics.height()};
    }

    TEXTMETRIC Metrics(const SurfaceFont& font) const override
    {
        const QFont qfont = ToQFont(font, true);
        const QFontMetrics metrics(qfont);
        TEXTMETRIC tm;
        tm.tmAscent = metrics.ascent();
        tm.tmDescent = metrics.descent();
        tm.tmHeight = metrics.height();
        // The part of the cell beyond the em: a cell of 20 for an em of 16 gives 4. Reading
        // pixelSize is valid because ToQFont sets the size in pixels.
        tm.tmInternalLeading = std::max(0, tm.tmHeight - qfont.pixelSize());
        tm.tmExternalLeading = std::max(0, metrics.leading());
        tm.tmAveCharWidth = metrics.averageCharWidth();
        tm.tmMaxCharWidth = metrics.maxWidth();
        tm.tmWeight = font.logFont.lfWeight == 0 ? FW_NORMAL : font.logFont.lfWeight;
        return tm;
    }

    // The rectangle replaces the painter's clip and is not combined with it; the context works out
    // intersections beforehand. Null removes the clip.
    void Clip(const RECT* rect) override
    {
        if (!m_painter)
            return;
        if (rect)
            m_painter->setClipRect(ToQRect(*rect), Qt::ReplaceClip);
        else
            m_painter->setClipping(false);
    }

    void Blit(const RECT& rect, const QImage& source, POINT from) override
    {
        // The source area has the size of the target, so pixels are copied one to one without
        // scaling.
        if (m_painter)
            m_painter->drawImage(ToQRect(rect), source, QRect(from.x, from.y, rect.right - rect.left, rect.bottom - rect.top));
    }

    QImage* GetImage() override { return m_image; }

private:
    QPainter* m_painter;
    std::unique_ptr<QPainter> m_owned;
    QImage* m_image;
    DeviceCaps m_caps;
};

// The stock objects are shared by address between all contexts, and new contexts start with some
// of them. Creating one of them anew would change it in every context that has it selected.
CPen g_blackPen(PS_SOLID, 0, RGB(0, 0, 0));
CPen g_whitePen(PS_SOLID, 0, RGB(255, 255, 255));
CPen g_nullPen(PS_NULL, 0, 0);
CBrush g_whiteBrush(RGB(255, 255, 255));
CBrush g_blackBrush(RGB(0, 0, 0));

// FillRect skips a brush with this mark, so selecting it turns filling off.
struct HollowBrush : CBrush {
    HollowBrush() { m_bHollow = true; }
} g_nullBrush;

// A memory context's bitmap before one is selected: nothing to draw on.
CBitmap& StockBitmap()
{
    // Its address is the mark for "no bitmap". Several contexts can hold it at once, so
    // SelectObject neither checks nor sets its m_hSelectedIn.
    static CBitmap bitmap;
    return bitmap;
}

struct SystemFontObject : CFont {
    SystemFontObject()
    {
        // Positive, so this is the height of the cell and not of the em.
        m_logFont.lfHeight = 16;
        m_logFont.lfWeight = FW_NORMAL;
        std::strcpy(m_logFont.lfFaceName, "MS Sans Serif");
    }
};

CFont& SystemFont()
{
    // Made on first use, so it is ready even for a context created while other globals are still
    // being set up.
    static SystemFontObject font;
    return font;
}

} // namespace

// The state of one context, kept with its handle.
struct HDC__ {
    // Null while there is nothing to draw on, as in a memory context without a bitmap. Drawing
    // calls have to test for it.
    std::unique_ptr<CDCSurface> surface;
    // A memory context: its caps apart from the bitmap's, and the bitmap.
    bool memory = false;
    DeviceCaps referenceCaps;
    CBitmap* bitmap = &StockBitmap();

    // Selected objects are held by address and not owned, so they must outlive their selection.
    CPen* pen = &g_blackPen;
    CBrush* brush = &g_whiteBrush;
    CFont* font = &SystemFont();
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position;
    // How far into the pen's pattern the next LineTo starts.
    int phase = 0;
    // In device coordinates, so moving the viewport origin later does not move the clip. No value
    // means unclipped, which differs from an empty rectangle, where nothing shows.
    std::optional<RECT> clip;
    POINT viewportOrg;

    // Viewport origin (10, 20) takes logical (5, 5) to device (15, 25); ToLogical is the way back.
    POINT ToDevice(POINT p) const { return POINT{p.x + viewportOrg.x, p.y + viewportOrg.y}; }
    RECT ToDevice(const RECT& r) const
    {
        return RECT{r.left + viewportOrg.x, r.top + viewportOrg.y, r.right + viewportOrg.x, r.bottom + viewportOrg.y};
    }
    RECT ToLogical(const RECT& r) const
    {
        return RECT{r.left - viewportOrg.x, r.top - viewportOrg.y, r.right - viewportOrg.x, r.bottom - viewportOrg.y};
    }

    int Caps(int index) const
    {
        if (memory) {
            // The depth follows the selected bitmap. Without one the context counts as one-bit,
            // whatever the depth of its reference device.
            if (index == BITSPIXEL)
                return bitmap->GetImage() ? bitmap->GetBitsPerPixel() : 1;
            if (index == PLANES)
                return 1;
            return referenceCaps.Get(index);
        }
        return surface ? surface->GetDeviceCaps(index) : 0;
    }

    // One-bit bitmaps are stored with full colour pixels, so colours must be brought to black or
    // white here, before they reach the surface.
    COLORREF Color(COLORREF c) const { return Caps(BITSPIXEL) == 1 ? MonoColor(c) : c; }

    RECT Device() const { return RECT{0, 0, Caps(HORZRES), Caps(VERTRES)}; }

    // Has to run after each change of the clip, after a new surface is made, since its painter
    // starts unclipped, and after DrawText has set a clip of its own.
    void ApplyClip()
    {
        if (surface)
            surface->Clip(clip ? &*clip : nullptr);
    }

    // Works on a copy, so the default of 16 for a zero height never changes the selected font.
    SurfaceFont Font() const
    {
        SurfaceFont f{font->m_logFont};
        if (f.logFont.lfHeight == 0)
            f.logFont.lfHeight = 16;
        return f;
    }
};

// Computes a * b / c with a 64-bit product, so the multiplication cannot overflow, and rounds
// halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. A zero divisor gives -1, which
// can also be a real result.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long q = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                                  : -((std::llabs(product) + half) / std::llabs(c));
    return static_cast<int>(q);
}

// Lengths in pixels, ink first and then gaps in turn. Each list needs an even number of entries,
// or ink and gap would swap places when the pattern repeats. An empty list means no pattern;
// PS_NULL gets one too, so callers test for that style themselves.
std::vector<int> PenDashPattern(int style)
{
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

int DeviceCaps::Get(int index) const
{
    switch (index) {
    case HORZRES:
        return horzRes;
    case VERTRES:
        return vertRes;
    case LOGPIXELSX:
        return logPixelsX;
    case LOGPIXELSY:
        return logPixelsY;
    case BITSPIXEL:
        return bitsPerPixel;
    case PLANES:
        return 1;
    case HORZSIZE:
        // Millimetres, from 25.4 to the inch with both sides times ten to stay in whole numbers:
        // 1920 pixels at 96 per inch give 1920 * 254 / 960 = 508. An unset resolution gives 0 and
        // not MulDiv's -1.
        return logPixelsX > 0 ? MulDiv(horzRes, 254, logPixelsX * 10) : 0;
    case VERTSIZE:
        return logPixelsY > 0 ? MulDiv(vertRes, 254, logPixelsY * 10) : 0;
    case PHYSICALWIDTH:
        return physicalWidth;
    case PHYSICALHEIGHT:
        return physicalHeight;
    case PHYSICALOFFSETX:
        return physicalOffsetX;
    case PHYSICALOFFSETY:
        return physicalOffsetY;
    default:
        return 0;
    }
}

// The painter stays the caller's and must outlive the surface; null gives a surface that only
// measures and reports.
std::unique_ptr<CDCSurface> MakePainterSurface(QPainter* painter, const DeviceCaps& caps)
{
    return std::make_unique<PainterSurface>(painter, caps);
}

DeviceCaps ScreenDeviceCaps()
{
    DeviceCaps caps;
    caps.logPixelsX = GetScreenDeviceCaps(LOGPIXELSX);
    caps.logPixelsY = GetScreenDeviceCaps(LOGPIXELSY);
    // Without a screen, size and depth keep the defaults of DeviceCaps.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        caps.horzRes = screen->geometry().width();
        caps.vertRes = screen->geometry().height();
        caps.bitsPerPixel = screen->depth();
    }
    return caps;
}

// --- Drawing objects ------------------------------------------------------

CGdiObject* CGdiObject::FromStock(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return &g_whiteBrush;
    case BLACK_BRUSH:
        return &g_blackBrush;
    case NULL_BRUSH:
        return &g_nullBrush;
    case WHITE_PEN:
        return &g_whitePen;
    case BLACK_PEN:
        return &g_blackPen;
    case NULL_PEN:
        return &g_nullPen;
    case SYSTEM_FONT:
        return &SystemFont();
    default:
        return nullptr;
    }
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    m_nStyle = style;
    // A negative width becomes 0, which is drawn one pixel wide.
    m_nWidth = std::max(0, width);
    m_color = color;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_bHollow = false;
    m_color = color;
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
    m_logFont = *logFont;
    // Cuts an unterminated name, so that the stored one can be used as a C string.
    m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return TRUE;
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc)
{
    if (!logFont)
        return FALSE;
    LOGFONT lf = *logFont;
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : GetScreenDeviceCaps(LOGPIXELSY);
    // The height comes in tenths of a point, and an inch has 720 of them: 120 at 96 pixels per
    // inch gives 16. It is stored negative to mean the em and not the cell; the sign of the input
    // does not matter.
    lf.lfHeight = -std::abs(MulDiv(dpi, logFont->lfHeight, 720));
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int tenths, const char* faceName, CDC* dc)
{
    LOGFONT lf;
    lf.lfHeight = tenths;
    lf.lfWeight = FW_NORMAL;
    // strncpy leaves no terminator after a name that is too long; CreateFontIndirect writes the
    // last one.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!logFont)
        return FALSE;
    *logFont = m_logFont;
    return TRUE;
}

CBitmap::CBitmap() = default;

// Frees the context first, so that no painter is left on pixels about to be destroyed.
CBitmap::~CBitmap() { Deselect(); }

void CBitmap::Deselect()
{
    // Clears this side of the link, ends the painter by dropping the surface, and leaves the
    // context on the stock bitmap, where it stays usable but draws nothing. Does nothing when the
    // bitmap is not selected.
    if (HDC__* s = std::exchange(m_hSelectedIn, nullptr)) {
        s->surface.reset();
        s->bitmap = &StockBitmap();
    }
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void*)
{
    // An existing bitmap is not replaced; DeleteObject has to come first. Depths 2 to 7 are
    // refused.
    if (m_image || width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel < 8))
        return FALSE;
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    if (image->isNull())
        return FALSE;
    // A new one-bit bitmap starts black, any other white.
    image->fill(bitsPerPixel == 1 ? Qt::black : Qt::white);
    m_image = std::move(image);
    // Pixels take 32 bits whatever was asked for, so a request for 24 reports 32. The value 1 is
    // kept because contexts use it to reduce colours to black and white.
    m_nBitsPerPixel = bitsPerPixel == 1 ? 1 : 32;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A memory context without a bitmap reports depth 1, so a bitmap made compatible with it is
    // black and white. Pass the context that the memory context was made from to get colour.
    const int bits = dc ? dc->GetDeviceCaps(BITSPIXEL) : ScreenDeviceCaps().bitsPerPixel;
    return CreateBitmap(width, height, 1, bits == 1 ? 1 : 32);
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    // The old picture goes before the new one is looked up, so a failed load leaves the bitmap
    // empty.
    DeleteObject();
    const QPixmap pixmap = LoadBitmapResource(resourceId);
    if (pixmap.isNull())
        return FALSE;
    // What a picture leaves transparent takes the colour of a button's
    // face, the background the bars' pictures are drawn for.
    m_image = std::make_unique<QImage>(pixmap.size(), QImage::Format_RGB32);
    m_image->fill(QGuiApplication::palette().color(QPalette::Button));
    QPainter painter(m_image.get());
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    m_nBitsPerPixel = 32;
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_image)
        return FALSE;
    // Must come before the image is freed, since the context's painter still refers to it.
    Deselect();
    m_image.reset();
    m_nBitsPerPixel = 0;
    return TRUE;
}

SIZE CBitmap::GetSize() const { return m_image ? SIZE{m_image->width(), m_image->height()} : SIZE{}; }

// A one-bit bitmap becomes a true one-bit image here. The threshold keeps each pixel black or
// white instead of spreading a dither pattern; a bitmap without pixels gives a null image.
QImage CBitmap::ToImage() const
{
    if (!m_image)
        return {};
    // A deep copy: a context may still be painting on the pixels.
    return m_nBitsPerPixel == 1 ? m_image->convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                : m_image->copy();
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // The corners may come in any order. SelectClipRgn later reads the rectangle as device
    // coordinates.
    m_rect = Normalised(RECT{left, top, right, bottom});
    m_bCreated = true;
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// --- The device context ---------------------------------------------------

CDC::CDC() = default;

CDC::~CDC() { DeleteDC(); }

// Starts without a surface, so nothing is drawn until a bitmap is selected. The capabilities are
// copied, so the reference context may go afterwards.
BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC)
        return FALSE;
    auto* state = new HDC__;
    state->memory = true;
    if (dc && dc->m_hDC) {
        DeviceCaps& c = state->referenceCaps;
        c.horzRes = dc->GetDeviceCaps(HORZRES);
        c.vertRes = dc->GetDeviceCaps(VERTRES);
        c.logPixelsX = dc->GetDeviceCaps(LOGPIXELSX);
        c.logPixelsY = dc->GetDeviceCaps(LOGPIXELSY);
        c.bitsPerPixel = dc->GetDeviceCaps(BITSPIXEL);
        c.physicalWidth = dc->GetDeviceCaps(PHYSICALWIDTH);
        c.physicalHeight = dc->GetDeviceCaps(PHYSICALHEIGHT);
        c.physicalOffsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
        c.physicalOffsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    } else {
        state->referenceCaps = ScreenDeviceCaps();
    }
    // m_hDC is the handle in use and m_hOwned the one DeleteDC frees. Attach sets only the first,
    // so an attached handle is never deleted here.
    m_hDC = m_hOwned = state;
    return TRUE;
}

// Takes over the surface. On failure it is destroyed together with the parameter.
BOOL CDC::CreateOnSurface(std::unique_ptr<CDCSurface> surface, bool printing)
{
    if (m_hDC || !surface)
        return FALSE;
    auto* state = new HDC__;
    state->surface = std::move(surface);
    m_hDC = m_hOwned = state;
    m_bPrinting = printing;
    return TRUE;
}

BOOL CDC::CreateOnPainter(QPainter* painter, const DeviceCaps& caps, bool printing)
{
    return CreateOnSurface(MakePainterSurface(painter, caps), printing);
}

BOOL CDC::DeleteDC()
{
    if (!m_hOwned)
        return FALSE;
    // Selecting the stock bitmap clears the old bitmap's link to this state; otherwise its
    // destructor would write to freed memory. SelectObject works through m_hDC, so this must
    // precede clearing it.
    if (m_hOwned->memory)
        SelectObject(&StockBitmap());
    if (m_hDC == m_hOwned)
        m_hDC = nullptr;
    // Deleting the state also destroys the surface and the painter it may own.
    delete m_hOwned;
    m_hOwned = nullptr;
    return TRUE;
}

BOOL CDC::Attach(HDC hdc)
{
    if (m_hDC || !hdc)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hdc = m_hDC;
    // Only an attached handle is given back. The context's own stays in place and the answer is
    // null, so ownership cannot leave this object.
    if (hdc != m_hOwned)
        m_hDC = nullptr;
    return hdc == m_hOwned ? nullptr : hdc;
}

int CDC::GetDeviceCaps(int index) const { return m_hDC ? m_hDC->Caps(index) : 0; }

COLORREF CDC::GetNearestColor(COLORREF color) const
{
    const int bits = GetDeviceCaps(BITSPIXEL);
    if (bits >= 24 || bits <= 0)
        return color & 0xFFFFFF;
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    // Weighted by brightness, with the weights adding up to 1000: pure green gives 149685 and
    // becomes white, pure red 76245 and becomes black.
    if (bits == 1)
        return r * 299 + g * 587 + b * 114 >= 128 * 1000 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // The kept high bits, repeated into the low ones so that full stays full.
    const int kept = std::max(1, bits / 3);
    // At 16 bits, 5 high bits are kept: 200 becomes 25, placed as 25 << 3 = 200, and its own top
    // bits 25 >> 2 = 6 fill the low end, giving 206. In the same way 255 stays 255 and 0 stays 0.
    const auto cut = [kept](int v) {
        const int high = v >> (8 - kept);
        int out = 0;
        for (int shift = 8 - kept; shift > -kept; shift -= kept)
            out |= shift >= 0 ? high << shift : high >> -shift;
        return out & 0xFF;
    };
    return RGB(cut(r), cut(g), cut(b));
}

// Returns the pen selected before, so that the caller can put it back. Null means that nothing was
// changed.
CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_hDC || !pen)
        return nullptr;
    CPen* old = m_hDC->pen;
    m_hDC->pen = pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_hDC || !brush)
        return nullptr;
    CBrush* old = m_hDC->brush;
    m_hDC->brush = brush;
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_hDC || !font)
        return nullptr;
    CFont* old = m_hDC->font;
    m_hDC->font = font;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    HDC__* s = m_hDC;
    const bool stock = bitmap == &StockBitmap();
    // Only memory contexts take bitmaps, and a bitmap needs pixels and may be in one context at a
    // time, since each selection opens a painter on it. Selecting the bitmap already held here is
    // therefore refused too.
    if (!s || !s->memory || !bitmap || (!stock && (!bitmap->GetImage() || bitmap->m_hSelectedIn)))
        return nullptr;
    CBitmap* old = s->bitmap;
    // The painter on the old bitmap ends before the new one starts.
    s->surface.reset();
    if (old != &StockBitmap())
        old->m_hSelectedIn = nullptr;
    s->bitmap = bitmap;
    // With the stock bitmap the context stays without a surface, which is how a caller releases
    // its bitmap.
    if (stock)
        return old;
    bitmap->m_hSelectedIn = s;
    DeviceCaps caps = s->referenceCaps;
    caps.bitsPerPixel = bitmap->GetBitsPerPixel();
    auto painter = std::make_unique<QPainter>(bitmap->GetImage());
    // Taken before the unique_ptr is moved: arguments have no fixed order of evaluation, so
    // calling get() among them could yield null.
    QPainter* raw = painter.get();
    s->surface = std::make_unique<PainterSurface>(raw, caps, std::move(painter), bitmap->GetImage());
    // The clip belongs to the context and outlasts a change of bitmap, but the new painter does
    // not know it yet.
    s->ApplyClip();
    return old;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    CGdiObject* object = CGdiObject::FromStock(index);
    // The kind of object picks the overload. An unknown index gives a null object, which fails all
    // three casts and ends in null.
    if (auto* pen = dynamic_cast<CPen*>(object))
        return SelectObject(pen);
    if (auto* brush = dynamic_cast<CBrush*>(object))
        return SelectObject(brush);
    if (auto* font = dynamic_cast<CFont*>(object))
        return SelectObject(font);
    return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    // The failure value lies outside the 24 bits of an RGB colour, so it cannot be mistaken for an
    // old colour.
    if (!m_hDC)
        return 0xFFFFFFFF;
    return std::exchange(m_hDC->textColor, color);
}

COLORREF CDC::GetTextColor() const { return m_hDC ? m_hDC->textColor : 0; }

COLORREF CDC::SetBkColor(COLORREF color)
{
    if (!m_hDC)
        return 0xFFFFFFFF;
    return std::exchange(m_hDC->bkColor, color);
}

COLORREF CDC::GetBkColor() const { return m_hDC ? m_hDC->bkColor : 0; }

int CDC::SetBkMode(int mode)
{
    if (!m_hDC || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(m_hDC->bkMode, mode);
}

UINT CDC::SetTextAlign(UINT align)
{
    if (!m_hDC)
        return 0xFFFFFFFF;
    return std::exchange(m_hDC->textAlign, align);
}

UINT CDC::GetTextAlign() const { return m_hDC ? m_hDC->textAlign : 0; }

POINT CDC::SetViewportOrg(int x, int y)
{
    if (!m_hDC)
        return {};
    // Applies to later calls; a clip already set stays where it is on the device.
    return std::exchange(m_hDC->viewportOrg, POINT{x, y});
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    if (!m_hDC)
        return {};
    const POINT old = m_hDC->viewportOrg;
    m_hDC->viewportOrg = POINT{old.x + dx, old.y + dy};
    return old;
}

POINT CDC::GetViewportOrg() const { return m_hDC ? m_hDC->viewportOrg : POINT{}; }

int CDC::SelectClipRgn(CRgn* region)
{
    HDC__* s = m_hDC;
    if (!s)
        return ERROR;
    if (!region) {
        s->clip.reset();
        s->ApplyClip();
        return SIMPLEREGION;
    }
    if (!region->m_bCreated)
        return ERROR;
    // The rectangle is copied, so the region may be deleted afterwards. It is taken as device
    // coordinates, without the viewport origin, unlike the logical ones of IntersectClipRect.
    s->clip = region->m_rect;
    s->ApplyClip();
    return IsEmpty(*s->clip) ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    HDC__* s = m_hDC;
    if (!s)
        return ERROR;
    const RECT wanted = s->ToDevice(Normalised(RECT{left, top, right, bottom}));
    // Can only shrink an existing clip; without one the rectangle becomes the clip. With the
    // viewport origin at (10, 0), logical 0..50 is stored as 10..60. Only SelectClipRgn widens the
    // clip again.
    s->clip = s->clip ? Intersect(*s->clip, wanted) : wanted;
    s->ApplyClip();
    return IsEmpty(*s->clip) ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::GetClipBox(RECT* rect) const
{
    // Without a clip the answer is the whole device area. It comes back in logical coordinates, so
    // a moved viewport origin can make left and top negative.
    if (!m_hDC || !rect)
        return ERROR;
    *rect = m_hDC->ToLogical(m_hDC->clip ? *m_hDC->clip : m_hDC->Device());
    return IsEmpty(*rect) ? NULLREGION : SIMPLEREGION;
}

POINT CDC::MoveTo(int x, int y)
{
    if (!m_hDC)
        return {};
    const POINT old = m_hDC->position;
    m_hDC->position = POINT{x, y};
    // A new figure starts its dash pattern from the beginning.
    m_hDC->phase = 0;
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    HDC__* s = m_hDC;
    if (!s)
        return FALSE;
    const POINT from = s->position;
    const POINT to{x, y};
    // The position moves even when nothing is drawn, so later lines still start in the right
    // place.
    s->position = to;
    const CPen& pen = *s->pen;
    if (pen.m_nStyle == PS_NULL || !s->surface)
        return TRUE;
    SurfacePen surfacePen;
    // Patterns belong to one-pixel pens; wider ones draw solid.
    surfacePen.style = pen.m_nWidth <= 1 ? pen.m_nStyle : PS_SOLID;
    surfacePen.width = std::max(1, pen.m_nWidth);
    surfacePen.color = s->Color(pen.m_color);
    s->surface->Line(s->ToDevice(from), s->ToDevice(to), surfacePen, s->phase);
    const std::vector<int> pattern = PenDashPattern(surfacePen.style);
    if (!pattern.empty()) {
        int period = 0;
        for (int run : pattern)
            period += run;
        // The same pixel count as in PainterSurface::Line, so the next line takes up the pattern
        // where this one stopped. After 10 pixels of the dotted {3, 3} the phase is 10 % 6 = 4,
        // one pixel into the gap. The two calculations must stay alike.
        const int length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        s->phase = (s->phase + length) % period;
    }
    return TRUE;
}

POINT CDC::GetCurrentPosition() const { return m_hDC ? m_hDC->position : POINT{}; }

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!m_hDC || !points || count < 2)
        return FALSE;
    // The current position is kept, as for the Windows call.
    const POINT saved = m_hDC->position;
    const CPen& pen = *m_hDC->pen;
    const int style = pen.m_nWidth <= 1 ? pen.m_nStyle : PS_SOLID;
    if (style == PS_NULL || !m_hDC->surface)
        return TRUE;
    if (PenDashPattern(style).empty()) {
        // A solid run goes to the surface whole.
        SurfacePen surfacePen;
        surfacePen.width = std::max(1, pen.m_nWidth);
        surfacePen.color = m_hDC->Color(pen.m_color);
        m_hDC->surface->Polyline(points, count, surfacePen);
        return TRUE;
    }
    MoveTo(points[0]);
    // Dashed runs go through LineTo because it carries the phase on, so the pattern continues
    // round the corners.
    for (int i = 1; i < count; ++i)
        LineTo(points[i]);
    m_hDC->position = saved;
    return TRUE;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (!m_hDC || !rect || !m_hDC->surface)
        return;
    // Negative sizes fill towards the left or top: x 10 with cx -4 covers 6 to 9.
    const RECT r = Normalised(*rect);
    if (!IsEmpty(r))
        m_hDC->surface->Fill(m_hDC->ToDevice(r), m_hDC->Color(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (brush && !brush->m_bHollow)
        FillSolidRect(rect, brush->m_color);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    // Filling with the selected brush is the one operation supported. It succeeds even when the
    // brush is hollow and paints nothing.
    if (!m_hDC || rop != PATCOPY)
        return FALSE;
    const RECT r{x, y, x + width, y + height};
    FillRect(&r, m_hDC->brush);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_hDC || !m_hDC->surface)
        return 0xFFFFFFFF;
    // The colour returned is the one handed to the surface, so on a one-bit device it is black or
    // white.
    const COLORREF drawn = m_hDC->Color(color);
    m_hDC->surface->Pixel(m_hDC->ToDevice(POINT{x, y}), drawn);
    return drawn;
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    HDC__* s = m_hDC;
    if (!s)
        return FALSE;
    // Having nothing to draw, or nothing to draw on, counts as success.
    if (!s->surface || text.empty())
        return TRUE;
    const SurfaceFont font = s->Font();
    const TEXTMETRIC tm = s->surface->Metrics(font);
    const SIZE extent = s->surface->MeasureText(font, text);
    // The reference point's place in the text's own frame: along the text
    // (dx) and down from the baseline (dy).
    const UINT horizontal = s->textAlign & TA_CENTER;
    const UINT vertical = s->textAlign & TA_BASELINE;
    // Steps from the reference point to the start of the baseline: centred text 40 wide gives dx
    // -20. With top alignment the baseline lies one ascent below the point, with bottom alignment
    // one descent above it.
    const int dx = horizontal == TA_CENTER ? -extent.cx / 2 : horizontal == TA_RIGHT ? -extent.cx : 0;
    const int dy = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -tm.tmDescent : tm.tmAscent;
    const int escapement = font.logFont.lfEscapement;
    double cosine = 1.0, sine = 0.0;
    // Quarter turns get exact values, so that rounding in sine and cosine cannot shift the text by
    // a pixel. The double remainder brings negative angles into range: -900 becomes 2700.
    switch (((escapement % 3600) + 3600) % 3600) {
    case 0:
        break;
    case 900:
        cosine = 0.0, sine = 1.0;
        break;
    case 1800:
        cosine = -1.0, sine = 0.0;
        break;
    case 2700:
        cosine = 0.0, sine = -1.0;
        break;
    default:
        cosine = std::cos(escapement / 10.0 * std::numbers::pi / 180.0);
        sine = std::sin(escapement / 10.0 * std::numbers::pi / 180.0);
    }
    // Along the text (cos, -sin) and down from it (sin, cos), y growing down.
    SurfaceText t;
    t.text = std::string(text);
    t.font = font;
    // Turns the step into page directions. For top-left text with ascent 12 and escapement 900, dx
    // is 0 and dy 12, so the baseline starts 12 pixels to the right of the point and runs upwards.
    t.origin = s->ToDevice(POINT{x + static_cast<LONG>(std::lround(dx * cosine + dy * sine)),
                                 y + static_cast<LONG>(std::lround(-dx * sine + dy * cosine))});
    t.escapement = escapement;
    t.cell = extent;
    t.ascent = tm.tmAscent;
    t.color = s->Color(s->textColor);
    // Left unset in transparent mode, which tells the surface not to fill the cell.
    if (s->bkMode == OPAQUE)
        t.background = s->Color(s->bkColor);
    s->surface->Text(t);
    return TRUE;
}

int CDC::DrawText(std::string_view text, RECT* rect, UINT format)
{
    HDC__* s = m_hDC;
    if (!s || !rect || !s->surface)
        return 0;
    std::string shown;
    if (format & DT_NOPREFIX) {
        shown = text;
    } else {
        // "&&" shows one ampersand; a single one marks the next letter.
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Skips the ampersand and takes the next character as it is, even another ampersand:
            // "&File" gives "File" and "A&&B" gives "A&B". One at the very end is dropped.
            if (text[i] == '&' && i + 1 < text.size())
                ++i;
            else if (text[i] == '&')
                continue;
            shown += text[i];
        }
    }
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(shown);
    } else {
        std::size_t start = 0;
        for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(shown.substr(start, end - start));
        // The rest after the last line break is always a line, so "a\n" counts as two lines and
        // empty text as one.
        lines.push_back(shown.substr(start));
    }
    SurfaceFont font = s->Font();
    // Lines are laid out level here, whatever the font's escapement.
    font.logFont.lfEscapement = 0;
    const TEXTMETRIC tm = s->surface->Metrics(font);
    int width = 0;
    std::vector<SIZE> extents;
    for (const std::string& line : lines) {
        extents.push_back(s->surface->MeasureText(font, line));
        width = std::max<int>(width, extents.back().cx);
    }
    const int height = tm.tmHeight * static_cast<int>(lines.size());
    // Measures only: right and bottom are set from the text, left and top stay, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = rect->bottom - height;
    // Clipped to the rectangle, inside any clip of the context.
    const RECT bounds = s->ToDevice(Normalised(*rect));
    // Set on the surface alone, leaving the context's own clip untouched so that ApplyClip can
    // bring it back after the loop.
    const RECT clip = s->clip ? Intersect(*s->clip, bounds) : bounds;
    s->surface->Clip(&clip);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int w = extents[i].cx;
        // Each line is placed by its own width. Centring wins when both flags are given.
        const int left = (format & DT_CENTER) ? rect->left + (rect->right - rect->left - w) / 2
                         : (format & DT_RIGHT) ? rect->right - w
                                               : rect->left;
        SurfaceText t;
        t.text = lines[i];
        t.font = font;
        // The surface wants the baseline, hence the ascent on top of the line's upper edge.
        t.origin = s->ToDevice(POINT{left, top + static_cast<LONG>(i) * tm.tmHeight + tm.tmAscent});
        t.cell = SIZE{w, tm.tmHeight};
        t.ascent = tm.tmAscent;
        t.color = s->Color(s->textColor);
        if (s->bkMode == OPAQUE)
            t.background = s->Color(s->bkColor);
        s->surface->Text(t);
    }
    s->ApplyClip();
    return height;
}

SIZE CDC::GetTextExtent(std::string_view text) const
{
    if (!m_hDC)
        return {};
    const SurfaceFont font = m_hDC->Font();
    if (m_hDC->surface)
        return m_hDC->surface->MeasureText(font, text);
    // A memory context without a bitmap measures as its reference device.
    return PainterSurface(nullptr, m_hDC->referenceCaps).MeasureText(font, text);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    // Metrics come from the font alone, so a context without a surface can answer through a
    // temporary one that has no painter, as in GetTextExtent.
    if (!m_hDC || !metrics)
        return FALSE;
    const SurfaceFont font = m_hDC->Font();
    *metrics = m_hDC->surface ? m_hDC->surface->Metrics(font)
                              : PainterSurface(nullptr, m_hDC->referenceCaps).Metrics(font);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    if (!m_hDC || !m_hDC->surface || !source || rop != SRCCOPY)
        return FALSE;
    // Only a source that draws on a bitmap has an image to read; others, such as a printer's
    // context, make the call fail.
    const QImage* image = source->GetImage();
    if (!image)
        return FALSE;
    RECT r{x, y, x + width, y + height};
    // Zero or negative sizes copy nothing and still succeed; the picture is not mirrored.
    if (IsEmpty(r))
        return TRUE;
    // The source point is shifted by the source's own viewport origin, the target by that of this
    // context.
    const POINT from = source->m_hDC ? source->m_hDC->ToDevice(POINT{sx, sy}) : POINT{sx, sy};
    m_hDC->surface->Blit(m_hDC->ToDevice(r), *image, from);
    return TRUE;
}

QImage* CDC::GetImage() const { return m_hDC && m_hDC->surface ? m_hDC->surface->GetImage() : nullptr; }

BOOL CDC::CreateOnPrinter(CPrinter& printer)
{
    QPainter* painter = printer.GetPainter();
    if (!painter)
        return FALSE;
    DeviceCaps caps;
    caps.horzRes = printer.GetDeviceCaps(HORZRES);
    caps.vertRes = printer.GetDeviceCaps(VERTRES);
    caps.logPixelsX = printer.GetDeviceCaps(LOGPIXELSX);
    caps.logPixelsY = printer.GetDeviceCaps(LOGPIXELSY);
    // A fixed depth of 24 lets colours through unchanged, since only a depth of 1 reduces them to
    // black and white.
    caps.bitsPerPixel = 24;
    caps.physicalWidth = printer.GetDeviceCaps(PHYSICALWIDTH);
    caps.physicalHeight = printer.GetDeviceCaps(PHYSICALHEIGHT);
    caps.physicalOffsetX = printer.GetDeviceCaps(PHYSICALOFFSETX);
    caps.physicalOffsetY = printer.GetDeviceCaps(PHYSICALOFFSETY);
    // The printer keeps its painter, so the printer must outlive this context.
    return CreateOnPainter(painter, caps, true);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    m_ps.rcPaint = wnd ? wnd->GetPaintRect() : RECT{};
    // Borrows the window's painter, so the context must not outlive the paint in progress. Without
    // a window the rectangle is empty and drawing has no effect.
    CreateOnPainter(wnd ? wnd->GetPaintPainter() : nullptr, ScreenDeviceCaps());
}

// With no painter, this context reports the screen's capabilities and measures text, while drawing
// calls change nothing on the window.
CClientDC::CClientDC(CWnd*) { CreateOnPainter(nullptr, ScreenDeviceCaps()); }
