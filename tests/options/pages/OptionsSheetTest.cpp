/*
 * Runs the whole options dialog on a real COptions: editing with OK and Cancel, the read-only
 * view, and the validation of pages and of the collection as a whole. opts.Edit() returns after
 * the modal sheet has closed, so a test first queues its clicks with RunInModalLoop and then calls
 * Edit(). The pages write into opts while the sheet is up; Cancel therefore has to restore the
 * earlier values, and OK saves them to the startup file. The read-only view is not modal and is
 * reached through the COptionSheetWindows that the fixture installs. Tests compare OptionTexts()
 * taken before and after to show that nothing else changed.
 */
#include "options/pages/OptionsSheet.h"

#include "options/Options.h"
#include "options/pages/CommPage.h"
#include "options/pages/PageIds.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/FileDialogRecorder.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <QApplication>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;
using testsupport::RunInNextModalLoop;
using testsupport::Choose;
using testsupport::Click;
using testsupport::ForceClick;

namespace {

// The sheet shown modally now; null when none.
COptionsPropertySheet* ModalSheet()
{
    // The cast gives null as well when the modal window is some other kind of window.
    return dynamic_cast<COptionsPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

// Relies on the communication page being the first of the sheet. The result is null for a null
// sheet or if another page stands there, so callers check it first.
CCommPage* CommPageOf(COptionsPropertySheet* sheet)
{
    return sheet ? dynamic_cast<CCommPage*>(sheet->GetPage(0)) : nullptr;
}

// The order of the members matters. The folder path is built from host, and m_previous is set by
// installing windows, which must exist by then. The destructor body runs before any member is
// destroyed, so the earlier windows object is back in place before this one goes.
class OptionsSheetTest : public ::testing::Test {
protected:
    // A collection that passes validation: the ADCP on COM1, recording into
    // an existing folder.
    OptionsSheetTest()
    {
        // The folder has to exist, because OK refuses a recording path that does not.
        std::filesystem::create_directories(m_folder);
        opts.AdcpComEnable = TRUE;
        opts.AdcpComPortName = "COM1";
        opts.FileRecordPath = m_folder;
        opts.DeploymentName = "Leg";
    }
    ~OptionsSheetTest() override { SetOptionSheetWindows(m_previous); }

    std::vector<std::string> OptionTexts() const { return optiontest::OptionTexts(opts); }
    std::string StartupFile() const { return host.UserFile("OstrelAutoConfig.INI"); }

    // The port box lists None first and then these ports, so index 0 is None and index 2 is COM3.
    TestOptionHost host{{"COM1", "COM3"}};
    std::string m_folder = host.m_dir.Path() + "/rec/";
    MessageBoxRecorder boxes{IDOK};
    COptions opts;
    // Declared after the options: the sheets go first.
    COptionSheetWindows windows;
    IOptionSheetWindows* m_previous = SetOptionSheetWindows(&windows);
};

TEST_F(OptionsSheetTest, OkKeepsWhatThePageSetAndSavesTheStartupFile)
{
    // Queued before Edit() is called, as Edit() does not return until the sheet is closed. The
    // function runs while the sheet is showing, and its last click ends the loop.
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet->GetTitle(), "Program Options");
        EXPECT_FALSE(sheet->GetDlgItem(IDHELP)->isVisible());
        EXPECT_FALSE(sheet->GetDlgItem(ID_APPLY_NOW)->isVisible());
        EXPECT_TRUE(sheet->GetDlgItem(IDOK)->isVisible());
        EXPECT_TRUE(page->IsDlgItemEnabled(IDC_COMM_PORT));
        Choose(*page, IDC_COMM_PORT, 2); // COM3
        Choose(*page, IDC_COMM_BAUD, 2); // 38400
        // The Set button carries the chosen port and rate into the options; OK then keeps them.
        Click(*page, IDC_COMM_SERIAL_SET);
        Click(*sheet, IDOK);
    });
    EXPECT_TRUE(opts.Edit());

    EXPECT_EQ(opts.AdcpComPortName, "COM3");
    EXPECT_EQ(opts.AdcpComBaudRate, 38400u);
    EXPECT_TRUE(boxes.Texts().empty());
    // A fresh set read from the file proves that the values were written to disk and not just kept
    // in opts.
    COptions saved;
    saved.SetFileName(StartupFile());
    saved.ReadAll(true);
    EXPECT_EQ(saved.AdcpComPortName, "COM3");
    EXPECT_EQ(saved.AdcpComBaudRate, 38400u);
}

