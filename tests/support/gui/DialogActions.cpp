/*
 * Works the controls of a CDialog through the Qt widgets found by their ids. Click, Choose, Type
 * and Spin do nothing when the id does not lead to a widget of the kind they need, so a wrong id
 * shows up only in what the test checks next. ForceClick goes past the widget and sends the dialog
 * a message. WorkEveryControl walks the dialog's child widgets and passes them to these helpers by
 * kind.
 */
#include "tests/support/gui/DialogActions.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <cstdlib>

namespace testsupport {

void Click(CDialog& dialog, int id)
{
    // isHidden holds for a control that was itself hidden, not for one whose dialog has yet to be
    // shown, so this works before the dialog is on screen. click() does nothing on a disabled
    // button.
    if (auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)); button && !button->isHidden())
        button->click();
}

void Choose(CDialog& dialog, int comboId, int index)
{
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(comboId));
    if (!combo)
        return;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand, also when the index was already the current one.
    emit combo->activated(index);
}

void Type(CDialog& dialog, int editId, const std::string& text)
{
    QWidget* control = dialog.GetDlgItem(editId);
    auto* edit = qobject_cast<QLineEdit*>(control);
    // A combo box that is not editable has no line edit, and the check below then ends the call.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    if (!edit)
        return;
    // insert replaces the selection and is subject to the edit's validator, which setText would
    // bypass.
    edit->selectAll();
    edit->insert(QString::fromStdString(text));
}

void Spin(CDialog& dialog, int spinId, int steps)
{
    QWidget* spin = dialog.GetDlgItem(spinId);
    if (!spin || GetDialogControlKind(spin) != DialogItemKind::Spin || !spin->isEnabled() || spin->isHidden())
        return;
    const Qt::ArrowType arrow = steps > 0 ? Qt::UpArrow : Qt::DownArrow;
    // The sign picks the arrow and the size the number of clicks: -3 clicks the down arrow three
    // times, and 0 clicks nothing.
    for (QToolButton* button : spin->findChildren<QToolButton*>())
        if (button->arrowType() == arrow)
            for (int i = 0; i < std::abs(steps); ++i)
                button->click();
}

void ForceClick(CDialog& dialog, int id)
{
    // WM_COMMAND carries the control id in the low word and the notification code in the high
    // word; the control's handle, the last argument, is left 0.
    dialog.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)), 0);
}

std::vector<int> WorkEveryControl(CDialog& dialog)
{
    std::vector<int> enabled;
    QWidget* window = dialog.GetWidget();
    if (!window)
        return enabled;
    // Direct children only, so that the line edit inside a combo box or the arrows inside a spin
    // are not taken for controls of their own.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = GetDialogControlId(control);
        if (id == IDC_STATIC)
            continue;
        const DialogItemKind kind = GetDialogControlKind(control);
        const bool edits = kind == DialogItemKind::Button || kind == DialogItemKind::CheckBox ||
                           kind == DialogItemKind::Radio || kind == DialogItemKind::Edit ||
                           kind == DialogItemKind::Combo || kind == DialogItemKind::Spin;
        // Read just before the control is worked, so the state includes what handlers run by
        // earlier controls enabled or disabled.
        if (edits && control->isEnabled() && !control->isHidden())
            enabled.push_back(id);
        switch (kind) {
        case DialogItemKind::Button:
        case DialogItemKind::CheckBox:
        case DialogItemKind::Radio:
            ForceClick(dialog, id);
            break;
        case DialogItemKind::Combo:
            Choose(dialog, id, 0);
            break;
        case DialogItemKind::Edit:
            Type(dialog, id, "1");
            break;
        case DialogItemKind::Spin:
            Spin(dialog, id, 1);
            break;
        default:
            break;
        }
    }
    return enabled;
}

std::vector<std::string> Entries(const CDialog& dialog, int comboId)
{
    CComboBox combo;
    std::vector<std::string> entries;
    // A failed attach gives an empty list, the same as a box without entries.
    if (!combo.Attach(dialog.GetDlgItem(comboId)))
        return entries;
    for (int i = 0; i < combo.GetCount(); ++i)
        entries.push_back(combo.GetLBText(i));
    return entries;
}

} // namespace testsupport
