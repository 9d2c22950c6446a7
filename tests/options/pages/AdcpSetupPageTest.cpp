#include "options/pages/AdcpSetupPage.h"

#include "options/pages/PageIds.h"
#include "platform/Registry.h"
#include "tests/options/pages/PageTest.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// These are enabled exactly while the page is set up from options. Controls that also depend on a
// tick box of their own are kept out and checked separately.
constexpr int kOptionSetup[] = {IDC_SETUP_PROFILE,       IDC_SETUP_PROCESSING_MODE, IDC_SETUP_HI_RESOLUTION,
                                IDC_SETUP_LO_RESOLUTION, IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_SET_TILT_SENSOR,
                                IDC_SETUP_BOTTOM_TRACK,  IDC_SETUP_SALINITY};
// Need two things to be enabled: setup from options, and the profile box ticked.
constexpr int kProfileFollowers[] = {IDC_SETUP_BINS, IDC_SETUP_BIN_SIZE, IDC_SETUP_BLANK, IDC_SETUP_XDCR_DEPTH};
constexpr int kCommandFile[] = {IDC_SETUP_CMD_FILE, IDC_SETUP_CMD_BROWSE, IDC_SETUP_CMD_EDIT};

class AdcpSetupPageTest : public optiontest::PageTest {
protected:
    // Bound to the property page inside the options object, so what a test sets there, such as the
    // read-only mark, is seen by the page.
    CAdcpSetupPage& page = MakePage<CAdcpSetupPage>(opts.m_AdcpSetupPP);
    // None of the desktop's programs unless a test adds it: an editor that
    // cannot start is said so at once.
    testsupport::FakePrograms programs;
};

TEST_F(AdcpSetupPageTest, EnsembleTimeIsStoredInHundredthsOrZeroWhenPingingAsFastAsPossible)
{
    Open();
    EXPECT_EQ(Text(IDC_SETUP_ENSEMBLE_TIME), "2");
    struct Case {
        int button;
        const char* typed;
        double stored;
    };
    // Times are rounded to two decimals with halves going up. 1.005 must give 1.01 although the
    // nearest double lies slightly below it, so simply scaling and rounding the raw value is not
    // enough. With the fast button the stored time is 0 whatever was typed.
    for (const Case& c : {Case{IDC_SETUP_PING_TIMED, "1.234", 1.23}, Case{IDC_SETUP_PING_TIMED, "1.235", 1.24},
                          Case{IDC_SETUP_PING_TIMED, "1.005", 1.01}, Case{IDC_SETUP_PING_TIMED, "0.004", 0.0},
                          Case{IDC_SETUP_PING_FAST, "7.5", 0.0}, Case{IDC_SETUP_PING_TIMED, "86400", 86400.0}}) {
        Click(c.button);
        Type(IDC_SETUP_ENSEMBLE_TIME, c.typed);
        ASSERT_TRUE(Leave()) << c.typed;
        EXPECT_DOUBLE_EQ(opts.ADCPTimeBetweenEnsembles, c.stored) << c.typed;
        // The choice is stored apart from the time, because 0.004 also ends up as 0 while the
        // timed button is selected.
        EXPECT_EQ(opts.ADCPTimeBetweenEnsemblesSel, c.button == IDC_SETUP_PING_TIMED ? 1 : 0) << c.typed;
    }
}

