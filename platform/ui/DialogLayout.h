#pragma once
// The words of a layout table (res/dialogs/*.inc, or a table of one's own
// handed to RegisterDialogTemplates). Each line is one item; the controls of
// a template follow its DIALOG line in tab order:
//
//   DIALOG(template, "caption", width, height)
//   DIALOG_STATIC(template, id, "text", x, y, width, height, style)
//   DIALOG_GROUPBOX(template, id, "title", x, y, width, height, style)
//   DIALOG_BUTTON(template, id, "text", x, y, width, height, style)
//   DIALOG_CHECKBOX(template, id, "text", x, y, width, height, style)
//   DIALOG_RADIO(template, id, "text", x, y, width, height, style)
//   DIALOG_EDIT(template, id, x, y, width, height, style)
//   DIALOG_EDIT_TIP(template, id, x, y, width, height, style, tooltip string id)
//   DIALOG_COMBO(template, id, x, y, width, height, style)
//   DIALOG_LIST(template, id, x, y, width, height, style)
//   DIALOG_PROGRESS(template, id, x, y, width, height)
//   DIALOG_SLIDER(template, id, x, y, width, height)
//   DIALOG_SPIN(template, id, x, y, width, height)   (steps the edit before it)
//
// Positions and sizes are in dialog units (a quarter of the font's mean
// character width across, an eighth of its height down); a combo box's
// height is that of its edit part. Styles are the CTL_ flags of
// DialogTemplate.h, or 0. Radio buttons that follow each other form one
// group; CTL_GROUP on a radio button starts the next group. A static whose
// text has a '&' mnemonic moves the focus to the control after it.

#include "platform/ResourceIds.h"
#include "platform/ui/DialogTemplate.h"

#include <cstddef>

// Build-time check of a layout table: each template id has one DIALOG line.
template <std::size_t N>
consteval bool DialogIdsUnique(const DialogItem (&items)[N])
{
    return ResourceIdsUnique(items, [](const DialogItem& item) { return item.templateId; },
        [](const DialogItem (&all)[N], std::size_t i) { return all[i].kind == DialogItemKind::Dialog; });
}

#define DIALOG(tmpl, caption, cx, cy) {tmpl, DialogItemKind::Dialog, 0, caption, 0, 0, cx, cy, 0},
#define DIALOG_PROGRESS(tmpl, id, x, y, cx, cy) {tmpl, DialogItemKind::Progress, id, "", x, y, cx, cy, 0},
#define DIALOG_SLIDER(tmpl, id, x, y, cx, cy) {tmpl, DialogItemKind::Slider, id, "", x, y, cx, cy, 0},
#define DIALOG_SPIN(tmpl, id, x, y, cx, cy) {tmpl, DialogItemKind::Spin, id, "", x, y, cx, cy, 0},
#define DIALOG_STATIC(tmpl, id, text, x, y, cx, cy, style)                                                      \
    {tmpl, DialogItemKind::Static, id, text, x, y, cx, cy, style},
#define DIALOG_GROUPBOX(tmpl, id, text, x, y, cx, cy, style)                                                    \
    {tmpl, DialogItemKind::GroupBox, id, text, x, y, cx, cy, style},
#define DIALOG_BUTTON(tmpl, id, text, x, y, cx, cy, style)                                                      \
    {tmpl, DialogItemKind::Button, id, text, x, y, cx, cy, style},
#define DIALOG_CHECKBOX(tmpl, id, text, x, y, cx, cy, style)                                                    \
    {tmpl, DialogItemKind::CheckBox, id, text, x, y, cx, cy, style},
#define DIALOG_RADIO(tmpl, id, text, x, y, cx, cy, style)                                                       \
    {tmpl, DialogItemKind::Radio, id, text, x, y, cx, cy, style},
#define DIALOG_EDIT(tmpl, id, x, y, cx, cy, style) {tmpl, DialogItemKind::Edit, id, "", x, y, cx, cy, style},
#define DIALOG_EDIT_TIP(tmpl, id, x, y, cx, cy, style, tip)                                                     \
    {tmpl, DialogItemKind::Edit, id, "", x, y, cx, cy, style, tip},
#define DIALOG_COMBO(tmpl, id, x, y, cx, cy, style) {tmpl, DialogItemKind::Combo, id, "", x, y, cx, cy, style},
#define DIALOG_LIST(tmpl, id, x, y, cx, cy, style) {tmpl, DialogItemKind::List, id, "", x, y, cx, cy, style},
