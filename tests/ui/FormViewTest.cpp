/*
 * These tests build a form view from a registered layout inside a parent window, then read and
 * change its controls by id. Expected positions are worked out from the metrics of the form font
 * instead of fixed pixel numbers, so they hold for whatever font is in use. FormBench does the
 * setup and teardown, and each test using it checks created before touching the view.
 */
#include "platform/ui/FormView.h"

#include "platform/StringTable.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/ui/TestLayouts.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace uitest;

// A form view lives in a plain parent window and deletes itself with it.
struct FormBench {
    FormBench()
    {
        // The layouts are registered first because the view below is built from one of them.
        RegisterTestLayouts();
        parent.GetWidget()->resize(800, 200);
        view = new CFormView(IDD_FORM);
        created = view->Create(&parent, 1, nullptr);
    }
    ~FormBench() { parent.DestroyWindow(); }

    testsupport::WidgetWnd parent;
    CFormView* view = nullptr;
    // Kept for the tests to check, as the ASSERT macros return from the function and cannot be
    // used in a constructor.
    BOOL created = FALSE;
};

// The product is formed before the division and halves round away from zero: 5 * 6 / 4 is 7.5 and
// gives 8, where plain integer division would give 7. Four horizontal units make one BaseX and
// eight vertical units one BaseY.
TEST(DialogUnitsTest, ScaleWithRoundingToTheNearestPixel)
{
    EXPECT_EQ(DialogUnits::MulDiv(5, 6, 4), 8);   // 7.5
    EXPECT_EQ(DialogUnits::MulDiv(3, 7, 4), 5);   // 5.25
    EXPECT_EQ(DialogUnits::MulDiv(-5, 6, 4), -8); // away from zero
    EXPECT_EQ(DialogUnits::MulDiv(0, 6, 4), 0);
    const DialogUnits du{QFontMetrics(GetFormFont())};
    EXPECT_GT(du.BaseX(), 0);
    EXPECT_EQ(du.X(4), du.BaseX());
    EXPECT_EQ(du.Y(8), du.BaseY());
}

TEST(FormViewTest, BuildsItsLayoutInTheFormFontAtTheTemplateSize)
{
    FormBench bench;
    ASSERT_TRUE(bench.created);
    const DialogUnits du{QFontMetrics(GetFormFont())};
    int width = 0, height = 0;
    ASSERT_TRUE(bench.view->GetTemplateSize(width, height));
    EXPECT_EQ(width, du.X(300));
    EXPECT_EQ(height, du.Y(40));
    // The frames size panes with the same call on the view's window.
    int w2 = 0, h2 = 0;
    ASSERT_TRUE(GetDialogTemplateSize(IDD_FORM, bench.view->GetWidget(), w2, h2));
    EXPECT_EQ(w2, width);

    QWidget* value = bench.view->GetDlgItem(IDC_FORM_VALUE);
    ASSERT_NE(value, nullptr);
    // Position and size are scaled one by one from 42, 16, 56 and 12 dialog units.
    EXPECT_EQ(value->geometry(), QRect(du.X(42), du.Y(16), du.X(56), du.Y(12)));
    EXPECT_EQ(value->font().family(), GetFormFont().family());
    auto* edit = qobject_cast<QLineEdit*>(value);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_EQ(edit->toolTip().toStdString(), LoadStringText(IDS_FORM_TOOLTIP));
    EXPECT_FALSE(edit->toolTip().isEmpty());
    EXPECT_EQ(bench.view->GetDlgItem(12345), nullptr);
}

TEST(FormViewTest, TextsByControlIdForBoxesAndStatics)
{
    FormBench bench;
    ASSERT_TRUE(bench.created);
    bench.view->SetDlgItemText(IDC_FORM_VALUE, "a value far too long to be seen whole in its box");
    EXPECT_EQ(bench.view->GetDlgItemText(IDC_FORM_VALUE), "a value far too long to be seen whole in its box");
    // A long value shows its start.
    EXPECT_EQ(qobject_cast<QLineEdit*>(bench.view->GetDlgItem(IDC_FORM_VALUE))->cursorPosition(), 0);
    bench.view->SetDlgItemText(IDC_FORM_CAPTION, "m/s");
    EXPECT_EQ(qobject_cast<QLabel*>(bench.view->GetDlgItem(IDC_FORM_CAPTION))->text(), "m/s");
    // An unknown id is ignored when written and reads back as an empty text.
    bench.view->SetDlgItemText(99999, "nowhere");
    EXPECT_EQ(bench.view->GetDlgItemText(99999), "");
}

TEST(FormViewTest, TextColourPerControlAndBackToItsOwn)
{
    FormBench bench;
    ASSERT_TRUE(bench.created);
    QWidget* value = bench.view->GetDlgItem(IDC_FORM_VALUE);
    // The original colour has to be read before the first change, to compare with after the reset.
    // CLR_DEFAULT_TEXT works both ways: it is reported while no colour is set, and setting it
    // brings the original back.
    const QColor own = value->palette().color(QPalette::Text);
    EXPECT_EQ(bench.view->GetDlgItemTextColor(IDC_FORM_VALUE), CLR_DEFAULT_TEXT);
    bench.view->SetDlgItemTextColor(IDC_FORM_VALUE, RGB(255, 0, 0));
    EXPECT_EQ(bench.view->GetDlgItemTextColor(IDC_FORM_VALUE), RGB(255, 0, 0));
    // A line edit draws its text with the Text role and a label with WindowText, hence the
    // different role in the next check.
    EXPECT_EQ(value->palette().color(QPalette::Text), QColor(255, 0, 0));
    // The other controls keep theirs.
    EXPECT_NE(bench.view->GetDlgItem(IDC_FORM_CAPTION)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    bench.view->SetDlgItemTextColor(IDC_FORM_VALUE, CLR_DEFAULT_TEXT);
    EXPECT_EQ(value->palette().color(QPalette::Text), own);
}

TEST(FormViewTest, APaneSmallerThanTheLayoutScrollsAndALargerOneShowsItAll)
{
    FormBench bench;
    ASSERT_TRUE(bench.created);
    // 60 by 20 pixels is far less than the 300 by 40 units of the layout, so the scroll bar gets a
    // range.
    bench.view->MoveWindow(0, 0, 60, 20);
    auto* scroll = bench.view->GetWidget()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->size(), QSize(60, 20));
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);

    // Controls past the layout's own width still show in a wider pane.
    bench.parent.GetWidget()->resize(1600, 400);
    bench.parent.GetWidget()->show();
    bench.view->MoveWindow(0, 0, 1500, 300);
    // The new sizes reach the scroll area through events, so these must run before its range is
    // read.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(scroll->widget()->width(), 1400);
}

} // namespace