TEST_F(OptionsSheetTest, CancelPutsBackWhatThePageSet)
{
    const auto before = OptionTexts();
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        Choose(*page, IDC_COMM_BAUD, 0);
        Click(*page, IDC_COMM_SERIAL_SET);
        // The rate is already in the options before Cancel. Without this check the comparison at
        // the end could pass because nothing had changed.
        ASSERT_EQ(opts.AdcpComBaudRate, 115200u);
        Click(*sheet, IDCANCEL);
    });
    EXPECT_FALSE(opts.Edit());

    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
}

TEST_F(OptionsSheetTest, InvalidOkShowsTheMessageAndReopensOnTheFailingPageWithTheValuesEntered)
{
    const auto before = OptionTexts();
    int showings = 0;
    RunInModalLoop([&] {
        ++showings;
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        Choose(*page, IDC_COMM_PORT, 0); // None
        Click(*page, IDC_COMM_SERIAL_SET);
        // Has to be queued before OK is clicked, because the message and the second sheet both
        // come up within the same Edit() call.
        RunInNextModalLoop([&] {
            ++showings;
            COptionsPropertySheet* again = ModalSheet();
            CCommPage* shown = CommPageOf(again);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(boxes.Texts(),
                      std::vector<std::string>{"Communications options: No valid port is selected to read ADCP data"});
            EXPECT_EQ(again->GetActivePage(), shown);
            EXPECT_EQ(shown->GetDlgItemText(IDC_COMM_PORT), "None");
            // The refused value stays in the options while the sheet is open again; it is taken
            // back by the Cancel that follows.
            EXPECT_EQ(opts.AdcpComPortName, "None");
            Click(*again, IDCANCEL);
        });
        Click(*sheet, IDOK);
    });
    EXPECT_FALSE(opts.Edit());

    EXPECT_EQ(showings, 2);
    // The state restored is the one from before the first sheet, not the one at the reopening.
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
}

TEST_F(OptionsSheetTest, ReadOnlyViewChangesNothingAndASecondViewReplacesTheFirst)
{
    opts.ShowOptionsView();
    COptionsPropertySheet* view = windows.GetOptionsView(opts);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(opts.IsOptionsViewOpen());
    EXPECT_FALSE(view->IsModal());
    EXPECT_EQ(view->GetTitle(), "Program Options");
    EXPECT_TRUE(view->GetWidget()->isVisible());
    EXPECT_FALSE(view->GetDlgItem(IDHELP)->isVisible());
    CCommPage* page = CommPageOf(view);
    ASSERT_NE(page, nullptr);

    const auto before = OptionTexts();
    EXPECT_FALSE(page->IsDlgItemEnabled(IDC_COMM_PORT));
    EXPECT_FALSE(page->IsDlgItemEnabled(IDC_COMM_SERIAL_SET));
    EXPECT_EQ(page->GetDlgItemText(IDC_COMM_PORT), "COM1");
    // The channel buttons work in the view, so an ordinary click selects each channel. The other
    // buttons are disabled and need a forced click to show that their handlers store nothing.
    for (int channel : {IDC_COMM_ADCP, IDC_COMM_NMEA1, IDC_COMM_ASCII_OUT}) {
        Click(*page, channel);
        Choose(*page, IDC_COMM_BAUD, 0);
        ForceClick(*page, IDC_COMM_SERIAL_ENABLE);
        ForceClick(*page, IDC_COMM_SERIAL_SET);
        ForceClick(*page, IDC_COMM_NET_SET);
        ForceClick(*page, IDC_COMM_LEADER);
    }
    EXPECT_EQ(OptionTexts(), before);

    // The handle is kept rather than the pointer, because the second call destroys this view.
    // IsWindow can still be asked about an old handle.
    const HWND first = view->GetSafeHwnd();
    opts.ShowOptionsView();
    COptionsPropertySheet* second = windows.GetOptionsView(opts);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(second->GetSafeHwnd(), first);

    // The close box ends the view.
    SendMessage(second->GetSafeHwnd(), WM_CLOSE, 0, 0);
    // Events are processed until the view reports that it is closed, as it need not be gone when
    // SendMessage returns.
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !opts.IsOptionsViewOpen(); }));
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(OptionsSheetTest, EditingClosesTheViewAndItsPagesBecomeEditable)
{
    opts.ShowOptionsView();
    ASSERT_TRUE(opts.IsOptionsViewOpen());
    // The checks run inside the modal loop, which shows that the view was closed before the
    // editing sheet came up and not after it.
    RunInModalLoop([&] {
        CCommPage* page = CommPageOf(ModalSheet());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(opts.IsOptionsViewOpen());
        EXPECT_TRUE(page->IsDlgItemEnabled(IDC_COMM_PORT));
        Click(*ModalSheet(), IDOK);
    });
    EXPECT_TRUE(opts.Edit());
}