TEST_F(AdcpSetupPageTest, RangesAreCheckedWhenThePageIsLeft)
{
    // Together these two enable the profile fields, which several of the cases below type into.
    opts.ADCPSetupMethod = ADCP_SETUP_OPTIONS;
    opts.SetProfileParameters = TRUE;
    Open();
    struct Case {
        int id;
        const char* text;
        const char* message; // null: accepted
    };
    // The limits themselves are accepted, as 0.25 and -1000 show, and values just past them are
    // refused. Bins is the one whole-number field here, and its message says integer.
    const Case cases[] = {
        {IDC_SETUP_BIN_SIZE, "0.2", "Please enter a number between 0.25 and 128."},
        {IDC_SETUP_BIN_SIZE, "0.25", nullptr},
        {IDC_SETUP_BINS, "256", "Please enter an integer between 1 and 255."},
        {IDC_SETUP_BINS, "0", "Please enter an integer between 1 and 255."},
        {IDC_SETUP_BLANK, "-0.5", "Please enter a number between 0 and 128."},
        {IDC_SETUP_XDCR_DEPTH, "-1000", nullptr},
        {IDC_SETUP_XDCR_DEPTH, "1000.5", "Please enter a number between -1000 and 1000."},
        {IDC_SETUP_MAX_RANGE, "0.5", "Please enter a number between 1 and 2000."},
        {IDC_SETUP_SALINITY, "41", "Please enter a number between 0 and 40."},
        {IDC_SETUP_ENSEMBLE_TIME, "86400.01", "Please enter a number between 0 and 86400."},
    };
    for (const Case& c : cases) {
        // Each case expects its own message and no other, so a refused text must not be left in
        // its field to be reported again by the next case.
        const std::vector<std::string> shown = MessagesOnLeaving(c.id, c.text);
        if (c.message)
            EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.id << " " << c.text;
        else
            EXPECT_TRUE(shown.empty()) << c.id << " " << c.text;
    }
    // Shows that an accepted value is not just let through but stored.
    Type(IDC_SETUP_BIN_SIZE, "0.25");
    ASSERT_TRUE(Leave());
    EXPECT_DOUBLE_EQ(opts.BinSize, 0.25);
}

TEST_F(AdcpSetupPageTest, AnyBandwidthButShortRangeIsShownAndStoredAsLongRange)
{
    opts.BandwidthType = 5; // neither code
    Open();
    EXPECT_TRUE(Checked(IDC_SETUP_LO_RESOLUTION));
    EXPECT_FALSE(Checked(IDC_SETUP_HI_RESOLUTION));
    // Nothing was clicked, yet leaving turns the stored 5 into the long range code, because the
    // page stores what its button shows.
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.BandwidthType, BANDWIDTH_LOW_RESOLUTION);
    opts.ADCPSetupMethod = ADCP_SETUP_OPTIONS;
    // The method was changed directly in the options, so the page has to be opened again before
    // its buttons follow it.
    Close();
    Open();
    Click(IDC_SETUP_HI_RESOLUTION);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.BandwidthType, BANDWIDTH_HIGH_RESOLUTION);
}

