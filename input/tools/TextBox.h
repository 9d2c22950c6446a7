#pragma once
// A box of many lines in place of a one-line edit of a dialog template, for
// the instrument tools' replies and scripts. It keeps the edit's place, tab
// order and control id.

class CDialog;
class QPlainTextEdit;

// Null when the dialog has no control `id`.
QPlainTextEdit* ReplaceWithTextBox(CDialog& dialog, int id, bool readOnly);