TEST_F(OptionsSheetTest, ViewsOfTwoOptionSetsAreApartAndGoWithTheirOptions)
{
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto other = std::make_unique<COptions>();
    opts.ShowOptionsView();
    other->ShowOptionsView();
    ASSERT_TRUE(opts.IsOptionsViewOpen());
    ASSERT_TRUE(other->IsOptionsViewOpen());
    // Taken before the options are destroyed, since the view can no longer be looked up through
    // them afterwards.
    const HWND otherView = windows.GetOptionsView(*other)->GetSafeHwnd();
    EXPECT_NE(windows.GetOptionsView(opts)->GetSafeHwnd(), otherView);

    other.reset();
    EXPECT_FALSE(IsWindow(otherView));
    EXPECT_TRUE(opts.IsOptionsViewOpen());
}

} // namespace

namespace {

// A page of the modal sheet; null when it is not on it.
CPropertyPage* PageOf(COptionsPropertySheet* sheet, OptionSheetPage kind)
{
    // A null sheet and a page that is not on the sheet both end up as -1 and so as null.
    const int index = sheet ? sheet->IndexOfPage(kind) : -1;
    return index < 0 ? nullptr : sheet->GetPage(index);
}

// Shows a page of the modal sheet and returns it.
CPropertyPage* ShowPage(COptionsPropertySheet* sheet, OptionSheetPage kind)
{
    CPropertyPage* page = PageOf(sheet, kind);
    if (page)
        sheet->SetActivePage(page);
    return page;
}

TEST_F(OptionsSheetTest, ProgramOptionsHoldsItsPagesInTheirOrder)
{
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        std::vector<std::string> captions;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            captions.push_back(sheet->GetPage(i)->GetCaption());
        EXPECT_EQ(captions, (std::vector<std::string>{"Communications", "ADCP Setup", "Recording", "NAV", "Transform",
                                                      "Averaging", "Data Screening", "User Exits", "Sim Inputs"}));
        // In the same order as the captions above, so that position i in this list must be index i
        // on the sheet. A page added or moved needs a change in both lists.
        const OptionSheetPage kinds[] = {OptionSheetPage::Communication, OptionSheetPage::AdcpSetup,
                                         OptionSheetPage::Recording,     OptionSheetPage::Navigation,
                                         OptionSheetPage::Transformation, OptionSheetPage::Averaging,
                                         OptionSheetPage::Screening,     OptionSheetPage::UserExit,
                                         OptionSheetPage::SimInputs};
        for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i)
            EXPECT_EQ(sheet->IndexOfPage(kinds[i]), i);
        // Every page opens.
        for (OptionSheetPage kind : kinds) {
            ASSERT_NE(ShowPage(sheet, kind), nullptr);
            EXPECT_EQ(sheet->GetActiveIndex(), sheet->IndexOfPage(kind));
            EXPECT_NE(sheet->GetActivePage()->GetSafeHwnd(), nullptr);
        }
        // OK is pressed after all the pages have been shown, so this also proves that showing them
        // leaves a valid collection valid.
        Click(*sheet, IDOK);
    });
    EXPECT_TRUE(opts.Edit());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(OptionsSheetTest, ReadOnlyViewOfEveryPageLeavesTheStartupFileByteIdentical)
{
    // Values that an editable page would change just by being shown.
    opts.DeploymentName.clear();
    opts.FileRecordPath.clear();
    opts.NmeaPortForGGASource = 1;        // no NMEA input enabled: read back as none
    opts.EnableGGABackupSource = TRUE;    // without its primary: cleared
    opts.HeadingSource = 4;               // a fixed heading has no backup
    opts.EnableBackupHeadingSource = TRUE;
    opts.NMEAPortForTiltSource = 3;
    opts.ADCPSetupMethod = 0;             // would turn the EA override on
    opts.EAOptionSource = FALSE;
    opts.AvgMethod = 1;
    opts.SetHdgSensorType = FALSE;        // its type becomes unset
    opts.HdgSensorType = 1;
    opts.BandwidthType = 4;               // shown as the long-range mode
    // Writes the file with these values in it, so that the second save at the end can be compared
    // with it byte for byte.
    opts.SaveStartupConfig();
    const std::string fileBefore = testsupport::ReadFileText(StartupFile());
    ASSERT_FALSE(fileBefore.empty());
    const auto before = OptionTexts();
    // Records file dialogs, so a browse button that acts in the view is caught by the check at the
    // end.
    testsupport::FileDialogRecorder dialogs;

    opts.ShowOptionsView();
    COptionsPropertySheet* view = windows.GetOptionsView(opts);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < view->GetPageCount(); ++i) {
        ASSERT_TRUE(view->SetActivePage(i));
        CPropertyPage* page = view->GetActivePage();
        const std::vector<int> enabled = testsupport::WorkEveryControl(*page);
        // The communication page's channel buttons stay usable: they only show.
        if (i != view->IndexOfPage(OptionSheetPage::Communication)) {
            // The message calls front(), which would not be allowed on an empty list. It is
            // evaluated just when the check fails, and then the list has an entry.
            EXPECT_TRUE(enabled.empty()) << page->GetCaption() << ": " << enabled.front();
        }
        // Shown again after its values were worked.
        ASSERT_TRUE(view->SetActivePage(i == 0 ? 1 : 0));
        // Comes back to the page after a detour: page 0 was left for page 1, the others for page
        // 0.
        ASSERT_TRUE(view->SetActivePage(i));
    }
    // The default name is displayed while the option stays empty; the comparison below would show
    // it if the name had been stored.
    EXPECT_EQ(view->GetPage(view->IndexOfPage(OptionSheetPage::Recording))->GetDlgItemText(IDC_REC_NAME), "DeployName");
    opts.CloseOptionsView();

    // The one value the view changes: a sensor type that is not sent.
    EXPECT_EQ(opts.HdgSensorType, -1);
    // Put back by hand so that the remaining values can be compared as a whole and the file comes
    // out the same.
    opts.HdgSensorType = 1;
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(boxes.Texts().empty());
    opts.SaveStartupConfig();
    EXPECT_EQ(testsupport::ReadFileText(StartupFile()), fileBefore);
}

