#pragma once
// The 2-D chart control on which the profile charts draw: its objects (chart
// area, plot area, axes "X", "Y" and "Y2", header, legend, chart group 1 and
// its data), each reached from the control and changed one setting at a
// time. The depth axis "X" runs vertically, the value axes "Y" and "Y2"
// horizontally; "Y2" only labels a scale, every series is drawn against "Y".
//
// CControlModel keeps the whole state and works out the picture's geometry
// (plot rectangle, scales, numbering, header, legend) from text metrics that
// a derived class supplies: the window of the display measures with its
// fonts, the tests' recording control with fixed metrics. A failed call
// throws chart2d::Error. All calls run on the GUI thread.

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

namespace chart2d {

// A typeface by name ("Arial"), resolved through the fonts installed, and its
// size in points.
struct Font {
    std::string face = "Arial";
    double points = 8.0;

    friend bool operator==(const Font&, const Font&) = default;
};

// The error of one failed call, with the code the control reports.
constexpr std::int32_t kErrorBadIndex = static_cast<std::int32_t>(0x8002000Bu);
constexpr std::int32_t kErrorInvalidArg = static_cast<std::int32_t>(0x80070057u);

class Error : public std::runtime_error {
public:
    Error(std::int32_t code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    std::int32_t Code() const noexcept { return m_code; }

private:
    std::int32_t m_code;
};

class IFont {
public:
    virtual void SetName(const std::string& face) = 0;
    virtual void SetSize(double points) = 0;

protected:
    ~IFont() = default;
};

// The integer style codes of an axis; the control stores them.
enum class AxisStyle { A, B, C, D, E };

class IAxis {
public:
    virtual void SetShown(bool shown) = 0;
    virtual void SetReversed(bool reversed) = 0;
    virtual void SetMinimum(double value) = 0;
    virtual void SetMinimumAuto(bool automatic) = 0;
    virtual void SetMaximum(double value) = 0;
    virtual void SetMaximumAuto(bool automatic) = 0;
    virtual void SetNumberingStep(double step) = 0;
    virtual void SetNumberingStepAuto(bool automatic) = 0;
    virtual void SetTickStep(double step) = 0;
    virtual void SetTickStepAuto(bool automatic) = 0;
    virtual void SetGridStep(double step) = 0;
    virtual void SetGridStepAuto(bool automatic) = 0;
    virtual void SetDecimals(int decimals) = 0;
    virtual void SetDecimalsAuto(bool automatic) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual IFont& Font() = 0;
    virtual void SetStyle(AxisStyle code, int value) = 0;
    virtual void SetStyleF(double value) = 0;

protected:
    ~IAxis() = default;
};

enum class Side { Top, Bottom, Left, Right };

class IPlotArea {
public:
    virtual void SetMargin(Side side, int value) = 0;
    virtual void SetMarginAuto(Side side, bool automatic) = 0;
    virtual void SetStyle(int code) = 0;

protected:
    ~IPlotArea() = default;
};

class IChartArea {
public:
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual int GetLeft() = 0;
    virtual int GetTop() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetBorderWidth(int width) = 0;
    virtual void SetBorderStyle(int code) = 0;
    virtual void SetStyle(int code) = 0;
    virtual IPlotArea& PlotArea() = 0;
    // By name: "X", "Y" or "Y2".
    virtual IAxis& Axis(std::string_view name) = 0;

protected:
    ~IChartArea() = default;
};

class IHeader {
public:
    virtual void SetText(const std::string& text) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsShown() = 0;
    virtual IFont& Font() = 0;
    virtual void SetTop(int top) = 0;
    virtual int GetTop() = 0;
    // From the text and font just set, also while repainting is suspended.
    virtual int GetHeight() = 0;

protected:
    ~IHeader() = default;
};

class ILegend {
public:
    virtual void SetShown(bool shown) = 0;
    virtual bool IsShown() = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    // From the labels and font just set, also while repainting is suspended.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetBorderStyle(int code) = 0;
    virtual void SetStyleA(int code) = 0;
    virtual void SetStyleB(int code) = 0;
    virtual IFont& Font() = 0;

protected:
    ~ILegend() = default;
};

// Series are numbered from 1.
class IChartData {
public:
    // 1: every series is drawn over the X vector of series 1; 2: each over
    // its own.
    virtual void SetLayout(int code) = 0;
    virtual void SetSeriesCount(int count) = 0;
    virtual void SetPointCount(int series, int count) = 0;
    // Points of this value are not drawn and break their line.
    virtual void SetHoleValue(double value) = 0;
    // The vector replaces the series' values whatever its length; the
    // answer is TRUE.
    virtual SHORT SetX(int series, std::span<const double> values) = 0;
    virtual SHORT SetY(int series, std::span<const double> values) = 0;

protected:
    ~IChartData() = default;
};

class IChartGroup {
public:
    virtual void SetChartType(int code) = 0;
    // Inserts the label as the legend text of series `series`.
    virtual void AddSeriesLabel(const std::string& text, int series) = 0;
    virtual void RemoveSeriesLabels() = 0;
    virtual void SetLineColor(int series, COLORREF colour) = 0;
    virtual void SetLinePattern(int series, int code) = 0;
    virtual void SetLineWidth(int series, int width) = 0;
    virtual void SetMarker(int series, int code) = 0;
    virtual IChartData& Data() = 0;

protected:
    ~IChartGroup() = default;
};

class IControl {
public:
    virtual ~IControl() = default;

