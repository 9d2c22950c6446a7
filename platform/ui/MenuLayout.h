#pragma once
// The words of a menu table (res/menus/*.inc, or a library's own table
// handed to RegisterMenuResources). The entries of one menu follow each
// other, in order:
//
//   MENU_POPUP(menu, "text") ... MENU_END_POPUP(menu)   a popup and its items
//   MENU_ITEM(menu, command id, "text")
//   MENU_SEPARATOR(menu)

#include "platform/ui/Menu.h"

#define MENU_POPUP(menu, text) {menu, MenuEntryKind::Popup, 0, text},
#define MENU_END_POPUP(menu) {menu, MenuEntryKind::EndPopup, 0, ""},
#define MENU_ITEM(menu, id, text) {menu, MenuEntryKind::Item, id, text},
#define MENU_SEPARATOR(menu) {menu, MenuEntryKind::Separator, 0, ""},
