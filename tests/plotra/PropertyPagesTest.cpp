// The chart property pages on the real components of a test chart: the
// number field, the font page and its caches, the title, label and tick
// value pages, the plot-area page and the line-legend page, and the
// chart's Properties command.
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/AxisValuesText.h"
#include "plotra/LineLegend.h"
#include "plotra/PPComponents.h"
#include "plotra/PPPlotArea.h"
#include "plotra/PlotArea.h"
#include "plotra/PlotraApp.h"
#include "plotra/StickLegend.h"
#include "plotra/Resource.h"
#include "plotra/TextComponent.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Plotra;
using testsupport::Choose;
using testsupport::Click;
using testsupport::TestChart;
using testsupport::Type;

namespace {

// The shown sheet, inside its modal loop.
CPropertySheet* ModalSheet()
{
    // The cast gives null when the modal window is something other than a property sheet, so
    // callers can test the result.
    return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

// Picks the entry of a combo box whose text is `text`.
void ChooseText(CDialog& page, int id, const std::string& text)
{
    // A failed ASSERT in this helper leaves the helper alone, not the calling test, which runs on
    // with the combo box unchanged.
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    ASSERT_NE(combo, nullptr) << id;
    // MatchFixedString compares the whole text without regard to case; findText gives -1 when no
    // entry matches.
    const int index = combo->findText(QString::fromStdString(text), Qt::MatchFixedString);
    ASSERT_GE(index, 0) << text;
    Choose(page, id, index);
}

std::string Text(const CDialog& page, int id) { return page.GetDlgItemText(id); }

int Selected(const CDialog& page, int id)
{
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    // -2 stands for a control that is no combo box, to tell it from the -1 Qt gives for a combo
    // box with nothing selected.
    return combo ? combo->currentIndex() : -2;
}

class PropertyPagesTest : public testsupport::ChartTest {
protected:
    // Runs `pages` in a modal sheet; `action` works them inside its loop
    // (it ends the sheet itself, or the sheet is closed after it).
    void RunSheet(const std::vector<CPropertyPage*>& pages, const std::function<void(CPropertySheet&)>& action)
    {
        // Holds until the function returns, so the library's state is current while the sheet is
        // built and also throughout its modal loop.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CPropertySheet sheet("Properties", &m_parent);
        // The sheet is local and the pages belong to the caller, so a test can read a page's
        // result after the sheet has gone.
        for (CPropertyPage* page : pages)
            sheet.AddPage(page);
        // The action has to be registered first, because DoModal does not return until the sheet
        // has ended.
        testsupport::RunInModalLoop([&] { action(sheet); });
        sheet.DoModal();
    }

    // Records each box and answers it with OK, so a refused page cannot halt the test. The texts
    // pile up until Clear, which is why tests clear them between steps.
    testsupport::MessageBoxRecorder boxes{IDOK};
};

// --- The number field ---

TEST_F(PropertyPagesTest, NumberFieldsReadAndWriteAsTheirModeSays)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dialog;
    // The plot-area dialog serves here merely as a parent with an edit control that the number
    // field can take over.
    ASSERT_TRUE(dialog.Create(IDD_PP_PLOT_AREA, &m_parent));
    CNumEdit field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_PP_Y_TOP, &dialog));

    struct ReadCase {
        const char* text;
        bool decimals;
        double value;
        bool error;
    };
    // Unreadable text gives 0 together with the error flag. Without decimals the value must fit a
    // 32-bit int: 2147483648 is one too large, while -2147483648 is just accepted. With decimals,
    // 1e400 fails because it exceeds a double.
    const ReadCase reads[] = {
        {"", false, 0.0, false},          {"", true, 0.0, false},
        {"-", false, 0.0, true},          {".", true, 0.0, true},
        {"-12", false, -12.0, false},     {"12.75", true, 12.75, false},
        {"12.5", false, 0.0, true},       {"7x", false, 0.0, true},
        {"1e400", true, 0.0, true},       {"99999999999999999999", false, 0.0, true},
        {"2147483648", false, 0.0, true}, {"-2147483648", false, -2147483648.0, false},
    };
    for (const ReadCase& c : reads) {
        field.SetDecimal(c.decimals);
        field.SetWindowText(c.text);
        // Preset to the opposite of what is expected, so the check fails if GetValue leaves the
        // flag unwritten.
        bool error = !c.error;
        EXPECT_EQ(field.GetValue(&error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // An empty field is an error only when 0 lies outside the range.
    field.SetRange(5, 1);
    // The limits were given as 5 and 1, larger first. Both 0, which an empty field stands for, and
    // 6 lie outside them whichever way round they are read.
    field.SetWindowText("");
    bool error = false;
    field.GetValue(&error);
    EXPECT_TRUE(error);
    field.SetWindowText("6");
    field.GetValue(&error);
    EXPECT_TRUE(error) << "above the range";

    // Widens the range to that of a 32-bit int, so that 1e12 below is cut to 2147483647 while the
    // small values pass unchanged.
    field.SetRange(-2147483648.0, 2147483647.0);
    struct WriteCase {
        double value;
        int decimals;
        bool decimalMode;
        const char* shown;
    };
    // With decimals the value is rounded and trailing zeros are dropped: 1.256 to two places shows
    // 1.26, and 3.0 shows 3. Without them it is cut toward zero, so -7.9 shows -7. A count of -1
    // still shows 12.5 in full.
    const WriteCase writes[] = {
        {12.5, 9, true, "12.5"}, {3.0, 9, true, "3"},     {2.0, 0, true, "2"},        {1.256, 2, true, "1.26"},
        {7.9, 9, false, "7"},    {-7.9, 0, false, "-7"},  {1e12, 0, false, "2147483647"}, {12.5, -1, true, "12.5"},
    };
    for (const WriteCase& c : writes) {
        field.SetDecimal(c.decimalMode);
        field.SetValue(c.value, c.decimals);
        EXPECT_EQ(field.GetWindowText(), c.shown) << c.value << " " << c.decimals;
    }

    field.SetDecimal(false);
    // The limit is worked out from the mode at the time of the call, so it has to be called again
    // after SetDecimal.
    field.LimitText();
    EXPECT_EQ(field.GetLimitText(), 11) << "the length of -2147483648";
    field.SetDecimal(true);
    field.LimitText();
    EXPECT_EQ(field.GetLimitText(), 17);
}

TEST_F(PropertyPagesTest, ANumberFieldRefusesOtherCharactersWithABeep)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PP_PLOT_AREA, &m_parent));
    CNumEdit field;
    ASSERT_TRUE(field.SubclassDlgItem(IDC_PP_Y_TOP, &dialog));
    int beeps = 0;
    // The hook refers to the local counter, so the previous one must be put back before this test
    // returns.
    const MessageBeepHook previous = SetMessageBeepHook([&](UINT type) {
        EXPECT_EQ(type, MB_DEFAULT_BEEP);
        ++beeps;
    });
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_PP_Y_TOP));
    const auto press = [edit](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The event goes straight to the edit control and is handled before sendEvent returns, so
        // the text and the beep count can be checked at once.
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit, &event);
    };
    press(Qt::Key_1, "1");
    press(Qt::Key_Minus, "-");
    press(Qt::Key_A, "a");
    press(Qt::Key_Space, " ");
    // Ctrl+V arrives as the control character 0x16 and is refused like the letter and the space,
    // which makes the third beep.
    press(Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    // Characters are judged one at a time and not by the number they form, so a minus sign after a
    // digit is let in.
    EXPECT_EQ(edit->text().toStdString(), "1-");
    EXPECT_EQ(beeps, 3);
    press(Qt::Key_Period, ".");
    EXPECT_EQ(beeps, 4) << "no point without decimals";
    field.SetDecimal(true);
    press(Qt::Key_Period, ".");
    EXPECT_EQ(edit->text().toStdString(), "1-.");
    // Backspace also carries a control character, but it must reach the control and edit the text
    // without a beep.
    press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->text().toStdString(), "1-");
    EXPECT_EQ(beeps, 4);
    SetMessageBeepHook(previous);
}

