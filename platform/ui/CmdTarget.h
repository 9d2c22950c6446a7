#pragma once
// Command routing. Menu commands and status-bar panes carry command ids; a
// command target maps ids to command handlers and to update handlers that
// enable, check or label the menu item or pane before it is shown. Frames
// route an id on to further targets (the application) when they do not
// handle it themselves.

#include "platform/Types.h"

#include <functional>
#include <string>
#include <unordered_map>

class CWnd;
class CCmdTarget;
class QAction;

enum class CmdCode {
    Command,  // run the command handler
    UpdateUI, // run the update handler with the CCmdUI given
    Probe,    // only report whether a command handler exists
};

// The user-interface item of one command id while its update handler runs.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    void Enable(BOOL on = TRUE)
    {
        m_bEnableChanged = true;
        OnEnable(on);
    }
    void SetCheck(int check = 1) { OnSetCheck(check); }
    void SetText(const std::string& text) { OnSetText(text); }

    // Runs the update handler found on the route of `target`. If
    // `disableIfNoHandler` is set and no update handler enabled or disabled
    // the item, it is enabled exactly when the route has a command handler;
    // with neither handler it is also unchecked.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    int m_nIndex = 0;
    // The bar that owns the item (status-bar panes), else null.
    CWnd* m_pOther = nullptr;
    // The menu item being updated, else null.
    QAction* m_pMenuItem = nullptr;
    bool m_bEnableChanged = false;

protected:
    // What the item does with each request; a plain CCmdUI only records.
    virtual void OnEnable(BOOL) {}
    virtual void OnSetCheck(int) {}
    virtual void OnSetText(const std::string&) {}
    // No check mark on an item nothing serves; an item that never had one
    // may stay as it is.
    virtual void OnClearCheck() { OnSetCheck(0); }
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Handles `id` for `code` with this target's own maps; TRUE when handled.
    // Derived targets extend the route.
    virtual BOOL OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui);

protected:
    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    void MapCommand(UINT id, CommandHandler handler);
    void MapUpdate(UINT id, UpdateHandler handler);

private:
    std::unordered_map<UINT, CommandHandler> m_commands;
    std::unordered_map<UINT, UpdateHandler> m_updates;
};
