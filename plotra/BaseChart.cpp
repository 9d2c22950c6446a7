/*
 * Runs the window shared by the chart kinds: it makes the components through the replaceable
 * factory, lays them out, paints them through a memory bitmap, and turns keys, mouse and commands
 * into axis changes. The list m_components drives layout, drawing, saving and loading alike, so
 * its order matters to all four. Changes that move things set m_bLayoutInvalid, and the next
 * drawing lays out again before it draws. Printing borrows the same layout and drawing steps with
 * the printer's context. Chart kinds add their own parts through hooks called at fixed points.
 */
#include "plotra/BaseChart.h"

#include "platform/StringTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/PPComponents.h"
#include "platform/ui/StdIds.h"
#include "plotra/KvException.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SettingsBlocks.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The right and bottom edges are outside, as in the Windows function of this name: with right =
// 100, x = 99 is in and x = 100 is not.
bool PtInRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

Plotra::IComponentFactory g_standardFactory;
Plotra::IComponentFactory* g_factory = &g_standardFactory;

} // namespace

// The module state is switched so that the string comes from this module's resources and not from
// those of the program hosting the chart.
std::string CToolBar_::GetInfoTip(UINT commandId)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return LoadStringText(commandId);
}

// Only the moving corner is held inside the limit; the other one is the point of the click, which
// OnLButtonDown has already found inside the plot. With a limit from 50 to 300, a drag to x = 340
// gives 300.
void CTracker::AdjustRect(int, RECT* rect)
{
    if (!m_pLimit || !rect)
        return;
    rect->right = std::clamp(rect->right, m_pLimit->left, m_pLimit->right);
    rect->bottom = std::clamp(rect->bottom, m_pLimit->top, m_pLimit->bottom);
}

namespace Plotra {

// Hands back the factory it replaces so that the caller can restore it. The pointer is kept
// without ownership, so the factory must outlive its use here; with null set, OnCreate fails.
IComponentFactory* SetComponentFactory(IComponentFactory* factory) { return std::exchange(g_factory, factory); }

IComponentFactory* GetComponentFactory() { return g_factory; }

// Margins are in thousandths of an inch from the paper's edge, while the result is in pixels from
// the printable area's corner, hence the subtracted offsets. At 600 dpi with an offset of 100, a
// left margin of 1000 gives 600 - 100 = 500; on paper 5100 wide, the same right margin gives 5100
// - 600 - 100 = 4400.
void GetPrintableRect(CDC* dc, const RECT* margins, RECT* out)
{
    if (!margins) {
        *out = RECT{0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)};
        return;
    }
    // In 64 bits: a host's margins of any size give a rectangle, if an
    // empty one, instead of a sum past the int range.
    const long long dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    const long long dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    const long long dx = dc->GetDeviceCaps(PHYSICALOFFSETX);
    const long long dy = dc->GetDeviceCaps(PHYSICALOFFSETY);
    // Narrowing to LONG comes last and is clamped, so a value past its range ends at the limit
    // instead of wrapping round to the other side.
    const auto edge = [](long long v) {
        return static_cast<LONG>(std::clamp<long long>(v, std::numeric_limits<LONG>::min(),
                                                       std::numeric_limits<LONG>::max()));
    };
    *out = RECT{edge(dpiX * margins->left / 1000 - dx), edge(dpiY * margins->top / 1000 - dy),
                edge(dc->GetDeviceCaps(PHYSICALWIDTH) - dpiX * margins->right / 1000 - dx),
                edge(dc->GetDeviceCaps(PHYSICALHEIGHT) - dpiY * margins->bottom / 1000 - dy)};
}

