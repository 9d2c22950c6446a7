/*
 * Checks that drawing through CDC follows the same rules on a Qt painter or bitmap as in a
 * recording. The conformance cases run one drawing function twice, first on an ImageTarget whose
 * pixels are read back, then on a RecordingDC whose calls are listed, and one check looks at both.
 * The other tests cover handles and their state, memory contexts and bitmaps, text measuring, the
 * viewport origin, rounding and polylines. In the pixel tests pens and fonts are static or are
 * swapped for a stock pen before they go, so that no context is left with a selected object that
 * is gone.
 */
#include "platform/ui/DC.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/BitmapButton.h"
#include "tests/support/gui/RecordingDC.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kYellow = RGB(255, 255, 0);

DeviceCaps Caps(int width, int height, int dpi, int bits = 32)
{
    DeviceCaps caps;
    caps.horzRes = width;
    caps.vertRes = height;
    caps.logPixelsX = dpi;
    caps.logPixelsY = dpi;
    caps.bitsPerPixel = bits;
    return caps;
}

// The Qt context of a conformance case: a painter on an image that starts
// grey, so that white and black drawn both show; a 1-bit target is a
// memory context with a 1-bit bitmap.
class ImageTarget {
public:
    explicit ImageTarget(const DeviceCaps& caps) : m_caps(caps)
    {
        if (caps.bitsPerPixel == 1) {
            CClientDC screen(nullptr);
            m_dc.CreateCompatibleDC(&screen);
            m_bitmap.CreateBitmap(caps.horzRes, caps.vertRes, 1, 1);
            // The bitmap is selected before the fill, which needs its pixels. The ground is white
            // because one bit has no grey, so white drawn on it cannot be told apart in the image.
            m_dc.SelectObject(&m_bitmap);
            m_dc.FillSolidRect(0, 0, caps.horzRes, caps.vertRes, RGB(255, 255, 255));
            return;
        }
        m_image = QImage(caps.horzRes, caps.vertRes, QImage::Format_RGB32);
        m_image.fill(QColor(kGrey & 0xFF, kGrey & 0xFF, kGrey & 0xFF));
        m_painter = std::make_unique<QPainter>(&m_image);
        m_dc.CreateOnPainter(m_painter.get(), caps);
    }
    CDC& Dc() { return m_dc; }
    // Ends the drawing and gives its pixels. The context is released before the painter it draws
    // with, and the painter before the image is returned, as a painter must have ended for the
    // image to be complete. On the painter path nothing can be drawn afterwards.
    QImage Finish()
    {
        if (m_caps.bitsPerPixel == 1)
            return m_bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
        m_dc.DeleteDC();
        m_painter.reset();
        return m_image;
    }

private:
    DeviceCaps m_caps;
    // Members are destroyed in reverse order: the context goes first, then the bitmap and the
    // painter, and the image last, so nothing outlives what it draws on.
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    CBitmap m_bitmap;
    CDC m_dc;
};

// A QRgb keeps blue in its low byte and a COLORREF red, so the channels are rebuilt one by one
// before colours are compared.
COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
}

// The row from x0 to x1 (excluded) as '#' for `color` and '.' otherwise.
std::string Row(const QImage& image, int y, int x0, int x1, COLORREF color = 0)
{
    std::string row;
    for (int x = x0; x < x1; ++x)
        row += At(image, x, y) == color ? '#' : '.';
    return row;
}

// What a one-pixel pen of `style` covers over `length` pixels from `phase`.
std::string PatternRow(int style, int length, int phase = 0)
{
    // The pattern is a list of runs, drawn and blank in turn, starting with a drawn one; an empty
    // list means a solid pen.
    const std::vector<int> pattern = PenDashPattern(style);
    if (pattern.empty())
        return std::string(length, '#');
    int period = 0;
    for (int run : pattern)
        period += run;
    std::string row;
    for (int i = 0; i < length; ++i) {
        // Walks through the runs until the position falls inside one; even runs are drawn. With
        // runs {4, 2} and phase 5, pixel 0 has at = 5, passes the first run, is left with 1 in run
        // 1 and is blank.
        int at = (i + phase) % period, run = 0;
        while (at >= pattern[run])
            at -= pattern[run++];
        row += run % 2 == 0 ? '#' : '.';
    }
    return row;
}

