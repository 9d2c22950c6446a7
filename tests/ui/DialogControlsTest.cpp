/*
 * Checks the dialog and control wrapper classes against the live Qt widgets that a test layout
 * yields. Each test makes its own ControlsDialog and calls Create before it touches a control.
 * Changes made through the wrappers stand for code; changes made on the Qt widgets, or signals
 * emitted from them, stand for the user. The dialog's handlers record each mapped notification in
 * public members, and the tests compare those records with the controls' state to tell which of
 * the two sides notifies.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "tests/ui/TestLayouts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace uitest;

namespace {

// A dialog whose handlers only record. They capture this, so the records land in the object that
// was constructed, and they are mapped in the constructor so that they are in place before Create
// builds the controls.
class ControlsDialog : public CDialog {
public:
    ControlsDialog() : CDialog(IDD_CONTROLS)
    {
        // Runs for each dialog constructed, so registering the same layouts again in one process
        // has to be harmless.
        RegisterTestLayouts();
        MapNotify(IDC_NAME, EN_CHANGE, [this] { ++m_nameChanges; });
        // Reads the selection back from the control instead of counting, so the record holds the
        // index a handler would find at that moment.
        MapNotify(IDC_LIST, CBN_SELCHANGE, [this] { m_listSelections.push_back(GetList().GetCurSel()); });
        MapNotify(IDC_EDITABLE, CBN_EDITCHANGE, [this] { ++m_editChanges; });
        // One handler serves the whole id range and learns from its argument which button was
        // clicked. It depends on the radio ids lying between IDC_RADIO_A and IDC_RADIO_Y.
        MapNotifyRange(IDC_RADIO_A, IDC_RADIO_Y, BN_CLICKED, [this](int id) { m_clicks.push_back(id); });
        MapNotify(IDC_SET, BN_CLICKED, [this] { m_clicks.push_back(IDC_SET); });
        MapNotify(IDC_LIST_BOX, LBN_SELCHANGE, [this] { m_listBoxEvents.push_back("sel"); });
        MapNotify(IDC_LIST_BOX, LBN_DBLCLK, [this] { m_listBoxEvents.push_back("double"); });
    }

    // The wrapper is returned by value and still acts on the dialog's own combo box. The result of
    // Attach is not looked at here: after a refusal the caller would get an unattached wrapper,
    // which reports no entries.
    CComboBox GetList() const
    {
        CComboBox c;
        c.Attach(GetDlgItem(IDC_LIST));
        return c;
    }

    int m_nameChanges = 0;
    int m_editChanges = 0;
    std::vector<int> m_listSelections;
    // Radio buttons and the Set button share this list, so it also holds the order of clicks among
    // them.
    std::vector<int> m_clicks;
    std::vector<std::string> m_listBoxEvents;
};

// Gives null if the id is missing or belongs to something other than a button. The tests use the
// result at once, so they pass only ids that the layout gives to buttons.
QAbstractButton* Button(const CDialog& dlg, int id)
{
    return qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
}

QLineEdit* Edit(const CDialog& dlg, int id)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}

} // namespace

TEST(DialogControls, LayoutBuildsEachKindUnderItsId)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    struct Case {
        int id;
        DialogItemKind kind;
    };
    // IDOK stands among the layout's own ids to show that a standard id is found in the same way.
    for (const Case& c : {Case{IDC_NAME_LABEL, DialogItemKind::Static}, Case{IDC_NAME, DialogItemKind::Edit},
                          Case{IDC_ENABLED, DialogItemKind::CheckBox}, Case{IDC_RADIO_B, DialogItemKind::Radio},
                          Case{IDC_LIST, DialogItemKind::Combo}, Case{IDC_FRAME, DialogItemKind::GroupBox},
                          Case{IDC_SET, DialogItemKind::Button}, Case{IDOK, DialogItemKind::Button},
                          Case{IDC_SPEED, DialogItemKind::Slider}}) {
        QWidget* control = dlg.GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(GetDialogControlKind(control), c.kind) << c.id;
        EXPECT_EQ(GetDialogControlId(control), c.id);
    }
    // 4242 is an id that the layout does not use; the other tests use it for the same purpose.
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);

    // A mnemonic label leads to the control after it; a frame lies behind
    // and lets clicks through to what it surrounds.
    auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_NAME_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), dlg.GetDlgItem(IDC_NAME));
    QWidget* frame = dlg.GetDlgItem(IDC_FRAME);
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Qt keeps sibling widgets in stacking order, bottom first, so the first direct child is the
    // one behind all others.
    EXPECT_EQ(dlg.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).front(), frame);

    // Layout styles: disabled and hidden items.
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDC_PLAIN));
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_NAME));
    EXPECT_FALSE(dlg.IsDlgItemVisible(IDC_SECRET));
    // This holds although the test has not shown the dialog: the control's own state is asked for,
    // not whether it can be seen on screen.
    EXPECT_TRUE(dlg.IsDlgItemVisible(IDC_NAME));
}

// Controls are looked up by id many times a second; the look-up still sees
// every control that came, went, moved away or got another id since.
TEST(DialogControls, LookUpByIdFollowsControlsThatComeGoAndChangeTheirIds)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    QWidget* name = dlg.GetDlgItem(IDC_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), name);
    // Deletes the widget behind the dialog's back. A look-up that merely remembered the pointer
    // found above would now hand out a dangling one.
    delete name;
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), nullptr);

    auto* made = new QLineEdit(dlg.GetWidget());
    // Being a child of the dialog is not enough; the new edit is found only once it has been given
    // an id.
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), nullptr);
    SetDialogControlId(made, IDC_NAME);
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), made);
    // A changed id has to take effect both ways: the old id finds nothing any more, and the new
    // one finds the edit.
    SetDialogControlId(made, 4242);
    EXPECT_EQ(dlg.GetDlgItem(IDC_NAME), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(4242), made);

    // Only the dialog's own controls count.
    QWidget elsewhere;
    QWidget* count = dlg.GetDlgItem(IDC_COUNT);
    ASSERT_NE(count, nullptr);
    count->setParent(&elsewhere);
    EXPECT_EQ(dlg.GetDlgItem(IDC_COUNT), nullptr);
    EXPECT_EQ(FindDialogControl(&elsewhere, IDC_COUNT), count);
    // Moves the control back, so that a look-up which noted its absence has to notice the return,
    // and the other parent has to lose it.
    count->setParent(dlg.GetWidget());
    EXPECT_EQ(dlg.GetDlgItem(IDC_COUNT), count);
    EXPECT_EQ(FindDialogControl(&elsewhere, IDC_COUNT), nullptr);
}

TEST(DialogControls, SliderKeepsItsPositionWithinItsRange)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Attach(dlg.GetDlgItem(IDC_SPEED)));
    // Attach checks the kind of control and refuses an edit, so a slider wrapper never drives a
    // foreign widget.
    EXPECT_FALSE(CSliderCtrl().Attach(dlg.GetDlgItem(IDC_NAME)));
    slider.SetRange(0, 3);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 3);
    // Positions outside 0 to 3 are moved to the nearer end instead of being refused: 7 becomes 3
    // and -1 becomes 0.
    for (auto [set, got] : {std::pair{2, 2}, std::pair{7, 3}, std::pair{-1, 0}}) {
        slider.SetPos(set);
        EXPECT_EQ(slider.GetPos(), got) << set;
    }
    // Without a control there is nothing to move.
    CSliderCtrl none;
    // An unattached wrapper ignores the call and reports 0 afterwards, not the 2 it was given.
    none.SetPos(2);
    EXPECT_EQ(none.GetPos(), 0);
}

TEST(DialogControls, EnableAndShowByIdReportWhetherTheControlExists)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    EXPECT_TRUE(dlg.EnableDlgItem(IDC_NAME, FALSE));
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDC_NAME));
    EXPECT_TRUE(dlg.EnableDlgItem(IDC_NAME, TRUE));
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_NAME));
    EXPECT_TRUE(dlg.ShowDlgItem(IDC_SECRET, TRUE));
    EXPECT_TRUE(dlg.IsDlgItemVisible(IDC_SECRET));
    EXPECT_TRUE(dlg.ShowDlgItem(IDC_SECRET, FALSE));
    EXPECT_FALSE(dlg.IsDlgItemVisible(IDC_SECRET));
    // For an unknown id the result is false whichever state was asked for, so callers can tell a
    // missing control from a changed one.
    EXPECT_FALSE(dlg.EnableDlgItem(4242));
    EXPECT_FALSE(dlg.ShowDlgItem(4242));
    EXPECT_FALSE(dlg.IsDlgItemEnabled(4242));

    // The control's own state counts, not its dialog's.
    dlg.GetWidget()->setEnabled(false);
    // QWidget::isEnabled turns false for the children of a disabled parent, so this answer cannot
    // simply be taken from there.
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_NAME));
}

TEST(DialogControls, RadioClickClearsOnlyItsOwnGroupAndCodeSetsOneButtonAlone)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    Button(dlg, IDC_RADIO_A)->click();
    Button(dlg, IDC_RADIO_X)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_A), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_X), 1u);

    Button(dlg, IDC_RADIO_C)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_A), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_C), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_X), 1u) << "another group";
    // A second click on a checked radio button keeps it checked.
    Button(dlg, IDC_RADIO_C)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_C), 1u);
    // Four entries for four clicks: the second click on IDC_RADIO_C is notified although it
    // changed no state.
    EXPECT_EQ(dlg.m_clicks, (std::vector<int>{IDC_RADIO_A, IDC_RADIO_X, IDC_RADIO_C, IDC_RADIO_C}));

    // Code: each button on its own, and a group may end up with none.
    dlg.CheckDlgButton(IDC_RADIO_A, 1);
    // Two buttons of one group are now checked at once, which Qt's automatic exclusivity would
    // prevent. Setting a button by code therefore has to bypass it.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_C), 1u);
    // Unlike CheckDlgButton this treats the range as a unit: A and C were both checked, and
    // afterwards B is the one reported.
    dlg.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), IDC_RADIO_B);
    // Unchecks the group's last checked button, which an exclusive Qt group would refuse.
    // GetCheckedRadioButton then answers 0 for no button.
    dlg.CheckDlgButton(IDC_RADIO_B, 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), 0);
    EXPECT_EQ(dlg.m_clicks.size(), 4u) << "code sends no clicks";

    // Asked from the middle button, the group still comes back whole and in layout order, without
    // the buttons of the other group. A control that is no radio button has an empty group.
    const auto group = GetRadioGroup(dlg.GetDlgItem(IDC_RADIO_B));
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0], dlg.GetDlgItem(IDC_RADIO_A));
    EXPECT_EQ(group[2], dlg.GetDlgItem(IDC_RADIO_C));
    EXPECT_TRUE(GetRadioGroup(dlg.GetDlgItem(IDC_ENABLED)).empty());
}

TEST(DialogControls, EditNotifiesChangesByCodeAndByTheUser)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    dlg.SetDlgItemText(IDC_NAME, "Leg");
    EXPECT_EQ(dlg.m_nameChanges, 1);
    // QLineEdit::insert works at the cursor as typing does. Setting the text left the cursor at
    // its end, so "Leg" becomes "Leg1".
    Edit(dlg, IDC_NAME)->insert("1");
    EXPECT_EQ(dlg.m_nameChanges, 2);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "Leg1");
}

// The limit of 4 applies to what is typed and not to what code sets, so a text can be longer than
// its limit. QLineEdit's own maxLength could not do this, as it also cuts text that is set by
// code.
TEST(DialogControls, TypingLimitNeverCutsTextSetByCode)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CEdit edit;
    ASSERT_TRUE(edit.Attach(dlg.GetDlgItem(IDC_NAME)));
    edit.LimitText(4);
    EXPECT_EQ(edit.GetLimitText(), 4);

    edit.SetWindowText("abcdefgh");
    EXPECT_EQ(edit.GetWindowText(), "abcdefgh") << "code is not cut";
    QLineEdit* q = Edit(dlg, IDC_NAME);
    // Puts the cursor at the end with nothing selected. With a selection, the insert would replace
    // text and so test something else.
    q->end(false);
    q->insert("x");
    EXPECT_EQ(edit.GetWindowText(), "abcdefgh") << "nothing more can be typed";
    // Goes from 8 characters to 7, which is still over the limit of 4. Were each new text checked
    // against the limit alone, the user could never shorten it.
    q->backspace();
    EXPECT_EQ(edit.GetWindowText(), "abcdefg") << "an over-long text can still be shortened";

    edit.SetWindowText("ab");
    q->end(false);
    q->insert("cd");
    // "ab" and "cd" fill the limit of 4 exactly, so this fifth character is dropped.
    q->insert("e");
    EXPECT_EQ(edit.GetWindowText(), "abcd");

    // Digits only: letters are refused when typed, not when set by code.
    QLineEdit* count = Edit(dlg, IDC_COUNT);
    // The insertion is refused as a whole; the digits before the letter are not kept.
    count->insert("12a");
    EXPECT_EQ(count->text(), "");
    count->insert("12");
    EXPECT_EQ(count->text(), "12");
    dlg.SetDlgItemText(IDC_COUNT, "-5");
    EXPECT_EQ(count->text(), "-5");
    count->end(false);
    // Accepted although "-57" as a whole is not all digits: what counts is the characters being
    // typed, not the text they join. A check of the entire text would lock the field after code
    // had set "-5".
    count->insert("7");
    EXPECT_EQ(count->text(), "-57");
}

TEST(DialogControls, ComboKeepsItemDataAndHasNoSelectionUntilOneIsMade)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox list = dlg.GetList();
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    EXPECT_EQ(list.AddString("NMEA2"), 0);
    // A plain QComboBox makes its first entry current by itself, so the wrapper has to take that
    // selection back.
    EXPECT_EQ(list.GetCurSel(), CB_ERR) << "adding selects nothing";
    EXPECT_EQ(list.AddString("NMEA3"), 1);
    // Pushes the two earlier entries up by one, so the data set next belongs to NMEA1, NMEA2 and
    // NMEA3 in that order.
    EXPECT_EQ(list.InsertString(0, "NMEA1"), 0);
    list.SetItemData(0, 1);
    list.SetItemData(1, 2);
    list.SetItemData(2, 3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetLBText(1), "NMEA2");
    EXPECT_EQ(list.GetItemData(2), 3u);
    // The error value comes back converted to the unsigned data type, so callers have to compare
    // it with the same cast.
    EXPECT_EQ(list.GetItemData(3), static_cast<DWORD_PTR>(CB_ERR));

    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetWindowText(), "NMEA2");
    EXPECT_EQ(list.SetCurSel(7), CB_ERR);
    EXPECT_EQ(list.GetCurSel(), CB_ERR) << "an index outside clears the selection";
    // Selects NMEA3. Deleting entry 0 moves it to index 1, and deleting it there leaves only
    // NMEA2, with nothing selected.
    list.SetCurSel(2);
    list.DeleteString(0);
    EXPECT_EQ(list.GetCurSel(), 1) << "the selection follows its entry";
    list.DeleteString(1);
    EXPECT_EQ(list.GetCurSel(), CB_ERR) << "a deleted selected entry leaves none";
    EXPECT_EQ(dlg.m_listSelections.size(), 0u) << "code sends no selection changes";

    // The user's choice is notified.
    list.SetCurSel(0);
    // The activated signal is emitted by hand, as if the user had picked from the list. The entry
    // is selected beforehand because the handler reads the current selection.
    auto* q = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_LIST));
    emit q->activated(0);
    EXPECT_EQ(dlg.m_listSelections, (std::vector<int>{0}));

    // A start of -1 searches from the first entry, and case is ignored.
    EXPECT_EQ(list.FindStringExact(-1, "nmea2"), 0);
    // The search starts after the given index and does not come back round, so the only entry, at
    // index 0, is not found. A start index has to be one less than the first entry wanted.
    EXPECT_EQ(list.FindStringExact(0, "NMEA2"), CB_ERR);
    EXPECT_EQ(list.SelectString(-1, "NM"), 0);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
}

TEST(DialogControls, ListBoxKeepsSortedEntriesWithDataAndNotifiesTheUsersChoices)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    EXPECT_EQ(GetDialogControlKind(dlg.GetDlgItem(IDC_LIST_BOX)), DialogItemKind::List);
    CListBox list;
    ASSERT_TRUE(list.Attach(dlg.GetDlgItem(IDC_LIST_BOX)));
    // A list box and a combo box are different kinds, so the wrappers are not interchangeable.
    EXPECT_FALSE(CComboBox().Attach(dlg.GetDlgItem(IDC_LIST_BOX)));
    EXPECT_EQ(list.AddString("Bin 7"), 0);
    // The result is the place the entry was sorted into, not the last index. After the three calls
    // the order is "Bin 3", "bin 5", "Bin 7", so index 2 below means "Bin 7".
    EXPECT_EQ(list.AddString("Bin 3"), 0) << "sorted";
    EXPECT_EQ(list.AddString("bin 5"), 1) << "ignoring case";
    list.SetItemData(2, 7);
    EXPECT_EQ(list.GetItemData(2), 7u);
    EXPECT_EQ(list.GetItemData(3), static_cast<DWORD_PTR>(LB_ERR));
    EXPECT_EQ(list.GetText(1), "bin 5");
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // LB_ERR here does not mean failure: clearing the selection works and returns the same value
    // as an error.
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // The result is the number of entries left, not an index.
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_TRUE(dlg.m_listBoxEvents.empty()) << "code sends no notifications";

    auto* q = qobject_cast<QListWidget*>(dlg.GetDlgItem(IDC_LIST_BOX));
    // Changing the row on the Qt widget itself counts as the user's choice and is notified, unlike
    // SetCurSel on the wrapper above.
    q->setCurrentRow(1);
    emit q->itemDoubleClicked(q->item(1));
    EXPECT_EQ(dlg.m_listBoxEvents, (std::vector<std::string>{"sel", "double"}));
    EXPECT_EQ(list.GetCurSel(), 1);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DialogControls, SortedAndEditableCombos)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox sorted;
    ASSERT_TRUE(sorted.Attach(dlg.GetDlgItem(IDC_SORTED)));
    // The names arrive unsorted and in mixed case. A comparison by character code would put
    // "arial" last, behind "Times".
    for (const char* face : {"Times", "arial", "Courier", "Arial Black"})
        sorted.AddString(face);
    std::vector<std::string> order;
    for (int i = 0; i < sorted.GetCount(); ++i)
        order.push_back(sorted.GetLBText(i));
    EXPECT_EQ(order, (std::vector<std::string>{"arial", "Arial Black", "Courier", "Times"}));

    CComboBox editable;
    ASSERT_TRUE(editable.Attach(dlg.GetDlgItem(IDC_EDITABLE)));
    editable.SetWindowText("192.168.1.5");
    editable.AddString("10.0.0.1");
    // Qt would make the first entry current and copy it over the typed text, so the wrapper has to
    // restore the text and the missing selection.
    EXPECT_EQ(editable.GetWindowText(), "192.168.1.5") << "adding keeps the edit's text";
    EXPECT_EQ(editable.GetCurSel(), CB_ERR);
    auto* q = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_EDITABLE));
    q->lineEdit()->insert("0");
    // A count of one also shows that setting the text and adding an entry by code were not
    // notified.
    EXPECT_EQ(dlg.m_editChanges, 1);

    // After a refused Attach the wrapper stays unattached, and its calls return empty or error
    // results instead of touching the edit.
    CComboBox wrongKind;
    EXPECT_FALSE(wrongKind.Attach(dlg.GetDlgItem(IDC_NAME)));
    EXPECT_EQ(wrongKind.GetCount(), 0);
    EXPECT_EQ(wrongKind.AddString("x"), CB_ERR);
}

TEST(DialogControls, ControlObjectsOutlivingTheirWindowDoNothing)
{
    // Declared outside the inner block so that they outlive the dialog, whose end destroys the
    // widgets they are attached to.
    CButton check;
    CEdit edit;
    {
        ControlsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
        ASSERT_TRUE(check.Attach(dlg.GetDlgItem(IDC_ENABLED)));
        ASSERT_TRUE(edit.Attach(dlg.GetDlgItem(IDC_NAME)));
        check.SetCheck(BST_CHECKED);
        EXPECT_EQ(check.GetCheck(), BST_CHECKED);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ENABLED), 1u);
    }
    // Nobody detached the wrapper; it notices by itself that its widget is gone. From then on
    // setters do nothing and getters return defaults, so BST_CHECKED set above is no longer
    // reported.
    EXPECT_FALSE(check.IsAttached());
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    edit.SetWindowText("x");
    EXPECT_EQ(edit.GetWindowText(), "");
    EXPECT_FALSE(edit.EnableWindow(TRUE));
}

TEST(DialogControls, DialogItemIntegers)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    struct Case {
        const char* text;
        BOOL isSigned;
        bool translated;
        UINT value;
    };
    // Spaces around a number are accepted, but trailing letters and an empty text are not. A
    // signed -7 comes back as its bit pattern in a UINT. 4294967295 fits only when read as
    // unsigned, since a signed int ends at 2147483647.
    const Case cases[] = {
        {" 42 ", TRUE, true, 42},     {"-7", TRUE, true, static_cast<UINT>(-7)}, {"-7", FALSE, false, 0},
        {"12ab", TRUE, false, 0},     {"", TRUE, false, 0},                      {"4294967295", FALSE, true, 4294967295u},
        {"4294967295", TRUE, false, 0},
    };
    for (const Case& c : cases) {
        dlg.SetDlgItemText(IDC_NAME, c.text);
        // Starts as -1, which is not FALSE, so the failing cases pass only if the call really
        // writes its result.
        BOOL translated = -1;
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_NAME, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated != FALSE, c.translated) << c.text;
    }
    // Signed is the default, so the bit pattern of -3 is written as "-3" and not as 4294967293.
    dlg.SetDlgItemInt(IDC_NAME, static_cast<UINT>(-3));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "-3");
    // Too large for a signed int: without FALSE the same bits would read -1294967296.
    dlg.SetDlgItemInt(IDC_NAME, 3000000000u, FALSE);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "3000000000");
}