    // While TRUE nothing is redrawn; setting it FALSE redraws once what
    // changed meanwhile. One flag, not a count.
    virtual void SetRepaintSuspended(bool suspended) = 0;
    virtual void SetSwitchA(bool on) = 0;
    virtual void SetSwitchB(bool on) = 0;
    virtual IChartArea& ChartArea() = 0;
    virtual IHeader& Header() = 0;
    virtual ILegend& Legend() = 0;
    // Only group 1 exists.
    virtual IChartGroup& ChartGroup(int index) = 0;
};

// The control in a window of its own, a child of a view's window and
// destroyed with it.
class IControlWindow : public IControl {
public:
    // FALSE when the window cannot be made.
    virtual BOOL CreateControl(CWnd* parent) = 0;
    // Sizes the window without moving it, changing its Z order or
    // activating it.
    virtual void SizeControl(int cx, int cy) = 0;
};

// Suspends repainting for a bracketed change and ends the suspension when
// the scope ends, on every path. Hold() leaves it suspended after a normal
// end, for a change that a later step completes; a failure still ends it.
class RepaintSuspension {
public:
    explicit RepaintSuspension(IControl& control);
    ~RepaintSuspension();
    RepaintSuspension(const RepaintSuspension&) = delete;
    RepaintSuspension& operator=(const RepaintSuspension&) = delete;

    void Hold() { m_hold = true; }

private:
    IControl& m_control;
    int m_exceptions;
    bool m_hold = false;
};

// ---- The state and geometry of the control.

struct AxisState {
    bool shown = true;
    bool reversed = false;
    double minimum = 0.0;
    double maximum = 10.0;
    double numberingStep = 1.0;
    double tickStep = 1.0;
    double gridStep = 1.0;
    int decimals = 0;
    bool minimumAuto = true;
    bool maximumAuto = true;
    bool numberingStepAuto = true;
    bool tickStepAuto = true;
    bool gridStepAuto = true;
    bool decimalsAuto = true;
    std::string title;
    chart2d::Font font;
    std::array<int, 5> style{};
    double styleF = 0.0;
};

struct SeriesState {
    COLORREF color = 0;
    int pattern = 2;
    int width = 1;
    int marker = 1;
    int points = 0;
    std::vector<double> x;
    std::vector<double> y;
};

enum AxisIndex { kAxisX, kAxisY, kAxisY2, kAxisCount };

struct State {
    bool repaintSuspended = false;
    bool switchA = false;
    bool switchB = false;

    RECT area{0, 0, 0, 0}; // left, top, right, bottom in the window
    int borderWidth = 0;
    int borderStyle = 0;
    int areaStyle = 0;

    std::array<int, 4> margin{};                   // by Side
    std::array<bool, 4> marginAuto{true, true, true, true};
    int plotStyle = 0;

    std::array<AxisState, kAxisCount> axes;

    std::string headerText;
    bool headerShown = true;
    chart2d::Font headerFont{"Arial", 10.0};
    int headerTop = 0;

    bool legendShown = true;
    int legendLeft = 0;
    int legendTop = 0;
    int legendBorderStyle = 0;
    int legendStyleA = 0;
    int legendStyleB = 0;
    chart2d::Font legendFont;

    int chartType = 1;
    std::vector<std::string> labels;
    int layout = 1;
    double holeValue = 1e300; // no value is a hole until one is set
    std::vector<SeriesState> series;

    State();
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// One resolved scale of an axis.
struct Scale {
    bool shown = false;
    bool reversed = false;
    double low = 0.0;
    double high = 1.0;
    std::vector<double> ticks;
    std::vector<double> grid;
    std::vector<double> numbers;
    std::vector<std::string> texts; // of the numbers