// The smallest rectangle holding every pixel that is not `background`.
RECT InkBox(const QImage& image, COLORREF background, RECT within)
{
    // Starts inside out, so the first ink pixel sets all four sides. Without ink it stays that
    // way, with left at within.right. Right and bottom are exclusive: ink at x = 9 alone gives
    // left 9 and right 10.
    RECT box{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (At(image, x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// The caller keeps the font alive while the context uses it. `tenths` is in tenths of a point and
// `escapement` in tenths of a degree, so 100 is 10 points and 900 a quarter turn; the context
// passed on supplies the resolution for the pixel height.
void SelectArial(CDC& dc, CFont& font, int tenths, int escapement = 0)
{
    LOGFONT lf;
    lf.lfHeight = tenths;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Arial");
    font.CreatePointFontIndirect(&lf, &dc);
    dc.SelectObject(&font);
}

// One drawing rule. `draw` runs twice, on two contexts, so it must set up what it needs each time
// and leave nothing behind that changes the second run.
struct ConformanceCase {
    const char* name;
    DeviceCaps caps;
    std::function<void(CDC&)> draw;
    // The same drawing seen by Qt and by the recording.
    std::function<void(const QImage&, const RecordingDC&)> check;
};

TEST(DCTest, QtAndRecordingContextsAgreeOnTheDrawingRules)
{
    // Static, so the lambdas can name them without a capture and they outlive the contexts they
    // are selected into. The pattern case indexes the pens by style, from PS_DASH at 1 to
    // PS_DASHDOTDOT at 4.
    static CPen pens[5];
    static CFont fonts[4];
    static CBrush brush(kRed);
    const ConformanceCase cases[] = {
        {"lines leave out their end point", Caps(40, 10, 96),
         [](CDC& dc) {
             // From 2 to 12 covers columns 2 to 11; drawn back from 12 to 2 it covers 12 to 3. The
             // starting point is drawn in both directions and the end is not.
             dc.MoveTo(2, 2);
             dc.LineTo(12, 2);
             dc.MoveTo(12, 4);
             dc.LineTo(2, 4);
             dc.MoveTo(20, 1);
             dc.LineTo(20, 8);
         },
         [](const QImage& image, const RecordingDC& rec) {
             EXPECT_EQ(Row(image, 2, 0, 14), "..##########..");
             EXPECT_EQ(Row(image, 4, 0, 14), "...##########.");
             EXPECT_EQ(At(image, 20, 7), 0u);
             EXPECT_NE(At(image, 20, 8), 0u);
             const auto lines = rec.Calls(DrawKind::Line);
             ASSERT_EQ(lines.size(), 3u);
             EXPECT_EQ(lines[0].from, (POINT{2, 2}));
             EXPECT_EQ(lines[0].to, (POINT{12, 2}));
             EXPECT_EQ(lines[1].from, (POINT{12, 4}));
             EXPECT_EQ(lines[0].pen.width, 1);
             EXPECT_EQ(lines[0].color, 0u) << "a new context's pen is black";
         }},
        {"dash and dot patterns, continued from one LineTo to the next", Caps(100, 14, 96),
         [](CDC& dc) {
             for (int style = PS_DASH; style <= PS_DASHDOTDOT; ++style) {
                 // Widths 0 and 1 alternate: both draw a line one pixel wide and both keep the
                 // pattern.
                 pens[style].CreatePen(style, style % 2, RGB(0, 0, 0));
                 dc.SelectObject(&pens[style]);
                 dc.MoveTo(0, 2 * style);
                 dc.LineTo(90, 2 * style);
             }
             dc.SelectObject(&pens[PS_DOT]);
             dc.MoveTo(0, 11);
             // Two calls make one run of 40 pixels. The first uses up one period of 6 and 4 pixels
             // more, so the second has to begin at phase 4.
             dc.LineTo(10, 11);
             dc.LineTo(40, 11);
         },
         [](const QImage& image, const RecordingDC& rec) {
             for (int style = PS_DASH; style <= PS_DASHDOTDOT; ++style)
                 EXPECT_EQ(Row(image, 2 * style, 0, 90), PatternRow(style, 90)) << "style " << style;
             EXPECT_EQ(Row(image, 11, 0, 40), PatternRow(PS_DOT, 40));
             const auto lines = rec.Calls(DrawKind::Line);
             ASSERT_EQ(lines.size(), 6u);
             for (int style = PS_DASH; style <= PS_DASHDOTDOT; ++style)
                 EXPECT_EQ(lines[style - 1].pen.style, style);
             EXPECT_EQ(lines[4].phase, 0);
             EXPECT_EQ(lines[5].phase, 10 % 6) << "the pattern runs on where the last line stopped";
         }},
        {"wider pens draw solid", Caps(60, 12, 96),
         [](CDC& dc) {
             pens[0].CreatePen(PS_DASH, 3, RGB(0, 0, 0));
             dc.SelectObject(&pens[0]);
             dc.MoveTo(5, 5);
             dc.LineTo(55, 5);
         },
         [](const QImage& image, const RecordingDC& rec) {
             EXPECT_EQ(Row(image, 5, 5, 55), std::string(50, '#'));
             EXPECT_EQ(Row(image, 4, 5, 55), std::string(50, '#')) << "three pixels wide";
             ASSERT_EQ(rec.Calls(DrawKind::Line).size(), 1u);
             EXPECT_EQ(rec.Calls(DrawKind::Line)[0].pen.style, PS_SOLID);
             EXPECT_EQ(rec.Calls(DrawKind::Line)[0].pen.width, 3);
         }},
        {"fills with negative extents are normalised", Caps(50, 40, 96),
         [](CDC& dc) {
             const RECT reversed{30, 20, 10, 5};
             dc.FillSolidRect(&reversed, kRed);
             dc.SelectObject(&brush);
             // A negative width or height reaches back from the corner: x from 45 to 35, y from 35
             // to 25.
             dc.PatBlt(45, 35, -10, -10, PATCOPY);
         },
         [](const QImage& image, const RecordingDC& rec) {
             // The image is split at x = 34, between the two fills, so that each box measures one
             // of them.
             EXPECT_EQ(InkBox(image, kGrey, RECT{0, 0, 34, 40}), (RECT{10, 5, 30, 20}));
             EXPECT_EQ(InkBox(image, kGrey, RECT{34, 0, 50, 40}), (RECT{35, 25, 45, 35}));
             const auto fills = rec.Calls(DrawKind::Fill);
             ASSERT_EQ(fills.size(), 2u);
             EXPECT_EQ(fills[0].rect, (RECT{10, 5, 30, 20}));
             EXPECT_EQ(fills[1].rect, (RECT{35, 25, 45, 35}));
             EXPECT_EQ(fills[1].color, kRed);
         }},
        {"the clip stays in device coordinates until removed", Caps(40, 40, 96),
         [](CDC& dc) {
             dc.IntersectClipRect(10, 10, 20, 20);
             dc.SelectObject(&brush);
             dc.SelectStockObject(BLACK_PEN);
             dc.FillSolidRect(0, 0, 40, 20, kRed);
             // Selecting a brush and a pen has not disturbed the clip; a null region removes it,
             // and the next fill reaches the full width.
             dc.SelectClipRgn(nullptr);
             dc.FillSolidRect(0, 30, 40, 10, kRed);
         },
         [](const QImage& image, const RecordingDC& rec) {
             EXPECT_EQ(InkBox(image, kGrey, RECT{0, 0, 40, 25}), (RECT{10, 10, 20, 20}));
             EXPECT_EQ(InkBox(image, kGrey, RECT{0, 25, 40, 40}), (RECT{0, 30, 40, 40}));
             const auto fills = rec.Calls(DrawKind::Fill);
             ASSERT_EQ(fills.size(), 2u);
             EXPECT_EQ(fills[0].clip, (RECT{10, 10, 20, 20}));
             EXPECT_FALSE(fills[1].clip.has_value());
         }},
        {"a new context writes black on opaque white at the left-top corner", Caps(120, 40, 96),
         [](CDC& dc) {
             SelectArial(dc, fonts[0], 100);
             dc.TextOut(10, 10, "Hg");
         },
         [](const QImage& image, const RecordingDC& rec) {
             // Whatever is not grey counts, so the box takes in the white cell behind the letters
             // and not just the black strokes.
             const RECT box = InkBox(image, kGrey, RECT{0, 0, 120, 40});
             EXPECT_EQ(box.left, 10);
             EXPECT_EQ(box.top, 10) << "the opaque cell starts at the reference point";
             EXPECT_EQ(At(image, box.left, box.top), RGB(255, 255, 255));
             const auto texts = rec.Calls(DrawKind::Text);
             ASSERT_EQ(texts.size(), 1u);
             EXPECT_EQ(texts[0].rect.left, 10);
             EXPECT_EQ(texts[0].rect.top, 10);
             EXPECT_EQ(texts[0].color, 0u);
             EXPECT_EQ(texts[0].text.background, RGB(255, 255, 255));
         }},
        {"rotated text turns about its reference point", Caps(120, 120, 96),
         [](CDC& dc) {
             // A quarter turn anticlockwise puts the text's top edge on the left. TA_CENTER then
             // centres it along y, and the reference point (40, 60) is the middle of that left
             // edge.
             SelectArial(dc, fonts[1], 120, 900);
             dc.SetBkMode(TRANSPARENT);
             dc.SetTextAlign(TA_CENTER | TA_TOP);
             dc.TextOut(40, 60, "Label");
         },
         [](const QImage& image, const RecordingDC& rec) {
             // Reading upward, centred on y = 60, its top edge on x = 40.
             const RECT ink = InkBox(image, kGrey, RECT{0, 0, 120, 120});
             EXPECT_GE(ink.left, 40);
             EXPECT_LT(ink.right, 40 + 20);
             EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "the text runs up";
             EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60.0, 3.0);
             const auto texts = rec.Calls(DrawKind::Text);
             ASSERT_EQ(texts.size(), 1u);
             const SIZE cell = RecordingDC::Extent(16, "Label");
             // The turned cell is 16 wide, for 12 points at 96 dots per inch, and as tall as the
             // text is long. Subtracting the half keeps an odd length whole: 41 would run from 60
             // - 20 to 60 + 21.
             EXPECT_EQ(texts[0].rect, (RECT{40, 60 - cell.cx / 2, 40 + 16, 60 + cell.cx - cell.cx / 2}));
             EXPECT_FALSE(texts[0].text.background.has_value());
         }},
        {"a 10-point font at 96 dots per inch", Caps(200, 60, 96),
         [](CDC& dc) {
             SelectArial(dc, fonts[2], 100);
             dc.SetBkMode(TRANSPARENT);
             dc.TextOut(5, 5, "H");
         },
         [](const QImage& image, const RecordingDC& rec) {
             const RECT ink = InkBox(image, kGrey, RECT{0, 0, 200, 60});
             const double em = 13; // 10 x 96 / 72, rounded
             EXPECT_NEAR((ink.bottom - ink.top) / em, 0.72, 0.12) << "the capital height of Arial";
             ASSERT_EQ(rec.Calls(DrawKind::Text).size(), 1u);
             EXPECT_EQ(rec.Calls(DrawKind::Text)[0].text.font.logFont.lfHeight, -13);
         }},
        {"a 10-point font at 600 dots per inch", Caps(400, 200, 600),
         [](CDC& dc) {
             SelectArial(dc, fonts[3], 100);
             dc.SetBkMode(TRANSPARENT);
             dc.TextOut(5, 5, "H");
         },
         [](const QImage& image, const RecordingDC& rec) {
             const RECT ink = InkBox(image, kGrey, RECT{0, 0, 400, 200});
             const double em = 83; // 10 x 600 / 72, rounded
             EXPECT_NEAR((ink.bottom - ink.top) / em, 0.72, 0.12);
             ASSERT_EQ(rec.Calls(DrawKind::Text).size(), 1u);
             EXPECT_EQ(rec.Calls(DrawKind::Text)[0].text.font.logFont.lfHeight, -83);
             EXPECT_EQ(rec.Calls(DrawKind::Text)[0].rect.bottom - rec.Calls(DrawKind::Text)[0].rect.top, 83);
         }},
        {"a 1-bit target draws every dark colour black", Caps(40, 20, 96, 1),
         [](CDC& dc) {
             pens[1].CreatePen(PS_SOLID, 0, kRed);
             dc.SelectObject(&pens[1]);
             dc.MoveTo(0, 2);
             dc.LineTo(40, 2);
             dc.FillSolidRect(0, 5, 10, 5, kRed);
             dc.FillSolidRect(0, 12, 10, 5, kYellow);
         },
         [](const QImage& image, const RecordingDC& rec) {
             EXPECT_EQ(At(image, 20, 2), 0u);
             EXPECT_EQ(At(image, 5, 7), 0u);
             EXPECT_EQ(At(image, 5, 14), RGB(255, 255, 255));
             ASSERT_EQ(rec.Calls(DrawKind::Line).size(), 1u);
             EXPECT_EQ(rec.Calls(DrawKind::Line)[0].color, 0u);
             EXPECT_EQ(rec.Calls(DrawKind::Fill)[0].color, 0u);
             // The yellow fill turns white on a white ground, so the pixel check alone could not
             // show it; the recorded colour does.
             EXPECT_EQ(rec.Calls(DrawKind::Fill)[1].color, RGB(255, 255, 255));
         }},
    };
    for (const ConformanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageTarget target(c.caps);
        c.draw(target.Dc());
        // Finish comes before the check, so the pixels are complete. The recording gets the same
        // capabilities, so both contexts have to reach the same sizes and colours.
        const QImage image = target.Finish();
        RecordingDC recording(c.caps);
        c.draw(recording);
        EXPECT_EQ(recording.GetDeviceCaps(BITSPIXEL), c.caps.bitsPerPixel);
        c.check(image, recording);
    }
}

TEST(DCTest, CapsAndStateBelongToTheHandle)
{
    DeviceCaps caps = Caps(4800, 6600, 600);
    caps.physicalWidth = 5100;
    caps.physicalHeight = 6600;
    caps.physicalOffsetX = 150;
    caps.physicalOffsetY = 0;
    RecordingDC printer(caps, true);
    EXPECT_TRUE(printer.IsPrinting());
    EXPECT_EQ(printer.GetDeviceCaps(HORZRES), 4800);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALWIDTH), 5100);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETX), 150);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
    // 4800 dots at 600 per inch are 8 inches, or 203.2 millimetres.
    EXPECT_EQ(printer.GetDeviceCaps(HORZSIZE), 203) << "millimetres of the printable width";

    // A context attached to another's handle draws with that one's state.
    printer.SetTextColor(kRed);
    printer.IntersectClipRect(0, 0, 100, 100);
    {
        CDC wrapper;
        ASSERT_TRUE(wrapper.Attach(printer.GetSafeHdc()));
        EXPECT_FALSE(wrapper.IsPrinting()) << "the printing flag is the wrapper's own";
        EXPECT_EQ(wrapper.GetTextColor(), kRed);
        wrapper.TextOut(1, 1, "x");
        // Handed back before the wrapper goes out of scope, so the printer still has a live handle
        // when its calls are read below.
        EXPECT_EQ(wrapper.Detach(), printer.GetSafeHdc());
    }
    ASSERT_EQ(printer.Calls(DrawKind::Text).size(), 1u) << "the wrapper left the handle alive";
    EXPECT_EQ(printer.Calls(DrawKind::Text)[0].clip, (RECT{0, 0, 100, 100}));
    RECT box;
    EXPECT_EQ(printer.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(printer.IntersectClipRect(200, 200, 300, 300), NULLREGION);
}

