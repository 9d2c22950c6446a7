/*
 * Runs frame windows: creation, command routing, idle updates, docked bars and the MDI area.
 * LoadFrame builds the window in steps and adds it to g_frames, the list that IdleUpdateAllFrames
 * walks to reach the bars of the frames. Menu choices come back as WM_COMMAND to OnCommand, which
 * asks the route whether the command is enabled before OnCmdMsg runs it. Bars hold their frame as
 * a window handle while the frame holds plain pointers to them, so a bar has to detach before it
 * goes.
 */
#include "platform/ui/FrameWnd.h"

#include "platform/Registry.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowFrame.h"
#include "platform/ui/WndWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include <algorithm>

namespace {

// Frames enter through JoinIdleUpdates and leave in OnDestroy or the destructor, so the pointers
// here stay valid.
std::vector<CFrameWnd*> g_frames;

// Carries an update handler's answers over to one menu action.
class CMenuCmdUI final : public CCmdUI {
public:
    explicit CMenuCmdUI(QAction* action) : m_action(action) { m_pMenuItem = action; }

protected:
    void OnEnable(BOOL on) override { m_action->setEnabled(on != FALSE); }
    void OnSetCheck(int check) override
    {
        m_action->setCheckable(true);
        m_action->setChecked(check != 0);
    }
    void OnSetText(const std::string& text) override { m_action->setText(QString::fromStdString(text)); }
    // An item never checked keeps showing no box for one.
    void OnClearCheck() override { m_action->setChecked(false); }

private:
    QAction* m_action;
};

// Asks the route whether a command may run now.
class CTestCmdUI final : public CCmdUI {
public:
    bool m_bEnabled = true;

protected:
    void OnEnable(BOOL on) override { m_bEnabled = on != FALSE; }
};

} // namespace

CControlBar::~CControlBar()
{
    DetachFromFrame();
}

void CControlBar::AttachToFrame(CFrameWnd* frame)
{
    // Leaving the old frame first keeps a bar out of two frames' lists.
    DetachFromFrame();
    if (!frame)
        return;
    m_hFrame = frame->GetSafeHwnd();
    frame->AddControlBar(this);
}

void CControlBar::DetachFromFrame()
{
    // Looking the frame up by handle avoids a pointer to a frame that is gone; when no frame is
    // found there is no list to leave.
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hFrame)))
        frame->RemoveControlBar(this);
    m_hFrame = nullptr;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hFrame));
}

BOOL CControlBar::IsBarVisible() const
{
    return IsWindowVisible();
}

void CControlBar::ShowBar(BOOL show)
{
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CControlBar::OnDestroy()
{
    // Done while the frame can still be found, so that its idle updates and dock rows drop this
    // bar before its window goes.
    DetachFromFrame();
    CWnd::OnDestroy();
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Covers a frame deleted without OnDestroy having run; after OnDestroy both steps find nothing
    // to do.
    g_frames.erase(std::remove(g_frames.begin(), g_frames.end(), this), g_frames.end());
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent)
{
    // A frame that has a window is not loaded a second time, and Qt widgets may be made on the GUI
    // thread only.
    if (GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    CREATESTRUCT cs;
    cs.style = style;
    if (!PreCreateWindow(cs))
        return FALSE;
    m_dwStyle = cs.style;

    QWidget* owner = parent ? parent->GetWidget() : nullptr;
    auto* window = new CWndWidget<QMainWindow>(owner, owner ? Qt::Window : Qt::WindowFlags());
    AttachWidget(window);
    // Without a handle the attachment failed, so the widget is deleted here directly; later
    // failures go through DestroyWindow instead.
    if (!GetSafeHwnd()) {
        delete window;
        return FALSE;
    }
    // The rectangle counts only when both width and height are given. A default x or y then
    // becomes 0: x default, y 50, 800x600 gives a window at (0, 50).
    if (cs.cx != CW_USEDEFAULT && cs.cy != CW_USEDEFAULT) {
        const int x = cs.x == CW_USEDEFAULT ? 0 : cs.x;
        const int y = cs.y == CW_USEDEFAULT ? 0 : cs.y;
        SetWindowOuterRect(window, QRect(x, y, cs.cx, cs.cy));
    }
    if (!cs.lpszName.empty())
        window->setWindowTitle(QString::fromStdString(cs.lpszName));

    // Set before OnCreateClient, because the MDI frame's override reads it as the menu now shown.
    m_nIDResource = resourceId;
    // The order matters: the menu and client area exist by the time WM_CREATE arrives, so its
    // handler can use them. The first step that fails skips the rest.
    if (!LoadMenuBar(resourceId) || !OnCreateClient() ||
        SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Most frames have no keys of their own.
    InstallAccelerators(*this, resourceId);
    // Joined last, so idle updates do not reach a half-built frame.
    JoinIdleUpdates();
    return TRUE;
}

BOOL CFrameWnd::LoadMenuBar(UINT id)
{
    QMainWindow* window = GetMainWindow();
    if (!window)
        return FALSE;
    const HWND self = GetSafeHwnd();
    QMenuBar* bar = window->menuBar();
    // A missing resource leaves the current menu as it is.
    if (QMenuBar probe; !LoadMenuResource(id, &probe, {}, {}))
        return FALSE;
    // Later: a command of the old menu may be running.
    const QList<QMenu*> old = bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    bar->clear();
    for (QMenu* menu : old)
        menu->deleteLater();
    // Both callbacks hold the window handle and not the object, so a menu that outlives its frame
    // finds no frame instead of using a deleted one.
    return LoadMenuResource(
        id, bar, [self](UINT command) { ::SendMessage(self, WM_COMMAND, command, 0); },
        [self](QMenu* menu) {
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self)))
                frame->UpdateMenuItems(menu);
        });
}

