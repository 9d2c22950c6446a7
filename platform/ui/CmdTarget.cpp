#include "platform/ui/CmdTarget.h"

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return;
    m_bEnableChanged = false;
    const BOOL updated = target->OnCmdMsg(m_nID, CmdCode::UpdateUI, this);
    if (!disableIfNoHandler || m_bEnableChanged)
        return;
    // Items are shared (frames of one menu): nothing may stay as another
    // target left it.
    const BOOL handled = target->OnCmdMsg(m_nID, CmdCode::Probe, nullptr);
    Enable(handled);
    if (!updated && !handled)
        OnClearCheck();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui)
{
    switch (code) {
    case CmdCode::Command:
        if (auto it = m_commands.find(id); it != m_commands.end()) {
            // A copy, so that a handler may remap its own id while it runs.
            CommandHandler handler = it->second;
            handler();
            return TRUE;
        }
        return FALSE;
    case CmdCode::Probe:
        return m_commands.count(id) ? TRUE : FALSE;
    case CmdCode::UpdateUI:
        if (!ui)
            return FALSE;
        if (auto it = m_updates.find(id); it != m_updates.end()) {
            it->second(ui);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

void CCmdTarget::MapCommand(UINT id, CommandHandler handler)
{
    m_commands[id] = std::move(handler);
}

void CCmdTarget::MapUpdate(UINT id, UpdateHandler handler)
{
    m_updates[id] = std::move(handler);
}
