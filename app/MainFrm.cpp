/*
 * Runs the main window's frame: its placement on the screen and the status bar panes for the ADCP
 * and navigation inputs. Before creation a centred default is computed, offered to the stored
 * window state and clamped to the work area; closing stores the placement again. Each input's
 * state number is translated into a colour and a text by one function, which both of its panes
 * use. The update handlers compare the result with the cached colours and bitmap, and the pane
 * drawers paint from that cache.
 */
#include "app/MainFrm.h"

#include "app/OstrelApp.h"
#include "app/Resource.h"
#include "platform/StringTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Desktop.h"

#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPainter>
#include <QPen>
#include <QShortcut>

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
const char* const kBugAlert = "BUG ALERT!";

const UINT kIndicators[] = {
    ID_SEPARATOR, ID_INDICATOR_ADCP_STATE, ID_INDICATOR_ADCP_TEXT, ID_INDICATOR_NAV_STATE, ID_INDICATOR_NAV_TEXT,
};

// Any colour other than green or yellow gives the red bitmap, and that includes the button face
// used for a closed input.
UINT BitmapForColour(COLORREF colour)
{
    if (colour == kGreen)
        return IDB_STATUS_GREEN;
    if (colour == kYellow)
        return IDB_STATUS_YELLOW;
    return IDB_STATUS_RED;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A box over the whole pane, outlined with the default one-pixel black pen.
void DrawStateBox(QPainter& painter, const QRect& rect, COLORREF colour)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToQColor(colour));
    // With a one-pixel pen Qt draws a rectangle one pixel wider and higher than its size. A pane
    // of 20 by 10 is therefore drawn as 19 by 9, which keeps the right and bottom edges inside it.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

// Translates a state from 0 to 7 into the pane's colour and text. The closed state takes the
// button face, so its box blends into the bar. Any other number shows the alert text in red. The
// bitmap id stays 0, as the ADCP pane draws only a box.
StateIndicator AdcpStateIndicator(int state, COLORREF buttonFace)
{
    switch (state) {
    case 0:
        return {buttonFace, 0, LoadStringText(IDS_ADCP_IO_CLOSED)};
    case 1:
        return {kYellow, 0, LoadStringText(IDS_ADCP_DISABLED)};
    case 2:
        return {kYellow, 0, LoadStringText(IDS_ADCP_SIM_MODE)};
    case 3:
        return {kGreen, 0, LoadStringText(IDS_ADCP_GOOD)};
    case 4:
        return {kGreen, 0, LoadStringText(IDS_ADCP_FILE_EOF)};
    case 5:
        return {kRed, 0, LoadStringText(IDS_ADCP_NO_RESP)};
    case 6:
        return {kRed, 0, LoadStringText(IDS_ADCP_IO_ERR)};
    case 7:
        return {kRed, 0, LoadStringText(IDS_ADCP_CMD_ERR)};
    default:
        return {kRed, 0, kBugAlert};
    }
}

// Like the ADCP version, but it knows only states 0 to 6, so 7 already gives the alert text. The
// bitmap is chosen from the colour at the end, which is why the cases break instead of returning.
StateIndicator NavStateIndicator(int state, COLORREF buttonFace)
{
    StateIndicator ind;
    switch (state) {
    case 0:
        ind = {buttonFace, 0, LoadStringText(IDS_NAV_IO_CLOSED)};
        break;
    case 1:
        ind = {kYellow, 0, LoadStringText(IDS_NAV_DISABLED)};
        break;
    case 2:
        ind = {kYellow, 0, LoadStringText(IDS_NAV_SIM_MODE)};
        break;
    case 3:
        ind = {kGreen, 0, LoadStringText(IDS_NAV_GOOD)};
        break;
    case 4:
        ind = {kGreen, 0, LoadStringText(IDS_NAV_FILE_EOF)};
        break;
    case 5:
        ind = {kRed, 0, LoadStringText(IDS_NAV_NO_RESP)};
        break;
    case 6:
        ind = {kRed, 0, LoadStringText(IDS_NAV_IO_ERR)};
        break;
    default:
        ind = {kRed, 0, kBugAlert};
        break;
    }
    ind.bitmapId = BitmapForColour(ind.colour);
    return ind;
}