// --- The colour controls ---

class ColorListDialog : public CDialog {
public:
    // Counts the check-change notifications the dialog receives, which lets the test tell a user's
    // click from a change made in code.
    ColorListDialog() { MapNotify(IDC_PP_COLORS, CLBN_CHKCHANGE, [this] { ++checkChanges; }); }
    int checkChanges = 0;
};

QColor PixelOf(QWidget* control, const RECT& item)
{
    const QImage image = control->grab().toImage();
    // Taken near the right edge at half height, clear of the check box and the text, so the pixel
    // shows the background of the entry.
    return image.pixelColor(item.right - 4, (item.top + item.bottom) / 2);
}

TEST_F(PropertyPagesTest, TheColourListShowsEachEntryOnItsColourAndGreysDisabledOnes)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ColorListDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PP_CONTOUR_LEGEND, &m_parent));
    dialog.ShowWindow(SW_SHOW);
    CColorsCheckListBox list;
    ASSERT_TRUE(list.Attach(dialog.GetDlgItem(IDC_PP_COLORS)));
    // The item data of each entry is its colour: entry 0 is blue and entry 1 is green.
    for (COLORREF color : {RGB(0, 0, 255), RGB(0, 255, 0)})
        list.SetItemData(list.AddString("Colour"), color);
    list.SetCheck(0, BST_CHECKED);
    list.Enable(1, FALSE);
    EXPECT_EQ(dialog.checkChanges, 0) << "code is not the user";
    auto* widget = qobject_cast<QListWidget*>(dialog.GetDlgItem(IDC_PP_COLORS));
    ASSERT_NE(widget, nullptr);
    RECT first{}, second{};
    list.GetItemRect(0, &first);
    list.GetItemRect(1, &second);
    EXPECT_EQ(PixelOf(widget->viewport(), first), QColor(0, 0, 255));
    // The disabled entry is painted light grey in place of its own green.
    EXPECT_EQ(PixelOf(widget->viewport(), second), QColor(0xC0, 0xC0, 0xC0));

    const auto clickCheckBox = [widget](const RECT& item) {
        // Six pixels from the left edge falls on the check box and not on the text beside it.
        const QPoint at(item.left + 6, (item.top + item.bottom) / 2);
        // A click needs both events. The button state holds the left button during the press and
        // no button at the release, as Qt reports a real click.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget->viewport(), &event);
        }
    };
    clickCheckBox(first);
    EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);
    EXPECT_EQ(dialog.checkChanges, 1);
    clickCheckBox(second);
    EXPECT_EQ(list.GetCheck(1), BST_UNCHECKED) << "a disabled entry keeps its check";
    EXPECT_EQ(dialog.checkChanges, 1);

    CColorStatic swatch;
    ASSERT_TRUE(swatch.Attach(dialog.GetDlgItem(IDC_PP_LOW_SWATCH)));
    swatch.SetUseDefault(false);
    swatch.SetColor(RGB(10, 20, 30));
    const QPalette palette = dialog.GetDlgItem(IDC_PP_LOW_SWATCH)->palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor(10, 20, 30));
    // Each part is taken from 255: 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225.
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor(245, 235, 225)) << "the inverse colour";
}

// --- The font page alone ---

