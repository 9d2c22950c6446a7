#pragma once
// The program's MDI main window with the status indicators of a run: the
// ADCP input (panes 140 and 141) and the navigation input (142 and 143). It
// is placed from its stored placement (or the default) when it is created
// and stores its placement when it closes.

#include "options/WndState.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"

#include <string>

// What an indicator shows for a state: the colour box, the bitmap under it
// (navigation only, else 0) and the text pane's text.
struct StateIndicator {
    COLORREF colour = 0;
    UINT bitmapId = 0;
    std::string text;
};

// `buttonFace` is the system button-face colour that state 0 shows.
StateIndicator AdcpStateIndicator(int state, COLORREF buttonFace);
StateIndicator NavStateIndicator(int state, COLORREF buttonFace);

// Left, top, width and height of the main window when nothing is stored.
struct DefaultPlacement {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
};
// 800 x 600 centred in the work area, or the whole of a smaller side from its
// edge. Without a work area (null), the screen less 28 pixels of task bar.
DefaultPlacement ComputeDefaultPlacement(const RECT* workArea, int screenWidth, int screenHeight);

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void ActivateFrame(int cmdShow = -1) override;

    void GetDefaultPlacement(LONG& left, LONG& top, LONG& width, LONG& height) const;

    // The placement store; its file and section are set before LoadFrame.
    CWndStateFrame m_wndState;
    // Written by the notify window and by Stop; shown at the next idle pass.
    int m_nAdcpState = 0;
    int m_nNavState = 0;
    CStatusBar m_wndStatusBar;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;

private:
    void OnUpdateAdcpState(CCmdUI* ui);
    void OnUpdateAdcpStateText(CCmdUI* ui);
    void OnUpdateNavState(CCmdUI* ui);
    void OnUpdateNavStateText(CCmdUI* ui);

    // What the colour panes show now; repainted only when it changes.
    COLORREF m_crAdcpPane = 0;
    COLORREF m_crNavPane = 0;
    UINT m_nNavBitmap = 0;
};
