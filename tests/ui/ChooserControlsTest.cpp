// The controls and services of the chooser pages: the simple combo box, the
// colour chooser, the warning beep, the system's font families, control
// fonts and the message box owned by a window.
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FontFamilies.h"
#include "platform/ui/GuiMessageBox.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/ui/TestLayouts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Records what the simple combo box reports to its owner. Each handler asks the box for its
// selection while the notification is still running, so the two vectors hold what an owner would
// see at that moment, not the state after the call.
class SimpleComboDialog : public CDialog {
public:
    SimpleComboDialog() : CDialog(IDD_CONTROLS)
    {
        RegisterTestLayouts();
        MapNotify(IDC_SIMPLE, CBN_SELCHANGE, [this] { selections.push_back(Combo().GetCurSel()); });
        MapNotify(IDC_SIMPLE, CBN_EDITCHANGE, [this] { edits.push_back(Combo().GetCurSel()); });
    }

    CComboBox Combo() const
    {
        // The control is looked up by its id on each call, so Combo and Fill need a dialog that
        // has been created.
        CComboBox c;
        c.Attach(GetDlgItem(IDC_SIMPLE));
        return c;
    }

    // The combo box holding `entries`.
    CComboBox Fill(std::initializer_list<const char*> entries) const
    {
        // The box sorts its entries as text, so indices do not follow the order given here: Times,
        // Arial, Courier, Arial Black end up as Arial 0, Arial Black 1, Courier 2, Times 3.
        CComboBox c = Combo();
        for (const char* entry : entries)
            c.AddString(entry);
        return c;
    }

    std::vector<int> selections;
    // The selection as the owner saw it when told of each edit.
    std::vector<int> edits;
};

// Null when the control is missing or is no QComboBox, since qobject_cast gives null for both, or
// when the combo has no QListView below it.
QListView* ListOf(const CDialog& dlg, int id)
{
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
    return combo ? combo->findChild<QListView*>() : nullptr;
}

} // namespace

TEST(SimpleCombo, ShowsItsListBelowTheEditAndTypingSelectsTheFirstEntryStartingWithTheText)
{
    SimpleComboDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox combo = dlg.Fill({"Times", "Arial", "Courier", "Arial Black"});
    QListView* list = ListOf(dlg, IDC_SIMPLE);
    ASSERT_NE(list, nullptr);
    auto* q = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_SIMPLE));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_GT(list->geometry().top(), 0);
    // QRect's bottom() is top + height - 1, so a list that reaches the control's last row ends at
    // q->height() - 1 or later.
    EXPECT_GE(list->geometry().bottom(), q->height() - 1) << "the list fills the control below the edit";
    EXPECT_EQ(list->model()->rowCount(), 4);

    struct Case {
        const char* typed;
        int selected;
    };
    // With the entries sorted, "ar" fits both Arial at 0 and Arial Black at 1 and takes the first;
    // case does not count. Text that starts no entry, and empty text, leave no selection, and
    // "times" then shows that the box recovers from that.
    const Case cases[] = {{"ar", 0}, {"Arial B", 1}, {"c", 2}, {"Zapf", CB_ERR}, {"", CB_ERR}, {"times", 3}};
    for (const Case& c : cases) {
        testsupport::Type(dlg, IDC_SIMPLE, c.typed);
        EXPECT_EQ(combo.GetCurSel(), c.selected) << c.typed;
        EXPECT_EQ(combo.GetWindowText(), c.typed) << "the typed text stays";
        EXPECT_EQ(dlg.edits.back(), c.selected) << "the selection has followed before the owner hears";
    }
    EXPECT_TRUE(dlg.selections.empty()) << "typing is an edit, not a choice";
}