// A window that owns a font: it keeps the page last shown and counts the
// relayouts its font asks for.
class FontOwner : public _IWnd {
public:
    void InvalidateLayout() override { ++relayouts; }
    void InvalidateRect(const RECT*) override {}
    void SaveLastPropertyPage(int page) override { lastPage = page; }
    int relayouts = 0;
    // Page numbers start at 0, so -1 means that no page has been reported yet.
    int lastPage = -1;
};

TEST_F(PropertyPagesTest, TheFontPageAloneEditsAFontOfAnyWindow)
{
    // Declared before the font and the pages, which keep pointers to it, so it is destroyed after
    // them.
    FontOwner owner;
    // The size is in tenths of a point, so 120 appears on the page as 12.
    CChartFont font(&owner, nullptr, 120, 0, 0, 400, "Arial", RGB(1, 2, 3));
    // A second page on the same font gives the sheet somewhere to go, so the test can try to leave
    // the page it is editing.
    CPPFont first(IDD_PP_FONT, &font, &owner);
    CPPFont page(IDD_PP_FONT, &font, &owner);
    RunSheet({&first, &page}, [&](CPropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(owner.lastPage, 1);
        EXPECT_EQ(Text(page, IDC_PP_SIZE), "12");
        EXPECT_EQ(testsupport::Entries(page, IDC_PP_STYLE), (std::vector<std::string>{"Regular", "Bold"}));
        EXPECT_EQ(testsupport::Entries(page, IDC_PP_SIZE).size(), 18u);
        // Typing a size the list does not have leaves it without one.
        Type(page, IDC_PP_SIZE, "13");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must select a valid font size."});
        // An invalid size keeps the page active. The attempt may report again, so the boxes are
        // cleared before the valid choices are made.
        EXPECT_FALSE(sheet.SetActivePage(0));
        boxes.Clear();
        ChooseText(page, IDC_PP_SIZE, "14");
        ChooseText(page, IDC_PP_STYLE, "Bold");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(font.GetWeight(), 700);
    // 14 points are stored as 14 * 10 = 140, and Bold as a weight of 700.
    EXPECT_EQ(font.GetSize(), 140);
    EXPECT_EQ(std::string(font.GetFaceName()), "Arial");
    EXPECT_EQ(font.GetColor(), RGB(1, 2, 3)) << "the colour is no page's business";
    EXPECT_GT(owner.relayouts, 0);
}

TEST_F(PropertyPagesTest, AFaceNameLongerThanALogicalFontHoldsIsCut)
{
    FontOwner owner;
    CChartFont font(&owner, nullptr, 100, 0, 0, 400, "Arial", 0);
    CPPFontCache cache(&font, &owner);
    cache.SetFaceName(std::string(40, 'x'));
    // The face name of a LOGFONT has 32 places including the closing zero, so 31 of the 40 letters
    // remain.
    EXPECT_EQ(std::string(cache.m_logFont.lfFaceName), std::string(31, 'x'));
}

// --- Font pages over text components ---

// Items only looked at are not written; the plot page's sections, grid and
// aspect are written on every Apply, so data set 1's sections follow data
// set 0's.
TEST_F(PropertyPagesTest, LookingThroughEveryItemAndPressingOkChangesOnlyTheSecondDataSetsSections)
{
    // Made with 1, the chart has data sets 0 and 1, and the second gets sections and ticks of its
    // own below so that their replacement can be seen.
    TestChart* chart = Make(1);
    // 9.5 points is no entry of the size list. If merely viewing the title wrote it back, the size
    // would become 90, which makes this a good probe.
    chart->Title()->GetFont()->SetSize(95);
    Axis(chart, 0, 1)->SetSections(7);
    Axis(chart, 1, 1)->SetMinorTicks(3);
    // Read from data set 0 after data set 1 was changed; these are the counts both data sets must
    // have in the end.
    const int xSections = Axis(chart, 0, 0)->GetSections(), ySections = Axis(chart, 1, 0)->GetSections();
    chart->ForgetRequests();
    std::vector<CTextComponent*> labels{chart->Label(0, 0), chart->Label(1, 0), chart->Label(0, 1), chart->Label(1, 1)};
    // These pages are created on the heap and the sheet does not delete them; the loop at the end
    // of the test does, once the sheet is gone.
    auto* labelPage = new CPPTextComponent(labels);
    auto* title = new CPPTextComponent({chart->Title()});
    std::vector<CAxisValuesText*> values;
    for (int ds = 0; ds < 2; ++ds)
        for (int o = 0; o < 2; ++o)
            values.push_back(chart->GetAxisValuesObject(o, ds));
    auto* valuesPage = new CPPAxisValuesText(values);
    auto* plotPage = new CPPPlotArea(chart->GetPlotAreaObject());
    const double xMin = Axis(chart, 0, 0)->GetMin(), yMax = Axis(chart, 1, 1)->GetMax();
    RunSheet({valuesPage, labelPage, title, plotPage}, [&](CPropertySheet& sheet) {
        for (int p = 0; p < 4; ++p) {
            ASSERT_TRUE(sheet.SetActivePage(p));
            auto* page = static_cast<CDialog*>(sheet.GetPage(p));
            // A page with a single item has its item box disabled, so there is nothing to step
            // through.
            if (page->IsDlgItemEnabled(IDC_PP_ITEM))
                for (int i = 0; i < 4 && i < static_cast<int>(testsupport::Entries(*page, IDC_PP_ITEM).size()); ++i)
                    Choose(*page, IDC_PP_ITEM, i);
        }
        sheet.PressButton(PSBTN_OK);
    });
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_EQ(chart->Title()->GetFont()->GetSize(), 95);
    EXPECT_EQ(Axis(chart, 0, 0)->GetMin(), xMin);
    EXPECT_EQ(Axis(chart, 1, 1)->GetMax(), yMax);
    // Writing the sections also sets two minor ticks for each, so the 3 ticks given to data set 1
    // are replaced along with its 7 sections.
    for (int ds = 0; ds < 2; ++ds) {
        EXPECT_EQ(Axis(chart, 0, ds)->GetSections(), xSections) << ds;
        EXPECT_EQ(Axis(chart, 0, ds)->GetMinorTicks(), 2 * xSections) << ds;
        EXPECT_EQ(Axis(chart, 1, ds)->GetSections(), ySections) << ds;
        EXPECT_EQ(Axis(chart, 1, ds)->GetMinorTicks(), 2 * ySections) << ds;
    }
    for (CPropertyPage* page : std::vector<CPropertyPage*>{valuesPage, labelPage, title, plotPage})
        delete page;
}

TEST_F(PropertyPagesTest, TheTitlePageShowsAndWritesTheFontOfItsOneComponent)
{
    TestChart* chart = Make();
    chart->Title()->SetText("Leg 3");
    chart->Title()->GetFont()->SetSize(95);
    chart->Title()->GetFont()->SetWeight(700);
    CPPTextComponent page({chart->Title()});
    {
        // The caption is read with the library's state current, and the braces end that before
        // RunSheet makes its own switch.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_EQ(page.GetCaption(), "Title");
    }
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_ITEM));
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "Leg 3");
        // The stored 95 is 9.5 points, shown cut down to the whole number 9.
        EXPECT_EQ(Text(page, IDC_PP_SIZE), "9");
        EXPECT_EQ(Text(page, IDC_PP_STYLE), "Bold");
        EXPECT_EQ(Text(page, IDC_PP_FACE), "Arial") << "the chart's face is offered";
        // Anything of the item edited writes the size as the list shows it.
        Click(page, IDC_PP_VISIBLE);
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_EQ(chart->Title()->GetFont()->GetSize(), 90) << "9.5 points are shown and written as 9";
        // The click that hid the title also marked the item as edited, which is why its font size
        // was written by the same Apply.
        EXPECT_FALSE(chart->Title()->IsVisible());
        ChooseText(page, IDC_PP_SIZE, "9");
        ChooseText(page, IDC_PP_STYLE, "Regular");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(chart->Title()->GetFont()->GetSize(), 90);
    EXPECT_EQ(chart->Title()->GetFont()->GetWeight(), 400);
}

