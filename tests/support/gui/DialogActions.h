#pragma once
// What a user does to the controls of a dialog or page, found by control id,
// and what the user sees of them.

#include <string>
#include <vector>

class CDialog;

namespace testsupport {

// A click on a button, check box or radio button; nothing when it is
// disabled or hidden, as for a user.
void Click(CDialog& dialog, int id);
// The user picks entry `index` of a combo box (sent even to a disabled box).
void Choose(CDialog& dialog, int comboId, int index);
// Replaces the text of an edit (or of a combo box's edit) as typing would.
void Type(CDialog& dialog, int editId, const std::string& text);
// Clicks on a spin's up arrow (`steps` above 0) or down arrow (below 0),
// that many times; nothing when it is disabled or hidden.
void Spin(CDialog& dialog, int spinId, int steps);
// A click notification sent straight to the dialog, as if the control were
// usable.
void ForceClick(CDialog& dialog, int id);
// Every control of the dialog worked as if usable: every button, check box
// and radio button clicked, the first entry of every combo box picked,
// "1" typed into every edit and every spin stepped up. Returns the ids of the controls that edit a
// value and are enabled (buttons included), which a read-only dialog has none of.
std::vector<int> WorkEveryControl(CDialog& dialog);
// The entries of a combo box.
std::vector<std::string> Entries(const CDialog& dialog, int comboId);

} // namespace testsupport