TEST(SimpleCombo, AClickInTheListIsTheUsersChoiceAndCodeSelectsSilently)
{
    SimpleComboDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox combo = dlg.Fill({"8", "10", "12"});
    // Text order puts "10" at 0, "12" at 1 and "8" at 2, so index 1 is "12" and the row pressed
    // below is "8".
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetWindowText(), "12") << "sorted as text";
    QListView* list = ListOf(dlg, IDC_SIMPLE);
    EXPECT_EQ(list->currentIndex().row(), 1) << "the list shows the selection";
    combo.SetCurSel(-1);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_TRUE(dlg.selections.empty());
    EXPECT_TRUE(dlg.edits.empty()) << "text set by code is no edit";

    // Emitting the view's own signal stands in for the mouse press; one press must give exactly
    // one notification, made when index 2 is already selected.
    emit list->pressed(list->model()->index(2, 0));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetWindowText(), "8");
    EXPECT_EQ(dlg.selections, (std::vector<int>{2}));
}

TEST(SimpleCombo, TheEditStaysAboveTheListWhateverIsSelected)
{
    SimpleComboDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CComboBox combo = dlg.Fill({"8", "10", "12"});
    dlg.ShowWindow(SW_SHOW);
    auto* q = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_SIMPLE));
    QListView* list = ListOf(dlg, IDC_SIMPLE);
    ASSERT_NE(list, nullptr);
    const QRect edit = q->lineEdit()->geometry();
    ASSERT_LT(edit.bottom(), list->geometry().top() + 1) << "shown: the edit above the list";
    // By code, by a click in the list, by typing, and back to none.
    combo.SetCurSel(1);
    EXPECT_EQ(q->lineEdit()->geometry(), edit) << "by code";
    combo.SetCurSel(1);
    EXPECT_EQ(q->lineEdit()->geometry(), edit) << "the same entry again";
    emit list->pressed(list->model()->index(2, 0));
    EXPECT_EQ(q->lineEdit()->geometry(), edit) << "by a click";
    // "1" starts both "10" and "12", so typing moves the selection from "8" to index 0 as well as
    // changing the text.
    testsupport::Type(dlg, IDC_SIMPLE, "1");
    EXPECT_EQ(q->lineEdit()->geometry(), edit) << "by typing";
    combo.SetCurSel(-1);
    EXPECT_EQ(q->lineEdit()->geometry(), edit) << "none";
}

TEST(ColorDialog, ShowsTheCurrentColourAndTheCallersCustomColoursAndGivesBackTheChoice)
{
    COLORREF custom[kCustomColorCount];
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    custom[0] = RGB(1, 2, 3);
    COLORREF seenInitial = 0;
    std::vector<COLORREF> seenCustom;
    // The presenter takes the place of the dialog the user would see: its result becomes IDOK or
    // IDCANCEL. It captures locals by reference, so it must not stay installed after the test.
    const auto previous = SetColorDialogPresenter([&](COLORREF initial, COLORREF* colors, QWidget*, COLORREF& chosen) {
        seenInitial = initial;
        seenCustom.assign(colors, colors + kCustomColorCount);
        colors[5] = RGB(9, 9, 9);
        chosen = RGB(200, 0, 0);
        return true;
    });
    CColorDialog dialog(RGB(1, 2, 3));
    dialog.m_cc.lpCustColors = custom;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(200, 0, 0));
    EXPECT_EQ(seenInitial, RGB(1, 2, 3));
    ASSERT_EQ(seenCustom.size(), 16u);
    EXPECT_EQ(seenCustom[0], RGB(1, 2, 3));
    EXPECT_EQ(seenCustom[15], RGB(255, 255, 255));
    EXPECT_EQ(custom[5], RGB(9, 9, 9)) << "the custom colours come back";

    // It sets a colour and still returns false, so GetColor must ignore what was written. The
    // result of this call is not stored, so `previous` remains the presenter from before the test.
    SetColorDialogPresenter([](COLORREF, COLORREF*, QWidget*, COLORREF& chosen) {
        chosen = RGB(0, 0, 1);
        return false;
    });
    CColorDialog cancelled(RGB(4, 5, 6));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(4, 5, 6)) << "a cancelled choice keeps the colour";
    SetColorDialogPresenter(previous);
}

TEST(MessageBeep, GoesToTheHookWhenOneIsSet)
{
    std::vector<UINT> beeps;
    // The hook refers to the local vector, so the former one goes back before the test ends.
    const auto previous = SetMessageBeepHook([&](UINT type) { beeps.push_back(type); });
    EXPECT_TRUE(MessageBeep(MB_DEFAULT_BEEP));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    SetMessageBeepHook(previous);
    EXPECT_EQ(beeps, (std::vector<UINT>{MB_DEFAULT_BEEP, MB_ICONEXCLAMATION}));
}

