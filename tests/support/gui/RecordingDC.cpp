/*
 * Records drawing calls in a list instead of drawing, so that a test can check what was drawn and
 * where. RecordingDC sets up a surface that shares the list with it; the surface's drawing methods
 * append a DrawCall stamped with the clip then in force, and Calls and Texts read the list back in
 * drawing order. Text is measured by a fixed rule from the font's height and the number of bytes,
 * so layouts do not depend on the fonts installed.
 */
#include "tests/support/gui/RecordingDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

namespace testsupport {

namespace {

// A negative lfHeight gives the em height and a positive one the cell height; both are taken as
// the em here, so -12 and 12 give 12. A height of 0 gives 1, which keeps text cells from being
// empty.
int EmOf(const SurfaceFont& font) { return std::max(1, static_cast<int>(std::abs(font.logFont.lfHeight))); }

class RecordingSurface final : public CDCSurface {
public:
    RecordingSurface(const DeviceCaps& caps, std::shared_ptr<std::vector<DrawCall>> calls)
        : m_caps(caps), m_calls(std::move(calls))
    {
    }

    int GetDeviceCaps(int index) const override { return m_caps.Get(index); }

    void Line(POINT from, POINT to, const SurfacePen& pen, int phase) override
    {
        DrawCall& c = Add(DrawKind::Line);
        c.from = from;
        c.to = to;
        c.pen = pen;
        c.phase = phase;
        c.color = pen.color;
    }

    void Fill(const RECT& rect, COLORREF color) override
    {
        DrawCall& c = Add(DrawKind::Fill);
        c.rect = rect;
        c.color = color;
    }

    void Pixel(POINT point, COLORREF color) override
    {
        DrawCall& c = Add(DrawKind::Pixel);
        c.from = point;
        c.color = color;
    }

    void Text(const SurfaceText& text) override
    {
        DrawCall& c = Add(DrawKind::Text);
        c.text = text;
        c.color = text.color;
        // The upright box around the turned cell, so that text can be compared with the rectangles
        // of other calls.
        c.rect = RotatedCellBox(text.origin, text.cell, text.ascent, text.escapement);
    }

    SIZE MeasureText(const SurfaceFont& font, std::string_view text) const override
    {
        return RecordingDC::Extent(EmOf(font), text);
    }

    TEXTMETRIC Metrics(const SurfaceFont& font) const override
    {
        TEXTMETRIC tm = RecordingDC::Metrics(EmOf(font));
        tm.tmWeight = font.logFont.lfWeight;
        return tm;
    }

    // A change of clip is not recorded as a call; it shows in the clip of the calls that follow.
    // Null lifts the clip.
    void Clip(const RECT* rect) override
    {
        if (rect)
            m_clip = *rect;
        else
            m_clip.reset();
    }

    // The image itself is not kept, so a test can check where it went but not its pixels.
    void Blit(const RECT& rect, const QImage&, POINT from) override
    {
        DrawCall& c = Add(DrawKind::Blit);
        c.rect = rect;
        c.from = from;
    }

private:
    DrawCall& Add(DrawKind kind)
    {
        // The reference holds until the next call is added, which may move the vector's elements,
        // so the callers fill it in at once.
        DrawCall& c = m_calls->emplace_back();
        c.kind = kind;
        c.clip = m_clip;
        return c;
    }

    DeviceCaps m_caps;
    // Shared ownership keeps the list alive whichever of the surface and the RecordingDC goes
    // first.
    std::shared_ptr<std::vector<DrawCall>> m_calls;
    std::optional<RECT> m_clip;
};

} // namespace

DeviceCaps RecordingScreenCaps()
{
    DeviceCaps caps;
    caps.horzRes = 1024;
    caps.vertRes = 768;
    caps.logPixelsX = 96;
    caps.logPixelsY = 96;
    caps.bitsPerPixel = 32;
    return caps;
}

RecordingDC::RecordingDC(const DeviceCaps& caps, bool printing)
    : m_calls(std::make_shared<std::vector<DrawCall>>())
{
    CreateOnSurface(std::make_unique<RecordingSurface>(caps, m_calls), printing);
}

// Returns copies, so a result taken earlier does not change when more is drawn.
std::vector<DrawCall> RecordingDC::Calls(DrawKind kind) const
{
    std::vector<DrawCall> out;
    std::copy_if(m_calls->begin(), m_calls->end(), std::back_inserter(out),
                 [kind](const DrawCall& c) { return c.kind == kind; });
    return out;
}

std::vector<std::string> RecordingDC::Texts() const
{
    std::vector<std::string> out;
    for (const DrawCall& c : *m_calls)
        if (c.kind == DrawKind::Text)
            out.push_back(c.text.text);
    return out;
}

SIZE RecordingDC::Extent(int em, std::string_view text)
{
    // Each byte is half an em wide, rounded up: "abc" at em 11 is 3 * 6 = 18 wide and 11 high. A
    // letter of several bytes counts once for each of them.
    return SIZE{static_cast<LONG>(text.size()) * ((em + 1) / 2), em};
}

TEXTMETRIC RecordingDC::Metrics(int em)
{
    TEXTMETRIC tm;
    tm.tmHeight = em;
    // Taking the descent from the height keeps the two adding up to it despite the integer
    // division: em 12 gives 10 and 2, em 4 gives 4 and 0.
    tm.tmAscent = em - em / 5;
    tm.tmDescent = em / 5;
    tm.tmAveCharWidth = (em + 1) / 2;
    tm.tmMaxCharWidth = (em + 1) / 2;
    tm.tmWeight = FW_NORMAL;
    return tm;
}

// The origin lies on the baseline, so the cell reaches from ascent above it to the rest of its
// height below. The escapement is in tenths of a degree, counterclockwise. A cell of 30 by 10 with
// ascent 8 at (100, 50), turned by 900, gives left 92, top 20, right 102, bottom 50.
RECT RotatedCellBox(POINT origin, SIZE cell, int ascent, int escapement)
{
    const double a = escapement / 10.0 * std::numbers::pi / 180.0;
    // The cosine of 90 degrees comes out as a tiny number instead of 0; unrounded, it could push
    // an edge just past a whole pixel, and floor or ceil would then widen the box by one.
    const double cosine = std::round(std::cos(a) * 1e9) / 1e9;
    const double sine = std::round(std::sin(a) * 1e9) / 1e9;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const auto& [u, v] : {std::pair{0, -ascent}, std::pair{static_cast<int>(cell.cx), -ascent},
                               std::pair{0, static_cast<int>(cell.cy) - ascent},
                               std::pair{static_cast<int>(cell.cx), static_cast<int>(cell.cy) - ascent}}) {
        // Along the text (cos, -sin), down from it (sin, cos).
        const double x = origin.x + u * cosine + v * sine;
        const double y = origin.y - u * sine + v * cosine;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    // Rounded outward, so that the box holds the whole cell at slanted angles too.
    return RECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
}

} // namespace testsupport
