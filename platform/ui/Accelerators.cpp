/*
 * Registers tables of keyboard shortcuts as module resources, finds them by id and turns their
 * entries into Qt shortcuts on a frame's main window. Registration hands over pointers into the
 * caller's array, not copies of the entries, so the array must outlive the lookups. A table has to
 * be registered before it is installed. From then on each shortcut sends its command to the frame
 * as WM_COMMAND.
 */
#include "platform/ui/Accelerators.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/Input.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QShortcut>

namespace {

// The Qt key of a virtual-key code; the number-pad keys carry the keypad
// modifier. Key_unknown for a key no table uses.
QKeyCombination KeyOf(WORD vk)
{
    switch (vk) {
    case VK_UP:
        return QKeyCombination(Qt::Key_Up);
    case VK_DOWN:
        return QKeyCombination(Qt::Key_Down);
    case VK_LEFT:
        return QKeyCombination(Qt::Key_Left);
    case VK_RIGHT:
        return QKeyCombination(Qt::Key_Right);
    case VK_ADD:
        return QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus);
    case VK_SUBTRACT:
        return QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus);
    default:
        // For letters and digits the virtual-key code and the Qt key are both the ASCII code, so a
        // cast is enough.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            return QKeyCombination(static_cast<Qt::Key>(vk));
        return QKeyCombination(Qt::Key_unknown);
    }
}

QKeySequence SequenceOf(const AccelEntry& e)
{
    const QKeyCombination key = KeyOf(e.key);
    // Starting from the key's own modifiers keeps the keypad one: VK_ADD with FCONTROL becomes
    // Ctrl and the keypad plus, not the plus of the main keys.
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (e.flags & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (e.flags & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (e.flags & FALT)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key.key()));
}

} // namespace

bool RegisterAcceleratorTables(AFX_MODULE_STATE* module, std::span<const AccelEntry> entries)
{
    if (!module)
        return false;
    bool unique = true;
    // Each run of equal table ids becomes one resource: ids 1, 1, 2 give a table of two entries
    // and a table of one. Entries of a table must therefore stand together, as a later run with
    // the same id is added separately.
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].tableId == entries[i].tableId)
            ++end;
        unique =
            module->AddResource(ResourceKind::Accelerator, entries[i].tableId, {&entries[i], end - i}) && unique;
        i = end;
    }
    return unique;
}

std::span<const AccelEntry> FindAcceleratorTable(UINT id)
{
    const auto found = AfxFindResource(ResourceKind::Accelerator, id);
    if (!found)
        return {};
    return {static_cast<const AccelEntry*>(found->data), found->count};
}

// The frame must already have its main window and handle. Call it once for a window and table: a
// second call would add the same keys again, and Qt does not emit `activated` for a key that two
// shortcuts claim.
BOOL InstallAccelerators(CFrameWnd& frame, UINT id)
{
    const std::span<const AccelEntry> table = FindAcceleratorTable(id);
    QMainWindow* window = frame.GetMainWindow();
    const HWND target = frame.GetSafeHwnd();
    if (table.empty() || !window || !target)
        return FALSE;
    for (const AccelEntry& e : table) {
        const QKeySequence keys = SequenceOf(e);
        // An entry whose key has no Qt counterpart is passed over, and the result is still TRUE.
        if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
            continue;
        // The window is the parent and deletes the shortcut with itself.
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT command = e.commandId;
        // Handle and command are captured by value, so the slot does not depend on the table or
        // the frame object. With `window` as context, the connection ends when the window is
        // destroyed.
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [target, command] { ::SendMessage(target, WM_COMMAND, command, 0); });
    }
    return TRUE;
}