TEST(DCTest, MemoryContextTakesTheDepthOfItsBitmap)
{
    RecordingDC screen;
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    EXPECT_EQ(memory.GetDeviceCaps(LOGPIXELSX), 96);
    CBitmap colour, mono;
    ASSERT_TRUE(colour.CreateCompatibleBitmap(&screen, 30, 20));
    ASSERT_TRUE(mono.CreateBitmap(30, 20, 1, 1));
    // The bitmap the context held before any of the test's own, kept so that it can be selected
    // back later.
    CBitmap* stock = memory.SelectObject(&colour);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(memory.GetDeviceCaps(BITSPIXEL), 32);
    memory.FillSolidRect(0, 0, 30, 20, kRed);
    EXPECT_EQ(memory.SelectObject(&mono), &colour);
    EXPECT_EQ(memory.GetDeviceCaps(BITSPIXEL), 1);
    EXPECT_EQ(colour.ToImage().pixel(29, 19), qRgb(255, 0, 0));
    EXPECT_EQ(mono.ToImage().format(), QImage::Format_Mono);

    // Copies between contexts, at the same place.
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(&screen));
    CBitmap copy;
    copy.CreateCompatibleBitmap(&screen, 30, 20);
    target.SelectObject(&copy);
    memory.SelectObject(&colour);
    // Copies x and y from 5 to 14; the pixel at (4, 4) just outside shows that a new compatible
    // bitmap starts white.
    EXPECT_TRUE(target.BitBlt(5, 5, 10, 10, &memory, 5, 5, SRCCOPY));
    EXPECT_EQ(copy.ToImage().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(copy.ToImage().pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_FALSE(target.BitBlt(0, 0, 10, 10, &screen, 0, 0, SRCCOPY)) << "no bitmap to copy from";

    // Selecting the first one back leaves the context without pixels; so
    // does deleting the bitmap it draws on.
    memory.SelectObject(stock);
    EXPECT_EQ(memory.GetImage(), nullptr);
    {
        // Destroyed while still selected: the context has to notice and drop its pixels, and the
        // fill after that must cope with having nothing to draw on.
        CBitmap shortLived;
        shortLived.CreateCompatibleBitmap(&screen, 5, 5);
        memory.SelectObject(&shortLived);
        EXPECT_NE(memory.GetImage(), nullptr);
    }
    EXPECT_EQ(memory.GetImage(), nullptr);
    memory.FillSolidRect(0, 0, 5, 5, kRed);
}

// A bitmap of the resources is the same object a memory context draws on:
// one class, so every library that makes one builds and frees it alike.
TEST(DCTest, AResourceBitmapIsDrawnOnAndShownOnAButton)
{
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(140)) << "no such resource";
    EXPECT_EQ(bitmap.GetImage(), nullptr);
    ASSERT_TRUE(bitmap.LoadBitmap(136));
    EXPECT_EQ(bitmap.GetSize(), (SIZE{16, 16}));
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
    EXPECT_EQ(bitmap.ToImage().format(), QImage::Format_RGB32);

    QPushButton button("Go");
    EXPECT_FALSE(SetButtonImage(&button, IMAGE_BITMAP, CBitmap())) << "an empty bitmap";
    ASSERT_TRUE(SetButtonImage(&button, IMAGE_BITMAP, bitmap));
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.accessibleName(), "Go");
    EXPECT_EQ(button.iconSize(), QSize(16, 16));

    RecordingDC screen;
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 2, 2, kRed);
    EXPECT_EQ(bitmap.ToImage().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_TRUE(bitmap.LoadBitmap(137)) << "loading again replaces the picture";
    EXPECT_EQ(memory.GetImage(), nullptr) << "the context no longer draws on the old one";
}

