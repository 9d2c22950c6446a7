#pragma once
// Device contexts: drawing with pens, brushes and fonts on a window's paint,
// a memory bitmap or a printed page, with the rules the charts were written
// for. A new context draws black text on an opaque white background,
// aligned at its left-top corner, with a black solid pen, a white brush and
// the system font. Lines leave out their end point; pens of width 0 or 1
// draw one pixel wide with the classic dash and dot patterns (wider pens are
// solid); fills take rectangles in either corner order; the clip is kept in
// device coordinates until it is removed; point fonts are sized in tenths of
// a point for the context's resolution; rotated text turns about the point
// its alignment names. On a 1-bit target every colour but white-ish ones
// becomes black.
//
// The state lives with the handle (HDC), so that a CDC attached to the
// handle of another draws with that one's pen, font and clip. The pixels go
// to a surface: Qt's painter here, a recording in the tests.

#include "platform/Types.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Printer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDC;
class CWnd;
class QFont;
class QImage;
class QPainter;

struct HDC__;
using HDC = HDC__*;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment: one of left, right, centre with one of top, bottom,
// baseline.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Raster operations of PatBlt and BitBlt (only plain copies are drawn).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;

// GetDeviceCaps indices besides the resolution (platform/ui/Desktop.h) and
// the page's geometry (platform/ui/Printer.h): size in millimetres, bits
// per pixel and planes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
// The raster capabilities; RC_PALETTE marks a device that shows its colours
// through a palette, which no surface of this platform does.
constexpr int RASTERCAPS = 38;
constexpr int RC_PALETTE = 0x0100;

// Results of the clip operations.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int LF_FACESIZE = 32;

// A logical font. lfHeight below 0 is the character height (the em) in
// device pixels, above 0 the cell height; point fonts hold tenths of a
// point until CreatePointFontIndirect turns them into pixels. Escapement
// and orientation are in tenths of a degree, counter-clockwise.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTA = LOGFONT;
static_assert(sizeof(LOGFONT) == 60);

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

// a * b / c rounded to the nearest whole number; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The on and off runs, in pixels, of a one-pixel pen of `style`; empty for
// a solid (or null) pen.
std::vector<int> PenDashPattern(int style);

// --- Drawing objects ------------------------------------------------------

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // A stock object (the constants above); it belongs to the layer.
    static CGdiObject* FromStock(int index);
    virtual BOOL DeleteObject() { return TRUE; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);

    int m_nStyle = PS_SOLID;
    int m_nWidth = 0;
    COLORREF m_color = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);

    // A hollow brush fills nothing.
    bool m_bHollow = false;
    COLORREF m_color = 0xFFFFFF;
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    // lfHeight in tenths of a point, turned into pixels for `dc` (the
    // screen when null): -MulDiv(tenths, LOGPIXELSY, 720).
    BOOL CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc = nullptr);
    BOOL CreatePointFont(int tenths, const char* faceName, CDC* dc = nullptr);
    BOOL GetLogFont(LOGFONT* logFont) const;

    LOGFONT m_logFont;
};

// The Qt font of a logical font whose lfHeight is in pixels (a made CFont's).
QFont ToQFont(const LOGFONT& logFont);

// A picture in memory: 32 bits per pixel, or 1 (black and white). A bitmap
// deleted while selected leaves its context drawing nowhere.
class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;
    // `bitsPerPixel` 1 or 32; no initial bits. FALSE for an empty size.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits = nullptr);
    // As deep as `dc`'s pixels.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // The bitmap resource `resourceId` (res/bitmaps/), 32 bits deep; FALSE,
    // and nothing loaded, when the resource does not exist.
    BOOL LoadBitmap(UINT resourceId);
    BOOL DeleteObject() override;
    SIZE GetSize() const;
    int GetBitsPerPixel() const { return m_nBitsPerPixel; }
    // The picture as it is (a 1-bit one in QImage::Format_Mono).
    QImage ToImage() const;
    // The pixels drawn on, null before creation.
    QImage* GetImage() const { return m_image.get(); }

private:
    friend class CDC;
    void Deselect();

    std::unique_ptr<QImage> m_image;
    int m_nBitsPerPixel = 0;
    HDC m_hSelectedIn = nullptr;
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);

    RECT m_rect;
    bool m_bCreated = false;
};

// --- Surfaces -------------------------------------------------------------

// A pen as a surface draws it: style, width in pixels (at least 1) and
// colour, with the monochrome mapping done.
struct SurfacePen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// A font as a surface renders it: the logical font with lfHeight in pixels.
struct SurfaceFont {
    LOGFONT logFont;
};

// One piece of text placed by the context: `origin` is the left end of the
// baseline, in device pixels; the text runs at `escapement` tenths of a
// degree counter-clockwise from it; `cell` is the unrotated cell (left-top
// at 0,0 of the baseline frame: x along the text, y down from the cell's
// top, so that the baseline is at y = ascent).
struct SurfaceText {
    std::string text;
    SurfaceFont font;
    POINT origin;
    int escapement = 0;
    SIZE cell;
    int ascent = 0;
    COLORREF color = 0;
    // The background of the cell when opaque.
    std::optional<COLORREF> background;
};