void CFrameWnd::JoinIdleUpdates()
{
    // A second entry would update the frame's bars twice in one idle pass.
    if (std::find(g_frames.begin(), g_frames.end(), this) == g_frames.end())
        g_frames.push_back(this);
}

BOOL CFrameWnd::OnCreateClient()
{
    return TRUE;
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    if (QWidget* w = GetWidget()) {
        w->raise();
        w->activateWindow();
    }
}

QMainWindow* CFrameWnd::GetMainWindow() const
{
    // The cast is unchecked and relies on the attached widget being a QMainWindow, as the one
    // LoadFrame makes is.
    return static_cast<QMainWindow*>(GetWidget());
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    // The application is asked here and not in RouteCmdMsg, so a frame that tries a child's route
    // first still gets its own turn before the application.
    if (RouteCmdMsg(id, code, ui))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(id, code, ui);
    return FALSE;
}

BOOL CFrameWnd::RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    // The base is named explicitly: the virtual OnCmdMsg would call RouteCmdMsg again without end.
    return CCmdTarget::OnCmdMsg(id, code, ui);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    CTestCmdUI state;
    state.m_nID = id;
    // Menu items are refreshed only when their menu opens, so the state shown may be out of date;
    // the route is asked again at the moment of the command.
    state.DoUpdate(this, TRUE);
    if (!state.m_bEnabled)
        return TRUE;
    return OnCmdMsg(id, CmdCode::Command, nullptr);
}

void CFrameWnd::UpdateMenuItems(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        const UINT id = CommandIdOf(action);
        // An action with id 0 has no command to ask about.
        if (id == 0)
            continue;
        CMenuCmdUI ui(action);
        ui.m_nID = id;
        ui.DoUpdate(this, TRUE);
    }
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // A copy: an update handler may add or remove bars.
    const std::vector<CControlBar*> bars = m_bars;
    for (CControlBar* bar : bars) {
        // Checked against the live list, since an earlier handler may have removed and deleted
        // this bar after the copy was made.
        if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end())
            bar->OnUpdateCmdUI(this, TRUE);
    }
}

