/*
 * Keeps the state of a two-dimensional chart control and works out from it where everything is
 * drawn. The small objects inside CControlModel::Objects are the control's outside face: a setter
 * first reports itself through Call, then checks its value, then changes the shared m_state and
 * says what kind of change it was. ComputeGeometry reads that state and produces scales, number
 * texts, header, legend and plot rectangle, and Geometry::MapPoints uses the result to turn
 * samples into pixels. The axis named "X" runs vertically, with its numbers in the left margin,
 * while "Y" runs along the bottom and "Y2" along the top.
 */
#include "platform/Chart2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chart2d {

namespace {

// Colours of series whose line colour was never set.
constexpr COLORREF kDefaultColours[] = {
    RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(192, 160, 0),
    RGB(0, 192, 192), RGB(192, 0, 192), RGB(112, 112, 0), RGB(0, 0, 0),
};

// Beyond this many steps across an axis a step is taken as unusable.
constexpr double kMaxSteps = 1000.0;

// Indexed by axis number, so the order must stay that of kAxisX, kAxisY and kAxisY2. Axis() also
// searches this table by name.
const char* const kAxisNames[kAxisCount] = {"X", "Y", "Y2"};
// Indexed by the numeric value of Side, as the margin arrays are, so a change of order here would
// report the wrong side.
const char* const kSideNames[4] = {"Top", "Bottom", "Left", "Right"};
const char* const kStyleNames[5] = {"StyleA", "StyleB", "StyleC", "StyleD", "StyleE"};

// Writes the value part of a reported call with ten significant digits: 0.25 becomes "=0.25". The
// other overloads do the same for their types, and Indexed puts a series number in front, as in
// "(2)=5".
std::string Arg(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "=%.10g", v);
    return buf;
}
std::string Arg(int v) { return "=" + std::to_string(v); }
std::string Arg(bool v) { return v ? "=1" : "=0"; }
std::string Arg(const std::string& v) { return "=" + v; }
std::string Indexed(int series, const std::string& rest) { return "(" + std::to_string(series) + ")" + rest; }

// Never returns, so a caller such as Series needs no value for the failing path. The message reads
// like "X.Decimals: out of range".
[[noreturn]] void Fail(std::int32_t code, std::string_view object, std::string_view setting, const char* why)
{
    throw Error(code, std::string(object) + "." + std::string(setting) + ": " + why);
}

void RequireNonNegative(int v, std::string_view object, std::string_view setting)
{
    if (v < 0)
        Fail(kErrorInvalidArg, object, setting, "negative value");
}

bool Usable(double v) { return std::isfinite(v); }

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about five.
double NiceStep(double span)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative spans,
    // none of which has a usable logarithm.
    if (!(span > 0.0) || !std::isfinite(span))
        return 1.0;
    // A span of 44 gives raw 8.8, magnitude 1 and n 8.8, so the step is 10; a span of 12 gives raw
    // 2.4 and the step 2. The factor 10 covers the top of the range, where the next power of ten
    // is nearer than 5.
    const double raw = span / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / magnitude;
    const double nice = n < 1.5 ? 1.0 : n < 3.0 ? 2.0 : n < 7.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

// Tries more and more decimals until the scaled step is whole: 0.25 goes through 0.25 and 2.5 to
// 25 and gives 2. The tolerance grows with the scaled value, which absorbs rounding and also stops
// an endless fraction: two thirds ends at 6.
int DecimalsOf(double step)
{
    for (int d = 0; d < 10; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled)))
            return d;
    }
    return 10;
}

double StepOr(bool automatic, double step, double span, double fallback)
{
    // A step is only taken when it is set by hand, finite, positive and not too fine. A step of
    // 0.05 over a span of 100 would make 2000 steps, more than kMaxSteps, so the fallback is used.
    if (automatic || !Usable(step) || step <= 0.0 || span / step > kMaxSteps)
        return fallback;
    return step;
}

// The multiples of `step` inside [low, high].
std::vector<double> Multiples(double low, double high, double step)
{
    std::vector<double> out;
    if (!(step > 0.0))
        return out;
    // Lets a multiple that rounding pushed just past a limit still count: 3 * 0.1 is slightly more
    // than 0.3, yet belongs to a scale ending at 0.3.
    const double eps = step * 1e-9;
    // Each value is computed from its whole number k instead of by repeated adding, so errors do
    // not pile up along the scale. The size test ends the loop after at most 1001 values, enough
    // for both ends of 1000 steps.
    for (double k = std::ceil((low - eps) / step); out.size() <= kMaxSteps; k += 1.0) {
        double v = k * step;
        if (v > high + eps)
            break;
        // Turns a tiny remainder or a negative zero into plain 0.
        if (std::fabs(v) < eps)
            v = 0.0;
        out.push_back(v);
    }
    return out;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

} // namespace

