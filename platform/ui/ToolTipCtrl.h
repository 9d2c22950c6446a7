#pragma once
// Tooltips of a window's controls: each control gets its text from the
// string table (the part after the last '\n' when the string also holds a
// status-bar prompt), shown by Qt while the control is hovered and the
// tooltips are active.

#include "platform/ui/Wnd.h"

#include <QPointer>

#include <string>
#include <vector>

class CToolTipCtrl {
public:
    CToolTipCtrl();
    ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    // For the controls of `parent`; inactive until Activate. FALSE when
    // `parent` has no window.
    BOOL Create(CWnd* parent);
    BOOL IsCreated() const { return m_bCreated; }

    // FALSE when there is no control or the string does not exist.
    BOOL AddTool(QWidget* control, UINT textId);
    BOOL AddTool(QWidget* control, const std::string& text);
    void Activate(BOOL active);
    BOOL IsActive() const { return m_bActive; }
    // The tip of a control; empty when it has none.
    std::string GetToolText(const QWidget* control) const;
    // Qt follows the mouse itself: nothing is relayed.
    void RelayEvent(const void*) {}

    // The tip part of a string-table text.
    static std::string TipOf(const std::string& text);

private:
    struct Tool {
        QPointer<QWidget> control;
        std::string text;
    };
    void Apply(Tool& tool) const;

    bool m_bCreated = false;
    BOOL m_bActive = FALSE;
    std::vector<Tool> m_tools;
};