void CFrameWnd::IdleUpdateAllFrames()
{
    const std::vector<CFrameWnd*> frames = g_frames;
    for (CFrameWnd* frame : frames) {
        // As with bars, a frame destroyed by an earlier frame's handlers is still in the copy but
        // must not be called.
        if (std::find(g_frames.begin(), g_frames.end(), frame) != g_frames.end())
            frame->OnIdleUpdateCmdUI();
    }
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (bar && std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (bar && bar->GetSafeHwnd())
        bar->ShowBar(show);
}

namespace {

// Profile "Main" and bar 5 give the section "Main-Bar5".
std::string BarSection(const std::string& profile, UINT id)
{
    return profile + "-Bar" + std::to_string(id);
}

} // namespace

void CFrameWnd::SaveBarState(const std::string& profile) const
{
    for (const CControlBar* bar : m_bars) {
        // Id 0 would not tell bars apart in the store, and side 0 marks a bar that does not dock.
        if (bar->GetBarID() == 0 || bar->GetDockSide() == 0)
            continue;
        const std::string section = BarSection(profile, bar->GetBarID());
        WriteProfileInt(section, "Visible", bar->IsBarVisible() ? 1 : 0);
        WriteProfileInt(section, "DockSide", static_cast<int>(bar->GetDockSide()));
    }
}

void CFrameWnd::LoadBarState(const std::string& profile)
{
    // Copied so that the loop holds even if docking or showing a bar changes m_bars.
    const std::vector<CControlBar*> bars = m_bars;
    for (CControlBar* bar : bars) {
        if (bar->GetBarID() == 0 || bar->GetDockSide() == 0)
            continue;
        const std::string section = BarSection(profile, bar->GetBarID());
        // Tells a bar with no stored state from one stored as hidden, which is 0. Values other
        // than 0 and 1 leave the visibility alone.
        constexpr int missing = -1;
        const int visible = static_cast<int>(GetProfileInt(section, "Visible", missing));
        const auto side = static_cast<DWORD>(GetProfileInt(section, "DockSide", 0));
        // Exactly one side must be stored: 0x3000, left and top together, is ignored, as is the 0
        // of a missing entry. A bar already on its side keeps its place; one that moves gets a new
        // row there, since no rectangle is passed.
        if ((side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_RIGHT ||
             side == CBRS_ALIGN_BOTTOM) &&
            side != bar->GetDockSide())
            DockControlBar(bar, side);
        if (visible == 0 || visible == 1)
            bar->ShowBar(visible);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
    ForgetDocked(bar);
}

CFrameWnd::DockRows& CFrameWnd::RowsAt(DWORD side)
{
    switch (side) {
    case CBRS_ALIGN_BOTTOM:
        return m_dockRows[1];
    case CBRS_ALIGN_LEFT:
        return m_dockRows[2];
    case CBRS_ALIGN_RIGHT:
        return m_dockRows[3];
    default:
        // Top also takes any value that is not a single known side.
        return m_dockRows[0];
    }
}

void CFrameWnd::ForgetDocked(CControlBar* bar)
{
    for (DockRows& rows : m_dockRows) {
        for (auto& row : rows)
            row.erase(std::remove(row.begin(), row.end(), bar), row.end());
        // Empty rows are dropped because DockControlBar starts a new row by index, and a row
        // without a first bar would lose its break.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return row.empty(); }),
                   rows.end());
    }
}

void CFrameWnd::DockControlBar(CControlBar* bar, DWORD side, const RECT* rect)
{
    // A bar must have joined the frame through AddControlBar and have a window before it can dock.
    if (!bar || !bar->GetSafeHwnd() || std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        return;
    side &= CBRS_ALIGN_ANY;
    // After masking, no side or a mixture such as 0x3000 falls back to the bar's present side, and
    // to the top if it has none.
    if (side != CBRS_ALIGN_LEFT && side != CBRS_ALIGN_TOP && side != CBRS_ALIGN_RIGHT && side != CBRS_ALIGN_BOTTOM)
        side = bar->GetDockSide() ? bar->GetDockSide() : CBRS_ALIGN_TOP;
    // Where it goes, found before it leaves its own row.
    DockRows& rows = RowsAt(side);
    CControlBar* before = nullptr;
    if (rect) {
        const POINT corner{rect->left, rect->top};
        for (const auto& row : rows) {
            for (CControlBar* docked : row) {
                RECT r{};
                docked->GetWindowRect(&r);
                // Right and bottom edges are outside, so a corner at x = 100 misses a bar spanning
                // 0 to 100 and can belong to its neighbour. The moving bar itself does not count
                // as a target.
                if (docked != bar && corner.x >= r.left && corner.x < r.right && corner.y >= r.top &&
                    corner.y < r.bottom)
                    before = docked;
            }
        }
    }
    // A side the bar may not use leaves it where it was.
    if (!bar->AppendToDock(side, false))
        return;
    // The bar may come from another side or from this one. The reference rows survives the
    // erasing, but positions within it may shift, which is why before is searched for afresh
    // below.
    ForgetDocked(bar);
    if (before) {
        for (auto& row : rows) {
            auto at = std::find(row.begin(), row.end(), before);
            if (at != row.end()) {
                row.insert(at + 1, bar);
                break;
            }
        }
    } else {
        rows.push_back({bar});
    }
    // The side's bars again in their order: each goes to the end.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The flag asks for a new row at the first bar of each row but the first. Rows {A, B} and
        // {C} give A false, B false, C true.
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            rows[r][i]->AppendToDock(side, r > 0 && i == 0);
    }
}

void CFrameWnd::RecalcLayout()
{
    // From the outside in: a frame inside another window (an MDI child)
    // gets its size from the layouts around it.
    std::vector<QWidget*> chain;
    // Stops after the top-level window, which is itself part of the chain.
    for (QWidget* w = GetWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.push_back(w);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (QLayout* layout = (*it)->layout()) {
            // Activating a layout that counts as up to date does nothing, so it is marked stale
            // first.
            layout->invalidate();
            layout->activate();
        }
    }
    // A hidden client hears of its size only when shown: tell it now.
    QMainWindow* main = GetMainWindow();
    QWidget* central = main ? main->centralWidget() : nullptr;
    if (CWnd* client = central ? CWnd::FromWidget(central) : nullptr) {
        const QRect g = central->geometry();
        client->MoveWindow(g.x(), g.y(), g.width(), g.height(), FALSE);
    }
}

void CFrameWnd::OnDestroy()
{
    // Leaves the idle list and drops the bars first, so that no update reaches a frame whose
    // window is going.
    g_frames.erase(std::remove(g_frames.begin(), g_frames.end(), this), g_frames.end());
    m_bars.clear();
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // Not quit(): it asks every top-level window to close first, and a
        // window that only hides on close would keep the program running.
        QCoreApplication::exit(0);
    }
    CWnd::OnDestroy();
}

