/*
 * Keeps two separate lists of tools. Rectangles of windows are found by window handle and id, and
 * UpdateTipText shows or hides their tips itself through QToolTip. Controls are found by widget
 * pointer, and Apply hands their text to Qt, which does the showing. Tools can be added only after
 * Create, and Activate affects the controls alone.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/StringTable.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

BOOL CToolTipCtrl::Create(CWnd*, DWORD)
{
    return CreateHidden();
}

CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* wnd, UINT id)
{
    for (Tool& t : m_tools)
        if (wnd && t.hwnd == wnd->GetSafeHwnd() && t.id == id)
            return &t;
    return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* wnd, UINT id) const
{
    return const_cast<CToolTipCtrl*>(this)->Find(wnd, id);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const std::string& text, const RECT* rect, UINT id)
{
    if (!GetSafeHwnd() || !wnd || !wnd->GetWidget() || Find(wnd, id))
        return FALSE;
    // Without a rectangle the tool gets an empty one, which contains no point, so its tip cannot
    // show until SetToolRect.
    m_tools.push_back(Tool{wnd->GetSafeHwnd(), id, rect ? *rect : RECT{}, text});
    return TRUE;
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT id, const RECT& rect)
{
    if (Tool* t = Find(wnd, id))
        t->rect = rect;
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* wnd, UINT id)
{
    Tool* t = Find(wnd, id);
    if (!t)
        return;
    // Stored before the visibility check, so GetText returns the new text even for a hidden
    // window.
    t->text = text;
    QWidget* widget = wnd->GetWidget();
    if (!widget || !widget->isVisible())
        return;
    const QPoint at = widget->mapFromGlobal(QCursor::pos());
    // The right and bottom edges lie outside: left 10 and right 30 give a width of 20, covering x
    // from 10 to 29.
    const QRect area(t->rect.left, t->rect.top, t->rect.right - t->rect.left, t->rect.bottom - t->rect.top);
    if (area.contains(at) && !text.empty())
        QToolTip::showText(QCursor::pos(), QString::fromStdString(text), widget, area);
    else
        QToolTip::hideText();
}

std::string CToolTipCtrl::GetText(CWnd* wnd, UINT id) const
{
    const Tool* t = Find(wnd, id);
    return t ? t->text : std::string();
}

RECT CToolTipCtrl::GetToolRect(CWnd* wnd, UINT id) const
{
    const Tool* t = Find(wnd, id);
    return t ? t->rect : RECT{};
}

std::string CToolTipCtrl::TipOf(const std::string& text)
{
    // "Save the document\nSave" gives "Save"; a text without a newline is returned whole.
    const auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

BOOL CToolTipCtrl::AddTool(QWidget* control, UINT textId)
{
    std::string text;
    if (!control || !LoadString(textId, text))
        return FALSE;
    return AddTool(control, TipOf(text));
}

BOOL CToolTipCtrl::AddTool(QWidget* control, const std::string& text)
{
    if (!GetSafeHwnd() || !control)
        return FALSE;
    for (ControlTool& tool : m_controls) {
        // Adding a control again replaces its text. Entries of destroyed controls have become null
        // and cannot match.
        if (tool.control == control) {
            tool.text = text;
            Apply(tool);
            return TRUE;
        }
    }
    m_controls.push_back({control, text});
    Apply(m_controls.back());
    return TRUE;
}

void CToolTipCtrl::Apply(ControlTool& tool) const
{
    // Inactive controls get an empty Qt tip, while the text stays in the tool for the next
    // activation.
    if (tool.control)
        tool.control->setToolTip(m_bActive ? QString::fromStdString(tool.text) : QString());
}

void CToolTipCtrl::Activate(BOOL active)
{
    m_bActive = active;
    for (ControlTool& tool : m_controls)
        Apply(tool);
}

std::string CToolTipCtrl::GetToolText(const QWidget* control) const
{
    for (const ControlTool& tool : m_controls) {
        if (tool.control == control)
            return tool.text;
    }
    return {};
}
