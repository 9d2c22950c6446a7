#pragma once
// The child window every chart kind derives from: it owns the chart's
// components, lays them out and draws them through an off-screen bitmap,
// and gives the user a toolbar, a tooltip with the values under the mouse,
// keys and a Ctrl-drag to scroll and zoom, a context menu, the property
// sheet, copying and printing. A chart made by a factory deletes itself
// after its window is destroyed, with everything it owns.

#include "platform/ui/RectTracker.h"
#include "platform/ui/ToolBarCtrl.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"
#include "plotra/ChartParts.h"
#include "plotra/Component.h"
#include "plotra/Interfaces.h"

#include <functional>
#include <string>
#include <vector>

class CBitmap;
class CPropertyPage;

// The chart's toolbar: its tips are the library's command strings.
class CToolBar_ : public CToolBarCtrl {
protected:
    std::string GetInfoTip(UINT commandId) override;
};

// A rubber band whose moving corner stays inside a limit (the plot).
class CTracker : public CRectTracker {
public:
    const RECT* m_pLimit = nullptr;

protected:
    void AdjustRect(int handle, RECT* rect) override;
};

namespace Plotra {

// The printable page of a printing context, in the printable area's
// coordinates: without margins the whole printable area, with margins (in
// thousandths of an inch from the sheet's edges) the sheet less them.
void GetPrintableRect(CDC* dc, const RECT* margins, RECT* out);

class CBaseChart : public CWnd, public _IWnd, public IChart {
public:
    CBaseChart();
    ~CBaseChart() override;

    // The data set's data, null when none; the plot area's zoom to data.
    virtual IData* GetData(int dataSet) = 0;
    // The whole chart: layout when stale, every component, then the clip
    // left on the plot rectangle for the chart kind's data.
    virtual void Draw(CDC* dc);
    // The chart kind's own components (legends).
    virtual void CreateComponents(int twoDataSets);
    // Buttons of the chart kind, before the Properties button.
    virtual void AddToolbarButtons();
    virtual void AddPropertyPages(std::vector<CPropertyPage*>& pages);
    // The tooltip for a client point: the values under it.
    virtual void GetTooltipText(std::string& text, POINT point);
    // The values of the first data set's axes at a client point; false
    // without both axes.
    bool GetValuesAt(POINT point, double& x, double& y);
    // The popup of menu 132 to show.
    virtual int GetContextMenuIndex(bool toolbarVisible);

    // The layout pass over every component, when stale.
    void LayoutComponents(CDC* dc, const RECT* margins);

    // _IWnd
    void InvalidateLayout() override;
    void InvalidateRect(const RECT* rect) override;
    void SaveLastPropertyPage(int page) override;

    // IWnd
    HWND GetHwnd() override { return GetSafeHwnd(); }
    void ShowProperties() override;
    bool LoadSettings(IStream* stream) override;
    bool SaveSettings(IStream* stream, DWORD flags) override;
    bool IsValid() override { return true; }
    void CopyToClipboard() override;
    int GetPageCount(CDC* dc, const RECT* margins) override;
    int GetPageCountHdc(HDC hdc, const RECT* margins) override;
    void PrintPage(CDC* dc, int page, const RECT* margins) override;
    void PrintPageHdc(HDC hdc, int page, const RECT* margins) override;

    // IChart
    IPlotArea* GetPlotArea() override { return m_pPlotArea; }
    ITextComponent* GetTitle() override { return m_pTitle; }
    ITextComponent* GetAxisLabel(int orientation, int dataSet) override;
    IAxisValuesText* GetAxisValuesText(int orientation, int dataSet) override;
    void SetBadValue(double value) override;

    // For the chart kinds and the components.
    CPlotArea* GetPlotAreaObject() const { return m_pPlotArea; }
    // Null when absent; orientation and data set each 0 or 1.
    CAxisValuesText* GetAxisValuesObject(int orientation, int dataSet) const;
    double GetBadValue() const { return m_dBadValue; }
    bool IsToolBarVisible() const { return m_bToolBarVisible; }
    CToolBar_& GetToolBar() { return m_toolBar; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    const std::vector<_IComponent*>& GetComponents() const { return m_components; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Windows made by the factories own themselves.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;

    // The commands.
    void OnScrollRight();
    void OnScrollLeft();
    void OnScrollUp();
    void OnScrollDown();
    void OnZoomXOut();
    void OnZoomXIn();
    void OnZoomYOut();
    void OnZoomYIn();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomToData();
    void OnToggleToolBar();

    bool m_bLayoutInvalid = true;
    // What the current paint or copy fills and copies out.
    RECT m_rcUpdate;
    // Every component in layout, draw, settings and page order (not owning).
    std::vector<_IComponent*> m_components;
    CPlotArea* m_pPlotArea = nullptr;
    // [orientation 0 X, 1 Y][data set]; data set 1's are null with one set.
    CTextComponent* m_pAxisLabel[2][2] = {};
    CAxisValuesText* m_pAxisValues[2][2] = {};
    CTextComponent* m_pTitle = nullptr;
    double m_dBadValue = -32768.0;
    CToolTipCtrl m_toolTip;
    CToolBar_ m_toolBar;
    bool m_bToolBarVisible = false;
    std::string m_strToolTip;

private:
    // The axes of one orientation that the commands move together.
    void ForEachAxis(int orientation, const std::function<void(IAxis*)>& action);
    // Fills m_rcUpdate with the window colour and draws into a bitmap of
    // the client size; false when there is no client area or no memory.
    bool DrawOffScreen(CDC& reference, CDC& memory, CBitmap& bitmap);
};

} // namespace Plotra
