/*
 * Implements the Plotra stick chart interfaces as plain in-memory objects, so a view can drive
 * them as it would a real chart and a test can then read the public fields. The chart holds its
 * parts by value and hands out pointers to them, so whatever the view sets through an interface is
 * at once visible in the matching field. Axes and data sets are chosen by index, and only data set
 * 0 exists. Stick data has to be initialised before points are added, because the number of sticks
 * per point comes from that call. Many setters do nothing, and their getters return fixed values.
 */
#pragma once
// A stick chart that keeps what the ship-track view tells it: axis ranges,
// texts, the stick scale and legend, the named lines and every point added,
// so that the view's arithmetic is checked without drawing.

#include "plotra/XYChartInterfaces.h"

#include <string>
#include <vector>

namespace viewtest {

// Keeps the range and the section and tick counts. Zoom, scroll, origin and direction calls have
// no effect, so the origin reads 0 whatever was set.
class FakeAxis : public Plotra::IAxis {
public:
    double min = 0.0, max = 100.0;
    int sections = 4, minorTicks = 8;
    int GetOrientation() override { return 0; }
    int GetDataSet() override { return 0; }
    double GetMin() override { return min; }
    double GetMax() override { return max; }
    double GetOrigin() override { return 0.0; }
    int GetSections() override { return sections; }
    int GetMinorTicks() override { return minorTicks; }
    bool IsNormalDirection() override { return true; }
    bool IsReversible() override { return false; }
    // A reversed range is refused and leaves both ends as they were, while equal ends are
    // accepted. The range setters below all pass through here, so they share this rule.
    bool SetRange(double a, double b, bool) override
    {
        if (a > b)
            return false;
        min = a;
        max = b;
        return true;
    }
    // No rounding takes place: 0.3 to 9.7 is kept exactly, so a test can compare with the numbers
    // the view passed.
    bool SetNiceRange(double a, double b, bool r) override { return SetRange(a, b, r); }
    bool SetRangeOriented(double a, double b) override { return SetRange(a, b, false); }
    // Checked against the current maximum, so the order of calls matters. From the initial 0 to
    // 100, SetMin(200) is refused and a following SetMax(300) leaves 0 to 300; calling SetMax(300)
    // first and then SetMin(200) gives 200 to 300.
    bool SetMin(double v) override { return SetRange(v, max, false); }
    bool SetMax(double v) override { return SetRange(min, v, false); }
    void Zoom(double) override {}
    void Scroll(double) override {}
    void SetOrigin(double) override {}
    void SetSections(int n) override { sections = n; }
    void SetMinorTicks(int n) override { minorTicks = n; }
    bool SetNormalDirection(bool) override { return true; }
    void SetReversible(bool) override {}
    void SetNotifyWindow(HWND) override {}
    bool HasZoomHistory() override { return false; }
    void ZoomBack() override {}
    HWND GetNotifyWindow() override { return nullptr; }
    bool Load(IStream*, DWORD) override { return false; }
    bool Save(IStream*, DWORD) override { return false; }
};

class FakePlotArea : public Plotra::IPlotArea {
public:
    FakeAxis axes[2];
    int gridStyle = 0;
    bool grid = false, originLines = true, keepAspect = false;
    bool IsGridVisible() override { return grid; }
    int GetGridStyle() override { return gridStyle; }
    bool IsKeepAspect() override { return keepAspect; }
    // The method is not stored but derived from the keepAspect flag, so it reads back as 2 or 0
    // and nothing else.
    int GetAspectMethod() override { return keepAspect ? 2 : 0; }
    void SetBackgroundColor(COLORREF) override {}
    void SetGridColor(COLORREF) override {}
    void SetOriginLineColor(COLORREF) override {}
    void SetOriginLinesVisible(bool v) override { originLines = v; }
    void SetGridVisible(bool v) override { grid = v; }
    void SetGridStyle(int s) override { gridStyle = s; }
    void SetKeepAspect(bool k) override { keepAspect = k; }
    // Only method 2 turns the flag on. Setting 1 clears it and reads back as 0.
    void SetAspectMethod(int m) override { keepAspect = m == 2; }
    // Orientation 0 or 1 indexes the array directly. Other orientations and data sets give null,
    // so a caller that strays from data set 0 gets no axis.
    Plotra::IAxis* GetAxis(int o, int ds) override { return ds == 0 && (o == 0 || o == 1) ? &axes[o] : nullptr; }
    bool ZoomToData(int) override { return false; }
};

class FakeText : public Plotra::ITextComponent {
public:
    std::string text;
    bool visible = true;
    void SetVisible(bool v) override { visible = v; }
    void SetBackgroundColor(COLORREF) override {}
    // Null becomes an empty text, since a std::string must not be assigned a null pointer.
    void SetText(const char* t) override { text = t ? t : ""; }
    bool IsVisible() override { return visible; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    // The pointer belongs to the string and may no longer be valid after the next SetText.
    const char* GetText() override { return text.c_str(); }
    Plotra::IFont* GetFont() override { return nullptr; }
};

class FakeValues : public Plotra::IAxisValuesText {
public:
    // Reads -1 until SetPrecision is called, which shows whether the view has set it.
    int precision = -1;
    void SetVisible(bool) override {}
    void SetBackgroundColor(COLORREF) override {}
    void SetPrecision(int d) override { precision = d; }
    void SetScale(double) override {}
    bool IsVisible() override { return true; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    int GetPrecision() override { return precision; }
    double GetScale() override { return 1.0; }
    Plotra::IFont* GetFont() override { return nullptr; }
};

class FakeStick : public Plotra::IStick {
public:
    double scale = 500.0;
    double GetScale() override { return scale; }
    // Zero is ignored and the last scale stays. Negative values are stored as given.
    void SetScale(double s) override
    {
        if (s != 0.0)
            scale = s;
    }
    // Goes through SetScale, so a factor of 0 changes nothing: 500 scaled by 2 gives 1000, and
    // then by 0 still 1000.
    void ScaleBy(double f) override { SetScale(scale * f); }
};

class FakeStickLegend : public Plotra::IStickLegend {
public:
    bool visible = false;
    std::string units;
    COLORREF unitsColor = 0;
    int precision = 1;
    bool IsVisible() override { return visible; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    int GetPrecision() override { return precision; }
    double GetScale() override { return 1.0; }
    void SetVisible(bool v) override { visible = v; }
    void SetBackgroundColor(COLORREF) override {}
    // Text and colour arrive together and are kept together; null text is stored as empty.
    void SetUnits(const char* t, COLORREF c) override
    {
        units = t ? t : "";
        unitsColor = c;
    }
    void SetPrecision(int d) override { precision = d; }
    void SetScale(double) override {}
    Plotra::IFont* GetFont() override { return nullptr; }
};

class FakeLineLegend : public Plotra::ILineLegend {
public:
    bool visible = false;
    bool IsVisible() override { return visible; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    void SetVisible(bool v) override { visible = v; }
    void SetBackgroundColor(COLORREF) override {}
    Plotra::IFont* GetFont() override { return nullptr; }
    const std::vector<std::string>* GetNames(int, int) override { return nullptr; }
    const std::vector<int>* GetStyles(int, int) override { return nullptr; }
    const std::vector<int>* GetWidths(int, int) override { return nullptr; }
    const std::vector<COLORREF>* GetColors(int, int) override { return nullptr; }
    int GetSelectedLine(int) override { return 0; }
    void SetSelectedLine(int, int) override {}
};

// One position added, with its sticks.
struct FakePoint {
    double x, y;
    std::vector<double> u, v;
};

class FakeStickData : public Plotra::IStickData {
public:
    // Set by Init and used by AddStickData to split the flat component arrays. While it is 0,
    // points are recorded without sticks.
    int stickLines = 0;
    std::vector<std::string> names;
    std::vector<COLORREF> colors;
    std::vector<int> widths;
    std::vector<FakePoint> points;
    // Counts calls to Clear only. Init also empties the points but leaves this count alone, so a
    // test can tell the two apart.
    int clears = 0;