std::string FormatNumber(double value, int decimals)
{
    char buf[64];
    // With two decimals -0.004 prints as "-0.00" and loses its sign below, while -0.006 prints as
    // "-0.01" and keeps it.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 15), value);
    std::string s = buf;
    // "-0.00" reads as a sign error on a scale.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Remembers how many exceptions are in flight now, so that the destructor can tell whether a new
// one is what ends the scope.
RepaintSuspension::RepaintSuspension(IControl& control)
    : m_control(control), m_exceptions(std::uncaught_exceptions())
{
    m_control.SetRepaintSuspended(true);
}

RepaintSuspension::~RepaintSuspension()
{
    // With m_hold set, a normal exit leaves repainting suspended for someone else to resume. When
    // an exception thrown since construction ends the scope, the count is higher and repainting is
    // resumed despite the hold.
    if (m_hold && std::uncaught_exceptions() == m_exceptions)
        return;
    // An exception leaving a destructor would end the program, so a failing call is swallowed
    // here.
    try {
        m_control.SetRepaintSuspended(false);
    } catch (...) {
        // Ending the suspension is all that is left to do here; the failure
        // that matters is the one already on its way, if any.
    }
}

State::State()
{
    axes[kAxisY2].shown = false;
}

// ---- The objects reached from the control.

class CControlModel::Objects {
public:
    // The objects bind references to the model and into its state, so both must stay at their
    // address for as long as the objects live.
    explicit Objects(CControlModel& m)
        : m_area(m), m_plot(m), m_header(m), m_legend(m), m_group(m),
          m_axes{AxisObject(m, kAxisX), AxisObject(m, kAxisY), AxisObject(m, kAxisY2)}
    {
    }

    // Serves the axes, the header and the legend alike: the object name given at construction goes
    // into reports and messages, and the reference says which font in the state changes.
    class FontObject final : public IFont {
    public:
        FontObject(CControlModel& m, std::string object, chart2d::Font& font)
            : m_model(m), m_object(std::move(object)), m_font(font)
        {
        }
        void SetName(const std::string& face) override
        {
            m_model.Call(m_object, "Font.Name", [&] { return Arg(face); });
            m_model.Assign(m_font.face, face, Change::Look);
        }
        void SetSize(double points) override
        {
            m_model.Call(m_object, "Font.Size", [&] { return Arg(points); });
            // The call has been reported by now, so a refused size shows up in the report as well.
            // The negated comparison also refuses NaN.
            if (!(points > 0.0) || !std::isfinite(points))
                Fail(kErrorInvalidArg, m_object, "Font.Size", "not a size");
            m_model.Assign(m_font.points, points, Change::Look);
        }

    private:
        CControlModel& m_model;
        std::string m_object;
        chart2d::Font& m_font;
    };

    // Limits and steps are stored without a check, even when infinite or NaN; ComputeGeometry
    // falls back to automatic ones if they turn out unusable. An automatic flag does not erase the
    // value set by hand, which counts again once the flag is off.
    class AxisObject final : public IAxis {
    public:
        AxisObject(CControlModel& m, int index)
            : m_model(m), m_name(kAxisNames[index]), m_axis(m.m_state.axes[index]),
              m_font(m, kAxisNames[index], m.m_state.axes[index].font)
        {
        }
        void SetShown(bool v) override { Set("Shown", m_axis.shown, v); }
        void SetReversed(bool v) override { Set("Reversed", m_axis.reversed, v); }
        void SetMinimum(double v) override { Set("Minimum", m_axis.minimum, v); }
        void SetMinimumAuto(bool v) override { Set("MinimumAuto", m_axis.minimumAuto, v); }
        void SetMaximum(double v) override { Set("Maximum", m_axis.maximum, v); }
        void SetMaximumAuto(bool v) override { Set("MaximumAuto", m_axis.maximumAuto, v); }
        void SetNumberingStep(double v) override { Set("NumberingStep", m_axis.numberingStep, v); }
        void SetNumberingStepAuto(bool v) override { Set("NumberingStepAuto", m_axis.numberingStepAuto, v); }
        void SetTickStep(double v) override { Set("TickStep", m_axis.tickStep, v); }
        void SetTickStepAuto(bool v) override { Set("TickStepAuto", m_axis.tickStepAuto, v); }
        void SetGridStep(double v) override { Set("GridStep", m_axis.gridStep, v); }
        void SetGridStepAuto(bool v) override { Set("GridStepAuto", m_axis.gridStepAuto, v); }
        void SetDecimals(int v) override
        {
            m_model.Call(m_name, "Decimals", [&] { return Arg(v); });
            // The same range that FormatNumber clamps to.
            if (v < 0 || v > 15)
                Fail(kErrorInvalidArg, m_name, "Decimals", "out of range");
            m_model.Assign(m_axis.decimals, v, Change::Look);
        }
        void SetDecimalsAuto(bool v) override { Set("DecimalsAuto", m_axis.decimalsAuto, v); }
        void SetTitle(const std::string& v) override { Set("Title", m_axis.title, v); }
        IFont& Font() override { return m_font; }
        void SetStyle(AxisStyle code, int v) override
        {
            // One number picks both the reported name and the stored field, so kStyleNames must
            // follow the order of AxisStyle.
            Set(kStyleNames[static_cast<int>(code)], m_axis.style[static_cast<std::size_t>(code)], v);
        }
        void SetStyleF(double v) override { Set("StyleF", m_axis.styleF, v); }

    private:
        // The type of the field selects the Arg overload, and the value must have exactly that
        // type or T cannot be deduced.
        template <class T>
        void Set(std::string_view setting, T& field, const T& v)
        {
            m_model.Call(m_name, setting, [&] { return Arg(v); });
            m_model.Assign(field, v, Change::Look);
        }

        CControlModel& m_model;
        const char* m_name;
        AxisState& m_axis;
        FontObject m_font;
    };

    class PlotObject final : public IPlotArea {
    public:
        explicit PlotObject(CControlModel& m) : m_model(m) {}
        void SetMargin(Side side, int v) override
        {
            // The margin stored here has effect only while the automatic flag of the same side is
            // off: ComputeGeometry starts from the stored margins and overwrites the automatic
            // ones.
            const auto i = static_cast<std::size_t>(side);
            m_model.Call("Plot", std::string("Margin.") + kSideNames[i], [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.margin[i], v, Change::Look);
        }
        void SetMarginAuto(Side side, bool v) override
        {
            const auto i = static_cast<std::size_t>(side);
            m_model.Call("Plot", std::string("MarginAuto.") + kSideNames[i], [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.marginAuto[i], v, Change::Look);
        }
        void SetStyle(int v) override
        {
            m_model.Call("Plot", "Style", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.plotStyle, v, Change::Look);
        }

    private:
        CControlModel& m_model;
    };

    class AreaObject final : public IChartArea {
    public:
        explicit AreaObject(CControlModel& m) : m_model(m) {}
        void SetLeft(int v) override
        {
            RECT& r = Area("Left", v);
            if (r.left == v)
                return;
            // Moves the rectangle without resizing it. The right edge must be set first, since
            // Width still needs the old left edge: from 10 to 110, a new left of 30 gives a right
            // of 130 and only then a left of 30.
            r.right = v + Width(r);
            r.left = v;
            m_model.StateChanged(Change::Look);
        }
        void SetTop(int v) override
        {
            RECT& r = Area("Top", v);
            if (r.top == v)
                return;
            // Bottom before top, for the same reason as right before left in SetLeft.
            r.bottom = v + Height(r);
            r.top = v;
            m_model.StateChanged(Change::Look);
        }
        void SetWidth(int v) override
        {
            RECT& r = Area("Width", v);
            RequireNonNegative(v, "Area", "Width");
            // The size is kept as the opposite edge. Because SetLeft and SetTop carry that edge
            // along, position and size can be set in either order.
            m_model.Assign(r.right, r.left + v, Change::Look);
        }
        void SetHeight(int v) override
        {
            RECT& r = Area("Height", v);
            RequireNonNegative(v, "Area", "Height");
            m_model.Assign(r.bottom, r.top + v, Change::Look);
        }
        int GetLeft() override { return Read("Left").left; }
        int GetTop() override { return Read("Top").top; }
        int GetWidth() override { return Width(Read("Width")); }
        int GetHeight() override { return Height(Read("Height")); }
        void SetBorderWidth(int v) override
        {
            m_model.Call("Area", "BorderWidth", [&] { return Arg(v); });
            RequireNonNegative(v, "Area", "BorderWidth");
            m_model.Assign(m_model.m_state.borderWidth, v, Change::Look);
        }
        void SetBorderStyle(int v) override
        {
            m_model.Call("Area", "BorderStyle", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.borderStyle, v, Change::Look);
        }
        void SetStyle(int v) override
        {
            m_model.Call("Area", "Style", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.areaStyle, v, Change::Look);
        }
        IPlotArea& PlotArea() override
        {
            m_model.Read("Area", "PlotArea");
            return m_model.m_objects->m_plot;
        }
        IAxis& Axis(std::string_view name) override
        {
            m_model.Read("Area", "Axis");
            // The name must match exactly, including case; an unknown one throws instead of
            // returning a default axis.
            for (int i = 0; i < kAxisCount; ++i) {
                if (name == kAxisNames[i])
                    return m_model.m_objects->m_axes[i];
            }
            throw Error(kErrorBadIndex, "Area.Axis: no axis named \"" + std::string(name) + "\"");
        }

    private:
        // For setters: reports the call with its value and hands out the rectangle for changing.
        // Read is the counterpart for getters, which report no value.
        RECT& Area(std::string_view setting, int v)
        {
            m_model.Call("Area", setting, [&] { return Arg(v); });
            return m_model.m_state.area;
        }
        const RECT& Read(std::string_view setting)
        {
            m_model.Read("Area", setting);
            return m_model.m_state.area;
        }

        CControlModel& m_model;
    };

    class HeaderObject final : public IHeader {
    public:
        explicit HeaderObject(CControlModel& m) : m_model(m), m_font(m, "Header", m.m_state.headerFont) {}
        void SetText(const std::string& v) override
        {
            m_model.Call("Header", "Text", [&] { return Arg(v); });
            // The reference still shows the old text while the kind of change is chosen; Assign
            // replaces it afterwards. A text that appears or disappears changes the header's
            // height and with it the automatic top margin.
            std::string& text = m_model.m_state.headerText;
            // A text for another keeps the header's height and so the
            // picture around it: only the header itself changes.
            const Change change = text.empty() || v.empty() ? Change::Look : Change::Header;
            m_model.Assign(text, v, change);
        }
        void SetShown(bool v) override
        {
            m_model.Call("Header", "Shown", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.headerShown, v, Change::Look);
        }
        bool IsShown() override
        {
            m_model.Read("Header", "Shown");
            return m_model.m_state.headerShown;
        }
        IFont& Font() override { return m_font; }
        void SetTop(int v) override
        {
            m_model.Call("Header", "Top", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.headerTop, v, Change::Look);
        }
        int GetTop() override
        {
            m_model.Read("Header", "Top");
            return m_model.m_state.headerTop;
        }
        int GetHeight() override
        {
            m_model.Read("Header", "Height");
            // Measured from the text and font whether or not the header is shown; 0 when there is
            // no text.
            return m_model.HeaderExtent().height;
        }

    private:
        CControlModel& m_model;
        FontObject m_font;
    };

    class LegendObject final : public ILegend {
    public:
        explicit LegendObject(CControlModel& m) : m_model(m), m_font(m, "Legend", m.m_state.legendFont) {}
        void SetShown(bool v) override { Set("Shown", m_model.m_state.legendShown, v); }
        bool IsShown() override
        {
            m_model.Read("Legend", "Shown");
            return m_model.m_state.legendShown;
        }
        void SetLeft(int v) override { Set("Left", m_model.m_state.legendLeft, v); }
        void SetTop(int v) override { Set("Top", m_model.m_state.legendTop, v); }
        int GetWidth() override
        {
            m_model.Read("Legend", "Width");
            // The size depends on labels and font only, not on whether the legend is shown, so a
            // caller can work out a place for it beforehand. Null asks for the size without the
            // entries.
            return m_model.LegendExtent(nullptr).width;
        }
        int GetHeight() override
        {
            m_model.Read("Legend", "Height");
            return m_model.LegendExtent(nullptr).height;
        }
        void SetBorderStyle(int v) override { Set("BorderStyle", m_model.m_state.legendBorderStyle, v); }
        void SetStyleA(int v) override { Set("StyleA", m_model.m_state.legendStyleA, v); }
        void SetStyleB(int v) override { Set("StyleB", m_model.m_state.legendStyleB, v); }
        IFont& Font() override { return m_font; }

    private:
        template <class T>
        void Set(std::string_view setting, T& field, const T& v)
        {
            m_model.Call("Legend", setting, [&] { return Arg(v); });
            m_model.Assign(field, v, Change::Look);
        }

        CControlModel& m_model;
        FontObject m_font;
    };

    class DataObject final : public IChartData {
    public:
        explicit DataObject(CControlModel& m) : m_model(m) {}
        void SetLayout(int v) override
        {
            m_model.Call("Data", "Layout", [&] { return Arg(v); });
            // With layout 1 every series takes its x values from the first series; with 2 each
            // uses its own. ComputeGeometry makes that choice when it gathers the data ranges.
            if (v != 1 && v != 2)
                Fail(kErrorInvalidArg, "Data", "Layout", "not 1 or 2");
            m_model.Assign(m_model.m_state.layout, v, Change::Data);
        }
        void SetSeriesCount(int v) override
        {
            m_model.Call("Data", "SeriesCount", [&] { return Arg(v); });
            RequireNonNegative(v, "Data", "SeriesCount");
            std::vector<SeriesState>& series = m_model.m_state.series;
            const std::size_t before = series.size();
            if (before == static_cast<std::size_t>(v))
                return;
            series.resize(static_cast<std::size_t>(v));
            // Only the added series get a colour; those that were there keep theirs. The colours
            // repeat by position, so with eight of them the ninth series has the first one again.
            // Shrinking drops the data and look of the series cut off, but the legend labels are a
            // separate list and stay.
            for (std::size_t i = before; i < series.size(); ++i)
                series[i].color = kDefaultColours[i % std::size(kDefaultColours)];
            m_model.StateChanged(Change::Look);
        }
        void SetPointCount(int n, int v) override
        {
            m_model.Call("Data", "Points", [&] { return Indexed(n, Arg(v)); });
            RequireNonNegative(v, "Data", "Points");
            SeriesState& s = m_model.Series("Points", n);
            const auto count = static_cast<std::size_t>(v);
            // An equal count is not enough to return early, since Upload stores any number of
            // values. After a count of 3 and an upload of 5 values, setting 3 again still cuts the
            // arrays to 3.
            if (s.points == v && s.x.size() <= count && s.y.size() <= count)
                return;
            s.points = v;
            // Values beyond the count are gone, as in a store of that size.
            if (s.x.size() > count)
                s.x.resize(count);
            if (s.y.size() > count)
                s.y.resize(count);
            m_model.StateChanged(Change::Data);
        }
        void SetHoleValue(double v) override
        {
            m_model.Call("Data", "Hole", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.holeValue, v, Change::Data);
        }
        SHORT SetX(int n, std::span<const double> values) override { return Upload("X", n, values, &SeriesState::x); }
        SHORT SetY(int n, std::span<const double> values) override { return Upload("Y", n, values, &SeriesState::y); }

    private:
        // Shared by SetX and SetY, which name the array to fill through the member pointer. The
        // report holds only how many values came, not the values.
        SHORT Upload(std::string_view setting, int n, std::span<const double> values,
                     std::vector<double> SeriesState::*field)
        {
            m_model.Call("Data", setting, [&] { return Indexed(n, "=" + std::to_string(values.size()) + " values"); });
            SeriesState& s = m_model.Series(setting, n);
            std::vector<double>& stored = s.*field;
            // Sending the same data again raises no change. NaN never equals itself, so an upload
            // containing one always counts as new.
            if (std::equal(stored.begin(), stored.end(), values.begin(), values.end()))
                return TRUE;
            stored.assign(values.begin(), values.end());
            m_model.StateChanged(Change::Data);
            return TRUE;
        }

        CControlModel& m_model;
    };

    class GroupObject final : public IChartGroup {
    public:
        explicit GroupObject(CControlModel& m) : m_model(m), m_data(m) {}
        void SetChartType(int v) override
        {
            m_model.Call("Group", "ChartType", [&] { return Arg(v); });
            m_model.Assign(m_model.m_state.chartType, v, Change::Look);
        }
        void AddSeriesLabel(const std::string& text, int n) override
        {
            m_model.Call("Group", "AddLabel", [&] { return Indexed(n, Arg(text)); });
            if (n < 1)
                Fail(kErrorBadIndex, "Group", "AddLabel", "series numbers start at 1");
            std::vector<std::string>& labels = m_model.m_state.labels;
            // Inserts before the label now at that place and moves the later ones up; a number
            // past the end appends. With labels A and B, n = 1 goes before A, while n = 5 becomes
            // the third. No series with that number has to exist.
            const auto at = std::min(static_cast<std::size_t>(n - 1), labels.size());
            labels.insert(labels.begin() + static_cast<std::ptrdiff_t>(at), text);
            m_model.StateChanged(Change::Look);
        }
        void RemoveSeriesLabels() override
        {
            m_model.Call("Group", "RemoveLabels", [] { return std::string(); });
            if (m_model.m_state.labels.empty())
                return;
            m_model.m_state.labels.clear();
            m_model.StateChanged(Change::Look);
        }
        void SetLineColor(int n, COLORREF v) override
        {
            m_model.Call("Group", "LineColor", [&] {
                return Indexed(n, "=" + std::to_string(GetRValue(v)) + "," + std::to_string(GetGValue(v)) + "," +
                                      std::to_string(GetBValue(v)));
            });
            // The number is checked by Series after the call was reported. The mask keeps the
            // three colour bytes and drops the top one, so values differing only there are stored
            // alike.
            m_model.Assign(m_model.Series("LineColor", n).color, v & 0xFFFFFF, Change::Look);
        }
        void SetLinePattern(int n, int v) override
        {
            m_model.Call("Group", "LinePattern", [&] { return Indexed(n, Arg(v)); });
            m_model.Assign(m_model.Series("LinePattern", n).pattern, v, Change::Look);
        }
        void SetLineWidth(int n, int v) override
        {
            m_model.Call("Group", "LineWidth", [&] { return Indexed(n, Arg(v)); });
            RequireNonNegative(v, "Group", "LineWidth");
            m_model.Assign(m_model.Series("LineWidth", n).width, v, Change::Look);
        }
        void SetMarker(int n, int v) override
        {
            m_model.Call("Group", "Marker", [&] { return Indexed(n, Arg(v)); });
            m_model.Assign(m_model.Series("Marker", n).marker, v, Change::Look);
        }
        IChartData& Data() override
        {
            m_model.Read("Group", "Data");
            return m_data;
        }

    private:
        CControlModel& m_model;
        DataObject m_data;
    };

    AreaObject m_area;
    PlotObject m_plot;
    HeaderObject m_header;
    LegendObject m_legend;
    GroupObject m_group;
    AxisObject m_axes[kAxisCount];
};

CControlModel::CControlModel() : m_objects(std::make_unique<Objects>(*this)) {}

// Defined here because Objects is only declared in the class's header, and the unique_ptr needs
// the complete type to delete it.
CControlModel::~CControlModel() = default;

// Does nothing by itself. Read passes null as the last argument, which marks a call without a
// value.
void CControlModel::OnCall(std::string_view, std::string_view, const std::string*) {}

void CControlModel::Read(std::string_view object, std::string_view setting)
{
    if (m_callHook)
        OnCall(object, setting, nullptr);
}

void CControlModel::SetRepaintSuspended(bool suspended)
{
    Call("Control", "RepaintSuspended", [&] { return Arg(suspended); });
    // The flag is set before SuspensionChanged runs, so whatever reacts there already sees the new
    // value. It is a flag and not a count: the first call with false ends the suspension, however
    // many calls with true came before.
    m_state.repaintSuspended = suspended;
    SuspensionChanged(suspended);
}

void CControlModel::SetSwitchA(bool on)
{
    Call("Control", "SwitchA", [&] { return Arg(on); });
    m_state.switchA = on;
}

void CControlModel::SetSwitchB(bool on)
{
    Call("Control", "SwitchB", [&] { return Arg(on); });
    m_state.switchB = on;
}

IChartArea& CControlModel::ChartArea()
{
    Read("Control", "ChartArea");
    return m_objects->m_area;
}

IHeader& CControlModel::Header()
{
    Read("Control", "Header");
    return m_objects->m_header;
}

ILegend& CControlModel::Legend()
{
    Read("Control", "Legend");
    return m_objects->m_legend;
}

IChartGroup& CControlModel::ChartGroup(int index)
{
    Read("Control", "ChartGroup");
    // There is a single chart group and its number is 1, not 0.
    if (index != 1)
        throw Error(kErrorBadIndex, "ChartGroups: no chart group " + std::to_string(index));
    return m_objects->m_group;
}

SeriesState& CControlModel::Series(std::string_view setting, int series)
{
    // Series are numbered from 1 for callers and stored from 0. The reference returned holds only
    // until the series count changes, because resizing the vector can move its elements.
    if (series < 1 || static_cast<std::size_t>(series) > m_state.series.size())
        Fail(kErrorBadIndex, "Series " + std::to_string(series), setting, "no such series");
    return m_state.series[static_cast<std::size_t>(series - 1)];
}

TextExtent CControlModel::HeaderExtent() const
{
    // No text means no extent at all, not the height of an empty line; PlaceHeader relies on this
    // to treat the header as absent.
    if (m_state.headerText.empty())
        return {};
    return MeasureText(m_state.headerFont, m_state.headerText);
}

TextExtent CControlModel::LegendExtent(std::vector<LegendEntry>* entries) const
{
    const std::vector<std::string>& labels = m_state.labels;
    const int n = static_cast<int>(labels.size());
    if (n == 0)
        return {};
    // One row of up to three entries, else two rows.
    const int columns = n <= 3 ? n : (n + 1) / 2;
    // Five labels give (5 + 1) / 2 = 3 columns and (5 + 2) / 3 = 2 rows; four give 2 by 2. The
    // case of no labels has returned above, so the division never meets zero columns.
    const int rows = (n + columns - 1) / columns;
    const int rowHeight = MeasureText(m_state.legendFont, "").height;
    std::vector<int> widths;
    int textWidth = 0;
    for (const std::string& label : labels) {
        widths.push_back(MeasureText(m_state.legendFont, label).width);
        textWidth = std::max(textWidth, widths.back());
    }
    // Each column is as wide as the widest label needs, so that samples and texts line up between
    // the two rows.
    const int columnWidth = kLegendSample + kLegendGap + textWidth;
    if (entries) {
        for (int i = 0; i < n; ++i) {
            // Places are relative to the legend's own corner and run along the rows: of five
            // entries, the one with i = 4 is in column 4 % 3 = 1 and row 4 / 3 = 1. Entries are
            // appended, so the caller passes an empty list.
            const int x = kLegendPadding + (i % columns) * (columnWidth + kLegendColumnGap);
            const int y = kLegendPadding + (i / columns) * rowHeight;
            LegendEntry e;
            // A label belongs to the series at the same position in the list, counted from 1.
            e.series = i + 1;
            e.sample = {x, y, x + kLegendSample, y + rowHeight};
            e.text = {x + kLegendSample + kLegendGap, y, x + kLegendSample + kLegendGap + widths[static_cast<std::size_t>(i)],
                      y + rowHeight};
            e.label = labels[static_cast<std::size_t>(i)];
            entries->push_back(std::move(e));
        }
    }
    // There is padding on both sides but a gap only between columns, hence one gap fewer than
    // columns.
    return {2 * kLegendPadding + columns * columnWidth + (columns - 1) * kLegendColumnGap,
            2 * kLegendPadding + rows * rowHeight};
}

void CControlModel::PlaceHeader(Geometry& g) const
{
    const State& st = m_state;
    const TextExtent header = HeaderExtent();
    // Sets nothing but the header's flag and rectangle, so it can also be run on a geometry that
    // already exists. The rectangle is emptied first, so that a header now hidden leaves no old
    // place behind.
    g.header = st.headerShown && header.height > 0;
    g.headerRect = {};
    if (g.header) {
        // Centres the header across the chart area: an area 400 wide and a header 100 wide give an
        // offset of 150. headerTop counts from the area's top edge.
        const LONG left = st.area.left + (Width(st.area) - header.width) / 2;
        const LONG top = st.area.top + st.headerTop;
        g.headerRect = {left, top, left + header.width, top + header.height};
    }
}

bool CControlModel::SeriesMoveScales() const
{
    // "Y2" left automatic follows "Y", whose scale the series do not move
    // unless it is automatic itself.
    for (int a : {kAxisX, kAxisY})
        if (m_state.axes[a].minimumAuto || m_state.axes[a].maximumAuto)
            return true;
    return false;
}

Geometry CControlModel::ComputeGeometry() const
{
    // The order below matters: the scales yield the number texts, header and legend get their
    // rectangles, and only then can the automatic margins be measured from both. The state itself
    // is not changed.
    const State& st = m_state;
    Geometry g;
    g.area = st.area;

    // Data ranges for automatic limits, holes and unusable values left out.
    struct Range {
        // Starts the wrong way round, so that a range to which nothing was added fails the low <=
        // high test further down.
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        void Add(double v)
        {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    } data[2];
    for (std::size_t i = 0; i < st.series.size(); ++i) {
        // front() is reached only inside the loop over the series, so there is at least one.
        const std::vector<double>& x = st.layout == 1 ? st.series.front().x : st.series[i].x;
        const std::vector<double>& y = st.series[i].y;
        for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k) {
            // A point is left out as a pair: a hole or unusable number in one coordinate also
            // keeps the other from stretching its axis.
            if (x[k] == st.holeValue || y[k] == st.holeValue || !Usable(x[k]) || !Usable(y[k]))
                continue;
            data[kAxisX].Add(x[k]);
            data[kAxisY].Add(y[k]);
        }
    }

    // "Y" must be finished before "Y2", which takes over its limits from g.scales.
    for (int a = 0; a < kAxisCount; ++a) {
        const AxisState& ax = st.axes[a];
        Scale& s = g.scales[a];
        s.shown = ax.shown;
        s.reversed = ax.reversed;
        // "Y2" left automatic follows "Y".
        Range r = a == kAxisY2 ? Range{g.scales[kAxisY].low, g.scales[kAxisY].high} : data[a];
        // No usable data: a scale from 0 to 10 stands in.
        if (!(r.low <= r.high)) {
            r.low = 0.0;
            r.high = 10.0;
        }
        const bool autoLow = ax.minimumAuto || !Usable(ax.minimum);
        const bool autoHigh = ax.maximumAuto || !Usable(ax.maximum);
        double low = autoLow ? r.low : ax.minimum;
        double high = autoHigh ? r.high : ax.maximum;
        // Limits that are equal or the wrong way round get a span of one unit. The end set by hand
        // stays: a fixed maximum of 5 under data starting at 8 gives 4 to 5. With both set by
        // hand, the minimum wins.
        if (!(high > low)) {
            if (autoLow && !autoHigh)
                low = high - 1.0;
            else
                high = low + 1.0;
        }
        // Automatic ends move outward to whole steps: data from 3 to 47 has a span of 44 and a
        // step of 10, so the scale becomes 0 to 50. "Y2" is left out because the limits it follows
        // are already final, and rounding again could part it from "Y".
        const double autoStep = NiceStep(high - low);
        if (autoLow && a != kAxisY2)
            low = std::floor(low / autoStep) * autoStep;
        if (autoHigh && a != kAxisY2)
            high = std::ceil(high / autoStep) * autoStep;
        s.low = low;
        s.high = high;
        const double span = high - low;
        // The step is chosen anew from the rounded span: 50 gives 10, so 0 to 50 gets six numbers.
        // Ticks and grid lines fall back to this numbering step, not to one of their own.
        const double numbering = StepOr(ax.numberingStepAuto, ax.numberingStep, span, NiceStep(span));
        const double tick = StepOr(ax.tickStepAuto, ax.tickStep, span, numbering);
        const double grid = StepOr(ax.gridStepAuto, ax.gridStep, span, numbering);
        const int decimals = ax.decimalsAuto ? DecimalsOf(numbering) : ax.decimals;
        s.numbers = Multiples(low, high, numbering);
        s.ticks = Multiples(low, high, tick);
        // "Y2" draws no grid: it only labels a scale.
        if (a != kAxisY2) {
            for (double v : Multiples(low, high, grid)) {
                // A grid line at either limit would only lie on the plot's edge.
                if (v != low && v != high)
                    s.grid.push_back(v);
            }
        }
        // texts runs parallel to numbers: the same index gives a number and its label.
        for (double v : s.numbers)
            s.texts.push_back(FormatNumber(v, decimals));
    }

    // Header and legend, placed where the caller put them.
    PlaceHeader(g);
    const TextExtent legend = LegendExtent(&g.entries);
    g.legend = st.legendShown && legend.height > 0;
    if (g.legend) {
        const LONG left = st.area.left + st.legendLeft;
        const LONG top = st.area.top + st.legendTop;
        g.legendRect = {left, top, left + legend.width, top + legend.height};
    } else {
        // LegendExtent fills the entries before it is known whether the legend is shown, so a
        // hidden one must drop them again.
        g.entries.clear();
    }

    // Automatic margins make room for what is drawn around the plot.
    const auto widest = [&](int a) {
        int w = 0;
        for (const std::string& t : g.scales[a].texts)
            w = std::max(w, MeasureText(st.axes[a].font, t).width);
        return w;
    };
    const auto lineHeight = [&](int a) { return MeasureText(st.axes[a].font, "").height; };
    // An axis without a title takes no room for one; otherwise it is one line of the axis font and
    // two pixels.
    const auto titleRoom = [&](int a) { return st.axes[a].title.empty() ? 0 : lineHeight(a) + 2; };
    const int b = st.borderWidth;
    std::array<int, 4> m = st.margin;
    const auto top = static_cast<std::size_t>(Side::Top);
    const auto bottom = static_cast<std::size_t>(Side::Bottom);
    const auto left = static_cast<std::size_t>(Side::Left);
    const auto right = static_cast<std::size_t>(Side::Right);
    // The left margin holds the "X" scale: its title, its widest number and the ticks. Without
    // that axis only the border and four pixels remain.
    if (st.marginAuto[left]) {
        m[left] = b + 4;
        if (st.axes[kAxisX].shown)
            m[left] += titleRoom(kAxisX) + widest(kAxisX) + 3 + kTickLength;
    }
    if (st.marginAuto[right]) {
        int half = 0;
        for (int a : {kAxisY, kAxisY2}) {
            // The last number of a horizontal scale needs half its width beyond the plot: 31
            // pixels give a half of 15 and a margin of 17 besides the border. The test for texts
            // guards back(), since a scale may have no numbers.
            if (st.axes[a].shown && !g.scales[a].texts.empty())
                half = std::max(half, MeasureText(st.axes[a].font, g.scales[a].texts.back()).width / 2);
        }
        m[right] = b + std::max(4, half + 2);
    }
    if (st.marginAuto[top]) {
        // The header's bottom is measured from the area's top and so already contains headerTop;
        // the border is added only when there is no header. Without "Y2" above the plot, half a
        // line is kept for the topmost "X" number.
        m[top] = (g.header ? static_cast<int>(g.headerRect.bottom - st.area.top) : b) + 4;
        if (st.axes[kAxisY2].shown)
            m[top] += kTickLength + 2 + lineHeight(kAxisY2) + titleRoom(kAxisY2);
        else if (st.axes[kAxisX].shown)
            m[top] += lineHeight(kAxisX) / 2;
    }
    if (st.marginAuto[bottom]) {
        // A shown legend gets its full height reserved below the plot, wherever legendLeft and
        // legendTop place it.
        m[bottom] = b + 4 + (g.legend ? static_cast<int>(Height(g.legendRect)) + 4 : 0);
        if (st.axes[kAxisY].shown)
            m[bottom] += kTickLength + 2 + lineHeight(kAxisY) + titleRoom(kAxisY);
        else if (st.axes[kAxisX].shown)
            m[bottom] += lineHeight(kAxisX) / 2;
    }
    g.plot = {st.area.left + m[left], st.area.top + m[top], st.area.right - m[right], st.area.bottom - m[bottom]};
    // Margins larger than the area would turn the rectangle inside out. An area 50 wide with
    // margins of 30 and 40 gives 30 to 10, which is corrected to an empty 30 to 30.
    g.plot.right = std::max(g.plot.right, g.plot.left);
    g.plot.bottom = std::max(g.plot.bottom, g.plot.top);
    return g;
}

namespace {

// What maps one series' points, taken once from the geometry: the
// arithmetic of MapY and MapX in the same order (adding the span times minus
// one is the same as taking it away), "Y" first as the pixel's x.
struct PointMap {
    // In each pair, entry 0 makes the pixel's x from a "Y" value and entry 1 the pixel's y from an
    // "X" depth. The result is from + (v - low) / range * step, and both edges belong to the plot.
    double from[2];
    double step[2];
    double low[2];
    double range[2];
    double lowEdge[2];
    double highEdge[2];
    double hole;
};

#if defined(__SSE2__)
// std::round of both, to the bit. Below 2^52 adding and taking away 2^52
// rounds to the nearest even whole number; a half that went down to even is
// put up again, away from zero. From 2^52 up every double is whole, and
// infinities and NaN pass as they are.
inline __attribute__((always_inline)) __m128d RoundBoth(__m128d v)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d big = _mm_set1_pd(4503599627370496.0);
    const __m128d size = _mm_andnot_pd(sign, v);
    // 2.5 first becomes 2, the even neighbour; the difference of -0.5 marks it and the next line
    // makes it 3. 3.5 goes straight to 4 and is left alone. This needs the default rounding mode
    // and a compiler that does not reorder floating-point sums.
    __m128d whole = _mm_sub_pd(_mm_add_pd(size, big), big);
    whole = _mm_add_pd(whole, _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(whole, size), _mm_set1_pd(-0.5)), _mm_set1_pd(1.0)));
    const __m128d small = _mm_cmplt_pd(size, big);
    // Picks by mask: the rounded size where it was below 2^52, otherwise the size as it came. The
    // comparison is false for NaN, which therefore passes through.
    const __m128d rounded = _mm_or_pd(_mm_and_pd(small, whole), _mm_andnot_pd(small, size));
    // The sign taken off above comes back, so -2.5 ends as -3.
    return _mm_or_pd(rounded, _mm_and_pd(v, sign));
}

// Both coordinates of a point at once; its place from whole-register masks,
// so that no iteration waits on the flags of the one before.
inline __attribute__((always_inline)) void MapEach(const PointMap& m, const double* depths, const double* values,
                                                   PixelPoint* points, PointPlace* places, std::size_t n)
{
    // The store below writes two doubles straight over a PixelPoint, so it must consist of exactly
    // x followed by y.
    static_assert(sizeof(PixelPoint) == 2 * sizeof(double) && offsetof(PixelPoint, y) == sizeof(double));
    const __m128d from = _mm_loadu_pd(m.from);
    const __m128d step = _mm_loadu_pd(m.step);
    const __m128d low = _mm_loadu_pd(m.low);
    const __m128d range = _mm_loadu_pd(m.range);
    const __m128d lowEdge = _mm_loadu_pd(m.lowEdge);
    const __m128d highEdge = _mm_loadu_pd(m.highEdge);
    const __m128d hole = _mm_set1_pd(m.hole);
    for (std::size_t k = 0; k < n; ++k) {
        // _mm_set_pd takes the upper half first: the value lands in the lower half, matching entry
        // 0 of the PointMap pairs, and the depth in the upper.
        const __m128d given = _mm_set_pd(depths[k], values[k]);
        const __m128d at = RoundBoth(_mm_add_pd(from, _mm_mul_pd(_mm_div_pd(_mm_sub_pd(given, low), range), step)));
        _mm_storeu_pd(reinterpret_cast<double*>(points + k), at);
        // Taking a value from itself gives 0 for finite values only.
        const __m128d usable = _mm_and_pd(_mm_cmpneq_pd(given, hole), _mm_cmpeq_pd(_mm_sub_pd(given, given), _mm_setzero_pd()));
        const __m128d inside = _mm_and_pd(_mm_cmpge_pd(at, lowEdge), _mm_cmple_pd(at, highEdge));
        const unsigned u = static_cast<unsigned>(_mm_movemask_pd(usable));
        const unsigned i = static_cast<unsigned>(_mm_movemask_pd(_mm_and_pd(usable, inside)));
        // u & (u >> 1) has its lowest bit set only when both halves passed: 3 gives 1, while 1 and
        // 2 give 0. The sum is 0 for an unusable point, 1 for a usable one outside the plot and 2
        // for one inside, so PointPlace must keep these values.
        places[k] = static_cast<PointPlace>((u & (u >> 1)) + (i & (i >> 1)));
    }
}

// MapEach is forced inline, so its body is compiled once in here and once in MapWithAvx, each time
// with that function's instruction set.
void MapWithSse2(const PointMap& m, const double* depths, const double* values, PixelPoint* points, PointPlace* places,
                 std::size_t n)
{
    MapEach(m, depths, values, points, places, n);
}

#if defined(__x86_64__) || defined(__i386__)
// The same instructions in their AVX encoding. After other code of the
// process has used the wide registers, the older encoding can wait on each
// register's unused upper half on a processor that has AVX: inside the
// program this loop ran four to five times slower. The AVX encoding clears
// those halves. No fused multiply-add: the results are the same.
__attribute__((target("avx"))) void MapWithAvx(const PointMap& m, const double* depths, const double* values,
                                              PixelPoint* points, PointPlace* places, std::size_t n)
{
    MapEach(m, depths, values, points, places, n);
}
#endif
#endif

} // namespace