TEST_F(AdcpSetupPageTest, MethodButtonsEnableTheirControls)
{
    // The four tick options start mixed, bottom track and heading on, profile and tilt off, so
    // that the options method finds some dependent controls enabled and others not.
    opts.ADCPSetupMethod = ADCP_SETUP_MONITOR;
    opts.SetProfileParameters = FALSE;
    opts.BtmTrkEnable = TRUE;
    opts.SetHdgSensorType = TRUE;
    opts.SetTiltSensorType = FALSE;
    opts.ADCPTimeBetweenEnsemblesSel = 1;
    Open();
    auto expectAll = [&](std::initializer_list<int> ids, bool enabled, const char* when) {
        for (int id : ids)
            EXPECT_EQ(Enabled(id), enabled) << when << " " << id;
    };
    // Monitor mode: nothing to set up, no ensemble time.
    for (int id : kOptionSetup)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kCommandFile)
        EXPECT_FALSE(Enabled(id)) << id;
    expectAll({IDC_SETUP_PING_FAST, IDC_SETUP_PING_TIMED, IDC_SETUP_ENSEMBLE_TIME, IDC_SETUP_MAX_RANGE}, false,
              "monitor");

    // Bottom track and the heading box are ticked, so their dependent controls come on with the
    // method. Profile and tilt are not, so theirs stay off.
    Click(IDC_SETUP_USE_OPTIONS);
    for (int id : kOptionSetup)
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : kCommandFile)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kProfileFollowers)
        EXPECT_FALSE(Enabled(id)) << id;
    expectAll({IDC_SETUP_MAX_RANGE, IDC_SETUP_HDG_INTERNAL, IDC_SETUP_HDG_EXTERNAL, IDC_SETUP_PING_FAST,
               IDC_SETUP_PING_TIMED, IDC_SETUP_ENSEMBLE_TIME},
              true, "options");
    expectAll({IDC_SETUP_TILT_INTERNAL, IDC_SETUP_TILT_EXTERNAL}, false, "options");

    Click(IDC_SETUP_PROFILE);
    for (int id : kProfileFollowers)
        EXPECT_TRUE(Enabled(id)) << id;
    // Each click flips a box: tilt goes on, bottom track and heading go off, and their dependents
    // follow at once.
    Click(IDC_SETUP_SET_TILT_SENSOR);
    Click(IDC_SETUP_BOTTOM_TRACK);
    Click(IDC_SETUP_SET_HDG_SENSOR);
    expectAll({IDC_SETUP_TILT_INTERNAL, IDC_SETUP_TILT_EXTERNAL}, true, "tilt set");
    expectAll({IDC_SETUP_MAX_RANGE, IDC_SETUP_HDG_INTERNAL, IDC_SETUP_HDG_EXTERNAL}, false, "cleared");
    Click(IDC_SETUP_PING_FAST);
    EXPECT_FALSE(Enabled(IDC_SETUP_ENSEMBLE_TIME));
    Click(IDC_SETUP_PING_TIMED);
    EXPECT_TRUE(Enabled(IDC_SETUP_ENSEMBLE_TIME));

    // With a command file the option controls go off whatever is ticked. The ensemble time belongs
    // to both methods and stays enabled, as the timed button is still selected.
    Click(IDC_SETUP_USE_FILE);
    for (int id : kOptionSetup)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kProfileFollowers)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kCommandFile)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_SETUP_ENSEMBLE_TIME));
    EXPECT_FALSE(Visible(IDC_SETUP_CMD_PREVIEW));
    EXPECT_FALSE(Enabled(IDC_SETUP_CMD_PREVIEW));

    // Ticks made under the options method are stored even though the command file is now selected
    // and their boxes are disabled.
    ASSERT_TRUE(Leave());
    EXPECT_EQ(opts.ADCPSetupMethod, ADCP_SETUP_COMMAND_FILE);
    EXPECT_TRUE(opts.SetProfileParameters);
    EXPECT_FALSE(opts.BtmTrkEnable);
    EXPECT_TRUE(opts.SetTiltSensorType);
}

TEST_F(AdcpSetupPageTest, BrowseStartsInTheStoredFolderForAnEmptyPathAndStoresTheChosenFile)
{
    opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    opts.AdcpConfigFilename.clear();
    // The last fallback: it is used here because no command file folder has been stored yet.
    WriteProfileString("Settings", "PlaybackFileLoadDir", "/data/playback/");
    Open();

    // Neither folder stored: the last playback folder.
    dialogs.Answer("/data/cmds/Survey.txt");
    // The choice takes effect without leaving the page: the option, the field and the stored
    // folder are all updated below.
    Click(IDC_SETUP_CMD_BROWSE);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const FileDialogRequest& asked = dialogs.Shown()[0].request;
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked.title, "Select ADCP Configuration File");
    EXPECT_EQ(asked.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.defaultExt, "txt");
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(asked.initialFolder, "/data/playback/");
    EXPECT_EQ(asked.fileName, "");
    EXPECT_EQ(opts.AdcpConfigFilename, "/data/cmds/Survey.txt");
    EXPECT_EQ(Text(IDC_SETUP_CMD_FILE), "/data/cmds/Survey.txt");
    // The folder is stored with its closing slash, while a folder taken from the file's own path
    // is passed to the dialog without one.
    EXPECT_EQ(GetProfileString("Settings", "AdcpCmdFileLoadDir"), "/data/cmds/");

    // A file right below the root counts as no folder: the stored one.
    opts.AdcpConfigFilename = "/Cmd.txt";
    // Cancelling must leave the option as it is, which the last check of this step confirms.
    dialogs.Cancel();
    Click(IDC_SETUP_CMD_BROWSE);
    EXPECT_EQ(dialogs.Shown()[1].request.initialFolder, "/data/cmds/");
    EXPECT_EQ(dialogs.Shown()[1].request.fileName, "/Cmd.txt");
    EXPECT_EQ(opts.AdcpConfigFilename, "/Cmd.txt");

    // Otherwise the file's own folder; the same folder chosen again is not
    // written, a bare name gives the dialog's own choice.
    WriteProfileString("Settings", "AdcpCmdFileLoadDir", "/elsewhere/");
    opts.AdcpConfigFilename = "/data/cmds/Survey.txt";
    dialogs.Answer("/data/cmds/Other.txt");
    Click(IDC_SETUP_CMD_BROWSE);
    EXPECT_EQ(dialogs.Shown()[2].request.initialFolder, "/data/cmds");
    // The folder of the chosen file takes the place of /elsewhere/, although the dialog had
    // already started in that folder.
    EXPECT_EQ(GetProfileString("Settings", "AdcpCmdFileLoadDir"), "/data/cmds/");
    opts.AdcpConfigFilename = "AdcpCmd.txt";
    dialogs.Cancel();
    Click(IDC_SETUP_CMD_BROWSE);
    // A name without a folder does not fall back to the stored folder; the dialog gets an empty
    // one.
    EXPECT_EQ(dialogs.Shown()[3].request.initialFolder, "");
}