    bool GetDataRange(double*, double*, double*, double*) override { return false; }
    int GetCurrentSeries() override { return 0; }
    void SetCurrentSeries(int) override {}
    void SetCapacity(int) override {}
    void Clear() override
    {
        points.clear();
        ++clears;
    }
    bool IsEmpty() override { return points.empty(); }
    // The first argument is ignored, as one series is kept. Each array must hold s + 1 entries,
    // one more than the stick lines: with s = 2, three names, colours and widths are read. Earlier
    // points are dropped, since their sticks were split by the old line count.
    void Init(int, int s, const char* const* labels, const COLORREF* c, const int* w) override
    {
        stickLines = s;
        names.assign(labels, labels + s + 1);
        colors.assign(c, c + s + 1);
        widths.assign(w, w + s + 1);
        points.clear();
    }
    void InitOneSeries(int s, const char* const* l, const COLORREF* c, const int* w) override { Init(1, s, l, c, w); }
    void InitSinglePen(int, const char*, COLORREF, COLORREF, int, int) override {}
    void InitSinglePenOneSeries(const char*, COLORREF, COLORREF, int, int) override {}
    void SetStickLabels(const char* const*, int) override {}
    void AddStickRecordsMulti(const double* const*, const double* const*, const double* const*, int, bool) override {}
    void AddStickDataMulti(const double* const*, const double* const*, const double* const*, const double* const*, int,
                           bool) override
    {
    }
    void AddStickRecords(const double*, const double*, const double*, int, bool) override {}
    // The one add call that records anything; the other forms are empty. x and y need count
    // entries, u and v count * stickLines. Values are copied, so the caller may reuse its buffers,
    // and a count of 0 adds nothing.
    void AddStickData(const double* x, const double* y, const double* u, const double* v, int count, bool) override
    {
        for (int p = 0; p < count; ++p) {
            FakePoint point{x[p], y[p], {}, {}};
            for (int l = 0; l < stickLines; ++l) {
                point.u.push_back(u[p * stickLines + l]);
                point.v.push_back(v[p * stickLines + l]);
            }
            points.push_back(point);
        }
    }
    void SetName(const char*) override {}
};

// Owns all its parts, so the pointers it returns hold only as long as the chart does and must not
// be deleted by the caller.
class FakeStickChart : public Plotra::IXYStickChart {
public:
    FakePlotArea plot;
    FakeText title, labels[2];
    FakeValues values[2];
    FakeStick stick;
    FakeStickLegend stickLegend;
    FakeLineLegend lineLegend;
    FakeStickData data;