// Toolbar buttons, context menu and keyboard shortcuts can all reach these handlers by command id,
// so a new command needs an entry here.
CBaseChart::CBaseChart()
{
    MapCommand(ID_SCROLL_RIGHT, [this] { OnScrollRight(); });
    MapCommand(ID_SCROLL_LEFT, [this] { OnScrollLeft(); });
    MapCommand(ID_SCROLL_UP, [this] { OnScrollUp(); });
    MapCommand(ID_SCROLL_DOWN, [this] { OnScrollDown(); });
    MapCommand(ID_ZOOM_X_OUT, [this] { OnZoomXOut(); });
    MapCommand(ID_ZOOM_X_IN, [this] { OnZoomXIn(); });
    MapCommand(ID_ZOOM_Y_OUT, [this] { OnZoomYOut(); });
    MapCommand(ID_ZOOM_Y_IN, [this] { OnZoomYIn(); });
    MapCommand(ID_ZOOM_IN, [this] { OnZoomIn(); });
    MapCommand(ID_ZOOM_OUT, [this] { OnZoomOut(); });
    MapCommand(ID_ZOOM_TO_DATA, [this] { OnZoomToData(); });
    MapCommand(ID_TOGGLE_TOOLBAR, [this] { OnToggleToolBar(); });
    MapCommand(ID_SHOW_PROPERTIES, [this] { ShowProperties(); });
    MapCommand(ID_EDIT_COPY, [this] { CopyToClipboard(); });
}

// The members own these components; m_components only repeats the pointers and is not deleted
// through, which would free them twice.
CBaseChart::~CBaseChart()
{
    for (auto& row : m_pAxisLabel)
        for (CTextComponent*& label : row)
            delete std::exchange(label, nullptr);
    for (auto& row : m_pAxisValues)
        for (CAxisValuesText*& values : row)
            delete std::exchange(values, nullptr);
    delete std::exchange(m_pTitle, nullptr);
    delete std::exchange(m_pPlotArea, nullptr);
}

