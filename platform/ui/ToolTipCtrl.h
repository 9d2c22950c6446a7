#pragma once
// A tooltip control: tools are rectangles of windows, each with a text. The
// text can change while the mouse moves; when the mouse is inside the tool,
// the tip shows the new text at once, next to the mouse.

#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

constexpr DWORD TTS_ALWAYSTIP = 0x01;

class CToolTipCtrl : public CWnd {
public:
    // A hidden window of `owner`'s; FALSE when it cannot be made.
    BOOL Create(CWnd* owner, DWORD style = 0);
    // FALSE for a window without a widget or a tool id in use.
    BOOL AddTool(CWnd* wnd, const std::string& text, const RECT* rect, UINT id);
    void SetToolRect(CWnd* wnd, UINT id, const RECT& rect);
    void UpdateTipText(const std::string& text, CWnd* wnd, UINT id);
    std::string GetText(CWnd* wnd, UINT id) const;
    RECT GetToolRect(CWnd* wnd, UINT id) const;

private:
    struct Tool {
        HWND hwnd;
        UINT id;
        RECT rect;
        std::string text;
    };
    Tool* Find(CWnd* wnd, UINT id);
    const Tool* Find(CWnd* wnd, UINT id) const;

    std::vector<Tool> m_tools;
};