    HWND GetHwnd() override { return nullptr; }
    void ShowProperties() override {}
    bool LoadSettings(IStream*) override { return false; }
    bool SaveSettings(IStream*, DWORD) override { return false; }
    bool IsValid() override { return true; }
    void CopyToClipboard() override {}
    int GetPageCount(CDC*, const RECT*) override { return 1; }
    int GetPageCountHdc(HDC, const RECT*) override { return 1; }
    void PrintPage(CDC*, int, const RECT*) override {}
    void PrintPageHdc(HDC, int, const RECT*) override {}
    Plotra::IPlotArea* GetPlotArea() override { return &plot; }
    Plotra::ITextComponent* GetTitle() override { return &title; }
    // Index 0 or 1 picks the label in the same order as the plot area's axes; anything else gives
    // null.
    Plotra::ITextComponent* GetAxisLabel(int o, int ds) override { return ds == 0 && o >= 0 && o < 2 ? &labels[o] : nullptr; }
    Plotra::IAxisValuesText* GetAxisValuesText(int o, int ds) override
    {
        return ds == 0 && o >= 0 && o < 2 ? &values[o] : nullptr;
    }
    void SetBadValue(double) override {}
    Plotra::ILineLegend* GetLineLegend() override { return &lineLegend; }
    Plotra::IStickLegend* GetStickLegend(int ds) override { return ds == 0 ? &stickLegend : nullptr; }
    Plotra::IStick* GetStick(int ds) override { return ds == 0 ? &stick : nullptr; }
    // The same object is returned at each call, so points gather in it until Clear or Init empties
    // it.
    Plotra::IStickData* GetStickData(int ds) override { return ds == 0 ? &data : nullptr; }
    void SetMarkLastPoint(bool) override {}
};

} // namespace viewtest
