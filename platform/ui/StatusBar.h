#pragma once
// The frame's status bar: a message pane (ID_SEPARATOR) that stretches and
// shows the idle text or a menu item's tip, then indicator panes, each as
// wide as the string resource of its id. A pane's update handler (routed
// through the frame at idle time) sets its text, or it is drawn by the
// owner's drawer.

#include "platform/ui/FrameWnd.h"
#include "platform/ui/StdIds.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QRect;
class QStatusBar;

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;

    // Becomes the status bar of frame `parent`.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // FALSE when an indicator's id has no string resource to size it.
    BOOL SetIndicators(const UINT* ids, int count);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    BOOL SetPaneText(int index, const std::string& text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;

    // Draws the pane in place of its text; `rect` is the whole pane.
    using PaneDrawer = std::function<void(QPainter& painter, const QRect& rect)>;
    void SetPaneDrawer(int index, PaneDrawer drawer);
    void InvalidatePane(int index);
    QWidget* GetPaneWidget(int index) const;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The pane's text shows only while it is enabled.
    void EnablePane(int index, BOOL enable);

private:
    class Pane;
    struct PaneInfo {
        UINT id = 0;
        QPointer<Pane> widget;
    };
    QStatusBar* Bar() const;
    Pane* PaneAt(int index) const;

    std::vector<PaneInfo> m_panes;
};
