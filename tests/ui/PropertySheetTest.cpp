/*
 * Drives a property sheet of three pages and checks which page callbacks run, in what order, and
 * what a refusal does. The pages append "name:event" entries to one shared log, so its content
 * shows the order across pages. For modal sheets the user's clicks run in a RunInModalLoop
 * callback set up before DoModal. Many tests clear the log just before the action they examine,
 * and the expected log then holds that action alone.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/ui/TestLayouts.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uitest;
using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;

namespace {

using Log = std::vector<std::string>;

// Logs each callback before passing it on or refusing it, so a refused call appears in the log as
// well.
class RecordingPage : public CPropertyPage {
public:
    RecordingPage(UINT templateId, Log& log, std::string name)
        : CPropertyPage(templateId), m_log(log), m_name(std::move(name))
    {
        RegisterTestLayouts();
    }

    int m_value = 1;
    // Makes OnApply return FALSE without reaching the base class, which must keep the sheet open.
    bool m_refuseApply = false;
    bool m_refuseCancel = false;

    BOOL OnSetActive() override
    {
        m_log.push_back(m_name + ":set");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        m_log.push_back(m_name + ":kill");
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        m_log.push_back(m_name + ":apply");
        return m_refuseApply ? FALSE : CPropertyPage::OnApply();
    }
    BOOL OnQueryCancel() override
    {
        m_log.push_back(m_name + ":query");
        return m_refuseCancel ? FALSE : TRUE;
    }
    void OnReset() override { m_log.push_back(m_name + ":reset"); }

protected:
    BOOL OnInitDialog() override
    {
        m_log.push_back(m_name + ":init");
        return CPropertyPage::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_PAGE_VALUE, m_value);
        // Follows DDX_Text so that, on saving, it checks the value just read from the control: 500
        // is refused, 50 passes.
        DDV_MinMaxInt(pDX, m_value, 0, 100);
    }

private:
    // A reference to the log shared by all pages; the log must outlive them.
    Log& m_log;
    std::string m_name;
};

class SheetFixture : public ::testing::Test {
protected:
    // The order of the AddPage calls sets the indexes: one is 0, two is 1, three is 2.
    SheetFixture() : one(IDD_PAGE_ONE, log, "one"), two(IDD_PAGE_TWO, log, "two"), three(IDD_PAGE_THREE, log, "three")
    {
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        sheet.AddPage(&three);
    }

    // What the user does: click a tab, a button.
    void ClickTab(int index) { static_cast<QTabBar*>(sheet.GetDlgItem(AFX_IDC_TAB_CONTROL))->setCurrentIndex(index); }
    void Click(int id) { qobject_cast<QAbstractButton*>(sheet.GetDlgItem(id))->click(); }
    // Asks the tab bar itself, not the sheet: after a refused change the bar must have gone back
    // to the old tab too.
    int ShownTab() { return static_cast<QTabBar*>(sheet.GetDlgItem(AFX_IDC_TAB_CONTROL))->currentIndex(); }

    // The order of these members matters. The pages hold a reference to log and the sheet holds
    // pointers to the pages; destruction runs backwards, so the sheet goes first and the log last.
    Log log;
    RecordingPage one, two, three;
    CPropertySheet sheet{"Program Options"};
};

} // namespace

TEST_F(SheetFixture, PagesAreMadeWhenFirstShownAndOnlyThoseApply)
{
    sheet.SetActivePage(1);
    Log atStart;
    RunInModalLoop([&] {
        // Copied because log is cleared further down, before the OK click.
        atStart = log;
        EXPECT_EQ(sheet.GetActivePage(), &two);
        EXPECT_EQ(one.GetSafeHwnd(), nullptr);
        EXPECT_EQ(sheet.GetWindowText(), "Program Options");
        ClickTab(2);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        log.clear();
        Click(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(atStart, (Log{"two:init", "two:set"}));
    // OK first leaves the shown page, then applies in page order, not in the order visited. Page
    // one was never shown, has no window and gets no call.
    EXPECT_EQ(log, (Log{"three:kill", "two:apply", "three:apply"}));
    EXPECT_EQ(two.GetSafeHwnd(), nullptr) << "the pages' windows go with the sheet";
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the start page is kept";
}

TEST_F(SheetFixture, PageReloadsItsControlsWhenShownAgain)
{
    RunInModalLoop([&] {
        one.SetDlgItemText(IDC_PAGE_VALUE, "42");
        ClickTab(1);
        EXPECT_EQ(one.m_value, 42) << "saved on leaving";
        // Changed while the page is hidden. The page must copy the member into its control when
        // shown again, so 43 replaces the 42 typed earlier.
        one.m_value = 43;
        ClickTab(0);
        EXPECT_EQ(one.GetDlgItemText(IDC_PAGE_VALUE), "43");
        Click(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The second visit to page one logs "set" without "init", as its window still exists. Cancel
    // queries only the shown page but resets both created ones; page three was never made.
    EXPECT_EQ(log, (Log{"one:init", "one:set", "one:kill", "two:init", "two:set", "two:kill", "one:set", "one:query",
                        "one:reset", "two:reset"}));
}

TEST_F(SheetFixture, BadValueKeepsTheUserOnThePageForTabsOkAndApply)
{
    MessageBoxRecorder boxes(IDOK);
    RunInModalLoop([&] {
        one.SetDlgItemText(IDC_PAGE_VALUE, "500");
        // Enables the Apply button. A disabled button ignores click(), and the third message box
        // below would not come.
        one.SetModified();
        ClickTab(1);
        EXPECT_EQ(sheet.GetActivePage(), &one);
        EXPECT_EQ(ShownTab(), 0);
        EXPECT_EQ(two.GetSafeHwnd(), nullptr);
        Click(IDOK);
        EXPECT_TRUE(sheet.IsWindowVisible());
        Click(ID_APPLY_NOW);
        EXPECT_TRUE(sheet.IsWindowVisible());
        // One box each for the tab, OK and Apply.
        EXPECT_EQ(boxes.Texts().size(), 3u);
        EXPECT_EQ(boxes.Texts()[0], "Please enter an integer between 0 and 100.");
        // This refused change brings the fourth box. The valid 50 adds none, so the count after
        // DoModal is still 4.
        sheet.SetActivePage(2);
        EXPECT_EQ(sheet.GetActivePage(), &one) << "code cannot leave it either";

        one.SetDlgItemText(IDC_PAGE_VALUE, "50");
        Click(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(one.m_value, 50);
    EXPECT_EQ(boxes.Texts().size(), 4u);
}

TEST_F(SheetFixture, RefusedApplyKeepsTheSheetOpen)
{
    two.m_refuseApply = true;
    RunInModalLoop([&] {
        ClickTab(1);
        log.clear();
        Click(IDOK);
        EXPECT_TRUE(sheet.IsWindowVisible());
        // Page one has already applied when page two refuses, and that is not undone. The shown
        // page was left before applying, so it is activated again for the user to go on.
        EXPECT_EQ(log, (Log{"two:kill", "one:apply", "two:apply", "two:set"}));
        two.m_refuseApply = false;
        Click(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(SheetFixture, ApplyButtonFollowsModifiedPagesAndShowsThePageAgain)
{
    RunInModalLoop([&] {
        QWidget* apply = sheet.GetDlgItem(ID_APPLY_NOW);
        ASSERT_NE(apply, nullptr);
        EXPECT_TRUE(sheet.IsDlgItemVisible(ID_APPLY_NOW));
        EXPECT_FALSE(sheet.IsDlgItemVisible(IDHELP)) << "no help flag";
        EXPECT_FALSE(sheet.IsDlgItemEnabled(ID_APPLY_NOW));
        one.SetModified();
        EXPECT_TRUE(sheet.IsDlgItemEnabled(ID_APPLY_NOW));
        one.SetDlgItemText(IDC_PAGE_VALUE, "9");
        log.clear();
        Click(ID_APPLY_NOW);
        // Apply leaves the page, applies it and shows it again. Pages two and three were never
        // created and stay out of the log.
        EXPECT_EQ(log, (Log{"one:kill", "one:apply", "one:set"}));
        EXPECT_EQ(one.m_value, 9);
        EXPECT_FALSE(sheet.IsDlgItemEnabled(ID_APPLY_NOW));
        EXPECT_TRUE(sheet.IsWindowVisible());
        Click(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(one.m_value, 9) << "applied values stay after Cancel";
}

TEST_F(SheetFixture, HelpAndApplyButtonsFollowTheSheetFlags)
{
    // Must be set before DoModal, which creates the buttons according to these flags.
    sheet.m_psh.dwFlags = PSH_HASHELP | PSH_NOAPPLYNOW;
    RunInModalLoop([&] {
        EXPECT_TRUE(sheet.IsDlgItemVisible(IDHELP));
        EXPECT_FALSE(sheet.IsDlgItemVisible(ID_APPLY_NOW));
        EXPECT_TRUE(sheet.IsDlgItemVisible(IDOK));
        EXPECT_TRUE(sheet.IsDlgItemVisible(IDCANCEL));
    });
    sheet.DoModal();
}

TEST_F(SheetFixture, CancelAsksTheShownPageThenResetsEveryPageShown)
{
    one.m_refuseCancel = true;
    RunInModalLoop([&] {
        // Visits pages three and one, so these two have windows when Cancel comes; page two has
        // none.
        ClickTab(2);
        ClickTab(0);
        log.clear();
        Click(IDCANCEL);
        EXPECT_TRUE(sheet.IsWindowVisible());
        // The refusal stops everything: no page is reset and the sheet stays.
        EXPECT_EQ(log, (Log{"one:query"}));
        one.m_refuseCancel = false;
        log.clear();
        Click(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The query goes to the shown page alone, the reset to each created page. Page two was
    // skipped, so it has no entry.
    EXPECT_EQ(log, (Log{"one:query", "one:reset", "three:reset"}));
}

TEST_F(SheetFixture, SheetIsSizedForItsLargestPage)
{
    RunInModalLoop([&] {
        int w = 0;
        int h = 0;
        // Page two has the largest template; the page area must match its size even though page
        // one is showing.
        ASSERT_TRUE(GetDialogTemplateSize(IDD_PAGE_TWO, sheet.GetWidget(), w, h));
        auto* stack = sheet.GetWidget()->findChild<QStackedWidget*>();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->size(), QSize(w, h));
        auto* tabs = static_cast<QTabBar*>(sheet.GetDlgItem(AFX_IDC_TAB_CONTROL));
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(2).toStdString(), "Three");
    });
    sheet.DoModal();
}

TEST_F(SheetFixture, ModelessSheetHasNoOkCancelApplyAndItsCloseBoxAppliesNothing)
{
    ASSERT_TRUE(sheet.Create());
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_FALSE(sheet.IsModal());
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
        // The buttons exist but are hidden, so lookups by id still work on a modeless sheet.
        EXPECT_NE(sheet.GetDlgItem(id), nullptr) << id;
        EXPECT_FALSE(sheet.IsDlgItemVisible(id)) << id;
    }
    ClickTab(1);
    EXPECT_EQ(sheet.GetActivePage(), &two);
    log.clear();
    sheet.GetWidget()->close();
    // The windows may go only once the event loop runs, so the test waits for page two's before
    // checking the others.
    testsupport::ProcessEventsUntil([&] { return two.GetSafeHwnd() == nullptr; });
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    EXPECT_EQ(one.GetSafeHwnd(), nullptr);
    // Closing logs nothing: no page is left, applied, queried or reset.
    EXPECT_EQ(log, Log{});

    // Shown again, the pages are made anew.
    ASSERT_TRUE(sheet.Create());
    // The log was empty before, so these entries come from the second Create alone. It starts at
    // the first page, not at page two, which was showing when the sheet closed.
    EXPECT_EQ(log, (Log{"one:init", "one:set"}));
    EXPECT_FALSE(sheet.Create()) << "already open";
    sheet.DestroyWindow();
}

TEST_F(SheetFixture, PagesAreFoundByIndexAndAStartPageOutsideShowsTheFirst)
{
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPageIndex(&three), 2);
    EXPECT_EQ(sheet.GetPage(1), &two);
    // With three pages the last index is 2; an index past it gives null.
    EXPECT_EQ(sheet.GetPage(3), nullptr);
    EXPECT_EQ(three.GetParentSheet(), &sheet);
    EXPECT_FALSE(sheet.SetActivePage(5));
    // Written directly, the start index escapes the check that made SetActivePage(5) fail, so the
    // sheet itself has to fall back to the first page.
    sheet.m_psh.nStartPage = 9;
    RunInModalLoop([&] { EXPECT_EQ(sheet.GetActivePage(), &one); });
    sheet.DoModal();

    CPropertySheet empty;
    // A sheet without pages cannot open, and DoModal reports -1. The same goes for a page whose
    // template does not exist, as below.
    EXPECT_EQ(empty.DoModal(), -1);
    RecordingPage missing(4242, log, "missing");
    CPropertySheet broken;
    broken.AddPage(&missing);
    EXPECT_EQ(broken.DoModal(), -1);
}
