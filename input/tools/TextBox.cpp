/*
 * Swaps a template's edit for a multi-line box with the same parent, geometry and enabled state.
 */
#include "input/tools/TextBox.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

#include <QPlainTextEdit>

QPlainTextEdit* ReplaceWithTextBox(CDialog& dialog, int id, bool readOnly)
{
    QWidget* edit = dialog.GetDlgItem(id);
    if (!edit)
        return nullptr;
    auto* box = new QPlainTextEdit(edit->parentWidget());
    box->setReadOnly(readOnly);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setGeometry(edit->geometry());
    box->setEnabled(edit->isEnabled());
    QWidget::setTabOrder(edit, box);
    // Deleted only after its place and tab order are taken; the id then has one owner.
    delete edit;
    SetDialogControlId(box, id);
    return box;
}