// Centres a window of at most 800 by 600 in the work area, or on the screen when no work area is
// given. A work area of 1920 by 1040 at the origin gives left 960 - 400 = 560 and top 520 - 300 =
// 220.
DefaultPlacement ComputeDefaultPlacement(const RECT* workArea, int screenWidth, int screenHeight)
{
    DefaultPlacement p;
    if (workArea) {
        p.left = workArea->left;
        p.top = workArea->top;
        p.width = workArea->right - workArea->left;
        p.height = workArea->bottom - workArea->top;
    } else {
        p.width = screenWidth;
        p.height = screenHeight - 28;
    }
    // Each direction is limited separately: an area 700 wide and 900 high keeps its full width but
    // is cut to 600 in height. The offset is added to the area's own left edge, so an area that
    // does not start at 0 is handled too.
    if (p.width >= 800) {
        p.left += p.width / 2 - 400;
        p.width = 800;
    }
    if (p.height >= 600) {
        p.top += p.height / 2 - 300;
        p.height = 600;
    }
    return p;
}

CMainFrame::CMainFrame()
{
    MapUpdate(ID_INDICATOR_ADCP_STATE, [this](CCmdUI* ui) { OnUpdateAdcpState(ui); });
    MapUpdate(ID_INDICATOR_ADCP_TEXT, [this](CCmdUI* ui) { OnUpdateAdcpStateText(ui); });
    MapUpdate(ID_INDICATOR_NAV_STATE, [this](CCmdUI* ui) { OnUpdateNavState(ui); });
    MapUpdate(ID_INDICATOR_NAV_TEXT, [this](CCmdUI* ui) { OnUpdateNavStateText(ui); });
    // Greyed while the main frame routes them: no document, no bars to show.
    for (UINT id : {ID_FILE_PRINT_SETUP, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_PROCESSING_BAR})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::GetDefaultPlacement(LONG& left, LONG& top, LONG& width, LONG& height) const
{
    RECT work;
    const bool haveWork = GetWorkArea(&work);
    const DefaultPlacement p = ComputeDefaultPlacement(haveWork ? &work : nullptr, GetSystemMetrics(SM_CXSCREEN),
                                                       GetSystemMetrics(SM_CYSCREEN));
    left = p.left;
    top = p.top;
    width = p.width;
    height = p.height;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The record starts with the computed default as a normal, unminimised placement, so that is
    // what remains if Load leaves it unchanged.
    LONG left, top, width, height;
    GetDefaultPlacement(left, top, width, height);
    WINDOW_STATE_FRAME record;
    record.placement.length = sizeof(WINDOWPLACEMENT);
    record.placement.showCmd = SW_SHOWNORMAL;
    record.placement.rcNormalPosition = RECT{left, top, left + width, top + height};
    m_wndState.SetCached(record);
    m_wndState.Load(record);

    // A damaged or foreign file must not hide the window or shrink it away.
    RECT work{};
    GetWorkArea(&work);
    const RECT rc = ClampPlacementToWorkArea(record.placement.rcNormalPosition, work);
    cs.x = rc.left;
    cs.y = rc.top;
    // The placement holds corners while the creation data wants a position and a size. The
    // application receives the same clamped rectangle.
    cs.cx = rc.right - rc.left;
    cs.cy = rc.bottom - rc.top;
    if (COstrelApp* app = GetOstrelApp())
        app->m_rcMainWnd = MainWndRect{cs.x, cs.y, cs.cx, cs.cy};
    // The title stays the product name that the application sets.
    cs.style &= ~FWS_ADDTOTITLE;
    return TRUE;
}

void CMainFrame::ActivateFrame(int cmdShow)
{
    CMDIFrameWnd::ActivateFrame(cmdShow);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    // A result of -1 makes the creation of the window fail, here and when the status bar cannot be
    // built.
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDC_MAIN_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The cache is filled before the drawers are installed, so the first paint already matches the
    // current states and the first update finds no difference.
    m_crAdcpPane = AdcpStateIndicator(m_nAdcpState, face).colour;
    const StateIndicator nav = NavStateIndicator(m_nNavState, face);
    m_crNavPane = nav.colour;
    m_nNavBitmap = nav.bitmapId;
    // The drawer reads the cached colour each time it paints. A state change therefore needs only
    // a new cache value and an invalidated pane, not a new drawer.
    m_wndStatusBar.SetPaneDrawer(m_wndStatusBar.CommandToIndex(ID_INDICATOR_ADCP_STATE),
                                 [this](QPainter& painter, const QRect& rect) {
                                     DrawStateBox(painter, rect, m_crAdcpPane);
                                 });
    // The bitmap goes under the box, which covers it.
    m_wndStatusBar.SetPaneDrawer(m_wndStatusBar.CommandToIndex(ID_INDICATOR_NAV_STATE),
                                 [this](QPainter& painter, const QRect& rect) {
                                     painter.drawPixmap(rect.topLeft(), LoadBitmapResource(m_nNavBitmap));
                                     DrawStateBox(painter, rect, m_crNavPane);
                                 });
    if (QMainWindow* window = GetMainWindow()) {
        window->setWindowIcon(QIcon(LoadBitmapResource(IDR_MAINFRAME)));
        // The help key, wherever the focus is in the main window.
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
        // F1 is sent as an ordinary command, so it takes the same route as the Help menu item with
        // that id.
        const HWND self = GetSafeHwnd();
        QObject::connect(help, &QShortcut::activated, window, [self] { ::SendMessage(self, WM_COMMAND, ID_HELP, 0); });
    }
    return 0;
}

void CMainFrame::OnClose()
{
    // Stored even when a document then refuses to close.
    WINDOW_STATE_FRAME record;
    // The placement must be read before the base class handles the close, which may destroy the
    // window.
    GetWindowPlacement(&record.placement);
    record.bMinimized = IsIconic() ? TRUE : FALSE;
    record.bMaximized = IsZoomed() ? TRUE : FALSE;
    m_wndState.Save(record);
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnUpdateAdcpState(CCmdUI* ui)
{
    // The pane carries no text, since its drawer fills it with the coloured box.
    ui->SetText(std::string());
    const COLORREF colour = AdcpStateIndicator(m_nAdcpState, GetSysColor(COLOR_BTNFACE)).colour;
    // Update handlers run again and again, so the pane is repainted only when its colour differs.
    // Going from state 3 to 4 stays green and repaints nothing here, while the text pane changes.
    if (colour != m_crAdcpPane) {
        m_crAdcpPane = colour;
        m_wndStatusBar.InvalidatePane(ui->m_nIndex);
    }
}

void CMainFrame::OnUpdateAdcpStateText(CCmdUI* ui)
{
    // The text comes from the same state and function as the colour, so the two panes agree.
    ui->SetText(AdcpStateIndicator(m_nAdcpState, GetSysColor(COLOR_BTNFACE)).text);
}

void CMainFrame::OnUpdateNavState(CCmdUI* ui)
{
    ui->SetText(std::string());
    const StateIndicator nav = NavStateIndicator(m_nNavState, GetSysColor(COLOR_BTNFACE));
    // Both cached values are compared because the drawer uses both; they are stored before the
    // pane is invalidated, so the repaint sees the new ones.
    if (nav.colour != m_crNavPane || nav.bitmapId != m_nNavBitmap) {
        m_crNavPane = nav.colour;
        m_nNavBitmap = nav.bitmapId;
        m_wndStatusBar.InvalidatePane(ui->m_nIndex);
    }
}

void CMainFrame::OnUpdateNavStateText(CCmdUI* ui)
{
    ui->SetText(NavStateIndicator(m_nNavState, GetSysColor(COLOR_BTNFACE)).text);
}