TEST_F(AdcpSetupPageTest, ViewEditOpensTheStoredCommandFileOrSaysThatNoEditorOpened)
{
    using Calls = std::vector<std::vector<std::string>>;
    // Both variables are fixed, so the result does not depend on the environment the tests run in.
    testsupport::ScopedEnv visual("VISUAL", "vim");
    testsupport::ScopedEnv editor("EDITOR", nullptr);
    programs.Add("vim");
    // The blanks and the semicolon would split the path or start a second command if it went
    // through a shell. It must arrive as one argument.
    const std::string file = "/data/cmds/Survey cmds; rm -rf.txt";
    opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    opts.AdcpConfigFilename = file;
    Open();
    // Never taken over by Leave, so this text must not show up in a call.
    Type(IDC_SETUP_CMD_FILE, "/typed/but/not/stored.txt");
    struct Case {
        int opener;    // xdg-open's exit status: 3 when the desktop has no program for it
        bool terminal; // x-terminal-emulator installed from this case on
        Calls terminalCalls;
        bool refused;
    };
    // First the desktop opens the file. Then it has no program for it and there is no terminal, so
    // a message names the file. Last a terminal is installed, and the editor from VISUAL runs
    // inside it. The "--" ends the editor's options, so a file name starting with a dash is still
    // read as a name. The order matters, since an added program stays for the cases after it.
    const Case cases[] = {
        {0, false, {}, false},
        {3, false, {}, true},
        {3, true, {{"-e", "vim", "--", file}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        programs.ClearCalls();
        boxes.Clear();
        programs.Add("xdg-open", c.opener);
        if (c.terminal)
            programs.Add("x-terminal-emulator");
        Click(IDC_SETUP_CMD_EDIT);
        // The program runs on its own after the click returns, so its call has to be waited for
        // before it is compared.
        ASSERT_TRUE(programs.WaitForCalls("xdg-open", 1));
        EXPECT_EQ(programs.Calls("xdg-open"), Calls{{file}});
        // A message or a terminal call can be waited for directly. When neither should come,
        // events are run for a fixed time so that a wrong one has the chance to appear.
        if (c.refused)
            ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !boxes.Texts().empty(); }));
        else if (c.terminal)
            ASSERT_TRUE(programs.WaitForCalls("x-terminal-emulator", 1));
        else
            testsupport::ProcessEventsFor(std::chrono::milliseconds(200));
        EXPECT_EQ(boxes.Texts(), c.refused ? std::vector<std::string>{"Cannot find the text editor.\n\n" + file}
                                           : std::vector<std::string>{});
        EXPECT_EQ(programs.Calls("x-terminal-emulator"), c.terminalCalls);
        EXPECT_EQ(programs.Calls("vim"), Calls{}) << "never without a terminal";
    }
}