namespace {

// The class library's MDI cascade: from the top left, each frame a title
// bar's height below and right of the one under it, all of one size, so that
// the last one reaches the far corner of the area. The stagger takes at most
// a third of the area; more frames start again at the top left. Minimised
// frames stay where they are; the stacking order, the active frame on top,
// is kept.
void CascadeSubWindows(QMdiArea& area)
{
    QList<QMdiSubWindow*> frames;
    // Stacking order runs from the bottom up, so the topmost frame comes last and gets the largest
    // offset of its round.
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::StackingOrder)) {
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        frames.append(sub);
    }
    if (frames.isEmpty())
        return;
    const QSize room = area.viewport()->size();
    const QWidget* contents = frames.front()->widget();
    // The contents start below the title bar, so their top is the height to step by. The style's
    // figure stands in when that is not positive, and the minimum of 1 keeps the division below
    // from dividing by zero.
    int step = contents ? contents->y() : 0;
    if (step <= 0)
        step = frames.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.front());
    step = std::max(step, 1);
    // Ten frames in an 800x600 area with a step of 30: the smaller of 9 and 600 / 90 = 6 gives 6
    // staggers and frames of 620x420. The seventh sits at offset 180 and ends at 800x600; the
    // eighth is back at 0.
    const int staggers =
        std::min<int>(static_cast<int>(frames.size()) - 1, std::min(room.width(), room.height()) / (3 * step));
    const QSize size(room.width() - staggers * step, room.height() - staggers * step);
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const int offset = step * (i % (staggers + 1));
        frames[i]->setGeometry(QRect(QPoint(offset, offset), size));
    }
}

} // namespace

CMDIFrameWnd::CMDIFrameWnd()
{
    // The area is null before OnCreateClient and after Qt has deleted it, so both handlers test
    // for it.
    MapCommand(ID_WINDOW_CASCADE, [this] {
        if (QMdiArea* area = MDIGetArea())
            CascadeSubWindows(*area);
    });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] {
        if (QMdiArea* area = MDIGetArea())
            area->tileSubWindows();
    });
}

QMdiArea* CMDIFrameWnd::MDIGetArea() const
{
    return m_pMdiArea.data();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    QMdiArea* area = m_pMdiArea.data();
    if (!area)
        return nullptr;
    // Not activeSubWindow(): it is null while another window has the focus.
    QMdiSubWindow* sub = area->currentSubWindow();
    // Null too when the subwindow holds something other than an MDI child.
    return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub->widget())) : nullptr;
}

BOOL CMDIFrameWnd::RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    // A command that both the child and this frame handle runs in the child alone.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->RouteCmdMsg(id, code, ui))
        return TRUE;
    return CFrameWnd::RouteCmdMsg(id, code, ui);
}

void CMDIFrameWnd::OnUpdateFrameMenu()
{
    CMDIChildWnd* child = MDIGetActive();
    // A child without a menu resource of its own uses the frame's.
    const UINT menu = child && child->GetMenuResource() ? child->GetMenuResource() : m_nIDResource;
    if (menu == m_nShownMenu)
        return;
    // A child whose menu resource is missing shows the frame's own.
    if (LoadMenuBar(menu) || (menu != m_nIDResource && LoadMenuBar(m_nIDResource)))
        m_nShownMenu = menu;
}

BOOL CMDIFrameWnd::OnCreateClient()
{
    // LoadFrame has already loaded this menu, so the first activation that wants it does not
    // rebuild the bar.
    m_nShownMenu = m_nIDResource;
    m_pMdiArea = new QMdiArea(GetMainWindow());
    GetMainWindow()->setCentralWidget(m_pMdiArea);
    const HWND self = GetSafeHwnd();
    // With the area as context the connection ends when the area does, and the handle lookup
    // covers a signal that arrives after the frame object has gone.
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, m_pMdiArea, [self](QMdiSubWindow*) {
        if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(self)))
            frame->OnUpdateFrameMenu();
    });
    return TRUE;
}

void CMDIFrameWnd::OnClose()
{
    // Asked before anything closes, so a refusal leaves every document and the window open.
    if (!SaveAllModified())
        return;
    CloseAllDocuments(FALSE);
    CFrameWnd::OnClose();
}

void CMDIFrameWnd::OnDestroy()
{
    // Covers a window destroyed without OnClose, and comes before the base class, which may end
    // the event loop.
    CloseAllDocuments(FALSE);
    CFrameWnd::OnDestroy();
}
