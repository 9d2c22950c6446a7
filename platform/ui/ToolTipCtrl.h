#pragma once
// A tooltip control. Its tools are rectangles of windows, each with a text
// that can change while the mouse moves (when the mouse is inside the tool,
// the tip shows the new text at once, next to the mouse), or controls of a
// window (dialog bars), each with a text from the string table (the part
// after the last '\n' when the string also holds a status-bar prompt) that
// Qt shows while the control is hovered and the control is active.

#include "platform/ui/Wnd.h"

#include <QPointer>

#include <string>
#include <vector>

constexpr DWORD TTS_ALWAYSTIP = 0x01;

class CToolTipCtrl : public CWnd {
public:
    // A hidden window of `owner`'s; FALSE when it cannot be made.
    BOOL Create(CWnd* owner, DWORD style = 0);

    // --- Rectangles of windows ---
    // FALSE for a window without a widget or a tool id in use.
    BOOL AddTool(CWnd* wnd, const std::string& text, const RECT* rect, UINT id);
    void SetToolRect(CWnd* wnd, UINT id, const RECT& rect);
    void UpdateTipText(const std::string& text, CWnd* wnd, UINT id);
    std::string GetText(CWnd* wnd, UINT id) const;
    RECT GetToolRect(CWnd* wnd, UINT id) const;

    // --- Controls ---
    // FALSE before Create, without a control, or when the string does not
    // exist.
    BOOL AddTool(QWidget* control, UINT textId);
    BOOL AddTool(QWidget* control, const std::string& text);
    // The controls' tips show only while active (from Create on).
    void Activate(BOOL active);
    // The tip of a control; empty when it has none.
    std::string GetToolText(const QWidget* control) const;

    // The tip part of a string-table text.
    static std::string TipOf(const std::string& text);

private:
    struct Tool {
        HWND hwnd;
        UINT id;
        RECT rect;
        std::string text;
    };
    Tool* Find(CWnd* wnd, UINT id);
    const Tool* Find(CWnd* wnd, UINT id) const;

    struct ControlTool {
        QPointer<QWidget> control;
        std::string text;
    };
    void Apply(ControlTool& tool) const;

    std::vector<Tool> m_tools;
    std::vector<ControlTool> m_controls;
    BOOL m_bActive = TRUE;
};