TEST_F(PropertyPagesTest, AnItemWithoutAFontOfTheListsIsReportedAndCannotBeLeft)
{
    TestChart* chart = Make();
    // The two labels differ in kind: 9.5 points can still be shown as 9, but a weight of 300 is
    // neither Regular nor Bold, so the second label has no style to select.
    chart->Label(0, 0)->GetFont()->SetSize(95);
    chart->Label(1, 0)->GetFont()->SetWeight(300);
    CPPTextComponent page({chart->Label(0, 0), chart->Label(1, 0)});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_ITEM));
        EXPECT_TRUE(boxes.Texts().empty());
        // Merely showing the second item raises the message, before anything has been edited.
        Choose(page, IDC_PP_ITEM, 1);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"You must select a valid font style."});
        EXPECT_EQ(boxes.Messages().front().caption, AfxGetStaticModuleState()->GetName());
        EXPECT_EQ(boxes.Messages().front().type, UINT(MB_OK | MB_ICONEXCLAMATION));
        boxes.Clear();
        // Leaving the page runs the same check as leaving the item, so it is refused with the same
        // message.
        EXPECT_FALSE(page.OnKillActive());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must select a valid font style."});
        Choose(page, IDC_PP_ITEM, 0);
        EXPECT_EQ(Selected(page, IDC_PP_ITEM), 1) << "the item stays until the style is chosen";
        ChooseText(page, IDC_PP_STYLE, "Bold");
        boxes.Clear();
        Choose(page, IDC_PP_ITEM, 0);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(Selected(page, IDC_PP_ITEM), 0);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(chart->Label(1, 0)->GetFont()->GetWeight(), 700);
    // The first label was only looked at, so it keeps 95 and is not rounded to the 90 its list
    // entry stands for.
    EXPECT_EQ(chart->Label(0, 0)->GetFont()->GetSize(), 95);
}

TEST_F(PropertyPagesTest, TheTickValuesPageShowsTheAxisEndsAndNeedsAPrecision)
{
    TestChart* chart = Make();
    Axis(chart, 0, 0)->SetRange(0, 100, false);
    CAxisValuesText* x = chart->GetAxisValuesObject(0, 0);
    CAxisValuesText* y = chart->GetAxisValuesObject(1, 0);
    // The sample shows the ends of the axis times this multiplier, so 100 becomes 200, written
    // with the precision set on the next line.
    x->SetScale(2);
    x->SetPrecision(1);
    // Twelve decimals is more than the precision list offers, so the page has no entry to select
    // for this item.
    y->m_strFormat = "%.12f";
    CPPAxisValuesText page({x, y});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "0.0     200.0");
        EXPECT_EQ(testsupport::Entries(page, IDC_PP_ITEM).size(), 2u);
        ChooseText(page, IDC_PP_PRECISION, "3");
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "0.000     200.000");
        Choose(page, IDC_PP_ITEM, 1);
        EXPECT_TRUE(boxes.Texts().empty());
        // No box appears on arrival here, unlike a missing font style; the complaint comes when
        // the item is to be left.
        EXPECT_EQ(Selected(page, IDC_PP_PRECISION), -1);
        Choose(page, IDC_PP_ITEM, 0);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must select a display precision."});
        EXPECT_EQ(Selected(page, IDC_PP_ITEM), 1);
        ChooseText(page, IDC_PP_PRECISION, "2");
        sheet.PressButton(PSBTN_OK);
    });
    // The 3 was chosen before the switch to the other item, so the page must remember each item's
    // edits until OK.
    EXPECT_EQ(x->GetPrecision(), 3);
    EXPECT_EQ(y->GetPrecision(), 2);
}

