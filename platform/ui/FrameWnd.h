#pragma once
// Frame windows: a QMainWindow with the menu bar of a menu resource and the
// control bars (the status bar) whose panes are updated at idle time. The
// MDI frame holds its child frames in a QMdiArea.

#include "platform/ui/Wnd.h"

#include <QPointer>

#include <array>
#include <string>
#include <vector>

class QMainWindow;
class QMdiArea;
class QMenu;
class CFrameWnd;

// The frame's title shows the active document's name after its own.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
// The sides of a frame where a bar may dock, and where it starts.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

// A bar docked in a frame whose items are updated at idle time.
class CControlBar : public CWnd {
public:
    ~CControlBar() override;
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

    // Shown, and on which side of its frame (a CBRS_ALIGN_ value; 0 for a
    // bar that does not dock). The frame keeps both in its bar state.
    virtual BOOL IsBarVisible() const;
    virtual void ShowBar(BOOL show);
    virtual DWORD GetDockSide() const { return 0; }
    virtual void SetDockSide(DWORD) {}
    // Puts the bar at the end of the last row of bars at `side`, or of a
    // new row after them; false when the bar may not dock there.
    virtual bool AppendToDock(DWORD, bool) { return false; }
    // The id that names the bar in its frame and in the stored bar state.
    UINT GetBarID() const { return m_nBarID; }

protected:
    // Joins the frame's idle updates.
    void AttachToFrame(CFrameWnd* frame);
    void OnDestroy() override;

    CFrameWnd* GetDockingFrame() const;

    UINT m_nBarID = 0;

private:
    void DetachFromFrame();
    HWND m_hFrame = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window: PreCreateWindow, the QMainWindow at the rectangle it
    // chose (the outer one, frame and title bar included; CW_USEDEFAULT
    // leaves the size to Qt), the menu bar of menu resource `resourceId`,
    // OnCreateClient and WM_CREATE (OnCreate, with the creation structure).
    // Hidden until shown. FALSE when the menu is missing or OnCreate
    // returns -1.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void ActivateFrame(int cmdShow = -1);

    // The frame's part of the route (RouteCmdMsg), then the application's.
    BOOL OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;
    // The route up to the frame itself, without the application: the base
    // has only its own handlers; MDI frames put their children first.
    virtual BOOL RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui);

    // The update handlers of the frame's bars.
    virtual void OnIdleUpdateCmdUI();
    static void IdleUpdateAllFrames();
    // The update handlers of a menu's items; runs when the menu opens.
    void UpdateMenuItems(QMenu* menu);

    QMainWindow* GetMainWindow() const;
    DWORD GetStyle() const { return m_dwStyle; }
    // The menu resource the frame was loaded with.
    UINT GetMenuResource() const { return m_nIDResource; }

    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);

    // The sides where the frame lets bars dock (CBRS_ALIGN_ flags).
    void EnableDocking(DWORD sides) { m_dwDockSides = sides; }
    DWORD GetDockSides() const { return m_dwDockSides; }
    // Shows or hides a bar of this frame; `delay` changes nothing here.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // Docks a bar of this frame at `side` (a CBRS_ALIGN_ value; the bar's
    // own side when 0): in the row of the bar docked there whose window
    // rectangle holds the top-left corner of `rect`, right after it, and
    // otherwise in a new row after that side's rows.
    void DockControlBar(CControlBar* bar, DWORD side = 0, const RECT* rect = nullptr);
    // Lays out the bars and the client area now, so that window rectangles
    // are known before the frame is first shown.
    void RecalcLayout();
    // The visibility and side of every docking bar, in the profile's
    // sections of the registry store ("<profile>-Bar<id>"). A bar the store
    // has nothing for stays as it is.
    void SaveBarState(const std::string& profile) const;
    void LoadBarState(const std::string& profile);

protected:
    virtual BOOL OnCreateClient();
    // A command whose item is disabled is not run.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The main window's destruction ends the event loop.
    void OnDestroy() override;

    // Replaces the items of the window's menu bar with menu resource `id`;
    // chosen items come back to this frame as WM_COMMAND.
    BOOL LoadMenuBar(UINT id);
    // Joins the frames whose bars are updated at idle time.
    void JoinIdleUpdates();

    DWORD m_dwStyle = 0;
    UINT m_nIDResource = 0;

private:
    using DockRows = std::vector<std::vector<CControlBar*>>;
    // The rows of docked bars at a side, as DockControlBar laid them.
    DockRows& RowsAt(DWORD side);
    void ForgetDocked(CControlBar* bar);

    std::vector<CControlBar*> m_bars;
    DWORD m_dwDockSides = 0;
    // Top, bottom, left, right.
    std::array<DockRows, 4> m_dockRows;
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    // Window > Cascade and Window > Tile arrange the child frames.
    CMDIFrameWnd();

    QMdiArea* MDIGetArea() const;
    // The child frame that is active (or was last, while another program has
    // the focus); null when there is none.
    CMDIChildWnd* MDIGetActive() const;

    // The active child's route, then this frame's own handlers.
    BOOL RouteCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;
    // Shows the menu of the active child, or the frame's own without one.
    void OnUpdateFrameMenu();

protected:
    BOOL OnCreateClient() override;
    // The documents close before the windows that show them.
    void OnClose() override;
    void OnDestroy() override;

private:
    QPointer<QMdiArea> m_pMdiArea;
    UINT m_nShownMenu = 0;
};
