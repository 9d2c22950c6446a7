/*
 * Turns flat menu tables into Qt menus and opens their popups as context menus.
 * RegisterMenuResources files each run of entries under its menu id, and LoadMenuResource later
 * walks such a run to fill a QMenuBar. An item's command id travels as a property of its QAction,
 * from which lookups and TrackPopupMenu read it back. A CMenu either owns a loaded menu bar or,
 * when it comes from GetSubMenu, only points at a popup inside one.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/MenuLayout.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include <vector>

namespace {

// LoadMenuResource and ModifyMenu write this property and CommandIdOf reads it, so they must share
// the one key.
const char* const kCommandProperty = "ostrelCommandId";

} // namespace

BOOL LoadMenuResource(UINT id, QMenuBar* bar, const std::function<void(UINT)>& onCommand,
                      const std::function<void(QMenu*)>& onAboutToShow)
{
    if (!bar)
        return FALSE;
    const auto found = AfxFindResource(ResourceKind::Menu, id);
    if (!found)
        return FALSE;
    const auto* first = static_cast<const MenuEntry*>(found->data);

    // The popups not yet ended, innermost last. Popup pushes and EndPopup pops, so an entry lands
    // in the popup at the back, or on the bar itself when the stack is empty.
    std::vector<QMenu*> open;
    for (const MenuEntry* e = first; e != first + found->count; ++e) {
        QMenu* current = open.empty() ? nullptr : open.back();
        switch (e->kind) {
        case MenuEntryKind::Popup: {
            const QString text = QString::fromUtf8(e->text);
            QMenu* menu = current ? current->addMenu(text) : bar->addMenu(text);
            // The callback is captured by copy, as it is called long after this function returns.
            // The menu is also the connection's context, so the connection ends with it.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, onAboutToShow] {
                if (onAboutToShow)
                    onAboutToShow(menu);
            });
            open.push_back(menu);
            break;
        }
        case MenuEntryKind::EndPopup:
            if (!open.empty())
                open.pop_back();
            break;
        case MenuEntryKind::Item: {
            QAction* action = current ? current->addAction(QString::fromUtf8(e->text))
                                      : bar->addAction(QString::fromUtf8(e->text));
            action->setProperty(kCommandProperty, e->commandId);
            const UINT commandId = e->commandId;
            QObject::connect(action, &QAction::triggered, action, [commandId, onCommand] {
                if (onCommand)
                    onCommand(commandId);
            });
            break;
        }
        // A separator outside any popup is dropped.
        case MenuEntryKind::Separator:
            if (current)
                current->addSeparator();
            break;
        }
    }
    return TRUE;
}

bool RegisterMenuResources(AFX_MODULE_STATE* module, std::span<const MenuEntry> entries)
{
    if (!module)
        return false;
    bool unique = true;
    for (std::size_t i = 0; i < entries.size();) {
        // Takes the longest run of equal ids: ids 5, 5, 7 give the runs [0, 2) and [2, 3). Entries
        // of one menu that are not adjacent would form a second run with the same id.
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].menuId == entries[i].menuId)
            ++end;
        // AddResource stands left of && so that it still runs for the remaining menus after a
        // clash.
        unique = module->AddResource(ResourceKind::Menu, entries[i].menuId, {&entries[i], end - i}) && unique;
        i = end;
    }
    return unique;
}

UINT CommandIdOf(const QAction* action)
{
    if (!action)
        return 0;
    const QVariant v = action->property(kCommandProperty);
    return v.isValid() ? v.toUInt() : 0;
}

CMenu::CMenu() = default;

CMenu::CMenu(QMenu* popup) : m_popup(popup) {}

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT id)
{
    if (m_bar || m_popup)
        return FALSE;
    // The bar is never given a parent or shown; it only holds the popups. It is kept only once it
    // has been filled.
    auto bar = std::make_unique<QMenuBar>();
    if (!LoadMenuResource(id, bar.get(), {}, {}))
        return FALSE;
    m_bar = std::move(bar);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_bar)
        return FALSE;
    // The wrappers point at popups owned by the bar, so they go first. Pointers from GetSubMenu
    // are invalid from here on.
    m_subMenus.clear();
    m_bar.reset();
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int index)
{
    QList<QAction*> actions;
    if (m_bar)
        actions = m_bar->actions();
    else if (m_popup)
        actions = m_popup->actions();
    // The index counts every action, separators included, and the action found must have a popup.
    if (index < 0 || index >= actions.size() || !actions[index]->menu())
        return nullptr;
    QMenu* popup = actions[index]->menu();
    // An existing wrapper is reused, so asking twice for one popup returns the same pointer.
    for (const auto& sub : m_subMenus) {
        if (sub->m_popup == popup)
            return sub.get();
    }
    m_subMenus.push_back(std::unique_ptr<CMenu>(new CMenu(popup)));
    return m_subMenus.back().get();
}

int CMenu::GetMenuItemCount() const
{
    if (m_bar)
        return static_cast<int>(m_bar->actions().size());
    // -1 tells that there is no menu at all, as opposed to an empty one.
    return m_popup ? static_cast<int>(m_popup->actions().size()) : -1;
}

QAction* CMenu::FindItem(UINT position, UINT flags) const
{
    QList<QAction*> actions;
    if (m_bar)
        actions = m_bar->actions();
    else if (m_popup)
        actions = m_popup->actions();
    if (flags & MF_BYPOSITION)
        return position < static_cast<UINT>(actions.size()) ? actions[static_cast<int>(position)] : nullptr;
    // Searches this level only: popups are skipped, not entered.
    for (QAction* action : actions) {
        if (!action->menu() && !action->isSeparator() && CommandIdOf(action) == position)
            return action;
    }
    return nullptr;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT newId, const char* text)
{
    QAction* action = FindItem(position, flags);
    // Popups are refused, but a separator found by position is turned into a text item.
    if (!action || action->menu())
        return FALSE;
    action->setSeparator(false);
    action->setText(QString::fromUtf8(text ? text : ""));
    action->setProperty(kCommandProperty, newId);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    QAction* action = FindItem(position, flags);
    if (!action)
        return FALSE;
    // The action is taken from whichever widget lists it. Items after it move up, so positions
    // found earlier no longer hold.
    QWidget* owner = m_bar ? static_cast<QWidget*>(m_bar.get()) : static_cast<QWidget*>(m_popup);
    owner->removeAction(action);
    // The popup of a removed submenu still belongs to the menu.
    if (!action->menu())
        action->deleteLater();
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y, CWnd* owner, const RECT*)
{
    if (!m_popup || !owner || !owner->GetSafeHwnd() || !IsGuiThread())
        return FALSE;
    // The owner may be gone when the menu closes.
    const HWND target = owner->GetSafeHwnd();
    // exec blocks until the popup closes and returns null when nothing was chosen. CommandIdOf
    // makes that 0, and nothing is posted; an item whose id is 0 is not posted either.
    const UINT command = CommandIdOf(m_popup->exec(QPoint(x, y)));
    if (command != 0)
        ::PostMessage(target, WM_COMMAND, command, 0);
    return TRUE;
}
