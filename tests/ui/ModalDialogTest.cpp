/*
 * Opens a small dialog with DoModal and checks the result, the saved members and the window for
 * each way it can end: OK, a refused value, the cancelling routes, and EndDialog during
 * initialisation. DoModal returns only when the dialog is over, so each test first hands
 * RunInModalLoop a callback that plays the user. What exists only while the window does is checked
 * in that callback, the rest after DoModal.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/ui/TestLayouts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace uitest;
using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;

namespace {

class CountDialog : public CDialog {
public:
    CountDialog() : CDialog(IDD_CONTROLS) { RegisterTestLayouts(); }

    int m_count = 5;
    // Zero leaves the dialog open; another value goes to EndDialog during initialisation and comes
    // back from DoModal.
    int m_endInInit = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_endInInit)
            EndDialog(m_endInInit);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_COUNT, m_count);
        // Must follow DDX_Text: on saving, that call first moves the control's text into m_count.
        // Checked earlier, the old 5 would pass although the control holds 5000.
        DDV_MinMaxInt(pDX, m_count, 0, 999);
    }
};

void Click(CDialog& dlg, int id)
{
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click();
}

void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers at once, so the key's effect can be checked on the next line.
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST(ModalDialog, OkSavesTheControlsAndDestroysTheWindow)
{
    CountDialog dlg;
    bool wasModal = false;
    RunInModalLoop([&] {
        // Read here because GetWidget() is null once DoModal has returned.
        wasModal = QApplication::activeModalWidget() == dlg.GetWidget();
        dlg.SetDlgItemText(IDC_COUNT, "12");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(dlg.m_count, 12);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.GetWidget(), nullptr);
}

TEST(ModalDialog, RefusedValueKeepsTheDialogOpen)
{
    MessageBoxRecorder boxes(IDOK);
    CountDialog dlg;
    RunInModalLoop([&] {
        dlg.SetDlgItemText(IDC_COUNT, "5000");
        Click(dlg, IDOK);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please enter an integer between 0 and 999."}));
        dlg.SetDlgItemText(IDC_COUNT, "7");
        // The default button answers Enter.
        PressKey(dlg.GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 7);
}

TEST(ModalDialog, CancelEscapeAndCloseBoxEndWithCancelAndKeepTheMembers)
{
    const std::pair<const char*, std::function<void(CDialog&)>> ways[] = {
        {"Cancel button", [](CDialog& dlg) { Click(dlg, IDCANCEL); }},
        {"Escape", [](CDialog& dlg) { PressKey(dlg.GetWidget(), Qt::Key_Escape); }},
        {"close box", [](CDialog& dlg) { dlg.GetWidget()->close(); }},
    };
    for (const auto& [name, end] : ways) {
        CountDialog dlg;
        bool closed = false;
        // The init-capture copies the function, since C++17 lambdas cannot capture a structured
        // binding directly.
        RunInModalLoop([&, end = end] {
            dlg.SetDlgItemText(IDC_COUNT, "12");
            end(dlg);
            closed = !dlg.IsWindowVisible();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << name;
        EXPECT_TRUE(closed) << name;
        EXPECT_EQ(dlg.m_count, 5) << name;
    }
}

TEST(ModalDialog, EndedByItsInitialisationItIsNeverShown)
{
    CountDialog dlg;
    dlg.m_endInInit = 77;
    bool ranModal = false;
    RunInModalLoop([&] { ranModal = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(dlg.DoModal(), 77);
    // Gives a callback still waiting in the event queue time to run, so ranModal is judged after
    // it had its chance.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(ranModal);

    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
}
