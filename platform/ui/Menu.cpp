#include "platform/ui/Menu.h"

#include "platform/ui/MenuLayout.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include <vector>

namespace {

const MenuEntry kProgramMenus[] = {
#include "res/menus/app.inc"
};

void RegisterProgramMenus()
{
    static const bool registered = RegisterMenuResources(AfxGetAppModuleState(), kProgramMenus);
    (void)registered;
}

// At load, so that a clash is known before the program starts.
[[maybe_unused]] const bool g_programMenus = (RegisterProgramMenus(), true);

const char* const kCommandProperty = "ostrelCommandId";

} // namespace

BOOL LoadMenuResource(UINT id, QMenuBar* bar, const std::function<void(UINT)>& onCommand,
                      const std::function<void(QMenu*)>& onAboutToShow)
{
    if (!bar)
        return FALSE;
    RegisterProgramMenus();
    const auto found = AfxFindResource(ResourceKind::Menu, id);
    if (!found)
        return FALSE;
    const auto* first = static_cast<const MenuEntry*>(found->data);

    std::vector<QMenu*> open;
    for (const MenuEntry* e = first; e != first + found->count; ++e) {
        QMenu* current = open.empty() ? nullptr : open.back();
        switch (e->kind) {
        case MenuEntryKind::Popup: {
            const QString text = QString::fromUtf8(e->text);
            QMenu* menu = current ? current->addMenu(text) : bar->addMenu(text);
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
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].menuId == entries[i].menuId)
            ++end;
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
