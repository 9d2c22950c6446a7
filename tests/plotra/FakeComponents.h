/*
 * Declares the fakes and ties their lifetimes together. The factory holds the log and the
 * components keep a reference to it, so the factory has to outlive the components it made. The
 * plot area owns its axes, and these read its rectangle through a pointer, so pixel conversion
 * follows the last layout. Values a test may want to check are public fields, while most
 * appearance setters ignore their argument. The small chart class below counts its own objects,
 * which lets a test see whether charts are destroyed.
 */
#pragma once
// Stand-ins for the standard components of a chart, made through the
// component factory: they record what the base chart asks of them, keep a
// simple range per axis, and lay themselves out predictably (the plot area
// takes the page less 20 pixels on every side, in one pass).

#include "plotra/BaseChart.h"
#include "plotra/ChartParts.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Changes of range go through SetRange, except ZoomBack, which restores the last remembered range
// directly.
class FakeAxis : public Plotra::CAxis {
public:
    // The plot rectangle is kept by address, not copied, and must live as long as the axis.
    FakeAxis(int orientation, int dataSet, const RECT* plot) : m_nOrientation(orientation), m_nDataSet(dataSet), m_pPlot(plot) {}

    // Every Scroll, Zoom and ZoomBack, as "Scroll 0.25", "Zoom 2", "ZoomBack".
    std::vector<std::string> calls;
    double min = 0.0, max = 100.0;
    bool normal = true;
    // Ranges replaced by a SetRange call with remember set, the newest last; ZoomBack takes them
    // from the end.
    std::vector<std::pair<double, double>> history;

    int GetOrientation() override { return m_nOrientation; }
    int GetDataSet() override { return m_nDataSet; }
    double GetMin() override { return min; }
    double GetMax() override { return max; }
    double GetOrigin() override { return 0.0; }
    int GetSections() override { return 4; }
    int GetMinorTicks() override { return 8; }
    bool IsNormalDirection() override { return normal; }
    bool IsReversible() override { return true; }
    bool SetRange(double lo, double hi, bool remember) override;
    // No rounding to round numbers here, so a test finds exactly the range that was asked for.
    bool SetNiceRange(double lo, double hi, bool remember) override { return SetRange(lo, hi, remember); }
    // Puts the ends in order first, so (10, 0) sets 0 to 10 where SetRange alone would refuse it.
    bool SetRangeOriented(double a, double b) override { return SetRange(std::min(a, b), std::max(a, b), false); }
    // A value beyond the other end is refused: with 0 to 100, SetMin(120) returns false and
    // changes nothing.
    bool SetMin(double value) override { return SetRange(value, max, false); }
    bool SetMax(double value) override { return SetRange(min, value, false); }
    void Zoom(double factor) override;
    void Scroll(double fraction) override;
    // The origin, sections and ticks are not stored, so their getters keep answering 0, 4 and 8
    // whatever is set.
    void SetOrigin(double) override {}
    void SetSections(int) override {}
    void SetMinorTicks(int) override {}
    // The exchange stores the new direction and yields the old one, so the result is true just
    // when the direction changed.
    bool SetNormalDirection(bool n) override { return std::exchange(normal, n) != n; }
    void SetReversible(bool) override {}
    void SetNotifyWindow(HWND) override {}
    bool HasZoomHistory() override { return !history.empty(); }
    void ZoomBack() override;
    HWND GetNotifyWindow() override { return nullptr; }
    // An axis puts no bytes in the stream and no event in the log, so the plot area's block stays
    // its name id alone.
    bool Load(IStream*, DWORD) override { return true; }
    bool Save(IStream*, DWORD) override { return true; }
    // Two units per pixel from the plot's start.
    void PixelsToValues(const int* pixels, double* values, int count) override;

private:
    int m_nOrientation;
    int m_nDataSet;
    const RECT* m_pPlot;
};

// What every fake component does: its name id, its calls in order.
struct FakeLog {
    // One list for the components of a factory, so that a test can compare the order between them
    // and not only within one.
    std::vector<std::string> events;
};

class FakePlotArea : public Plotra::CPlotArea {
public:
    FakePlotArea(FakeLog& log);

    // Both indices must be 0 or 1. The result is null for a data set whose axes have not been
    // created, and the plot area keeps ownership.
    FakeAxis* Axis(int orientation, int dataSet) { return m_axes[orientation][dataSet].get(); }
    // Counts the NotifyRangeChanged calls, so a test can tell one notification from several.
    int notifications = 0;
    // The rectangles passed to ZoomToRect, copied, in the order of the calls.
    std::vector<RECT> zoomRects;
    // The page of each Layout call; the number of entries is the number of passes asked for.
    std::vector<RECT> pages;
    std::vector<int> zoomToData;
    RECT rect;
    int draws = 0;
    std::vector<std::string> saved;

    Plotra::CAxis* GetAxisObject(int orientation, int dataSet) override { return Axis(orientation, dataSet); }
    void OnAxisChanged(int, int) override {}
    void InvalidatePlot(int) override {}
    void ZoomToRect(const RECT* pixels) override;
    void NotifyRangeChanged() override { ++notifications; }
    void CreateAxes(int dataSet) override;
    const RECT* GetRect() override { return &rect; }