// Where a context's pixels go. Every coordinate is in device pixels.
class CDCSurface {
public:
    virtual ~CDCSurface() = default;
    virtual int GetDeviceCaps(int index) const = 0;
    // `phase` is how far into the pen's pattern the line starts.
    virtual void Line(POINT from, POINT to, const SurfacePen& pen, int phase) = 0;
    // Solid lines through `count` (at least 2) points, the last one not
    // drawn: the lines between each pair unless the surface draws the run
    // in one go.
    virtual void Polyline(const POINT* points, int count, const SurfacePen& pen)
    {
        for (int i = 1; i < count; ++i)
            Line(points[i - 1], points[i], pen, 0);
    }
    // `rect` is normalised (left < right, top < bottom).
    virtual void Fill(const RECT& rect, COLORREF color) = 0;
    virtual void Pixel(POINT point, COLORREF color) = 0;
    virtual void Text(const SurfaceText& text) = 0;
    virtual SIZE MeasureText(const SurfaceFont& font, std::string_view text) const = 0;
    virtual TEXTMETRIC Metrics(const SurfaceFont& font) const = 0;
    // Null to remove the clip.
    virtual void Clip(const RECT* rect) = 0;
    // Copies `source` (a bitmap's pixels) at `from` to `rect`.
    virtual void Blit(const RECT& rect, const QImage& source, POINT from) = 0;
    // A memory context's bitmap, when the surface is one.
    virtual QImage* GetImage() { return nullptr; }
};

// The surface on Qt's painter. `caps` answers GetDeviceCaps; a painter that
// is null draws nothing but still measures (a context for measuring only).
struct DeviceCaps {
    int horzRes = 0;
    int vertRes = 0;
    int logPixelsX = 96;
    int logPixelsY = 96;
    int bitsPerPixel = 32;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    int Get(int index) const;
};
std::unique_ptr<CDCSurface> MakePainterSurface(QPainter* painter, const DeviceCaps& caps);
// The caps of the screen: its size, resolution and depth.
DeviceCaps ScreenDeviceCaps();

// --- The device context ---------------------------------------------------

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context whose pixels are the bitmap selected into it; its
    // other caps are those of `dc` (the screen when null).
    BOOL CreateCompatibleDC(CDC* dc);
    // A context on `surface`; `printing` marks a printer's page.
    BOOL CreateOnSurface(std::unique_ptr<CDCSurface> surface, bool printing = false);
    // A context on a painter (a window's paint, a printed page, an image).
    BOOL CreateOnPainter(QPainter* painter, const DeviceCaps& caps, bool printing = false);
    // A printing context on the open page of `printer`'s job.
    BOOL CreateOnPrinter(CPrinter& printer);
    BOOL DeleteDC();

    // The handle of this context's state, or of another's while attached.
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    HDC Detach();

    // True on a printer's page.
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }

    int GetDeviceCaps(int index) const;
    // The colour the device shows for `color`: the colour itself from 24
    // bits per pixel on, black or white on one bit, else each channel cut
    // to a third of the bits.
    COLORREF GetNearestColor(COLORREF color) const;

    // Each returns the object selected before; for a memory context's first
    // bitmap, its empty stock bitmap, which deselects when selected back.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;

    // Where the logical point (0, 0) lies in device pixels; (0, 0) for a new
    // context. Every drawing call takes logical coordinates (a scrolled
    // window sets the origin to minus its scroll position).
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const;

    // The clip, in device coordinates: it stays until removed
    // (SelectClipRgn(nullptr)) and does not move with anything else.
    // IntersectClipRect takes, and GetClipBox gives, logical coordinates.
    int SelectClipRgn(CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    // The clip, or the whole device without one.
    int GetClipBox(RECT* rect) const;

    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    POINT GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);

    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(const RECT* rect, CBrush* brush);
    // Fills with the selected brush.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);

    BOOL TextOut(int x, int y, std::string_view text);
    // Returns the height of the text drawn (DT_CALCRECT: measures only and
    // sets the rectangle's right and bottom).
    int DrawText(std::string_view text, RECT* rect, UINT format);
    SIZE GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    // Copies `source`'s bitmap at (sx, sy) to (x, y); FALSE when `source`
    // has no bitmap.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);

    // The surface's pixels, for a memory context.
    QImage* GetImage() const;

protected:
    HDC m_hDC = nullptr;

private:
    // The handle this context made (and deletes); null while attached.
    HDC m_hOwned = nullptr;
};

// The context of a window's paint: on the window's paint painter (null
// outside the window's WM_PAINT), with the rectangle being painted.
struct PAINTSTRUCT {
    RECT rcPaint;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    PAINTSTRUCT m_ps;
};

// A context for measuring on the screen; it draws nothing (Qt paints a
// window only from its paint handler).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
};
