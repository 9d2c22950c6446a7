/*
 * Tests how a dialog's members and its controls are kept in step through DoDataExchange. Creating
 * the dialog loads the members into the controls, UpdateData(FALSE) loads them again, and
 * UpdateData(TRUE) saves the controls back. Checks run in the order DoDataExchange lists them, and
 * the first refusal shows one message box and ends the save. MessageBoxRecorder captures those
 * boxes so that the tests can compare their text.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/TestLayouts.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace uitest;
using testsupport::MessageBoxRecorder;

namespace {

class ExchangeDialog : public CDialog {
public:
    ExchangeDialog() : CDialog(IDD_CONTROLS) { RegisterTestLayouts(); }

    std::string m_name = "Leg";
    int m_count = 5;
    double m_rate = 1.5;
    // Narrower than int, so a save has two limits: 256 is refused with the type's range 0 to 255,
    // while 101 fits the type and is refused by the 0 to 100 check.
    BYTE m_small = 7;
    BOOL m_enabled = TRUE;
    int m_choice = 1; // the hidden button
    int m_axis = 0;
    int m_list = -1;

protected:
    // The same list serves loading and saving. Each DDV check directly follows the DDX line of its
    // own control, and the order decides which members are already stored when a later check
    // fails.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 0, 999);
        DDX_Text(pDX, IDC_RATE, m_rate);
        DDV_MinMaxDouble(pDX, m_rate, 0.01, 1024);
        DDX_Text(pDX, IDC_SMALL, m_small);
        DDV_MinMaxByte(pDX, m_small, 0, 100);
        DDX_Check(pDX, IDC_ENABLED, m_enabled);
        // Names the first button of the group; the member is an index counted from it, hidden
        // buttons included, so IDC_RADIO_C is 2.
        DDX_Radio(pDX, IDC_RADIO_A, m_choice);
        DDX_Radio(pDX, IDC_RADIO_X, m_axis);
        DDX_CBIndex(pDX, IDC_LIST, m_list);
    }
};

} // namespace

TEST(DataExchange, LoadingFillsTheControlsFromTheMembers)
{
    ExchangeDialog dlg;
    // Must be set before Create, which does the loading. 0.1 has no exact binary form, so this
    // also checks that the text is rounded to "0.1".
    dlg.m_rate = 0.1;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "Leg");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "5");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_RATE), "0.1");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SMALL), "7");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ENABLED), 1u);
    // Value 1 is the hidden button: no visible button is checked.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_A), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_C), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO_X), 1u);
    CComboBox list;
    list.Attach(dlg.GetDlgItem(IDC_LIST));
    EXPECT_EQ(list.GetCurSel(), CB_ERR);
    // The length check limits what can be typed.
    CEdit name;
    name.Attach(dlg.GetDlgItem(IDC_NAME));
    EXPECT_EQ(name.GetLimitText(), 8);
}

TEST(DataExchange, RadioGroupCountsHiddenButtonsAndReadsMinusOneForNone)
{
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_choice, 1) << "a hidden button keeps its value";

    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_RADIO_C))->click();
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_choice, 2) << "counted past the hidden button";

    // 7 lies past the end of the group, so loading leaves no button checked, and the next save
    // replaces the 7 with -1.
    dlg.m_choice = 7;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_choice, -1);
    EXPECT_EQ(dlg.m_axis, 0) << "the next group is apart";
}

TEST(DataExchange, SavingRefusesTextsThatAreNotInRangeWithTheLibraryMessages)
{
    struct Case {
        int id;
        const char* text;
        const char* message; // null: accepted
    };
    // The rows sit on the edges of each range. 99999999999 does not fit an int, so it gets the
    // "enter an integer" message and not the range one.
    const Case cases[] = {
        {IDC_COUNT, " 12 ", nullptr},
        {IDC_COUNT, "+999", nullptr},
        {IDC_COUNT, "abc", "Please enter an integer."},
        {IDC_COUNT, "12x", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_COUNT, "1000", "Please enter an integer between 0 and 999."},
        {IDC_COUNT, "-1", "Please enter an integer between 0 and 999."},
        {IDC_RATE, "1e2", nullptr},
        {IDC_RATE, "1024", nullptr},
        {IDC_RATE, ".5", nullptr},
        {IDC_RATE, "0", "Please enter a number between 0.01 and 1024."},
        {IDC_RATE, "1024.0001", "Please enter a number between 0.01 and 1024."},
        {IDC_RATE, "", "Please enter a number."},
        {IDC_RATE, "-", "Please enter a number."},
        {IDC_RATE, "1,5", "Please enter a number."},
        {IDC_RATE, "inf", "Please enter a number."},
        {IDC_SMALL, "100", nullptr},
        {IDC_SMALL, "101", "Please enter an integer between 0 and 100."},
        {IDC_SMALL, "256", "Please enter an integer between 0 and 255."},
        {IDC_NAME, "abcdefgh", nullptr},
        {IDC_NAME, "abcdefghi", "Please enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes(IDOK);
        ExchangeDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
        dlg.ShowWindow(SW_SHOW);
        // The nine-character name must reach the length check whole, although the edit's typing
        // limit is 8.
        dlg.SetDlgItemText(c.id, c.text);
        const BOOL saved = dlg.UpdateData(TRUE);
        EXPECT_EQ(saved != FALSE, c.message == nullptr) << c.text;
        if (!c.message) {
            EXPECT_TRUE(boxes.Messages().empty()) << c.text;
            continue;
        }
        // An assert, because the lines below index the first message.
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.text;
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_EQ(boxes.Messages()[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.GetDlgItem(c.id)) << c.text;
        // An empty edit has no text to select, so the selection is checked only when something was
        // entered.
        if (auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(c.id)); edit && !edit->text().isEmpty()) {
            EXPECT_EQ(edit->selectedText(), edit->text()) << c.text;
        }
    }
}

TEST(DataExchange, FailureStopsTheExchangeAndKeepsTheRefusedMember)
{
    MessageBoxRecorder boxes(IDOK);
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    dlg.SetDlgItemText(IDC_NAME, "Leg7");
    // 5000 exceeds the limit of 999. The name comes before the count in the exchange and is
    // already stored; the rate comes after it and keeps 1.5.
    dlg.SetDlgItemText(IDC_COUNT, "5000");
    dlg.SetDlgItemText(IDC_RATE, "3");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_name, "Leg7");
    EXPECT_EQ(dlg.m_count, 5) << "a value refused by its range is not kept";
    EXPECT_EQ(dlg.m_rate, 1.5) << "not reached";
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

TEST(DataExchange, MessageArgumentsAreFilledIn)
{
    EXPECT_EQ(FormatMessageText("between %1 and %2.", "0.01", "1024"), "between 0.01 and 1024.");
    // Only one argument is given, so %3 has nothing to take and stays as written, as does the lone
    // percent sign at the end.
    EXPECT_EQ(FormatMessageText("no %3 and 100%", "x"), "no %3 and 100%");
}
