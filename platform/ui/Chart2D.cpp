#include "platform/ui/Chart2D.h"

#include "platform/ui/WndWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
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

// Cuts the segment a-b to `box` (Liang-Barsky); false when nothing is left.
// Values far outside the axes (the bad value on a count axis) thus never
// reach the rasteriser as huge coordinates.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& box)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}

double MapOn(const Scale& s, double v, double from, double to)
{
    const double f = (v - s.low) / (s.high - s.low);
    return s.reversed ? to - f * (to - from) : from + f * (to - from);
}

} // namespace

// The control's widget. It only draws; the window owns the state.
class CChart2D::Widget final : public CWndWidget<QWidget> {
public:
    Widget(CChart2D* owner, QWidget* parent) : CWndWidget<QWidget>(parent), m_owner(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Detach() { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    CChart2D* m_owner;
};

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

    Widget* widget = nullptr;
    // The last picture drawn: shown unchanged while repainting is suspended.
    QImage picture;
    bool stale = true;
    std::map<std::tuple<std::string, double, int>, Face> faces;
};

CChart2D::CChart2D() : m_impl(std::make_unique<Impl>()) {}

CChart2D::~CChart2D()
{
    if (m_impl->widget && GetWidget() == m_impl->widget)
        m_impl->widget->Detach();
}

BOOL CChart2D::CreateControl(CWnd* parent)
{
    if (GetSafeHwnd() || !parent || !parent->GetWidget() || !IsGuiThread())
        return FALSE;
    auto* widget = new Widget(this, parent->GetWidget());
    widget->resize(0, 0);
    AttachWidget(widget);
    if (!GetSafeHwnd()) {
        delete widget;
        return FALSE;
    }
    m_impl->widget = widget;
    widget->show();
    return TRUE;
}

void CChart2D::SizeControl(int cx, int cy)
{
    if (QWidget* w = GetWidget())
        w->resize(std::max(cx, 0), std::max(cy, 0));
}

chart2d::TextExtent CChart2D::MeasureText(const chart2d::Font& font, std::string_view text) const
{
    const Impl::Face& face = m_impl->FaceOf(font, GetWidget());
    const double width = text.empty() ? 0.0 : face.metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(face.metrics.height()))};
}

void CChart2D::StateChanged()
{
    m_impl->stale = true;
    if (!GetState().repaintSuspended) {
        if (QWidget* w = GetWidget())
            w->update();
    }
}

void CChart2D::SuspensionChanged(bool suspended)
{
    if (!suspended && m_impl->stale) {
        if (QWidget* w = GetWidget())
            w->update();
    }
}

void CChart2D::Widget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Nothing of the chart may escape into Qt's event handling.
    try {
        if (!m_owner) {
            p.fillRect(event->rect(), Qt::white);
            return;
        }
        Impl& impl = *m_owner->m_impl;
        if (!m_owner->GetState().repaintSuspended && (impl.stale || impl.picture.size() != size())) {
            if (impl.picture.size() != size()) {
                impl.picture = QImage(size(), QImage::Format_RGB32);
                const int dpm = static_cast<int>(std::lround(logicalDpiX() / 0.0254));
                impl.picture.setDotsPerMeterX(dpm);
                impl.picture.setDotsPerMeterY(dpm);
            }
            if (!impl.picture.isNull()) {
                QPainter ip(&impl.picture);
                m_owner->Draw(ip, size());
            }
            impl.stale = false;
        }
        p.drawImage(0, 0, impl.picture);
        const QRect shown(QPoint(0, 0), impl.picture.size());
        for (const QRect& r : (QRegion(event->rect()) - QRegion(shown)))
            p.fillRect(r, Qt::white);
    } catch (...) {
        p.fillRect(event->rect(), Qt::white);
    }
}

void CChart2D::Widget::resizeEvent(QResizeEvent*)
{
    if (m_owner)
        m_owner->m_impl->stale = true;
}