// --- The plot area ---

TEST_F(PropertyPagesTest, LimitsShowThroughTheValuesMultiplierAndAreWrittenOnlyWhenTyped)
{
    TestChart* chart = Make();
    Axis(chart, 1, 0)->SetRange(0.1, 0.5, false);
    Axis(chart, 0, 0)->SetRange(0, 1.23456, false);
    // Limits are shown multiplied by this: 0.5 appears as 500 and 0.1 as 100. A typed limit is
    // divided by it again, so 600 is stored as 0.6.
    chart->GetAxisValuesObject(1, 0)->SetScale(1000);
    chart->GetAxisValuesObject(0, 0)->SetScale(0);
    chart->GetAxisValuesObject(0, 0)->SetPrecision(2);
    CPPPlotArea page(chart->GetPlotAreaObject());
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_EQ(Text(page, IDC_PP_Y_TOP), "500");
        EXPECT_EQ(Text(page, IDC_PP_Y_BOTTOM), "100");
        // The precision of 2 set for the tick values does not shorten the limit shown here.
        EXPECT_EQ(Text(page, IDC_PP_X_RIGHT), "1.23456") << "a multiplier of 0 is taken as 1";
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_ITEM)) << "one data set";
        Type(page, IDC_PP_Y_TOP, "600");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_DOUBLE_EQ(Axis(chart, 1, 0)->GetMax(), 0.6);
    // Writing the shown text back could change a limit through rounding, so a field nobody typed
    // in leaves its axis value alone.
    EXPECT_DOUBLE_EQ(Axis(chart, 1, 0)->GetMin(), 0.1) << "the bottom shown as 100 was not typed";
    EXPECT_DOUBLE_EQ(Axis(chart, 0, 0)->GetMax(), 1.23456);
}

TEST_F(PropertyPagesTest, PlotAreaFieldsAreCheckedInOrderAndSectionsAreLimited)
{
    TestChart* chart = Make();
    Axis(chart, 0, 0)->SetSections(4);
    CPPPlotArea page(chart->GetPlotAreaObject());
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        // Two fields are made invalid at once. Only the first in the page's checking order, the Y
        // bottom, is reported, and the sections come up once that is mended.
        Type(page, IDC_PP_X_SECTIONS, "33");
        Type(page, IDC_PP_Y_BOTTOM, "-");
        // Fails only if the button reports success and the sheet has gone; the bad field must keep
        // the sheet open.
        EXPECT_FALSE(sheet.PressButton(PSBTN_OK) && !ModalSheet());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The Y axis bottom value is invalid"});
        boxes.Clear();
        Type(page, IDC_PP_Y_BOTTOM, "0");
        page.OnKillActive();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The number of X axis sections is invalid or out of range"});
        boxes.Clear();
        Type(page, IDC_PP_X_SECTIONS, "");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Axis(chart, 0, 0)->GetSections(), 0) << "an empty field is 0";
    // Minor ticks are twice the sections, so 0 sections leaves 0 ticks.
    EXPECT_EQ(Axis(chart, 0, 0)->GetMinorTicks(), 0);
}

TEST_F(PropertyPagesTest, LimitOrdersAreCheckedUnlessTheAxisIsReversible)
{
    struct Case {
        int orientation;
        bool normal;
        bool reversible;
        const char* first;  // left or top
        const char* second; // right or bottom
        const char* message;
    };
    // The comparison depends on axis and direction: a normal X axis wants left <= right, while a
    // normal Y axis wants top >= bottom. Equal ends pass, as 5 and 5 show, and a reversible axis
    // takes either order.
    const Case cases[] = {
        {0, true, false, "10", "5", "The X axis left value must be less than or equal to the right value"},
        {0, false, false, "5", "10", "The X axis left value must be greater than or equal to the right value"},
        {0, true, false, "5", "5", nullptr},
        {0, true, true, "10", "5", nullptr},
        {1, false, false, "10", "5", "The Y axis top value must be less than or equal to the bottom value"},
        {1, true, false, "5", "10", "The Y axis top value must be greater than or equal to the bottom value"},
        {1, true, true, "5", "10", nullptr},
    };
    for (const Case& c : cases) {
        // Every case gets a new chart, destroyed at the end of the loop, so that ranges and
        // directions do not carry over to the next.
        TestChart* chart = Make();
        CAxis* axis = Axis(chart, c.orientation, 0);
        axis->SetReversible(c.reversible);
        axis->SetNormalDirection(c.normal);
        CPPPlotArea page(chart->GetPlotAreaObject());
        const int first = c.orientation == 0 ? IDC_PP_X_LEFT : IDC_PP_Y_TOP;
        const int second = c.orientation == 0 ? IDC_PP_X_RIGHT : IDC_PP_Y_BOTTOM;
        boxes.Clear();
        // When OK is refused the action simply returns, and the sheet is closed after it without
        // the values being applied.
        RunSheet({&page}, [&](CPropertySheet& sheet) {
            Type(page, first, c.first);
            Type(page, second, c.second);
            sheet.PressButton(PSBTN_OK);
        });
        if (c.message) {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.first << " " << c.second;
            EXPECT_EQ(axis->IsNormalDirection(), c.normal);
        } else {
            EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
            const double a = std::stod(c.first), b = std::stod(c.second);
            // The smaller number is always the minimum, whichever field it was typed in; the order
            // itself is kept in the axis direction.
            EXPECT_EQ(axis->GetMin(), std::min(a, b));
            EXPECT_EQ(axis->GetMax(), std::max(a, b));
            if (c.reversible) {
                // For the X axis, 10 on the left and 5 on the right give a range of 5 to 10 that
                // is no longer normal.
                EXPECT_NE(axis->IsNormalDirection(), c.normal) << "the order typed sets the direction";
            }
        }
        chart->DestroyWindow();
    }
}