TEST_F(OptionsSheetTest, CancelPutsBackEveryValueChangedOnThePages)
{
    opts.DeploymentName.clear();
    // Simulated NMEA offers all three ports, so list index 2 below is port 3 and index 1 is port
    // 2.
    opts.NMEAFakeDataEnable = TRUE;
    const auto before = OptionTexts();
    testsupport::FileDialogRecorder dialogs;
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        ASSERT_NE(sheet, nullptr);
        CPropertyPage* page = ShowPage(sheet, OptionSheetPage::Recording);
        ASSERT_NE(page, nullptr);
        // Showing the page is enough to fill in the name, before anything is typed. Cancel has to
        // bring back the empty one.
        EXPECT_EQ(opts.DeploymentName, "DeployName") << "replaced on an editable page";
        testsupport::Type(*page, IDC_REC_NUMBER, "42");
        // The answer must be queued before the browse click, since the dialog is answered during
        // that click.
        dialogs.Answer(m_folder + "chosen");
        Click(*page, IDC_REC_PATH_BROWSE);

        page = ShowPage(sheet, OptionSheetPage::Navigation);
        Click(*page, IDC_NAV_GGA);
        Choose(*page, IDC_NAV_GGA_PORT, 2);

        page = ShowPage(sheet, OptionSheetPage::Transformation);
        // The list position is not the stored value: the entry at index 2 is kept as HeadingSource
        // 1.
        Choose(*page, IDC_XF_HEADING_SOURCE, 2); // HDT
        Choose(*page, IDC_XF_HEADING_PORT, 1);
        testsupport::Type(*page, IDC_XF_EA, "12.5");

        page = ShowPage(sheet, OptionSheetPage::Averaging);
        testsupport::Type(*page, IDC_AVG_FIRST_TIME, "33");

        page = ShowPage(sheet, OptionSheetPage::Screening);
        Click(*page, IDC_SCREEN_MARK_BELOW_BOTTOM);

        page = ShowPage(sheet, OptionSheetPage::UserExit);
        Click(*page, IDC_UEXIT_ENABLE);
        dialogs.Answer("/opt/viewer/Durlin");
        Click(*page, IDC_UEXIT_BROWSE);

        page = ShowPage(sheet, OptionSheetPage::AdcpSetup);
        // The time is kept to two decimals, so 3.456 is stored as 3.46.
        testsupport::Type(*page, IDC_SETUP_ENSEMBLE_TIME, "3.456");
        page = ShowPage(sheet, OptionSheetPage::SimInputs);
        Click(*page, IDC_SIM_NMEA_REAL);

        // Typed values are stored when their page is left, so one more change of page comes before
        // the options are checked.
        ShowPage(sheet, OptionSheetPage::Communication);
        EXPECT_EQ(opts.DeploymentNumber, 42);
        EXPECT_EQ(opts.FileRecordPath, m_folder + "chosen");
        EXPECT_TRUE(opts.EnableGGASource);
        EXPECT_EQ(opts.NmeaPortForGGASource, 3);
        EXPECT_EQ(opts.HeadingSource, 1);
        EXPECT_EQ(opts.NMEAPortForHeadingSource, 2);
        EXPECT_DOUBLE_EQ(opts.AlignmentOffsetEA, 12.5);
        EXPECT_DOUBLE_EQ(opts.FirstAvgTime, 33.0);
        EXPECT_EQ(opts.UserDurlinPath, "/opt/viewer/Durlin");
        EXPECT_DOUBLE_EQ(opts.ADCPTimeBetweenEnsembles, 3.46);
        EXPECT_FALSE(opts.NMEAFakeDataEnable);
        // Makes sure that there is something to put back, so that the comparison after Cancel
        // means something.
        EXPECT_NE(OptionTexts(), before);
        Click(*sheet, IDCANCEL);
    });
    EXPECT_FALSE(opts.Edit());

    EXPECT_EQ(OptionTexts(), before);
    EXPECT_EQ(opts.DeploymentName, "");
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
}