// With no file to open nothing is started: xdg-open would get an empty
// argument and the user would be told that no editor was found.
TEST_F(AdcpSetupPageTest, ViewEditWithNoCommandFileNamedSaysSoAndStartsNothing)
{
    using Calls = std::vector<std::vector<std::string>>;
    const std::vector<std::string> noFile{
        "No command file is named. Choose one with Browse... A path typed in the field is taken when you leave "
        "this page."};
    testsupport::ScopedEnv visual("VISUAL", "vim");
    // The programs are all present, so an empty call list means that the page chose to start
    // nothing, not that nothing could be found.
    programs.Add("xdg-open");
    programs.Add("x-terminal-emulator");
    programs.Add("vim");
    opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    struct Case {
        const char* what;
        const char* stored;
        const char* typed; // since the page last took the field, or null
    };
    // Blanks and tabs count as no name, and so does a path that is in the field but not yet
    // stored.
    const Case cases[] = {
        {"empty", "", nullptr},
        {"blanks", "  \t ", nullptr},
        {"typed but not taken yet", "", "/data/cmds/Survey.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        opts.AdcpConfigFilename = c.stored;
        Open();
        if (c.typed)
            Type(IDC_SETUP_CMD_FILE, c.typed);
        Click(IDC_SETUP_CMD_EDIT);
        testsupport::ProcessEventsFor(std::chrono::milliseconds(200));
        EXPECT_EQ(boxes.Texts(), noFile);
        EXPECT_EQ(programs.Calls("xdg-open"), Calls{});
        EXPECT_EQ(programs.Calls("x-terminal-emulator"), Calls{});
        // The next case changes the stored name, which the page reads when it is opened again.
        Close();
    }

    // As the message says: once the page is left, the typed path opens.
    boxes.Clear();
    opts.AdcpConfigFilename.clear();
    Open();
    Type(IDC_SETUP_CMD_FILE, "/data/cmds/Survey.txt");
    ASSERT_TRUE(Leave());
    // Leaving stores the typed path; the page is then made active again, as when the user comes
    // back to it, before the button is used.
    ASSERT_TRUE(page.OnSetActive());
    Click(IDC_SETUP_CMD_EDIT);
    ASSERT_TRUE(programs.WaitForCalls("xdg-open", 1));
    EXPECT_EQ(programs.Calls("xdg-open"), (Calls{{"/data/cmds/Survey.txt"}}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(AdcpSetupPageTest, ReadOnlyPageUnsetsUnsentSensorTypesAndStoresNothingElse)
{
    // Heading has a sensor type but is not to be sent, tilt is to be sent, and the bandwidth
    // matches neither code. Each shows a different part of what a read-only page may do.
    opts.m_AdcpSetupPP.m_bReadOnly = TRUE;
    opts.ADCPSetupMethod = ADCP_SETUP_COMMAND_FILE;
    opts.SetHdgSensorType = FALSE;
    opts.HdgSensorType = 1;
    opts.SetTiltSensorType = TRUE;
    opts.TiltSensorType = 0;
    opts.BandwidthType = 3;
    // Taken before Open, so that changes made by opening the page are caught as well.
    const std::vector<std::string> before = OptionTexts();
    Open();
    EXPECT_FALSE(Checked(IDC_SETUP_HDG_INTERNAL));
    EXPECT_FALSE(Checked(IDC_SETUP_HDG_EXTERNAL));
    EXPECT_TRUE(Checked(IDC_SETUP_TILT_INTERNAL));
    EXPECT_TRUE(Checked(IDC_SETUP_LO_RESOLUTION));
    EXPECT_EQ(testsupport::WorkEveryControl(page), std::vector<int>{});
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(page.OnSetActive());
    EXPECT_FALSE(Checked(IDC_SETUP_HDG_EXTERNAL));
    EXPECT_EQ(opts.HdgSensorType, -1) << "not sent, so none chosen";
    EXPECT_EQ(opts.TiltSensorType, 0) << "sent: kept";
    // Puts the one allowed change back, so the comparison of all options fails on any other
    // difference.
    opts.HdgSensorType = 1;
    EXPECT_EQ(OptionTexts(), before) << "nothing else changed";
    // Shown as long range but not stored as such, unlike on a page that can be edited, where
    // leaving replaces an unknown code.
    EXPECT_EQ(opts.BandwidthType, 3);
    EXPECT_TRUE(boxes.Texts().empty()) << "no editor asked for";
    EXPECT_TRUE(dialogs.Shown().empty());
}

} // namespace