TEST_F(PropertyPagesTest, AWindowNotifiedOfBothAxesHearsOfANewRangeOnce)
{
    TestChart* chart = Make(1);
    testsupport::RangeWindow host;
    // Both axes of the second data set name the same window, which is what lets the page combine
    // their changes into one message.
    for (int o = 0; o < 2; ++o)
        Axis(chart, o, 1)->SetNotifyWindow(host.GetSafeHwnd());
    CPPPlotArea page(chart->GetPlotAreaObject());
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_ITEM));
        EXPECT_EQ(testsupport::Entries(page, IDC_PP_ITEM), (std::vector<std::string>{"Dataset One", "Dataset Two"}));
        Choose(page, IDC_PP_ITEM, 1);
        // One limit of each axis is changed, so both axes have news for the window in the same
        // Apply.
        Type(page, IDC_PP_X_LEFT, "-3");
        Type(page, IDC_PP_Y_TOP, "9");
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_EQ(Text(page, IDC_PP_X_LEFT), "-3") << "the page shows what the axis took";
        sheet.PressButton(PSBTN_OK);
    });
    // One message carries both axes, X first. The OK after Apply finds no new range and must not
    // send another.
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].first, static_cast<IAxis*>(Axis(chart, 0, 1)));
    EXPECT_EQ(host.received[0].second, static_cast<IAxis*>(Axis(chart, 1, 1)));
    EXPECT_EQ(Axis(chart, 0, 1)->GetMin(), -3);
    EXPECT_EQ(Axis(chart, 1, 1)->GetMax(), 9);
}

// A host that chooses section counts of its own must hear which counts the
// user typed, even one equal to the count shown, and only once.
TEST_F(PropertyPagesTest, SectionsTypedOnThePlotAreaPageAreToldToTheirAxesWindows)
{
    TestChart* chart = Make(1);
    testsupport::RangeWindow host;
    // The second data set's X axis has no window to tell.
    for (int o = 0; o < 2; ++o)
        for (int ds = 0; ds < 2; ++ds)
            if (o == 1 || ds == 0)
                Axis(chart, o, ds)->SetNotifyWindow(host.GetSafeHwnd());
    // The window records axes as IAxis pointers, so the expected ones are kept in that type for
    // comparing.
    IAxis* x0 = Axis(chart, 0, 0);
    IAxis* y0 = Axis(chart, 1, 0);
    IAxis* y1 = Axis(chart, 1, 1);
    // "=" types the count the field shows; null leaves the field alone.
    struct Case {
        const char* x;
        const char* y;
        std::vector<IAxis*> told;
    };
    // Both Y axes are told because data set 1 takes its sections from data set 0. The X axis of
    // data set 1 would be told too, but it has no window. The last case types no count and must
    // stay silent.
    const Case cases[] = {
        {"6", nullptr, {x0}},
        {nullptr, "=", {y0, y1}},
        {"=", "9", {x0, y0, y1}},
        {nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.x ? c.x : "-") << " " << (c.y ? c.y : "-"));
        // The window outlives the cases, so what it heard in the previous one has to be dropped
        // first.
        host.sectionsSet.clear();
        // A new page for each case starts without any count marked as typed.
        CPPPlotArea page(chart->GetPlotAreaObject());
        RunSheet({&page}, [&](CPropertySheet& sheet) {
            for (auto [text, id] : {std::pair{c.x, IDC_PP_X_SECTIONS}, std::pair{c.y, IDC_PP_Y_SECTIONS}})
                if (text)
                    Type(page, id, std::string(text) == "=" ? Text(page, id) : text);
            // A limit edited too, so that Apply has something else to write.
            Type(page, IDC_PP_X_LEFT, "-3");
            sheet.PressButton(PSBTN_APPLYNOW);
            EXPECT_EQ(host.sectionsSet, c.told) << "on Apply";
            // OK applies the same counts again, none of them typed since.
            sheet.PressButton(PSBTN_OK);
        });
        EXPECT_EQ(host.sectionsSet, c.told) << "after OK";
    }
}

TEST_F(PropertyPagesTest, GridAndAspectAreWrittenWhenChosen)
{
    TestChart* chart = Make();
    CPlotArea* plot = chart->GetPlotAreaObject();
    plot->SetGridVisible(false);
    CPPPlotArea page(plot);
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        // The style can be chosen only while the grid is shown, and it starts hidden; the click
        // below enables the list at once.
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_GRID_STYLE));
        EXPECT_EQ(testsupport::Entries(page, IDC_PP_GRID_STYLE).size(), 5u);
        Click(page, IDC_PP_GRID_VISIBLE);
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_GRID_STYLE));
        ChooseText(page, IDC_PP_GRID_STYLE, "Dash Dot");
        ChooseText(page, IDC_PP_ASPECT, "Size Rect To Range");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(plot->IsGridVisible());
    // Styles and aspect methods are stored as numbers: Dash Dot is 3 and Size Rect To Range is 2.
    EXPECT_EQ(plot->GetGridStyle(), 3);
    EXPECT_EQ(plot->GetAspectMethod(), 2);
}

