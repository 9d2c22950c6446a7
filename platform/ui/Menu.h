#pragma once
// Menus from the menu resources of the current module (the program's in
// res/menus/). Every item carries its command id; the frame that owns the
// menu bar routes the commands and runs the items' update handlers when a
// menu opens.

#include "platform/ModuleState.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

class CWnd;
class QAction;
class QMenu;
class QMenuBar;

enum class MenuEntryKind { Popup, EndPopup, Item, Separator };

// One line of a menu table (platform/ui/MenuLayout.h).
struct MenuEntry {
    UINT menuId;
    MenuEntryKind kind;
    UINT commandId;
    const char* text;
};

// Adds the menus of `entries` (a static table that outlives its use) to
// `module`. A menu id the module already has keeps its first menu; false
// when any clashed (each clash is kept as a start error of the module).
bool RegisterMenuResources(AFX_MODULE_STATE* module, std::span<const MenuEntry> entries);

// Fills `bar` with menu resource `id`. A chosen item calls `onCommand` with
// its id; a popup calls `onAboutToShow` just before it opens. FALSE (and the
// bar untouched) when the resource does not exist.
BOOL LoadMenuResource(UINT id, QMenuBar* bar, const std::function<void(UINT)>& onCommand,
                      const std::function<void(QMenu*)>& onAboutToShow);

// The command id of a menu item; 0 for separators and popups.
UINT CommandIdOf(const QAction* action);

// Items may be chosen with either mouse button.
constexpr UINT TPM_RIGHTBUTTON = 0x0002;

// How ModifyMenu and RemoveMenu find their item: by its command id, or by
// its index in the popup. A modified item is a text item.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;

// A menu resource whose popups open as context menus:
//     CMenu menu;
//     if (menu.LoadMenu(id))
//         menu.GetSubMenu(index)->TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);
class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Menu resource `id` as LoadMenuResource finds it; FALSE when there is
    // none or a menu is loaded already.
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    // The popup at `index` of a loaded menu; null when there is none. It
    // belongs to this menu.
    CMenu* GetSubMenu(int index);
    int GetMenuItemCount() const;
    // The item at `position` (an id or an index, see MF_BYCOMMAND) gets the
    // command `newId` and the text `text`; FALSE when there is no such item.
    BOOL ModifyMenu(UINT position, UINT flags, UINT newId, const char* text);
    // Takes the item out of the popup; FALSE when there is no such item.
    BOOL RemoveMenu(UINT position, UINT flags);

    // Opens the popup at (x, y) in screen coordinates and returns once it
    // has closed; FALSE when it cannot open. A chosen item's command is
    // posted to `owner` as WM_COMMAND, so that it runs through the
    // window's command route after this returns.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

    QMenu* GetQMenu() const { return m_popup; }

private:
    explicit CMenu(QMenu* popup);
    QAction* FindItem(UINT position, UINT flags) const;

    std::unique_ptr<QMenuBar> m_bar;
    QMenu* m_popup = nullptr;
    std::vector<std::unique_ptr<CMenu>> m_subMenus;
};