TEST(DCTest, AResourcePicturesTransparentBackgroundIsTheButtonFace)
{
    // Bitmap 177, the playback bar's rewind: black marks on a clear ground.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(177));
    const QImage picture = LoadBitmapResource(177).toImage();
    ASSERT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    const QRgb face = QGuiApplication::palette().color(QPalette::Button).rgb();
    EXPECT_EQ(bitmap.ToImage().pixel(0, 0), face);
    // Counted so that a picture without opaque pixels cannot pass unnoticed. Pixels with partial
    // alpha are not compared, as their final colour also depends on what lies behind.
    int marks = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255) {
                ++marks;
                EXPECT_EQ(bitmap.ToImage().pixel(x, y), picture.pixel(x, y)) << x << "," << y;
            }
    EXPECT_GT(marks, 0);
}

TEST(DCTest, DrawTextCentresOneLineAndMeasures)
{
    RecordingDC dc;
    CFont font;
    SelectArial(dc, font, 100);
    RECT measure{10, 10, 10, 10};
    // At 96 dots per inch 10 points are 13 pixels, and the recording counts 7 for each character
    // at this size: 3 x 7 = 21 wide. The rectangle grows from its left-top corner and the height
    // is returned.
    EXPECT_EQ(dc.DrawText("abc", &measure, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(measure, (RECT{10, 10, 10 + 3 * 7, 23}));
    EXPECT_TRUE(dc.Calls().empty()) << "measuring draws nothing";

    RECT box{0, 0, 101, 41};
    dc.DrawText("a&b", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.DrawText("a&b", &box, DT_SINGLELINE);
    const auto texts = dc.Calls(DrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.text, "a&b");
    // Left is 80 / 2 = 40 and top 28 / 2 = 14, so the text fills {40, 14, 61, 27}.
    EXPECT_EQ(texts[0].rect, (RECT{(101 - 21) / 2, (41 - 13) / 2, (101 - 21) / 2 + 21, (41 - 13) / 2 + 13}));
    EXPECT_EQ(texts[0].clip, box) << "clipped to its rectangle";
    EXPECT_EQ(texts[1].text.text, "ab") << "the ampersand marks a letter";
    EXPECT_EQ(texts[1].rect.left, 0);
    EXPECT_FALSE(dc.Calls(DrawKind::Text).empty());
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(dc.GetTextExtent("abcd").cx, 28);
}

TEST(DCTest, TheViewportOriginMovesEveryDrawingCallButNotTheClip)
{
    RecordingDC dc;
    CFont font;
    SelectArial(dc, font, 100);
    // Both setters return the origin they replace; the offset adds to it, -30 + 10 = -20.
    EXPECT_EQ(dc.SetViewportOrg(-30, -40), (POINT{0, 0}));
    EXPECT_EQ(dc.OffsetViewportOrg(10, 0), (POINT{-30, -40}));
    EXPECT_EQ(dc.GetViewportOrg(), (POINT{-20, -40}));

    // The origin is added to logical coordinates, so (20, 40) lands on pixel (0, 0), and (20, 50)
    // on (0, 10).
    dc.MoveTo(20, 40);
    dc.LineTo(30, 40);
    dc.FillSolidRect(20, 50, 5, 5, kRed);
    dc.SetPixel(21, 41, kRed);
    dc.TextOut(20, 40, "a");
    RECT box{20, 40, 120, 80};
    dc.DrawText("b", &box, DT_SINGLELINE);
    RECT measured{20, 40, 20, 40};
    dc.DrawText("bb", &measured, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(measured, (RECT{20, 40, 34, 53})) << "measured in logical units";

    const auto lines = dc.Calls(DrawKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (POINT{0, 0}));
    EXPECT_EQ(lines[0].to, (POINT{10, 0}));
    EXPECT_EQ(dc.Calls(DrawKind::Fill).at(0).rect, (RECT{0, 10, 5, 15}));
    EXPECT_EQ(dc.Calls(DrawKind::Pixel).at(0).from, (POINT{1, 1}));
    const auto texts = dc.Calls(DrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rect.left, 0);
    EXPECT_EQ(texts[0].rect.top, 0);
    EXPECT_EQ(texts[1].rect.left, 0);
    EXPECT_EQ(texts[1].clip, (RECT{0, 0, 100, 40})) << "the text's own rectangle, in pixels";

    // A clip region is in pixels already; a clip rectangle is logical.
    CRgn region;
    region.CreateRectRgn(0, 0, 50, 50);
    dc.SelectClipRgn(&region);
    RECT clip;
    // Pixels 0 to 50 are read back in logical units, with the origin taken off: 0 + 20 = 20 and 50
    // + 40 = 90.
    dc.GetClipBox(&clip);
    EXPECT_EQ(clip, (RECT{20, 40, 70, 90}));
    // In pixels this is {10, 0, 180, 160}; cut with the region's 0 to 50 it leaves {10, 0, 50,
    // 50}.
    dc.IntersectClipRect(30, 40, 200, 200);
    dc.Clear();
    dc.SetPixel(30, 40, kRed);
    EXPECT_EQ(dc.Calls(DrawKind::Pixel).at(0).clip, (RECT{10, 0, 50, 50}));
}

TEST(DCTest, MulDivRoundsToNearest)
{
    EXPECT_EQ(MulDiv(96, 100, 720), 13);
    EXPECT_EQ(MulDiv(600, 100, 720), 83);
    // -3.5 becomes -4: halves go away from zero, whichever operand carries the sign. Dividing by
    // zero gives -1.
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    EXPECT_EQ(MulDiv(7, 1, -2), -4);
    EXPECT_EQ(MulDiv(5, 5, 0), -1);
}

} // namespace

// Draws each path twice, as single LineTo calls and as one Polyline, and compares the images. The
// square path holds (10, 20) twice, so a segment of no length is compared too.
TEST(DCTest, APolylineCoversThePixelsOfItsLinesAndKeepsThePosition)
{
    // Square corners give the same pixels whichever way the run is drawn;
    // slanted ones the same extent (the steps of a slanted line may fall
    // elsewhere).
    const std::vector<POINT> square{{2, 2}, {30, 2}, {30, 20}, {10, 20}, {10, 20}, {10, 38}};
    const std::vector<POINT> slanted{{2, 2}, {30, 9}, {12, 30}, {40, 38}};
    for (int style : {PS_SOLID, PS_DOT, PS_DASHDOT}) {
        for (const std::vector<POINT>* path : {&square, &slanted}) {
            const auto draw = [&](bool asPolyline) {
                ImageTarget target(Caps(48, 40, 96, 32));
                CDC& dc = target.Dc();
                CPen pen(style, 1, RGB(0, 0, 0));
                dc.SelectObject(&pen);
                // Polyline neither starts from the current position nor moves it; (1, 1) is no
                // point of either path, so a change would show.
                dc.MoveTo(1, 1);
                if (asPolyline) {
                    dc.Polyline(path->data(), static_cast<int>(path->size()));
                    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{1, 1}));
                } else {
                    dc.MoveTo(path->front());
                    for (std::size_t i = 1; i < path->size(); ++i)
                        dc.LineTo((*path)[i]);
                }
                // The pen is destroyed before the target, so it is swapped for a stock pen while
                // it still exists.
                dc.SelectStockObject(BLACK_PEN);
                return target.Finish();
            };
            const QImage lines = draw(false);
            const QImage run = draw(true);
            // Pixels must match exactly except for the slanted solid path, where the box of the
            // ink is enough.
            const RECT all{0, 0, 48, 40};
            if (path == &square || style != PS_SOLID)
                EXPECT_EQ(run, lines) << "style " << style;
            else
                EXPECT_EQ(InkBox(run, kGrey, all), InkBox(lines, kGrey, all));
            const POINT last = path->back();
            EXPECT_NE(At(run, last.x, last.y), RGB(0, 0, 0)) << "the last point is not drawn";
        }
    }
    // A wide pen draws the run in its width.
    ImageTarget target(Caps(48, 40, 96, 32));
    CPen wide(PS_SOLID, 3, RGB(255, 0, 0));
    target.Dc().SelectObject(&wide);
    // Just the first three points: across at y = 2, then down at x = 30. Three pixels wide, that
    // is rows 1 to 3 and columns 29 to 31, whose edges are sampled below.
    target.Dc().Polyline(square.data(), 3);
    target.Dc().SelectStockObject(BLACK_PEN);
    const QImage image = target.Finish();
    EXPECT_EQ(At(image, 16, 1), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 16, 3), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 31, 12), RGB(255, 0, 0));
}