BOOL CBaseChart::PreCreateWindow(CREATESTRUCT& cs)
{
    // Keeps the chart's painting out of its child windows, above all the toolbar, which the copied
    // bitmap would otherwise cover.
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

void CBaseChart::PostNcDestroy()
{
    // Made with new by a factory; nothing else holds the object.
    delete this;
}

int CBaseChart::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The creation parameter, when given, must point to an int that is still alive during window
    // creation. Only the value 1 makes the second set of axes below, but the value itself goes on
    // to CreateComponents.
    const int twoDataSets = cs && cs->lpCreateParams ? *static_cast<const int*>(cs->lpCreateParams) : 0;
    IComponentFactory* factory = GetComponentFactory();
    if (!factory)
        return -1;
    m_pPlotArea = factory->CreatePlotArea(this, IDS_PLOT_AREA);
    if (!m_pPlotArea)
        return -1;
    // The plot area comes first in the list, so it is laid out and drawn before the texts. The
    // settings stream has the same order: moving a component in the list makes streams written
    // earlier load into the wrong components.
    m_components.push_back(m_pPlotArea);
    const auto add = [this](_IComponent* component) {
        if (component)
            m_components.push_back(component);
        return component != nullptr;
    };
    // Each result is stored in its member before it is tested, so the destructor frees what was
    // made even when a later one fails. The chain stops at the first null.
    bool made = add(m_pAxisValues[0][0] = factory->CreateAxisValuesText(this, IDS_X_AXIS, POSITION_HORIZONTAL, 0, 0)) &&
                add(m_pAxisValues[1][0] = factory->CreateAxisValuesText(this, IDS_Y_AXIS, POSITION_BEFORE, 1, 0)) &&
                add(m_pAxisLabel[0][0] = factory->CreateTextComponent(this, IDS_X_LABEL, POSITION_HORIZONTAL)) &&
                add(m_pAxisLabel[1][0] = factory->CreateVerticalTextComponent(this, IDS_Y_LABEL, POSITION_BEFORE));
    if (made && twoDataSets == 1) {
        // The plot area gets its second axes before the texts that belong to them are made.
        m_pPlotArea->CreateAxes(1);
        made = add(m_pAxisValues[0][1] = factory->CreateAxisValuesText(this, IDS_X_AXIS_2,
                                                                      POSITION_HORIZONTAL | POSITION_BEFORE, 0, 1)) &&
               add(m_pAxisValues[1][1] = factory->CreateAxisValuesText(this, IDS_Y_AXIS_2, 0, 1, 1)) &&
               add(m_pAxisLabel[0][1] =
                       factory->CreateTextComponent(this, IDS_X_LABEL_2, POSITION_HORIZONTAL | POSITION_BEFORE)) &&
               add(m_pAxisLabel[1][1] = factory->CreateVerticalTextComponent(this, IDS_Y_LABEL_2, 0));
    }
    if (!made)
        return -1;
    // The chart kind's components go in between the axis texts and the title, which therefore is
    // laid out, drawn and saved after them.
    CreateComponents(twoDataSets);
    if (!add(m_pTitle = factory->CreateTextComponent(this, IDS_TITLE, POSITION_HORIZONTAL | POSITION_BEFORE | 1)))
        return -1;

    // The tool id 1 is used again by OnMouseMove for the text and by LayoutComponents for the
    // rectangle, so the three must agree. No rectangle is known yet; the first layout supplies it.
    if (!m_toolTip.Create(this, TTS_ALWAYSTIP) || !m_toolTip.AddTool(this, m_strToolTip, nullptr, 1))
        return -1;

    if (!m_toolBar.Create(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_CUSTOMERASE | WS_CHILD, RECT{}, this,
                          IDC_CHART_TOOLBAR))
        return -1;
    if (m_toolBar.AddBitmap(kToolbarImages, LoadBitmapResource(IDB_TOOLBAR), kToolbarImageWidth) < 0)
        return -1;
    const auto button = [](int image, UINT command) {
        return TBBUTTON{image, static_cast<int>(command), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0};
    };
    const TBBUTTON separator{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0};
    const TBBUTTON buttons[] = {
        button(0, ID_SCROLL_LEFT), button(1, ID_SCROLL_RIGHT), button(2, ID_SCROLL_UP), button(3, ID_SCROLL_DOWN),
        separator,
        button(4, ID_ZOOM_X_IN), button(5, ID_ZOOM_X_OUT), button(6, ID_ZOOM_Y_IN), button(7, ID_ZOOM_Y_OUT),
        button(8, ID_ZOOM_IN), button(9, ID_ZOOM_OUT), button(10, ID_ZOOM_TO_DATA), separator,
    };
    m_toolBar.AddButtons(static_cast<int>(std::size(buttons)), buttons);
    // The chart kind's buttons land after the zoom group and before the properties button.
    AddToolbarButtons();
    const int standard = m_toolBar.AddStandardBitmap();
    if (standard < 0)
        return -1;
    // The standard images are appended behind those already in the toolbar, so their indexes count
    // from the position just returned. If that is 15, the properties image is 15 + STD_PROPERTIES.
    const TBBUTTON properties = button(standard + STD_PROPERTIES, ID_SHOW_PROPERTIES);
    m_toolBar.AddButtons(1, &properties);
    m_toolBar.ShowWindow(m_bToolBarVisible ? SW_SHOW : SW_HIDE);

    // Any click takes the keyboard (the left button's also in OnLButtonDown).
    if (QWidget* widget = GetWidget())
        widget->setFocusPolicy(Qt::ClickFocus);
    return 0;
}

BOOL CBaseChart::OnEraseBkgnd(CDC*)
{
    // The paint covers everything; erasing would only flicker.
    return TRUE;
}

// Callers set m_rcUpdate first, since only that part gets the background colour. The bitmap is as
// large as the whole client area, so the components draw at their usual window coordinates.
bool CBaseChart::DrawOffScreen(CDC& reference, CDC& memory, CBitmap& bitmap)
{
    RECT client;
    GetClientRect(&client);
    if (!memory.CreateCompatibleDC(&reference) ||
        !bitmap.CreateCompatibleBitmap(&reference, client.right - client.left, client.bottom - client.top))
        return false;
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(&m_rcUpdate, GetSysColor(COLOR_WINDOW));
    Draw(&memory);
    return true;
}