void Geometry::MapPoints(std::span<const double> depths, std::span<const double> values, double holeValue,
                         std::span<PixelPoint> points, std::span<PointPlace> places) const
{
    // The shortest of the four spans decides; anything beyond it in the outputs is left untouched.
    const std::size_t n = std::min({depths.size(), values.size(), points.size(), places.size()});
    const Scale& sx = scales[kAxisX];
    const Scale& sy = scales[kAxisY];
    // right and bottom lie one past the last pixel, hence the minus one in both spans.
    const double xSpan = plot.bottom - 1 - plot.top;
    const double ySpan = plot.right - 1 - plot.left;
    // Depths grow upward unless the axis is reversed. With the plot from 0 to 101 and a scale of 0
    // to 50, depth 10 gives 100 + 10 / 50 * -100 = 80; reversed, it gives 0 + 10 / 50 * 100 = 20.
    const PointMap m{{sy.reversed ? plot.right - 1.0 : plot.left, sx.reversed ? plot.top : plot.bottom - 1.0},
                     {sy.reversed ? -ySpan : ySpan, sx.reversed ? xSpan : -xSpan},
                     {sy.low, sx.low},
                     {sy.high - sy.low, sx.high - sx.low},
                     {static_cast<double>(plot.left), static_cast<double>(plot.top)},
                     {plot.right - 1.0, plot.bottom - 1.0},
                     holeValue};
#if defined(__SSE2__)
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked once, on the first call. MapWithAvx must not run without this answer,
    // since its instructions do not exist on every x86 processor.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        MapWithAvx(m, depths.data(), values.data(), points.data(), places.data(), n);
        return;
    }
#endif
    MapWithSse2(m, depths.data(), values.data(), points.data(), places.data(), n);
#else
    for (std::size_t k = 0; k < n; ++k) {
        const double depth = depths[k];
        const double value = values[k];
        // The order of operations must stay the same as in MapEach, or the two builds could round
        // differently. Unusable points get a pixel too, so callers must look at their place first.
        const PixelPoint p{std::round(m.from[0] + (value - m.low[0]) / m.range[0] * m.step[0]),
                           std::round(m.from[1] + (depth - m.low[1]) / m.range[1] * m.step[1])};
        points[k] = p;
        // The single & evaluates each test without branching; the sum below gives 0, 1 or 2 as in
        // MapEach.
        const bool usable = (depth != holeValue) & (value != holeValue) & std::isfinite(depth) & std::isfinite(value);
        const bool inside = (p.x >= m.lowEdge[0]) & (p.x <= m.highEdge[0]) & (p.y >= m.lowEdge[1]) & (p.y <= m.highEdge[1]);
        places[k] = static_cast<PointPlace>(usable + (usable & inside));
    }
#endif
}

} // namespace chart2d
