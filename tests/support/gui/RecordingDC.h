#pragma once
// A device context that records what is drawn on it instead of painting,
// with fixed font metrics, so that a chart's drawing can be checked call by
// call and its text layout predicted: a font of em height e pixels (the
// |lfHeight| of a point font made for this context) has cells e high, an
// ascent of e - e / 5, and every character (byte) (e + 1) / 2 wide.

#include "platform/ui/DC.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

enum class DrawKind { Line, Fill, Pixel, Text, Blit };

// One drawing call as the surface received it, in device pixels, with the
// clip that was in force.
struct DrawCall {
    DrawKind kind = DrawKind::Line;
    // Line: from and to (the end not drawn). Pixel: `from`.
    POINT from;
    POINT to;
    SurfacePen pen;
    int phase = 0;
    // Fill and blit: the rectangle. Text: the bounding box of its cell.
    RECT rect;
    COLORREF color = 0;
    SurfaceText text;
    std::optional<RECT> clip;
};

// The caps of a plain screen: 1024 x 768 pixels, 96 dots per inch, 32 bits.
DeviceCaps RecordingScreenCaps();

class RecordingDC : public CDC {
public:
    explicit RecordingDC(const DeviceCaps& caps = RecordingScreenCaps(), bool printing = false);

    const std::vector<DrawCall>& Calls() const { return *m_calls; }
    std::vector<DrawCall> Calls(DrawKind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> Texts() const;
    void Clear() { m_calls->clear(); }

    // The fixed metrics of a font of em height `em`.
    static SIZE Extent(int em, std::string_view text);
    static TEXTMETRIC Metrics(int em);

private:
    std::shared_ptr<std::vector<DrawCall>> m_calls;
};

// The bounding box, in device pixels, of a cell `cell` whose baseline
// starts at `origin` with `ascent` above it, turned by `escapement` tenths
// of a degree counter-clockwise about the origin.
RECT RotatedCellBox(POINT origin, SIZE cell, int ascent, int escapement);

} // namespace testsupport