void CBaseChart::OnPaint()
{
    CPaintDC dc(this);
    m_rcUpdate = dc.m_ps.rcPaint;
    try {
        CDC memory;
        CBitmap bitmap;
        if (!DrawOffScreen(dc, memory, bitmap))
            return;
        // Source and target use the same corner because the bitmap has the window's coordinates;
        // only the part that needs painting is copied.
        dc.BitBlt(m_rcUpdate.left, m_rcUpdate.top, m_rcUpdate.right - m_rcUpdate.left,
                  m_rcUpdate.bottom - m_rcUpdate.top, &memory, m_rcUpdate.left, m_rcUpdate.top, SRCCOPY);
    } catch (...) {
        // A paint that fails leaves the window as it was.
    }
}

void CBaseChart::Draw(CDC* dc)
{
    // Does nothing when the layout is still valid. PrintPage relies on this: its layout with
    // margins is done beforehand and is not replaced by this one without margins.
    LayoutComponents(dc, nullptr);
    for (_IComponent* component : m_components)
        component->Draw(dc);
    // The clip stays, so that the chart kind's data are drawn inside the plot.
    const RECT plot = *m_pPlotArea->GetRect();
    CRgn region;
    // A region leaves out its right and bottom edges, so one is added to keep the plot's last
    // column and row: with right = 200, the region must end at 201 for pixel 200 to be painted.
    region.CreateRectRgn(plot.left, plot.top, plot.right + 1, plot.bottom + 1);
    dc->SelectClipRgn(&region);
}

void CBaseChart::LayoutComponents(CDC* dc, const RECT* margins)
{
    if (!m_bLayoutInvalid)
        return;
    RECT page;
    if (dc->IsPrinting()) {
        GetPrintableRect(dc, margins, &page);
    } else {
        GetClientRect(&page);
        if (m_toolBar.IsWindowVisible()) {
            RECT bar;
            m_toolBar.GetClientRect(&bar);
            // The chart starts below the toolbar. In a window lower than the toolbar the page
            // becomes empty instead of upside down: 20 pixels of height and a bar of 28 give top =
            // bottom = 20.
            page.top = std::min(page.top + bar.bottom - bar.top, page.bottom);
        }
    }
    LayoutContext context;
    context.pPage = &page;
    context.pPlotArea = m_pPlotArea;
    context.pDC = dc;
    context.pChart = this;
    // The repeat flag is read only once every component had its turn.
    while (context.bRepeat) {
        for (_IComponent* component : m_components)
            component->Layout(&context);
        ++context.nPass;
    }
    // The tooltip's area follows the plot, which may have moved in the passes above.
    m_toolTip.SetToolRect(this, 1, *m_pPlotArea->GetRect());
    m_bLayoutInvalid = false;
}

void CBaseChart::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_toolBar.AutoSize();
    m_toolBar.UpdateWindow();
    // The layout depends on the client size, so a resize needs a new layout and not just a
    // repaint.
    InvalidateLayout();
}

void CBaseChart::OnMouseMove(UINT flags, CPoint point)
{
    // The text is refreshed before the base class handles the move, so the tip shows the values
    // under the present position.
    GetTooltipText(m_strToolTip, point);
    m_toolTip.UpdateTipText(m_strToolTip, this, 1);
    CWnd::OnMouseMove(flags, point);
}

// Reads the axes of the first data set only. Without both of them it returns false and leaves vx
// and vy as they were.
bool CBaseChart::GetValuesAt(POINT point, double& vx, double& vy)
{
    CAxis* x = m_pPlotArea->GetAxisObject(0, 0);
    CAxis* y = m_pPlotArea->GetAxisObject(1, 0);
    if (!x || !y)
        return false;
    const int px = point.x, py = point.y;
    x->PixelsToValues(&px, &vx, 1);
    y->PixelsToValues(&py, &vy, 1);
    return true;
}

void CBaseChart::GetTooltipText(std::string& text, POINT point)
{
    double vx = 0.0, vy = 0.0;
    if (!GetValuesAt(point, vx, vy))
        return;
    char buffer[128];
    // %f writes large values out in full, over 300 digits for 1e300; snprintf cuts the text at 127
    // characters instead of running past the buffer. Without axes, `text` keeps its former
    // content.
    std::snprintf(buffer, sizeof buffer, "x = %f, y = %f", vx, vy);
    text = buffer;
}