TEST(FontFamilies, ListsTheScalableFamiliesOnceAndFiltersByFaceName)
{
    LOGFONT filter;
    filter.lfCharSet = ANSI_CHARSET;
    std::vector<std::string> scalable;
    EnumFontFamiliesEx(nullptr, &filter, [&](const LOGFONT& font, DWORD type) {
        if (type & TRUETYPE_FONTTYPE)
            scalable.emplace_back(font.lfFaceName);
        return 1;
    });
    ASSERT_FALSE(scalable.empty()) << "the setup installs scalable fonts";
    std::vector<std::string> sorted = scalable;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    std::strncpy(filter.lfFaceName, scalable.front().c_str(), LF_FACESIZE - 1);
    int calls = 0;
    // The comma expression counts the call and yields 0, which must both end the enumeration and
    // come back as its result.
    EXPECT_EQ(EnumFontFamiliesEx(nullptr, &filter, [&](const LOGFONT&, DWORD) { return ++calls, 0; }), 0);
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(IsFaceResolvedToScalableFont(scalable.front()));
    EXPECT_FALSE(IsFaceResolvedToScalableFont("No Such Face At All"));
    EXPECT_FALSE(IsFaceResolvedToScalableFont(""));
}

TEST(FontFamilies, AFaceTheSystemStandsInForIsResolvedToAScalableFont)
{
    // "Arial" is no family of its own here: the setup's metric-compatible
    // fonts answer for it.
    if (QFontDatabase::families().contains("Arial", Qt::CaseInsensitive))
        GTEST_SKIP() << "Arial is installed itself";
    if (QFontInfo(QFont("Arial")).family() == QFontInfo(QFont("No Such Face At All")).family())
        GTEST_SKIP() << "no stand-in for Arial on this system";
    EXPECT_TRUE(IsFaceResolvedToScalableFont("Arial"));
}

TEST(ControlFont, AControlShowsTheMadeFont)
{
    SimpleComboDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    CStatic label;
    ASSERT_TRUE(label.Attach(dlg.GetDlgItem(IDC_PLAIN)));
    CFont font;
    LOGFONT lf;
    // Tenths of a point: 240 is 24 points, which at 96 dots per inch makes 32 pixels. The font
    // then keeps its height as a negative pixel size, hence the minus sign in the comparison
    // below.
    lf.lfHeight = 240;
    lf.lfWeight = FW_BOLD;
    std::strncpy(lf.lfFaceName, "DejaVu Serif", LF_FACESIZE - 1);
    ASSERT_TRUE(font.CreatePointFontIndirect(&lf));
    label.SetFont(&font);
    const QFont shown = dlg.GetDlgItem(IDC_PLAIN)->font();
    EXPECT_EQ(shown.pixelSize(), -font.m_logFont.lfHeight);
    EXPECT_EQ(shown.weight(), QFont::Bold);
    EXPECT_EQ(shown.family(), "DejaVu Serif");
}

TEST(WindowMessageBox, GoesThroughTheHookOwnedByTheWindow)
{
    SimpleComboDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    QWidget* owner = nullptr;
    std::string shown;
    const auto previous = SetMessageBoxHook([&](const std::string& text, const std::string& caption, UINT type) {
        // Read inside the hook, because the owner is set while the box is up and is null again
        // afterwards.
        owner = GetMessageBoxOwner();
        shown = caption + ": " + text + (type == (MB_OK | MB_ICONEXCLAMATION) ? " (!)" : "");
        return IDOK;
    });
    EXPECT_EQ(dlg.MessageBox("Careful", "Plotra", MB_OK | MB_ICONEXCLAMATION), IDOK);
    SetMessageBoxHook(previous);
    EXPECT_EQ(shown, "Plotra: Careful (!)");
    EXPECT_EQ(owner, dlg.GetWidget());
    EXPECT_EQ(GetMessageBoxOwner(), nullptr) << "the owner ends with the box";
}