// --- The line legend ---

// The user selects line `row` of the line list.
void SelectLine(CDialog& page, int row)
{
    auto* list = qobject_cast<QListWidget*>(page.GetDlgItem(IDC_PP_LINES));
    ASSERT_NE(list, nullptr);
    // Changes the row through the Qt control, so the page hears of it by the control's own
    // signals.
    list->setCurrentRow(row);
}

std::vector<std::string> Lines(CDialog& page)
{
    CListBox list;
    // The wrapper attaches to the existing list control, which lets the entries be read without
    // going through the page.
    list.Attach(page.GetDlgItem(IDC_PP_LINES));
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
        lines.push_back(list.GetText(i));
    return lines;
}

class LineLegendPageTest : public PropertyPagesTest {
protected:
    void SetUp() override
    {
        PropertyPagesTest::SetUp();
        chart = Make(1);
        legend = std::make_unique<CLineLegend>(chart, IDS_LEGEND, 6);
        Set(0, 0, {"Track"}, {RGB(1, 2, 3)}, {2}, false);
        Set(1, 0, {"Bin 1", "Bin 2", "Bin 3"}, {RGB(7, 7, 7), RGB(8, 8, 8), RGB(9, 9, 9)}, {1, 1, 1}, false);
        // A third stick pen without its name, as a settings block with other
        // counts leaves it: no line of the page stands for it.
        legend->m_names[1][0].pop_back();
        Set(0, 1, {"Track 2"}, {RGB(4, 5, 6)}, {3}, false);
        // Data set 1 shows one stick at a time through one shared pen, made
        // before the names as the stick data make it.
        Set(1, 1, {}, {RGB(10, 10, 10)}, {1}, true);
        // Gives the names with no pens of their own, so two lines now share the single pen set
        // above.
        Set(1, 1, {"S1", "S2"}, {}, {}, true);
        // With one stick shown at a time, the page lists the selected S2 and leaves S1 out.
        legend->SetSelectedLine(1, 1);
        // Written directly into the legend, a width of 12 lies beyond the entries the page offers,
        // the last of which is 9.
        legend->m_widths[0][1][0] = 12;
    }
    void TearDown() override
    {
        // Drops the presenter a test may have set, since it refers to that test's local variables.
        SetColorDialogPresenter({});
        PropertyPagesTest::TearDown();
    }

    void Set(int kind, int dataSet, std::vector<const char*> names, std::vector<COLORREF> colors,
             std::vector<int> widths, bool oneStick)
    {
        // The count is taken from the names, so when names are given with their own pens the
        // colours and widths must be just as many.
        legend->SetLines(static_cast<int>(names.size()), names.data(), colors.data(), widths.data(), kind, dataSet,
                         oneStick);
    }

    TestChart* chart = nullptr;
    std::unique_ptr<CLineLegend> legend;
};

TEST_F(LineLegendPageTest, TheLinesListedGetExactlyTheirOwnPensBack)
{
    std::vector<COLORREF> offered;
    // Stands in for the colour dialog: it copies the custom colours it is offered, picks a red and
    // returns true as if OK had been pressed.
    SetColorDialogPresenter([&](COLORREF initial, COLORREF* custom, QWidget*, COLORREF& chosen) {
        offered.assign(custom, custom + kCustomColorCount);
        EXPECT_EQ(custom[0], initial);
        chosen = RGB(200, 0, 0);
        return true;
    });
    CPPLineLegend page({legend.get()});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_ITEM));
        // The lines run by data set, tracks before sticks. Bin 3 is left out for want of a name,
        // and S1 because it is not the selected stick.
        EXPECT_EQ(Lines(page), (std::vector<std::string>{"Track", "Bin 1", "Bin 2", "Track 2", "S2"}));
        EXPECT_EQ(Text(page, IDC_PP_WIDTH), "2");
        SelectLine(page, 3);
        EXPECT_EQ(Text(page, IDC_PP_WIDTH), "9") << "a width beyond the list shows its last entry";
        // Acts on the selected row 3, Track 2, so the dialog is offered that line's colour (4, 5,
        // 6) to begin with.
        Click(page, IDC_PP_CHANGE_COLOR);
        SelectLine(page, 4);
        ChooseText(page, IDC_PP_WIDTH, "5");
        sheet.PressButton(PSBTN_OK);
    });
    ASSERT_EQ(offered.size(), 16u);
    EXPECT_EQ(offered[0], RGB(4, 5, 6));
    EXPECT_EQ(offered[15], RGB(255, 255, 255));
    EXPECT_EQ(legend->m_colors[0][1], std::vector<COLORREF>{RGB(200, 0, 0)});
    // The page showed 9 for this line, and its colour was changed, but the 12 must survive because
    // the width itself was not touched.
    EXPECT_EQ(legend->m_widths[0][1], std::vector<int>{12}) << "no width was chosen for it";
    // S2 is the second name but has no second pen, so the chosen width has to land in the one pen
    // both sticks use.
    EXPECT_EQ(legend->m_widths[1][1], std::vector<int>{5}) << "the shared pen";
    EXPECT_EQ(legend->m_colors[1][1], std::vector<COLORREF>{RGB(10, 10, 10)});
    // The third colour belongs to no listed line. Writing back only as many pens as lines were
    // shown must not shorten this list.
    EXPECT_EQ(legend->m_colors[1][0], (std::vector<COLORREF>{RGB(7, 7, 7), RGB(8, 8, 8), RGB(9, 9, 9)}));
    EXPECT_EQ(legend->m_widths[1][0], (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(legend->m_widths[0][0], std::vector<int>{2});
}

TEST_F(LineLegendPageTest, ALegendWithoutLinesOffersNoWidthOrColour)
{
    // No lines are ever set on this legend, so the page opens with nothing selected and must cope
    // with an empty list.
    CLineLegend empty(chart, IDS_LEGEND, 6);
    CPPLineLegend page({&empty});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_TRUE(Lines(page).empty());
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_WIDTH));
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_CHANGE_COLOR));
        sheet.PressButton(PSBTN_OK);
    });
}

