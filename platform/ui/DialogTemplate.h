#pragma once
// Dialog layouts and the widgets built from them. A layout is a table of
// items in dialog units: one head item (caption and size) and the controls in
// tab order, each with the program's control id. The program's layouts live
// in res/dialogs/; a library registers its own on its module. Every built control reports
// its notifications to the window that owns the dialog as WM_COMMAND with the
// control id in the low word and the notification code in the high word.

#include "platform/ModuleState.h"
#include "platform/Types.h"

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QDialog;
class QWidget;

enum class DialogItemKind {
    Dialog,   // the head: caption, width, height
    Progress, // progress bar
    Static,   // text
    GroupBox, // frame with a title, drawn behind the controls it surrounds
    Button,   // push button
    CheckBox, // check box that checks itself
    Radio,    // radio button that checks itself and clears the others of its group
    Edit,     // one-line edit
    Combo,    // combo box: drop-down list, drop-down with edit, or simple (edit over a list)
    Slider,   // horizontal slider (trackbar) with a tick at each position
    List,     // list box: one column of entries, one selected at a time
    Spin,     // up and down arrows that step the whole number in the edit before it
};

// Styles of a layout's items.
constexpr DWORD CTL_GROUP = 0x0001;    // starts a new radio group
constexpr DWORD CTL_DISABLED = 0x0002; // created disabled
constexpr DWORD CTL_HIDDEN = 0x0004;   // created hidden
constexpr DWORD CTL_DEFAULT = 0x0008;  // button: the dialog's default button
constexpr DWORD CTL_CENTER = 0x0010;   // static: centred across
constexpr DWORD CTL_RIGHT = 0x0020;    // static: aligned right
constexpr DWORD CTL_VCENTER = 0x0040;  // static: one line, centred down
constexpr DWORD CTL_SUNKEN = 0x0080;   // static: sunken frame
constexpr DWORD CTL_NUMBER = 0x0100;   // edit: only digits can be typed
constexpr DWORD CTL_READONLY = 0x0200; // edit: shows text on the face colour, cannot be typed in
constexpr DWORD CTL_EDITABLE = 0x0400; // combo: drop-down with edit (else a drop-down list)
constexpr DWORD CTL_SORT = 0x0800;     // combo, list: entries kept in alphabetical order
constexpr DWORD CTL_SIMPLE = 0x4000;    // combo: an edit over a list always shown (the height holds both)
constexpr DWORD CTL_CHECKLIST = 0x8000;  // list: a check box before every entry, each entry enabled on its own
constexpr DWORD CTL_NOSELECT = 0x10000;  // list: entries cannot be selected
// Check box or radio button: a push button that stays pressed while checked.
// A click only notifies its owner; the check comes from code (the update
// handlers of a bar), never from the click itself.
constexpr DWORD CTL_PUSHLIKE = 0x1000;
constexpr DWORD CTL_OWNERDRAW = 0x2000; // list: its CListBox draws the entries, all of one height

// Control notification codes (high word of WM_COMMAND's wParam).
constexpr UINT BN_CLICKED = 0;        // a button was clicked by the user
constexpr UINT CBN_SELCHANGE = 1;     // the user chose another entry
constexpr UINT CBN_EDITCHANGE = 5;    // the user changed the text of a combo's edit (never code)
constexpr UINT EN_CHANGE = 0x0300;    // an edit's text changed, by the user or by code
constexpr UINT LBN_SELCHANGE = 1;     // the user chose another entry of a list
constexpr UINT LBN_DBLCLK = 2;        // the user double-clicked an entry of a list
constexpr UINT CLBN_CHKCHANGE = 40;   // the user checked or cleared an entry of a check list (never code)

// A control id that names no control (labels, frames).
constexpr int IDC_STATIC = -1;

struct DialogItem {
    UINT templateId;
    DialogItemKind kind;
    int id;
    const char* text;
    int x, y, cx, cy; // dialog units
    DWORD style;
    // String-table id of the control's tooltip; 0 for none.
    UINT tooltipId = 0;
};

// Adds the layouts of `items` (a static table that outlives its use) to
// `module`; lookups find them while that module is current. A template id
// the module already has keeps its first layout; false when any clashed or
// a control lay outside its layout (each fault is kept as a start error of
// the module).
bool RegisterDialogTemplates(AFX_MODULE_STATE* module, std::span<const DialogItem> items);
// The same on the current module.
bool RegisterDialogTemplates(std::span<const DialogItem> items);

bool DialogTemplateExists(UINT templateId);
// The caption of a layout; empty when it does not exist.
std::string GetDialogTemplateCaption(UINT templateId);
// The size of a layout in pixels for `reference`'s font; false when the
// layout does not exist.
bool GetDialogTemplateSize(UINT templateId, const QWidget* reference, int& width, int& height);

// A dialog window with the caption, size and controls of template
// `templateId`; null when the template does not exist. Escape and the
// close box reach the owning window as IDCANCEL and WM_CLOSE.
QDialog* BuildDialogFromTemplate(UINT templateId, QWidget* parent);
// A dialog window without controls, for windows that lay out their own.
QDialog* CreateDialogWindow(QWidget* parent);
// A child page with the size and controls of template `templateId`.
QWidget* BuildPageFromTemplate(UINT templateId, QWidget* parent);

// The control of a built dialog or page with id `id`, or null. Only the
// dialog's own controls are searched, not those of pages inside it.
QWidget* FindDialogControl(const QWidget* dialog, int id);
// The control id of a built control; IDC_STATIC when it has none.
int GetDialogControlId(const QWidget* control);
// Tags a widget that a window made itself with a control id.
void SetDialogControlId(QWidget* control, int id);
// The kind of a built control (Dialog for anything else).
DialogItemKind GetDialogControlKind(const QWidget* control);
// The range within which a spin steps its edit (0 to 100 until set).
void SetSpinRange(QWidget* spin, int minimum, int maximum);
std::pair<int, int> GetSpinRange(const QWidget* spin);
// The buttons of the radio group holding `button`, in layout order (hidden
// buttons included); empty when it is not a radio button of a layout.
std::vector<QAbstractButton*> GetRadioGroup(const QWidget* button);