    // The getters of appearance answer constants, as the setters that follow store nothing.
    bool IsGridVisible() override { return true; }
    int GetGridStyle() override { return 2; }
    bool IsKeepAspect() override { return false; }
    int GetAspectMethod() override { return 0; }
    void SetBackgroundColor(COLORREF) override {}
    void SetGridColor(COLORREF) override {}
    void SetOriginLineColor(COLORREF) override {}
    void SetOriginLinesVisible(bool) override {}
    void SetGridVisible(bool) override {}
    void SetGridStyle(int) override {}
    void SetKeepAspect(bool) override {}
    void SetAspectMethod(int) override {}
    Plotra::IAxis* GetAxis(int orientation, int dataSet) override { return Axis(orientation, dataSet); }
    bool ZoomToData(int dataSet) override;

    void Layout(Plotra::LayoutContext* context) override;
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    bool Load(IStream* stream, DWORD flags) override;
    bool Save(IStream* stream, DWORD flags) override;

private:
    FakeLog& m_log;
    // Indexed by orientation, then data set. The constructor fills data set 0; data set 1 stays
    // null until CreateAxes(1).
    std::unique_ptr<FakeAxis> m_axes[2][2];
};

// Serves for horizontal and vertical texts alike: the factory returns it both as a CTextComponent
// and as a CVerticalTextComponent.
class FakeText : public Plotra::CVerticalTextComponent {
public:
    FakeText(FakeLog& log, UINT nameId, int position) : m_log(log), m_nNameId(nameId), m_nPosition(position) {}
    UINT NameId() const { return m_nNameId; }
    int Position() const { return m_nPosition; }

    bool visible = true;

    void SetVisible(bool v) override { visible = v; }
    void SetBackgroundColor(COLORREF) override {}
    // The text must not be null, since a std::string is assigned from it. A pointer obtained from
    // GetText before is no longer valid afterwards.
    void SetText(const char* text) override { m_text = text; }
    bool IsVisible() override { return visible; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    const char* GetText() override { return m_text.c_str(); }
    Plotra::IFont* GetFont() override { return nullptr; }

    // Takes no space from the page, so the plot area's rectangle depends on the page alone.
    void Layout(Plotra::LayoutContext*) override {}
    void Draw(CDC* dc) override;
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    bool Load(IStream*, DWORD) override;
    bool Save(IStream*, DWORD) override;

private:
    FakeLog& m_log;
    UINT m_nNameId;
    int m_nPosition;
    std::string m_text;
};

class FakeValuesText : public Plotra::CAxisValuesText {
public:
    FakeValuesText(FakeLog& log, UINT nameId, int position) : m_log(log), m_nNameId(nameId), m_nPosition(position) {}
    UINT NameId() const { return m_nNameId; }

    // Stored as given, without a limit, so a test sees the very number the chart passed on.
    int precision = 0;
    double scale = 1.0;

    void SetVisible(bool) override {}
    void SetBackgroundColor(COLORREF) override {}
    void SetPrecision(int digits) override { precision = digits; }
    void SetScale(double multiplier) override { scale = multiplier; }
    bool IsVisible() override { return true; }
    COLORREF GetBackgroundColor() override { return 0xFFFFFFFF; }
    int GetPrecision() override { return precision; }
    double GetScale() override { return scale; }
    Plotra::IFont* GetFont() override { return nullptr; }

    void Layout(Plotra::LayoutContext*) override {}
    void Draw(CDC*) override {}
    CPropertyPage* CreatePropertyPage() override { return nullptr; }
    bool Load(IStream*, DWORD) override;
    bool Save(IStream*, DWORD) override;

private:
    FakeLog& m_log;
    UINT m_nNameId;
    int m_nPosition;
};

// Makes the fakes while it is the factory; `failAt` (from 1) makes the
// n-th component fail to be made.
class FakeComponentFactory : public Plotra::IComponentFactory {
public:
    FakeComponentFactory();
    ~FakeComponentFactory() override;

    FakeLog log;
    int failAt = 0;
    // The last plot area made.
    FakePlotArea* plotArea = nullptr;

    // The returned component is a bare new object, or null when failAt says so; the factory does
    // not delete it, and plotArea is just a way to look at it.
    Plotra::CPlotArea* CreatePlotArea(Plotra::CBaseChart*, UINT nameId) override;
    Plotra::CAxisValuesText* CreateAxisValuesText(Plotra::CBaseChart*, UINT nameId, int position, int orientation,
                                                  int dataSet) override;
    Plotra::CTextComponent* CreateTextComponent(Plotra::CBaseChart*, UINT nameId, int position) override;
    Plotra::CVerticalTextComponent* CreateVerticalTextComponent(Plotra::CBaseChart*, UINT nameId,
                                                                int position) override;

private:
    bool Fails();
    int m_nMade = 0;
    // Installed again by the destructor, so charts made later get the components they would have
    // had before.
    Plotra::IComponentFactory* m_previous;
};

// The least chart kind: no data; counts its objects alive and deleted.
class TestChart : public Plotra::CBaseChart {
public:
    TestChart() { ++alive; }
    ~TestChart() override
    {
        --alive;
        ++deleted;
    }
    Plotra::IData* GetData(int) override { return nullptr; }

    // Reaches the protected parts for the tests.
    bool LayoutInvalid() const { return m_bLayoutInvalid; }

    // Shared by the whole test program and not reset here, so a test should compare with the value
    // it started from.
    static inline int alive = 0;
    static inline int deleted = 0;
};

} // namespace testsupport