    friend bool operator==(const Scale&, const Scale&) = default;
};

struct LegendEntry {
    int series = 0;      // 1-based
    RECT sample{};       // line sample, relative to the legend's corner
    RECT text{};
    std::string label;
};

// A series point's pixel: across from its value on "Y", down from its depth
// on "X".
struct PixelPoint {
    double x = 0.0;
    double y = 0.0;
};

// Whether a series point is drawn: a hole or an unusable value is not; a
// point inside lies in the plot, its edges included.
enum class PointPlace : std::uint8_t { Hole, Outside, Inside };

// The picture's geometry in window pixels.
struct Geometry {
    RECT area{};
    RECT plot{};
    std::array<Scale, kAxisCount> scales;
    bool header = false; // drawn
    RECT headerRect{};
    bool legend = false; // drawn
    RECT legendRect{};
    std::vector<LegendEntry> entries;

    // Pixel position of a value on the vertical "X" or a horizontal axis.
    // Inline: the series map every point through them on every paint.
    double MapX(double depth) const
    {
        const Scale& s = scales[kAxisX];
        const double f = (depth - s.low) / (s.high - s.low);
        const double span = plot.bottom - 1 - plot.top;
        return s.reversed ? plot.top + f * span : plot.bottom - 1 - f * span;
    }
    double MapY(double value) const
    {
        const Scale& s = scales[kAxisY];
        const double f = (value - s.low) / (s.high - s.low);
        const double span = plot.right - 1 - plot.left;
        return s.reversed ? plot.right - 1 - f * span : plot.left + f * span;
    }
    // Pixels and places of the first points of both spans, as many as the
    // shortest of the four holds. Each coordinate is std::round of MapY or
    // MapX to the bit; the series map every point on every paint, so the
    // points are mapped two coordinates at a time and without a branch.
    void MapPoints(std::span<const double> depths, std::span<const double> values, double holeValue,
                   std::span<PixelPoint> points, std::span<PointPlace> places) const;
};

// Sizes of the picture's parts in pixels.
constexpr int kTickLength = 5;
constexpr int kLegendPadding = 4;
constexpr int kLegendSample = 24;
constexpr int kLegendGap = 4;
constexpr int kLegendColumnGap = 10;

// The control's objects over one State. Derived classes measure text and
// redraw; the recording control of the tests also logs and fails calls.
class CControlModel : public IControlWindow {
public:
    CControlModel();
    ~CControlModel() override;
    CControlModel(const CControlModel&) = delete;
    CControlModel& operator=(const CControlModel&) = delete;

    const State& GetState() const { return m_state; }
    Geometry ComputeGeometry() const;
    // The header's place alone, in a geometry computed before with another
    // header text of the same height.
    void PlaceHeader(Geometry& g) const;
    // Whether series values can change the scales (automatic limits).
    bool SeriesMoveScales() const;

    void SetRepaintSuspended(bool suspended) override;
    void SetSwitchA(bool on) override;
    void SetSwitchB(bool on) override;
    IChartArea& ChartArea() override;
    IHeader& Header() override;
    ILegend& Legend() override;
    IChartGroup& ChartGroup(int index) override;

protected:
    // The width and line height of a text (height also for an empty text).
    virtual TextExtent MeasureText(const chart2d::Font& font, std::string_view text) const = 0;
    // Something that is drawn changed (also while repainting is
    // suspended): only series values (and with them automatic limits), only
    // the header's text (its height the same), or anything else. A setting
    // given the value it has changes nothing. And the suspension was set or
    // ended.
    enum class Change { Look, Data, Header };
    virtual void StateChanged(Change) {}
    virtual void SuspensionChanged(bool /*suspended*/) {}
    // With SetCallHook(true) every call passes here before it acts: the
    // object ("X", "Header") and setting ("Minimum") named, `arguments` what
    // follows them in a log line ("(2)=1"), null for a read. It may throw to
    // fail the call.
    virtual void OnCall(std::string_view object, std::string_view setting, const std::string* arguments);
    void SetCallHook(bool on) { m_callHook = on; }

private:
    class Objects;

    template <class Describe>
    void Call(std::string_view object, std::string_view setting, Describe&& describe)
    {
        if (m_callHook) {
            const std::string arguments = describe();
            OnCall(object, setting, &arguments);
        }
    }
    void Read(std::string_view object, std::string_view setting);
    template <class T, class V>
    void Assign(T& field, const V& value, Change change)
    {
        if (field == value)
            return;
        field = value;
        StateChanged(change);
    }
    SeriesState& Series(std::string_view setting, int series);
    TextExtent HeaderExtent() const;
    TextExtent LegendExtent(std::vector<LegendEntry>* entries) const;

    State m_state;
    bool m_callHook = false;
    std::unique_ptr<Objects> m_objects;
};

// The text of a value with `decimals` places, as the axes number it.
std::string FormatNumber(double value, int decimals);

} // namespace chart2d
