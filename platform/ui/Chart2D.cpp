#include "platform/ui/Chart2D.h"

#include "platform/SegmentClip.h"
#include "platform/ui/WndWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

using chart2d::Geometry;
using chart2d::kAxisX;
using chart2d::kAxisY;
using chart2d::kAxisY2;
using chart2d::Scale;
using chart2d::SeriesState;
using chart2d::State;

namespace {

const QColor kGridColour(208, 208, 208);
const QColor kBorderColour(128, 128, 128);
constexpr int kMarkerSize = 5;

QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Line pattern codes: 0 and 1 draw no line, 2 a solid one, 3 to 6 dashes and
// dots; others solid.
Qt::PenStyle PenStyleOf(int pattern)
{
    switch (pattern) {
    case 0:
    case 1:
        return Qt::NoPen;
    case 3:
        return Qt::DashLine;
    case 4:
        return Qt::DotLine;
    case 5:
        return Qt::DashDotLine;
    case 6:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

QPen SeriesPen(const SeriesState& s)
{
    QPen pen(FromColorRef(s.color));
    pen.setWidth(std::max(s.width, 0));
    pen.setStyle(PenStyleOf(s.pattern));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Point markers: 0 and 1 none, 2 dot, 3 box, 4 triangle, 5 diamond, 6 plus,
// 7 cross; others none.
void DrawMarker(QPainter& p, int code, QPointF at, const QColor& colour)
{
    const double h = kMarkerSize / 2.0;
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    switch (code) {
    case 2:
        p.drawEllipse(at, h, h);
        break;
    case 3:
        p.drawRect(QRectF(at.x() - h, at.y() - h, kMarkerSize, kMarkerSize));
        break;
    case 4:
        p.drawPolygon(QPolygonF({at + QPointF(0, -h), at + QPointF(h, h), at + QPointF(-h, h)}));
        break;
    case 5:
        p.drawPolygon(QPolygonF({at + QPointF(0, -h), at + QPointF(h, 0), at + QPointF(0, h), at + QPointF(-h, 0)}));
        break;
    case 6:
        p.drawLine(at + QPointF(-h, 0), at + QPointF(h, 0));
        p.drawLine(at + QPointF(0, -h), at + QPointF(0, h));
        break;
    case 7:
        p.drawLine(at + QPointF(-h, -h), at + QPointF(h, h));
        p.drawLine(at + QPointF(-h, h), at + QPointF(h, -h));
        break;
    default:
        break;
    }
    p.setBrush(Qt::NoBrush);
}

// Cuts the segment a-b to `box`; false when nothing is left.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& box)
{
    double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    if (!::ClipSegment(ax, ay, bx, by, ClipBox{box.left(), box.top(), box.right(), box.bottom()}))
        return false;
    a = QPointF(ax, ay);
    b = QPointF(bx, by);
    return true;
}

double MapOn(const Scale& s, double v, double from, double to)
{
    const double f = (v - s.low) / (s.high - s.low);
    return s.reversed ? to - f * (to - from) : from + f * (to - from);
}

} // namespace

struct CChart2D::Impl {
    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };

    // Fonts by face, size and resolution of the device measured for.
    const Face& FaceOf(const chart2d::Font& f, const QPaintDevice* device)
    {
        auto key = std::make_tuple(f.face, f.points, device ? device->logicalDpiY() : 0);
        auto it = faces.find(key);
        if (it == faces.end()) {
            QFont font(QString::fromStdString(f.face));
            font.setPointSizeF(f.points);
            it = faces.emplace(std::move(key), Face{font, QFontMetricsF(font, device)}).first;
        }
        return it->second;
    }

    // The parts of one picture, in drawing order: the frame (everything but
    // the series), the series clipped to the plot, then what lies over the
    // plot.
    void DrawFrame(QPainter& p, const QSize& size, const State& st, const Geometry& g, const QPaintDevice* device);
    void DrawSeries(QPainter& p, const State& st, const Geometry& g);
    // The header, and the legend where it lies over the plot or the header.
    void DrawOnTop(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device);
    static bool LegendOnTop(const Geometry& g);
    // The frame of one geometry shows the same as that of the other.
    static bool SameFrame(const Geometry& a, const Geometry& b);
    void DrawHeader(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device);
    void DrawLegend(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device);
    static void DrawPlotFrame(QPainter& p, const Geometry& g);
    // Inside the plot's outline the frame is mostly white with grid lines:
    // when it is exactly that, the paint fills it so instead of copying it.
    void FindPlainInterior();
    void DrawFramePicture(QPainter& p) const;

    // The last state drawn and its frame, kept while only series values
    // change: shown unchanged while repainting is suspended.
    State drawn;
    Geometry geometry;
    QImage frame;
    // The frame's plot inside its outline, and its grid lines, when white
    // and those lines are all it shows there; else empty.
    QRect interior;
    std::vector<QRect> gridLines;
    bool stale = true;
    bool frameStale = true;
    bool dataChanged = false;
    std::map<std::tuple<std::string, double, int>, Face> faces;
    std::map<std::pair<std::tuple<std::string, double, int>, std::string>, chart2d::TextExtent, std::less<>> extents;
    // The series' points of one paint, kept so that a paint allocates none.
    std::vector<QPointF> runBuffer;
    std::vector<QPointF> markerBuffer;
    std::vector<chart2d::PixelPoint> points;
    std::vector<chart2d::PointPlace> places;
};

CChart2D::CChart2D() : m_impl(std::make_unique<Impl>()) {}

CChart2D::~CChart2D() = default;

BOOL CChart2D::CreateControl(CWnd* parent)
{
    if (GetSafeHwnd() || !parent)
        return FALSE;
    const RECT none{0, 0, 0, 0};
    return CreateEx(0, "Chart2D", nullptr, WS_CHILD | WS_VISIBLE, none, parent, IDC_CHART2D);
}

int CChart2D::OnCreate(LPCREATESTRUCT)
{
    // The picture covers the whole window: Qt need not clear it first.
    GetWidget()->setAttribute(Qt::WA_OpaquePaintEvent);
    return 0;
}

void CChart2D::SizeControl(int cx, int cy)
{
    if (QWidget* w = GetWidget())
        w->resize(std::max(cx, 0), std::max(cy, 0));
}

chart2d::TextExtent CChart2D::MeasureText(const chart2d::Font& font, std::string_view text) const
{
    const QPaintDevice* device = GetWidget();
    auto key = std::make_pair(std::make_tuple(font.face, font.points, device ? device->logicalDpiY() : 0), std::string(text));
    if (auto it = m_impl->extents.find(key); it != m_impl->extents.end())
        return it->second;
    const Impl::Face& face = m_impl->FaceOf(font, device);
    const double width = text.empty() ? 0.0 : face.metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    const chart2d::TextExtent extent{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(face.metrics.height()))};
    // Headers change with every ensemble: keep the store small.
    if (m_impl->extents.size() > 4096)
        m_impl->extents.clear();
    m_impl->extents.emplace(std::move(key), extent);
    return extent;
}

void CChart2D::StateChanged(Change change)
{
    m_impl->stale = true;
    // Series values and the header's text are drawn over the frame; the
    // frame is drawn again only when what it shows differs.
    if (change == Change::Look)
        m_impl->frameStale = true;
    else if (change == Change::Data)
        m_impl->dataChanged = true;
    if (!GetState().repaintSuspended)
        Invalidate(FALSE);
}

void CChart2D::SuspensionChanged(bool suspended)
{
    if (!suspended && m_impl->stale)
        Invalidate(FALSE);
}

BOOL CChart2D::OnEraseBkgnd(CDC*)
{
    // The paint draws every pixel.
    return TRUE;
}

void CChart2D::OnSize(UINT, int, int)
{
    m_impl->stale = true;
}

void CChart2D::OnPaint()
{
    QPainter* painter = GetPaintPainter();
    QWidget* widget = GetWidget();
    if (!painter || !widget)
        return;
    QPainter& p = *painter;
    const QRect paintRect = ToQRect(GetPaintRect());
    const QSize size = widget->size();
    // Nothing of the chart may escape into Qt's event handling.
    try {
        Impl& impl = *m_impl;
        const State& st = GetState();
        if (!st.repaintSuspended) {
            bool redrawFrame = impl.frame.size() != size || impl.frameStale;
            if (redrawFrame || (impl.stale && impl.dataChanged && SeriesMoveScales())) {
                Geometry g = ComputeGeometry();
                // Automatic limits follow the data: the frame's numbers may
                // change with the series.
                redrawFrame = redrawFrame || !Impl::SameFrame(g, impl.geometry);
                impl.geometry = std::move(g);
            } else if (impl.stale) {
                // Fixed scales and a header of the same height: only the
                // header's place may differ.
                PlaceHeader(impl.geometry);
            }
            if (impl.stale || redrawFrame)
                impl.drawn = st;
            if (redrawFrame) {
                impl.frame = QImage(size, QImage::Format_RGB32);
                const int dpm = static_cast<int>(std::lround(widget->logicalDpiX() / 0.0254));
                impl.frame.setDotsPerMeterX(dpm);
                impl.frame.setDotsPerMeterY(dpm);
                if (!impl.frame.isNull()) {
                    QPainter fp(&impl.frame);
                    impl.DrawFrame(fp, size, impl.drawn, impl.geometry, widget);
                    fp.end();
                }
                impl.FindPlainInterior();
            }
            impl.stale = impl.frameStale = impl.dataChanged = false;
        }
        // While suspended, the picture of the last state drawn.
        impl.DrawFramePicture(p);
        const QRect shown(QPoint(0, 0), impl.frame.size());
        for (const QRect& r : (QRegion(paintRect) - QRegion(shown)))
            p.fillRect(r, Qt::white);
        impl.DrawSeries(p, impl.drawn, impl.geometry);
        impl.DrawOnTop(p, impl.drawn, impl.geometry, widget);
    } catch (...) {
        p.fillRect(paintRect, Qt::white);
    }
}

void CChart2D::Impl::FindPlainInterior()
{
    interior = QRect();
    gridLines.clear();
    const QRect plot = ToQRect(geometry.plot);
    const QRect inside = plot.adjusted(1, 1, -1, -1).intersected(frame.rect());
    if (frame.isNull() || inside.isEmpty())
        return;
    // The grid lines of DrawFrame, as the one-pixel rectangles they cover.
    std::vector<QRect> lines;
    if (drawn.axes[kAxisX].shown)
        for (double v : geometry.scales[kAxisX].grid)
            lines.emplace_back(inside.left(), static_cast<int>(std::round(geometry.MapX(v))), inside.width(), 1);
    if (drawn.axes[kAxisY].shown)
        for (double v : geometry.scales[kAxisY].grid)
            lines.emplace_back(static_cast<int>(std::round(geometry.MapY(v))), inside.top(), 1, inside.height());
    QImage plain(inside.size(), frame.format());
    plain.fill(Qt::white);
    {
        QPainter pp(&plain);
        pp.translate(-inside.topLeft());
        for (QRect& r : lines) {
            r = r.intersected(inside);
            pp.fillRect(r, kGridColour);
        }
    }
    // Anything else there (a border, text, a legend reaching in) keeps the
    // copy.
    if (plain != frame.copy(inside))
        return;
    interior = inside;
    for (const QRect& r : lines)
        if (!r.isEmpty())
            gridLines.push_back(r);
}

void CChart2D::Impl::DrawFramePicture(QPainter& p) const
{
    if (interior.isEmpty()) {
        p.drawImage(0, 0, frame);
        return;
    }
    const QRect all = frame.rect();
    const QRect bands[] = {
        QRect(all.left(), all.top(), all.width(), interior.top() - all.top()),
        QRect(all.left(), interior.bottom() + 1, all.width(), all.bottom() - interior.bottom()),
        QRect(all.left(), interior.top(), interior.left() - all.left(), interior.height()),
        QRect(interior.right() + 1, interior.top(), all.right() - interior.right(), interior.height()),
    };
    for (const QRect& b : bands)
        if (!b.isEmpty())
            p.drawImage(b.topLeft(), frame, b);
    p.fillRect(interior, Qt::white);
    for (const QRect& r : gridLines)
        p.fillRect(r, kGridColour);
}

void CChart2D::Impl::DrawPlotFrame(QPainter& p, const Geometry& g)
{
    // The pixels a one-pixel outline of the rectangle covers, as four fills:
    // it is drawn again over the series with every paint.
    const QRect plot = ToQRect(g.plot);
    if (plot.width() > 0 && plot.height() > 0) {
        p.fillRect(QRect(plot.left(), plot.top(), plot.width(), 1), Qt::black);
        p.fillRect(QRect(plot.left(), plot.bottom(), plot.width(), 1), Qt::black);
        p.fillRect(QRect(plot.left(), plot.top(), 1, plot.height()), Qt::black);
        p.fillRect(QRect(plot.right(), plot.top(), 1, plot.height()), Qt::black);
    }
}

void CChart2D::Impl::DrawFrame(QPainter& p, const QSize& size, const State& st, const Geometry& g, const QPaintDevice* device)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    const QRect area = ToQRect(g.area);
    if (st.borderStyle != 0 && st.borderWidth > 0) {
        QPen pen(kBorderColour, st.borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        const double inset = st.borderWidth / 2.0;
        p.drawRect(QRectF(area).adjusted(inset, inset, -inset, -inset));
    }

    const QRect plot = ToQRect(g.plot);
    const double left = plot.left();
    const double right = plot.left() + plot.width() - 1;
    const double top = plot.top();
    const double bottom = plot.top() + plot.height() - 1;

    // Grid lines, under the series.
    p.setPen(QPen(kGridColour, 0));
    if (st.axes[kAxisX].shown) {
        for (double v : g.scales[kAxisX].grid) {
            const double y = std::round(g.MapX(v));
            p.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
    if (st.axes[kAxisY].shown) {
        for (double v : g.scales[kAxisY].grid) {
            const double x = std::round(g.MapY(v));
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
    }
    DrawPlotFrame(p, g);

    // Axes: "X" on the left with its title turned, "Y" below, "Y2" above.
    p.setPen(QPen(Qt::black, 0));
    const auto centred = [](double cx, double cy, const QFontMetricsF& m, const QString& t) {
        const double w = m.horizontalAdvance(t);
        return QRectF(cx - w / 2, cy - m.height() / 2, w, m.height());
    };
    constexpr int kCentred = Qt::AlignCenter | Qt::TextDontClip;
    if (st.axes[kAxisX].shown) {
        const Scale& s = g.scales[kAxisX];
        const Face& f = FaceOf(st.axes[kAxisX].font, device);
        p.setFont(f.font);
        for (double v : s.ticks) {
            const double y = std::round(g.MapX(v));
            p.drawLine(QPointF(left - chart2d::kTickLength, y), QPointF(left - 1, y));
        }
        double widest = 0;
        for (std::size_t k = 0; k < s.numbers.size(); ++k) {
            const QString t = QString::fromStdString(s.texts[k]);
            const double w = f.metrics.horizontalAdvance(t);
            widest = std::max(widest, w);
            const double y = std::round(g.MapX(s.numbers[k]));
            p.drawText(QRectF(left - chart2d::kTickLength - 3 - w, y - f.metrics.height() / 2, w, f.metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, t);
        }
        if (!st.axes[kAxisX].title.empty()) {
            const double cx = left - chart2d::kTickLength - 3 - widest - 2 - f.metrics.height() / 2;
            p.save();
            p.translate(cx, (top + bottom) / 2);
            p.rotate(-90);
            const QString t = QString::fromStdString(st.axes[kAxisX].title);
            p.drawText(centred(0, 0, f.metrics, t), kCentred, t);
            p.restore();
        }
    }
    for (int a : {kAxisY, kAxisY2}) {
        if (!st.axes[a].shown)
            continue;
        const Scale& s = g.scales[a];
        const Face& f = FaceOf(st.axes[a].font, device);
        const double h = f.metrics.height();
        // Below the plot for "Y", above it for "Y2".
        const double dir = a == kAxisY ? 1.0 : -1.0;
        const double edge = a == kAxisY ? bottom + 1 : top - 1;
        p.setFont(f.font);
        for (double v : s.ticks) {
            const double x = std::round(MapOn(s, v, left, right));
            p.drawLine(QPointF(x, edge), QPointF(x, edge + dir * (chart2d::kTickLength - 1)));
        }
        const double numbersAt = edge + dir * (chart2d::kTickLength + 2 + h / 2);
        for (std::size_t k = 0; k < s.numbers.size(); ++k) {
            const QString t = QString::fromStdString(s.texts[k]);
            p.drawText(centred(std::round(MapOn(s, s.numbers[k], left, right)), numbersAt, f.metrics, t), kCentred, t);
        }
        if (!st.axes[a].title.empty()) {
            const QString t = QString::fromStdString(st.axes[a].title);
            p.drawText(centred((left + right) / 2, numbersAt + dir * (h + 2), f.metrics, t), kCentred, t);
        }
    }
    if (g.legend && !LegendOnTop(g))
        DrawLegend(p, st, g, device);
    p.restore();
}

void CChart2D::Impl::DrawSeries(QPainter& p, const State& st, const Geometry& g)
{
    const QRect plot = ToQRect(g.plot);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double left = plot.left();
    const double right = plot.left() + plot.width() - 1;
    const double top = plot.top();
    const double bottom = plot.top() + plot.height() - 1;
    const QRectF box(left, top, right - left, bottom - top);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Segments are cut to the plot below; wide lines and markers may still
    // reach past its edge.
    const bool overhang = std::any_of(st.series.begin(), st.series.end(),
                                      [](const SeriesState& s) { return s.width > 1 || s.marker > 1; });
    if (overhang)
        p.setClipRect(plot);

    // "X" positions run down the plot, "Y" values across it; a hole value
    // breaks the line. The points are mapped first, then joined: a run of
    // points inside the plot goes on in one piece.
    std::vector<QPointF>& run = runBuffer;
    std::vector<QPointF>& markers = markerBuffer;
    for (const SeriesState& s : st.series) {
        const std::vector<double>& xs = st.layout == 1 ? st.series.front().x : s.x;
        const std::size_t n = std::min(xs.size(), s.y.size());
        if (points.size() < n) {
            points.resize(n);
            places.resize(n);
        }
        g.MapPoints(xs, s.y, st.holeValue, points, places);
        const QPen pen = SeriesPen(s);
        const bool line = pen.style() != Qt::NoPen;
        const bool marked = s.marker > 1;
        p.setPen(pen);
        run.clear();
        markers.clear();
        const auto flush = [&] {
            if (run.size() >= 2)
                p.drawPolyline(run.data(), static_cast<int>(run.size()));
            run.clear();
        };
        // The run goes on from `a` unless it was broken.
        const auto continues = [&](QPointF a) {
            return !run.empty() && ((run.back().x() == a.x() && run.back().y() == a.y()) || run.back() == a);
        };
        const auto append = [&](std::vector<QPointF>& to, std::size_t from, std::size_t end) {
            for (std::size_t k = from; k < end; ++k)
                to.emplace_back(points[k].x, points[k].y);
        };
        bool havePrevious = false;
        bool previousIn = false;
        QPointF previous;
        std::size_t k = 0;
        while (k < n) {
            if (places[k] == chart2d::PointPlace::Hole) {
                flush();
                havePrevious = false;
                ++k;
                continue;
            }
            const QPointF at(points[k].x, points[k].y);
            const bool in = places[k] == chart2d::PointPlace::Inside;
            if (marked && in)
                markers.push_back(at);
            if (line && havePrevious) {
                if (previousIn && in) {
                    if (!continues(previous)) {
                        flush();
                        run.push_back(previous);
                    }
                    run.push_back(at);
                } else {
                    QPointF a = previous;
                    QPointF b = at;
                    if (ClipSegment(a, b, box)) {
                        if (!continues(a)) {
                            flush();
                            run.push_back(a);
                        }
                        run.push_back(b);
                    } else {
                        flush();
                    }
                }
            }
            previous = at;
            previousIn = in;
            havePrevious = true;
            ++k;
            // The points inside that follow one inside: each segment
            // continues the run, so they join it together.
            if (in) {
                std::size_t end = k;
                while (end < n && places[end] == chart2d::PointPlace::Inside)
                    ++end;
                if (end > k) {
                    if (line) {
                        if (!continues(at)) {
                            flush();
                            run.push_back(at);
                        }
                        append(run, k, end);
                    }
                    if (marked)
                        append(markers, k, end);
                    previous = QPointF(points[end - 1].x, points[end - 1].y);
                    k = end;
                }
            }
        }
        flush();
        for (const QPointF& m : markers)
            DrawMarker(p, s.marker, m, FromColorRef(s.color));
    }
    p.restore();
    DrawPlotFrame(p, g);
}

// The header changes with every ensemble: it is drawn over the frame, so
// that the frame is kept. The legend goes with the frame unless it lies over
// the plot or the header: then it is drawn over them.
void CChart2D::Impl::DrawOnTop(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device)
{
    if (g.header)
        DrawHeader(p, st, g, device);
    if (g.legend && LegendOnTop(g))
        DrawLegend(p, st, g, device);
}

bool CChart2D::Impl::LegendOnTop(const Geometry& g)
{
    const QRect legend = ToQRect(g.legendRect);
    return legend.intersects(ToQRect(g.plot)) || (g.header && legend.intersects(ToQRect(g.headerRect)));
}

bool CChart2D::Impl::SameFrame(const Geometry& a, const Geometry& b)
{
    const auto same = [](const RECT& x, const RECT& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    // Whether the legend lies over the header follows the header's place.
    return same(a.area, b.area) && same(a.plot, b.plot) && a.scales == b.scales && a.legend == b.legend &&
           same(a.legendRect, b.legendRect) && a.header == b.header && LegendOnTop(a) == LegendOnTop(b);
}

void CChart2D::Impl::DrawHeader(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device)
{
    const Face& f = FaceOf(st.headerFont, device);
    p.setFont(f.font);
    p.setPen(Qt::black);
    p.drawText(ToQRect(g.headerRect), Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(st.headerText));
}

void CChart2D::Impl::DrawLegend(QPainter& p, const State& st, const Geometry& g, const QPaintDevice* device)
{
    const QRect box = ToQRect(g.legendRect);
    p.fillRect(box, Qt::white);
    if (st.legendBorderStyle != 0) {
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const Face& f = FaceOf(st.legendFont, device);
    p.setFont(f.font);
    for (const chart2d::LegendEntry& e : g.entries) {
        const QRect sample = ToQRect(e.sample).translated(box.topLeft());
        const double y = sample.top() + sample.height() / 2;
        if (static_cast<std::size_t>(e.series) <= st.series.size()) {
            const SeriesState& s = st.series[static_cast<std::size_t>(e.series - 1)];
            p.setPen(SeriesPen(s));
            p.drawLine(QPointF(sample.left() + 2, y), QPointF(sample.right() - 2, y));
            if (s.marker > 1)
                DrawMarker(p, s.marker, QPointF(sample.left() + sample.width() / 2, y), FromColorRef(s.color));
        }
        p.setPen(Qt::black);
        p.drawText(ToQRect(e.text).translated(box.topLeft()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                   QString::fromStdString(e.label));
    }
}
