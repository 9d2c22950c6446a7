#pragma once
// The interfaces through which a host drives the library's windows. None
// counts references and none has a destructor slot: the windows delete
// themselves, with everything they handed out, when they are destroyed.

#include "platform/MessageTarget.h"
#include "platform/Stream.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class CDC;
struct HDC__;
using HDC = HDC__*;

namespace Plotra {

class IWnd {
public:
    virtual HWND GetHwnd() = 0;
    // The window's modal property sheet, on the page last shown.
    virtual void ShowProperties() = 0;
    virtual bool LoadSettings(IStream* stream) = 0;
    virtual bool SaveSettings(IStream* stream, DWORD flags) = 0;
    virtual bool IsValid() = 0;
    virtual void CopyToClipboard() = 0;
    // Margins in thousandths of an inch from the sheet's edges; null for
    // the printable area.
    virtual int GetPageCount(CDC* dc, const RECT* margins) = 0;
    virtual int GetPageCountHdc(HDC hdc, const RECT* margins) = 0;
    virtual void PrintPage(CDC* dc, int page, const RECT* margins) = 0;
    virtual void PrintPageHdc(HDC hdc, int page, const RECT* margins) = 0;

protected:
    ~IWnd() = default;
};

class IFont {
public:
    // Tenths of a point.
    virtual void SetSize(int tenths) = 0;
    virtual void SetWeight(int weight) = 0;
    virtual void SetFaceName(const char* face) = 0;
    // -1: the system window-text colour.
    virtual void SetColor(COLORREF color) = 0;
    virtual int GetSize() = 0;
    virtual int GetWeight() = 0;
    virtual const char* GetFaceName() = 0;
    virtual COLORREF GetColor() = 0;
    virtual bool Load(IStream* stream) = 0;
    virtual bool Save(IStream* stream) = 0;

protected:
    ~IFont() = default;
};

class ITextComponent {
public:
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    virtual void SetText(const char* text) = 0;
    virtual bool IsVisible() = 0;
    virtual COLORREF GetBackgroundColor() = 0;
    virtual const char* GetText() = 0;
    virtual IFont* GetFont() = 0;

protected:
    ~ITextComponent() = default;
};

class IAxisValuesText {
public:
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    virtual void SetPrecision(int digits) = 0;
    virtual void SetScale(double scale) = 0;
    virtual bool IsVisible() = 0;
    virtual COLORREF GetBackgroundColor() = 0;
    virtual int GetPrecision() = 0;
    virtual double GetScale() = 0;
    virtual IFont* GetFont() = 0;

protected:
    ~IAxisValuesText() = default;
};

class IAxis {
public:
    virtual int GetOrientation() = 0;
    virtual int GetDataSet() = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual double GetOrigin() = 0;
    virtual int GetSections() = 0;
    virtual int GetMinorTicks() = 0;
    virtual bool IsNormalDirection() = 0;
    virtual bool IsReversible() = 0;
    virtual bool SetRange(double min, double max, bool remember) = 0;
    virtual bool SetNiceRange(double min, double max, bool remember) = 0;
    virtual bool SetRangeOriented(double a, double b) = 0;
    virtual bool SetMin(double value) = 0;
    virtual bool SetMax(double value) = 0;
    virtual void Zoom(double factor) = 0;
    virtual void Scroll(double fraction) = 0;
    virtual void SetOrigin(double origin) = 0;
    virtual void SetSections(int sections) = 0;
    virtual void SetMinorTicks(int ticks) = 0;
    virtual bool SetNormalDirection(bool normal) = 0;
    virtual void SetReversible(bool reversible) = 0;
    virtual void SetNotifyWindow(HWND hwnd) = 0;
    virtual bool HasZoomHistory() = 0;
    virtual void ZoomBack() = 0;
    virtual HWND GetNotifyWindow() = 0;
    virtual bool Load(IStream* stream, DWORD flags) = 0;
    virtual bool Save(IStream* stream, DWORD flags) = 0;

protected:
    ~IAxis() = default;
};

// The lines a chart draws, per data set (0 or 1): track lines (kind 0)
// and stick lines (kind 1), each with a name and a pen. A line of width 0
// is hidden. The lists are the legend's own and follow later changes.
class ILineLegend {
public:
    virtual bool IsVisible() = 0;
    virtual COLORREF GetBackgroundColor() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    virtual IFont* GetFont() = 0;
    virtual const std::vector<std::string>* GetNames(int kind, int dataSet) = 0;
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
    virtual const std::vector<int>* GetStyles(int kind, int dataSet) = 0;
    // 0 to 9, 0 hidden.
    virtual const std::vector<int>* GetWidths(int kind, int dataSet) = 0;
    virtual const std::vector<COLORREF>* GetColors(int kind, int dataSet) = 0;
    // The stick line shown when a data set shows only one.
    virtual int GetSelectedLine(int dataSet) = 0;
    virtual void SetSelectedLine(int line, int dataSet) = 0;

protected:
    ~ILineLegend() = default;
};

class IPlotArea {
public:
    virtual bool IsGridVisible() = 0;
    virtual int GetGridStyle() = 0;
    virtual bool IsKeepAspect() = 0;
    virtual int GetAspectMethod() = 0;
    virtual void SetBackgroundColor(COLORREF color) = 0;
    virtual void SetGridColor(COLORREF color) = 0;
    virtual void SetOriginLineColor(COLORREF color) = 0;
    virtual void SetOriginLinesVisible(bool visible) = 0;
    virtual void SetGridVisible(bool visible) = 0;
    virtual void SetGridStyle(int style) = 0;
    virtual void SetKeepAspect(bool keep) = 0;
    virtual void SetAspectMethod(int method) = 0;
    // Orientation 0 X, 1 Y; data set 0 or 1; null when absent.
    virtual IAxis* GetAxis(int orientation, int dataSet) = 0;
    virtual bool ZoomToData(int dataSet) = 0;

protected:
    ~IPlotArea() = default;
};

// What every data set of a chart answers; the data sets themselves are
// declared in DataSets.h.
class IData {
public:
    // The extent of the series shown; false, with nothing written, when
    // there is none.
    virtual bool GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax) = 0;
    // The series (contour: the component) that is drawn, ranged and shown.
    virtual int GetCurrentSeries() = 0;
    virtual void SetCurrentSeries(int series) = 0;
    // The most positions (contour: profiles) kept; the oldest go first.
    virtual void SetCapacity(int count) = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() = 0;

protected:
    ~IData() = default;
};

class IChart : public IWnd {
public:
    virtual IPlotArea* GetPlotArea() = 0;
    virtual ITextComponent* GetTitle() = 0;
    // Orientation and data set each 0 or 1; null when absent.
    virtual ITextComponent* GetAxisLabel(int orientation, int dataSet) = 0;
    virtual IAxisValuesText* GetAxisValuesText(int orientation, int dataSet) = 0;
    // The value that marks missing data; a change repaints the plot.
    virtual void SetBadValue(double value) = 0;

protected:
    ~IChart() = default;
};

// The chart kinds, declared with their Parts' issues.
class IContourChart;
class IXYChart;
class IXYStickChart;
class ITabularWnd;

} // namespace Plotra
