#include "platform/ui/ToolTipCtrl.h"

#include "platform/StringTable.h"

#include <QWidget>

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

std::string CToolTipCtrl::TipOf(const std::string& text)
{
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
    if (!m_bCreated || !control)
        return FALSE;
    for (Tool& tool : m_tools) {
        if (tool.control == control) {
            tool.text = text;
            Apply(tool);
            return TRUE;
        }
    }
    m_tools.push_back({control, text});
    Apply(m_tools.back());
    return TRUE;
}

void CToolTipCtrl::Apply(Tool& tool) const
{
    if (tool.control)
        tool.control->setToolTip(m_bActive ? QString::fromStdString(tool.text) : QString());
}

void CToolTipCtrl::Activate(BOOL active)
{
    m_bActive = active;
    for (Tool& tool : m_tools)
        Apply(tool);
}

std::string CToolTipCtrl::GetToolText(const QWidget* control) const
{
    for (const Tool& tool : m_tools) {
        if (tool.control == control)
            return tool.text;
    }
    return {};
}
