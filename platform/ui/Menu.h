#pragma once
// Menus from the menu resources of the current module (the program's in
// res/menus/). Every item carries its command id; the frame that owns the
// menu bar routes the commands and runs the items' update handlers when a
// menu opens.

#include "platform/ModuleState.h"
#include "platform/Types.h"

#include <functional>
#include <span>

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