void CBaseChart::OnLButtonDown(UINT flags, CPoint point)
{
    // A click gives the chart the keyboard, so that its keys work.
    SetFocus();
    const RECT plot = *m_pPlotArea->GetRect();
    // Only a drag with Ctrl that starts inside the plot zooms; other clicks go to the base class.
    if (!(flags & MK_CONTROL) || !PtInRect(plot, point)) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    CTracker tracker;
    tracker.m_nStyle = CRectTracker::solidLine;
    // The tracker keeps a pointer to this local copy, which lives until the drag is over.
    tracker.m_pLimit = &plot;
    // TRUE lets the rectangle be drawn in any direction, so its sides may come back swapped: a
    // drag from (200, 150) to (120, 90) gives left 200 and right 120. The swaps below put them in
    // order before the zoom.
    if (!tracker.TrackRubberBand(this, point, TRUE))
        return;
    RECT r = tracker.m_rect;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    m_pPlotArea->ZoomToRect(&r);
}

void CBaseChart::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // The high bit of the key state means "held down", which makes the SHORT negative. With Shift
    // the arrows zoom, without it they scroll.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_LEFT:
        shift ? OnZoomXIn() : OnScrollLeft();
        break;
    case VK_RIGHT:
        shift ? OnZoomXOut() : OnScrollRight();
        break;
    case VK_UP:
        shift ? OnZoomYIn() : OnScrollUp();
        break;
    case VK_DOWN:
        shift ? OnZoomYOut() : OnScrollDown();
        break;
    case VK_ESCAPE:
        // Both axes of a data set go back together so that they stay in step. The loop ends at the
        // first data set that lacks an axis.
        for (int dataSet = 0; dataSet < 2; ++dataSet) {
            IAxis* x = m_pPlotArea->GetAxis(0, dataSet);
            IAxis* y = m_pPlotArea->GetAxis(1, dataSet);
            if (!x || !y)
                break;
            x->ZoomBack();
            y->ZoomBack();
        }
        break;
    default:
        break;
    }
    CWnd::OnKeyDown(key, repeatCount, flags);
}

void CBaseChart::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    try {
        if (!menu.LoadMenu(IDR_CONTEXT_MENU))
            throw CKvException("BaseChart", 866);
    } catch (const CKvException& e) {
        e.Report();
        return;
    }
    // The menu resource holds one popup for each toolbar state. The popup belongs to `menu`, which
    // must stay alive until the tracking below has ended.
    CMenu* popup = menu.GetSubMenu(GetContextMenuIndex(m_toolBar.IsWindowVisible() != FALSE));
    if (!popup)
        return;
    // From the keyboard the point is (-1, -1): open at the chart's corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

int CBaseChart::GetContextMenuIndex(bool toolbarVisible) { return toolbarVisible ? 1 : 0; }

// Empty in the base chart. Components a chart kind puts into m_components here take part in
// layout, drawing and the settings stream.
void CBaseChart::CreateComponents(int) {}

void CBaseChart::AddToolbarButtons() {}

void CBaseChart::AddPropertyPages(std::vector<CPropertyPage*>&) {}

// Data sets without an axis in this direction are skipped, so the handlers below work for one or
// two data sets without asking.
void CBaseChart::ForEachAxis(int orientation, const std::function<void(IAxis*)>& action)
{
    for (int dataSet = 0; dataSet < 2; ++dataSet)
        if (IAxis* axis = m_pPlotArea->GetAxis(orientation, dataSet))
            action(axis);
}

namespace {

// A scroll by a quarter of the range toward growing values when `forward`,
// on the screen's terms: a reversed axis moves the other way.
void ScrollAxis(IAxis* axis, bool forward)
{
    const double fraction = forward ? 0.25 : -0.25;
    axis->Scroll(axis->IsNormalDirection() ? fraction : -fraction);
}

} // namespace

