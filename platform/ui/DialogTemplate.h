#pragma once
// The dialog templates of res/dialogs/ and the widgets built from them.

#include "platform/Types.h"

class QDialog;
class QWidget;

// A dialog with the caption, size and controls of template `templateId`, each
// control tagged with its id; null when the template does not exist.
QDialog* BuildDialogFromTemplate(UINT templateId, QWidget* parent);

// The control of a built dialog with id `id`, or null.
QWidget* FindDialogControl(const QWidget* dialog, int id);