TEST_F(OptionsSheetTest, OkWithABadValueKeepsTheUserOnThatPageWithItsMessage)
{
    struct Case {
        OptionSheetPage page;
        int editId;
        const char* text;
        const char* message;
    };
    // Each text lies above its upper limit, some by the smallest step: 10000 against 9999 and
    // 108864001 against 108864000. The message names the range and depends on the kind of field, a
    // number or an integer.
    const Case cases[] = {
        {OptionSheetPage::Recording, IDC_REC_FILE_SIZE, "2000", "Please enter a number between 0.01 and 1024."},
        {OptionSheetPage::Transformation, IDC_XF_FIXED_PITCH, "45.5", "Please enter a number between -45 and 45."},
        {OptionSheetPage::Averaging, IDC_AVG_FIRST_TIME, "108864001",
         "Please enter a number between 0 and 108864000."},
        {OptionSheetPage::Screening, 1037, "150", "Please enter an integer between 0 and 100."},
        {OptionSheetPage::UserExit, IDC_UEXIT_INTERVAL, "10000", "Please enter an integer between 0 and 9999."},
    };
    const auto before = OptionTexts();
    for (const Case& c : cases) {
        // The recorder is shared by all cases, and each one expects exactly its own message.
        boxes.Clear();
        RunInModalLoop([&] {
            COptionsPropertySheet* sheet = ModalSheet();
            CPropertyPage* page = ShowPage(sheet, c.page);
            ASSERT_NE(page, nullptr) << c.text;
            testsupport::Type(*page, c.editId, c.text);
            Click(*sheet, IDOK);
            // A value refused by its page keeps this same sheet open. That differs from a failed
            // check of the whole collection, which ends the sheet and brings up a new one.
            EXPECT_TRUE(sheet->IsWindowVisible()) << c.text;
            EXPECT_EQ(sheet->GetActivePage(), page) << c.text;
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
            Click(*sheet, IDCANCEL);
        });
        EXPECT_FALSE(opts.Edit()) << c.text;
        EXPECT_EQ(OptionTexts(), before) << c.text;
    }
}