void CBaseChart::OnScrollRight()
{
    ForEachAxis(0, [](IAxis* a) { ScrollAxis(a, true); });
    // Sent once after the loop, so listeners find the axes of both data sets already moved. The
    // other scroll and zoom handlers keep to the same order.
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnScrollLeft()
{
    ForEachAxis(0, [](IAxis* a) { ScrollAxis(a, false); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnScrollUp()
{
    ForEachAxis(1, [](IAxis* a) { ScrollAxis(a, true); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnScrollDown()
{
    ForEachAxis(1, [](IAxis* a) { ScrollAxis(a, false); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomXOut()
{
    ForEachAxis(0, [](IAxis* a) { a->Zoom(2.0); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomXIn()
{
    // The factors for in and out are inverse, 0.5 and 2.0, so one step each way multiplies to 1.
    ForEachAxis(0, [](IAxis* a) { a->Zoom(0.5); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomYOut()
{
    ForEachAxis(1, [](IAxis* a) { a->Zoom(2.0); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomYIn()
{
    ForEachAxis(1, [](IAxis* a) { a->Zoom(0.5); });
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomIn()
{
    OnZoomXIn();
    OnZoomYIn();
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomOut()
{
    OnZoomXOut();
    OnZoomYOut();
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnZoomToData()
{
    m_pPlotArea->ZoomToData(0);
    m_pPlotArea->ZoomToData(1);
    m_pPlotArea->NotifyRangeChanged();
}

void CBaseChart::OnToggleToolBar()
{
    m_toolBar.ShowWindow(m_toolBar.IsWindowVisible() ? SW_HIDE : SW_SHOW);
    // The state is read back from the window and kept, because SaveSettings writes this member.
    // The new layout gives the toolbar's strip to the chart or takes it away.
    m_bToolBarVisible = m_toolBar.IsWindowVisible() != FALSE;
    InvalidateLayout();
}

// For changes that can move components. Where only the content of an area changes, InvalidateRect
// repaints it and keeps the present layout.
void CBaseChart::InvalidateLayout()
{
    m_bLayoutInvalid = true;
    Invalidate(TRUE);
}

void CBaseChart::InvalidateRect(const RECT* rect) { CWnd::InvalidateRect(rect, TRUE); }

// The number is an index into the pages in the order ShowProperties builds them, so changing that
// order reopens a different page.
void CBaseChart::SaveLastPropertyPage(int page) { PlotraApp().WriteWindowProfileInt(this, IDS_CHART_LAST_PAGE, page); }

void CBaseChart::ShowProperties()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const int page = PlotraApp().GetWindowProfileInt(this, IDS_CHART_LAST_PAGE, 0);
    // The tick values and the labels of each data set's axes, the title,
    // the chart kind's pages, then those the components make.
    std::vector<CAxisValuesText*> values;
    std::vector<CTextComponent*> labels;
    for (int dataSet = 0; dataSet < 2; ++dataSet) {
        if (!m_pAxisValues[0][dataSet])
            continue;
        for (int orientation = 0; orientation < 2; ++orientation) {
            if (m_pAxisValues[orientation][dataSet])
                values.push_back(m_pAxisValues[orientation][dataSet]);
            if (m_pAxisLabel[orientation][dataSet])
                labels.push_back(m_pAxisLabel[orientation][dataSet]);
        }
    }
    std::vector<CPropertyPage*> pages;
    if (!values.empty())
        pages.push_back(new CPPAxisValuesText(values));
    if (!labels.empty())
        pages.push_back(new CPPTextComponent(labels));
    if (m_pTitle)
        pages.push_back(new CPPTextComponent({m_pTitle}));
    AddPropertyPages(pages);
    for (_IComponent* component : m_components)
        if (CPropertyPage* p = component->CreatePropertyPage())
            pages.push_back(p);
    if (pages.empty())
        return;
    {
        // The stored number is signed; a negative one would turn into a huge index in the cast, so
        // it is raised to 0. The inner block destroys the sheet before its pages are deleted,
        // since it holds plain pointers to them.
        CPropertySheet sheet(LoadStringText(IDS_PROPERTIES), this, static_cast<UINT>(std::max(page, 0)));
        for (CPropertyPage* p : pages)
            sheet.AddPage(p);
        sheet.DoModal();
    }
    for (CPropertyPage* p : pages)
        delete p;
}

// The header keeps the flags, so that loading knows which optional fields the components wrote.
// Writing stops at the first failure.
bool CBaseChart::SaveSettings(IStream* stream, DWORD flags)
{
    if (!SaveChartHeader(stream, ChartHeader{flags, m_bToolBarVisible}))
        return false;
    for (_IComponent* component : m_components)
        if (!component->Save(stream, flags))
            return false;
    return true;
}

// Nothing read here tells the components apart: the chart must have the same components in the
// same order as the one that saved, including the same number of data sets.
bool CBaseChart::LoadSettings(IStream* stream)
{
    ChartHeader header;
    if (!LoadChartHeader(stream, header))
        return false;
    m_bToolBarVisible = header.toolbarVisible;
    m_toolBar.ShowWindow(m_bToolBarVisible ? SW_SHOW : SW_HIDE);
    // The flags the stream was written with say which fields it holds.
    for (_IComponent* component : m_components)
        if (!component->Load(stream, header.flags))
            return false;
    InvalidateLayout();
    return true;
}

void CBaseChart::CopyToClipboard()
{
    CClientDC reference(this);
    // The whole client area counts as the update part here, so the background is filled everywhere
    // and not just where the last paint was.
    GetClientRect(&m_rcUpdate);
    CDC memory;
    CBitmap bitmap;
    if (!DrawOffScreen(reference, memory, bitmap))
        return;
    // The context is released before the image is taken, so the bitmap is no longer selected into
    // it when its pixels are read.
    memory.DeleteDC();
    SetClipboardImage(bitmap.ToImage());
}

// The chart is always fitted onto a single page, whatever the printer and margins; PrintPage
// accordingly ignores its page number.
int CBaseChart::GetPageCount(CDC*, const RECT*)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 1;
}

int CBaseChart::GetPageCountHdc(HDC, const RECT*)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 1;
}

void CBaseChart::PrintPage(CDC* dc, int, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!dc)
        return;
    PlotraApp().m_bBlackAndWhitePrint = false;
    // A layout made for the screen has the wrong size for the printer, so it is discarded first.
    // LayoutComponents then marks the new one valid, and Draw uses it with its margins.
    m_bLayoutInvalid = true;
    LayoutComponents(dc, margins);
    Draw(dc);
    // The next paint lays the chart out for the screen again.
    m_bLayoutInvalid = true;
}

void CBaseChart::PrintPageHdc(HDC hdc, int page, const RECT* margins)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDC dc;
    if (!dc.Attach(hdc))
        return;
    // Without this flag LayoutComponents would take the window's client area as the page and
    // ignore the margins.
    dc.m_bPrinting = TRUE;
    PrintPage(&dc, page, margins);
    // The handle belongs to the caller; detaching keeps the local object from deleting it when it
    // is destroyed.
    dc.Detach();
}

// Orientation 0 is X and 1 is Y, and the data sets are 0 and 1; anything else gives null instead
// of reading past the array.
ITextComponent* CBaseChart::GetAxisLabel(int orientation, int dataSet)
{
    if (orientation < 0 || orientation > 1 || dataSet < 0 || dataSet > 1)
        return nullptr;
    return m_pAxisLabel[orientation][dataSet];
}

IAxisValuesText* CBaseChart::GetAxisValuesText(int orientation, int dataSet)
{
    return GetAxisValuesObject(orientation, dataSet);
}

CAxisValuesText* CBaseChart::GetAxisValuesObject(int orientation, int dataSet) const
{
    if (orientation < 0 || orientation > 1 || dataSet < 0 || dataSet > 1)
        return nullptr;
    return m_pAxisValues[orientation][dataSet];
}

// An equal value costs no repaint. NaN never equals itself, so setting it repaints each time. Only
// the plot shows the effect, so the layout stays valid.
void CBaseChart::SetBadValue(double value)
{
    if (value == m_dBadValue)
        return;
    m_dBadValue = value;
    InvalidateRect(m_pPlotArea->GetRect());
}

} // namespace Plotra