// --- The stick legend ---

class StickLegendPageTest : public PropertyPagesTest {
protected:
    void SetUp() override
    {
        PropertyPagesTest::SetUp();
        chart = Make(1);
        lines = std::make_unique<CLineLegend>(chart, IDS_LEGEND, 6);
        for (int ds = 0; ds < 2; ++ds) {
            // Each legend takes plain pointers to its stick and to the line legend, so both have
            // to exist before it is made.
            sticks[ds] = std::make_unique<CStick>(ds, chart->GetPlotAreaObject());
            legends[ds] = std::make_unique<CStickLegend>(chart, sticks[ds].get(), lines.get(),
                                                         ds == 0 ? IDS_STICK_LEGEND : IDS_STICK_LEGEND_2, 4);
            legends[ds]->SetUnits("cm/s", RGB(0, 0, 128));
        }
    }

    TestChart* chart = nullptr;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // legends go before the sticks and the line legend they point to.
    std::unique_ptr<CLineLegend> lines;
    std::unique_ptr<CStick> sticks[2];
    std::unique_ptr<CStickLegend> legends[2];
};

TEST_F(StickLegendPageTest, AMagnitudeOfZeroIsRefusedAndATypedOneReachesTheStick)
{
    sticks[0]->SetScale(500);
    CPPStickLegend page({legends[0].get(), legends[1].get()});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_ITEM));
        EXPECT_EQ(Text(page, IDC_PP_MAGNITUDE), "500");
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "500.0 cm/s");
        // 0 is a readable number but no usable magnitude, so the sample ignores it while typing
        // and the page refuses it on OK.
        Type(page, IDC_PP_MAGNITUDE, "0");
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "500.0 cm/s") << "the sample keeps its last good state";
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The magnitude value is invalid"});
        // The refused OK leaves the sheet open, so the value can be corrected and OK pressed
        // again.
        EXPECT_EQ(ModalSheet(), &sheet);
        boxes.Clear();
        Type(page, IDC_PP_MAGNITUDE, "250");
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "250.0 cm/s");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    // The legend's multiplier is left alone here, so the typed 250 reaches the stick as it stands.
    EXPECT_EQ(sticks[0]->GetScale(), 250);
    EXPECT_EQ(sticks[1]->GetScale(), 500.0) << "the other item was not edited";
}

TEST_F(StickLegendPageTest, AMagnitudeShownRoundedIsWrittenOnlyWhenTyped)
{
    sticks[0]->SetScale(0.1234);
    // 0.1234 * 100 = 12.34, which one decimal shows as 12.3. Writing that back would give 0.123
    // and lose the last digit.
    legends[0]->SetScale(100);
    legends[0]->SetPrecision(1);
    CPPStickLegend page({legends[0].get(), legends[1].get()});
    RunSheet({&page}, [&](CPropertySheet& sheet) {
        EXPECT_EQ(Text(page, IDC_PP_MAGNITUDE), "12.3");
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "12.3 cm/s");
        // Marks the item as edited without touching the magnitude, so the visibility is written
        // and the stick's exact 0.1234 is kept.
        Click(page, IDC_PP_VISIBLE);
        Choose(page, IDC_PP_ITEM, 1);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(Text(page, IDC_PP_MAGNITUDE), "500");
        ChooseText(page, IDC_PP_PRECISION, "2");
        // The new precision shows in the sample at once, before anything is applied.
        EXPECT_EQ(Text(page, IDC_PP_SAMPLE), "500.00 cm/s");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sticks[0]->GetScale(), 0.1234);
    EXPECT_FALSE(legends[0]->IsVisible());
    EXPECT_EQ(legends[1]->GetPrecision(), 2);
}

// --- The chart's Properties command ---

TEST_F(PropertyPagesTest, PropertiesOpensOnThePageLastShownAndAppliesAnEditedTitleFont)
{
    TestChart* chart = Make();
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        // Sets a known starting page, so the 2 found later can only come from the page change made
        // below.
        chart->SaveLastPropertyPage(0);
    }
    std::vector<std::string> captions;
    // Registered before ShowProperties, which stays in its modal loop until the sheet is ended;
    // this action ends it.
    testsupport::RunInModalLoop([&] {
        CPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetTitle(), "Properties");
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            captions.push_back(sheet->GetPage(i)->GetCaption());
        // Page 2 is Title. Switching to it is what saves the number, so the Cancel that follows
        // must not undo it.
        ASSERT_TRUE(sheet->SetActivePage(2));
        sheet->PressButton(PSBTN_CANCEL);
    });
    chart->ShowProperties();
    EXPECT_EQ(captions, (std::vector<std::string>{"Axis Values", "Axis Labels", "Title", "Plot Area"}));

    testsupport::RunInModalLoop([&] {
        CPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 2) << "the page last shown";
        auto* page = static_cast<CDialog*>(sheet->GetActivePage());
        ChooseText(*page, IDC_PP_SIZE, "14");
        // The sheet opened straight on the Title page, so the size edited there is the title's: 14
        // points, stored as 140.
        sheet->PressButton(PSBTN_OK);
    });
    chart->ShowProperties();
    EXPECT_EQ(chart->Title()->GetFont()->GetSize(), 140);
    EXPECT_TRUE(boxes.Texts().empty());
}

} // namespace