TEST_F(OptionsSheetTest, AnInvalidRecordingFolderReopensTheSheetOnTheFirstPageWithThePathEntered)
{
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        CPropertyPage* page = ShowPage(sheet, OptionSheetPage::Recording);
        ASSERT_NE(page, nullptr);
        // This folder is never created under the recording folder, so the path is accepted by the
        // page but refused when the collection is checked after OK.
        testsupport::Type(*page, IDC_REC_PATH, m_folder + "missing");
        RunInNextModalLoop([&] {
            COptionsPropertySheet* again = ModalSheet();
            ASSERT_NE(again, nullptr);
            // The failing page is Recording, yet the sheet comes back on its first page, so the
            // test has to switch to Recording to see the path.
            EXPECT_EQ(again->GetActiveIndex(), 0);
            EXPECT_EQ(boxes.Texts(),
                      std::vector<std::string>{"Recording options: Invalid recording path:\n\"" + m_folder +
                                               "missing/\""});
            CPropertyPage* recording = ShowPage(again, OptionSheetPage::Recording);
            ASSERT_NE(recording, nullptr);
            // The path was typed without a final slash. One has been added by now, both here and
            // in the message.
            EXPECT_EQ(recording->GetDlgItemText(IDC_REC_PATH), m_folder + "missing/");
            Click(*again, IDCANCEL);
        });
        Click(*sheet, IDOK);
    });
    EXPECT_FALSE(opts.Edit());
    // The entered path was still there in the second sheet; Cancel brings back the folder set by
    // the fixture.
    EXPECT_EQ(opts.FileRecordPath, m_folder);
}

TEST_F(OptionsSheetTest, OkGivesANameEndingInThreeDigitsAndAnUnderscoreASecondOne)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    // "Leg012_" ends in three digits and an underscore, so it gets a second underscore. "AB1_" has
    // just one digit before its underscore and is kept as typed. The second case starts from the
    // name that the first one left in opts.
    for (const Case& c : {Case{"Leg012_", "Leg012__"}, Case{"AB1_", "AB1_"}}) {
        RunInModalLoop([&] {
            COptionsPropertySheet* sheet = ModalSheet();
            CPropertyPage* page = ShowPage(sheet, OptionSheetPage::Recording);
            ASSERT_NE(page, nullptr);
            testsupport::Type(*page, IDC_REC_NAME, c.typed);
            Click(*sheet, IDOK);
        });
        EXPECT_TRUE(opts.Edit()) << c.typed;
        EXPECT_EQ(opts.DeploymentName, c.kept);
    }
}

} // namespace