void CChart2D::Draw(QPainter& p, const QSize& size) const
{
    const State& st = GetState();
    const Geometry g = ComputeGeometry();
    const QPaintDevice* device = GetWidget();
    const auto font = [&](const chart2d::Font& f) -> const Impl::Face& { return m_impl->FaceOf(f, device); };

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

    // Series: "X" positions run down the plot, "Y" values across it; a hole
    // value breaks the line.
    if (plot.width() > 0 && plot.height() > 0) {
        p.save();
        p.setClipRect(plot);
        const auto inPlot = [&](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; };
        for (std::size_t i = 0; i < st.series.size(); ++i) {
            const SeriesState& s = st.series[i];
            const std::vector<double>& xs = st.layout == 1 ? st.series.front().x : s.x;
            const std::size_t n = std::min(xs.size(), s.y.size());
            const QPen pen = SeriesPen(s);
            const bool line = pen.style() != Qt::NoPen;
            const double reach = s.width + 2.0;
            const QRectF box(left - reach, top - reach, right - left + 2 * reach, bottom - top + 2 * reach);
            QPolygonF run;
            std::vector<QPointF> markers;
            p.setPen(pen);
            const auto flush = [&] {
                if (run.size() >= 2)
                    p.drawPolyline(run);
                run.clear();
            };
            bool havePrevious = false;
            QPointF previous;
            for (std::size_t k = 0; k < n; ++k) {
                const double depth = xs[k];
                const double value = s.y[k];
                if (depth == st.holeValue || value == st.holeValue || !std::isfinite(depth) || !std::isfinite(value)) {
                    flush();
                    havePrevious = false;
                    continue;
                }
                const QPointF at(std::round(g.MapY(value)), std::round(g.MapX(depth)));
                if (s.marker > 1 && inPlot(at.x(), at.y()))
                    markers.push_back(at);
                if (line && havePrevious) {
                    QPointF a = previous;
                    QPointF b = at;
                    if (ClipSegment(a, b, box)) {
                        if (run.isEmpty() || run.back() != a) {
                            flush();
                            run << a;
                        }
                        run << b;
                    } else {
                        flush();
                    }
                }
                previous = at;
                havePrevious = true;
            }
            flush();
            for (const QPointF& m : markers)
                DrawMarker(p, s.marker, m, FromColorRef(s.color));
        }
        p.restore();
    }

    p.setPen(QPen(Qt::black, 0));
    if (plot.width() > 0 && plot.height() > 0)
        p.drawRect(QRectF(left, top, right - left, bottom - top));

    // Axes: "X" on the left with its title turned, "Y" below, "Y2" above.
    const auto numberBox = [](double cx, double cy, const QFontMetricsF& m, const QString& t) {
        const double w = m.horizontalAdvance(t);
        return QRectF(cx - w / 2, cy - m.height() / 2, w, m.height());
    };
    if (st.axes[kAxisX].shown) {
        const Scale& s = g.scales[kAxisX];
        const Impl::Face& f = font(st.axes[kAxisX].font);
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
            const double cy = (top + bottom) / 2;
            p.save();
            p.translate(cx, cy);
            p.rotate(-90);
            const QString t = QString::fromStdString(st.axes[kAxisX].title);
            p.drawText(numberBox(0, 0, f.metrics, t), Qt::AlignCenter | Qt::TextDontClip, t);
            p.restore();
        }
    }
    for (int a : {kAxisY, kAxisY2}) {
        if (!st.axes[a].shown)
            continue;
        const Scale& s = g.scales[a];
        const Impl::Face& f = font(st.axes[a].font);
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
            p.drawText(numberBox(std::round(MapOn(s, s.numbers[k], left, right)), numbersAt, f.metrics, t), Qt::AlignCenter | Qt::TextDontClip, t);
        }
        if (!st.axes[a].title.empty()) {
            const QString t = QString::fromStdString(st.axes[a].title);
            p.drawText(numberBox((left + right) / 2, numbersAt + dir * (h + 2), f.metrics, t), Qt::AlignCenter | Qt::TextDontClip, t);
        }
    }

    if (g.header) {
        const Impl::Face& f = font(st.headerFont);
        p.setFont(f.font);
        p.setPen(Qt::black);
        p.drawText(ToQRect(g.headerRect), Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(st.headerText));
    }

    if (g.legend) {
        const QRect box = ToQRect(g.legendRect);
        p.fillRect(box, Qt::white);
        if (st.legendBorderStyle != 0) {
            p.setPen(QPen(Qt::black, 0));
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const Impl::Face& f = font(st.legendFont);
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
    p.restore();
}
