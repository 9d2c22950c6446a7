#pragma once
// Menus from the program's menu resources (res/menus/). Every item carries
// its command id; the frame that owns the menu bar routes the commands and
// runs the items' update handlers when a menu opens.

#include "platform/Types.h"

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

// Fills `bar` with menu resource `id`. A chosen item calls `onCommand` with
// its id; a popup calls `onAboutToShow` just before it opens. FALSE (and the
// bar untouched) when the resource does not exist.
BOOL LoadMenuResource(UINT id, QMenuBar* bar, const std::function<void(UINT)>& onCommand,
                      const std::function<void(QMenu*)>& onAboutToShow);

// The command id of a menu item; 0 for separators and popups.
UINT CommandIdOf(const QAction* action);
