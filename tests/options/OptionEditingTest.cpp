/*
 * Runs the editing of COptions without real windows. ScriptedSheets registers itself as the sheet
 * windows; each showing of the program options records their state, then runs the next scripted
 * step, which changes options and tells whether the sheet closed with OK. Edit is expected to hold
 * a snapshot while the sheet is up, to validate after OK and show the sheet again on failure, and
 * at the end either to save the values or to put the snapshot back. The tests judge this by the
 * option values, the recorded showings, the message boxes and the start-up file.
 */
#include "options/OptionSheetWindows.h"
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;

namespace {

// The options keep a pointer to this object, so a test can switch the flag between two calls of
// Edit and needs no new COptions.
struct Owner : IOptionOwner {
    bool reprocessing = false;
    bool IsReprocessing() const override { return reprocessing; }
};

// What the options looked like when a sheet was shown.
struct Shown {
    int startPage = -1;
    // The flags stand in the order in which ShowProgramOptions lists the pages. Tests compare the
    // whole array, so a change of order there must be made in their expected values too.
    std::array<BOOL, 9> readOnly{};
    BOOL editing = FALSE;
    bool snapshot = false;
};

// Sheet windows that play the user: each showing of "Program Options" runs
// the next step of the script on the options and closes with its button.
class ScriptedSheets : public IOptionSheetWindows {
public:
    struct Step {
        std::function<void(COptions&)> user;
        bool ok;
    };

    // The windows registered before are kept and put back by the destructor, so the script doesn't
    // outlive its fixture. The test without sheets relies on this, as it expects none to be
    // registered.
    ScriptedSheets() : m_previous(SetOptionSheetWindows(this)) {}
    ~ScriptedSheets() override { SetOptionSheetWindows(m_previous); }

    bool ShowProgramOptions(COptions& o) override
    {
        // The state is taken before the step runs, so it shows what the user finds on opening the
        // sheet and not what the step changes.
        m_shown.push_back({o.m_OptionsSheet.m_nStartPage,
                           {o.m_CommPP.m_bReadOnly, o.m_AdcpSetupPP.m_bReadOnly, o.m_RecSetup.m_bReadOnly,
                            o.m_NavPP.m_bReadOnly, o.m_XformPP.m_bReadOnly, o.m_AveragePP.m_bReadOnly,
                            o.m_ScreenPP.m_bReadOnly, o.m_UserExitPP.m_bReadOnly, o.m_FakeDataPP.m_bReadOnly},
                           o.m_CommPP.m_bEditing,
                           o.HasSnapshot()});
        // An empty script answers like Cancel. This also ends an Edit that shows the sheet more
        // often than the test planned, where an OK could go on for ever.
        if (m_script.empty())
            return false;
        // The step is moved out first because pop_front destroys the element it lives in.
        Step step = std::move(m_script.front());
        m_script.pop_front();
        if (step.user)
            step.user(o);
        return step.ok;
    }
    bool ShowOptionsView(COptions&) override
    {
        // With m_viewCanOpen false the view stays closed and the call fails, which is how a test
        // plays a window that can't be created.
        m_viewOpen = m_viewCanOpen;
        return m_viewCanOpen;
    }
    void CloseOptionsView(const COptions&) override { m_viewOpen = false; }
    bool IsOptionsViewOpen(const COptions&) const override { return m_viewOpen; }
    void ShowDisplayOptions(COptions&, int dataKindCode) override { m_displayCodes.push_back(dataKindCode); }

    void Then(std::function<void(COptions&)> user, bool ok) { m_script.push_back({std::move(user), ok}); }

    std::deque<Step> m_script;
    std::vector<Shown> m_shown;
    bool m_viewOpen = false;
    bool m_viewCanOpen = true;
    std::vector<int> m_displayCodes;

private:
    IOptionSheetWindows* m_previous;
};

class OptionEditing : public ::testing::Test {
protected:
    // A collection that passes validation: the ADCP on COM1, recording into
    // an existing folder; the options came from a file the user loaded.
    OptionEditing()
    {
        std::filesystem::create_directories(m_folder);
        m_opts.AdcpComEnable = TRUE;
        m_opts.AdcpComPortName = "COM1";
        m_opts.FileRecordPath = m_folder;
        m_opts.DeploymentName = "Leg";
        m_opts.SetFileName(m_loaded);
    }

    std::string StartupFile() const { return m_host.UserFile("OstrelAutoConfig.INI"); }
    bool StartupFileWritten() const { return std::filesystem::exists(StartupFile()); }

    // The order of these members matters. m_folder and m_loaded are built from m_host, and m_opts
    // takes a pointer to m_owner. Being last, m_opts is destroyed first, while the owner, the
    // sheets and the host still exist.
    TestOptionHost m_host{{"COM1", "COM2"}};
    std::string m_folder = m_host.m_dir.Path() + "/rec/";
    std::string m_loaded = m_host.Write("loaded.ini", "[Recording]\n");
    MessageBoxRecorder m_boxes;
    Owner m_owner;
    ScriptedSheets m_sheets;
    COptions m_opts{&m_owner};
};

TEST_F(OptionEditing, OkKeepsTheChangesAndSavesTheStartupFileWhileTheLoadedFileStaysCurrent)
{
    m_sheets.Then([](COptions& o) { o.DeploymentName = "Leg2"; }, true);
    EXPECT_TRUE(m_opts.Edit());

    EXPECT_EQ(m_opts.DeploymentName, "Leg2");
    EXPECT_TRUE(m_opts.m_bOptionsModified);
    EXPECT_FALSE(m_opts.HasSnapshot());
    // Saving the start-up file must not make it the current file: the name still points to
    // loaded.ini, whose content is untouched.
    EXPECT_EQ(m_opts.m_strFileName, m_loaded);
    EXPECT_EQ(m_host.Read("loaded.ini"), "[Recording]\n");
    // A second store reads the start-up file back, so the new name is known to be in the file and
    // not just in memory.
    COptions saved;
    saved.SetFileName(StartupFile());
    saved.ReadAll(true);
    EXPECT_EQ(saved.DeploymentName, "Leg2");
    EXPECT_TRUE(m_boxes.Texts().empty());

    ASSERT_EQ(m_sheets.m_shown.size(), 1u);
    EXPECT_EQ(m_sheets.m_shown[0].startPage, 0);
    EXPECT_EQ(m_sheets.m_shown[0].readOnly, (std::array<BOOL, 9>{}));
    EXPECT_TRUE(m_sheets.m_shown[0].editing);
    EXPECT_TRUE(m_sheets.m_shown[0].snapshot);
}

TEST_F(OptionEditing, CancelPutsEveryOptionBackAndSavesNothing)
{
    const UINT baud = m_opts.AdcpComBaudRate;
    const std::string nmeaPort = m_opts.NmeaNavComPortName;
    m_sheets.Then(
        [&](COptions& o) {
            o.DeploymentName = "Other";
            o.AdcpComBaudRate = baud + 1;
            // This changes the channel data of the communication page and not the option itself.
            // After Cancel the option must still have its old port name.
            o.m_CommPP.m_Channel[COMM_NMEA1].m_strPortName = nmeaPort + "x";
        },
        false);
    EXPECT_FALSE(m_opts.Edit());

    EXPECT_EQ(m_opts.DeploymentName, "Leg");
    EXPECT_EQ(m_opts.AdcpComBaudRate, baud);
    EXPECT_EQ(m_opts.NmeaNavComPortName, nmeaPort);
    EXPECT_FALSE(m_opts.m_bOptionsModified);
    EXPECT_FALSE(m_opts.HasSnapshot());
    EXPECT_FALSE(StartupFileWritten());
    EXPECT_EQ(m_opts.m_strFileName, m_loaded);
}

TEST_F(OptionEditing, AFailedValidationReopensOnTheFirstPageWithTheValuesEntered)
{
    m_sheets.Then(
        [](COptions& o) {
            o.DeploymentName = "Leg2";
            // The fixture sets up the ADCP port but no NMEA port, so reading VTG data from port 3
            // fails validation and brings the sheet up again.
            o.EnableVTGSource = TRUE;
            o.NmeaPortForVTGSource = 3;
        },
        true);
    m_sheets.Then(
        [](COptions& o) {
            // These checks run inside the second showing, the one moment that proves the rejected
            // values were still there for the user to correct.
            EXPECT_EQ(o.DeploymentName, "Leg2");
            EXPECT_TRUE(o.EnableVTGSource);
            o.EnableVTGSource = FALSE;
        },
        true);
    EXPECT_TRUE(m_opts.Edit());

    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"GGA or VTG data is being read from an invalid port."});
    ASSERT_EQ(m_sheets.m_shown.size(), 2u);
    EXPECT_EQ(m_sheets.m_shown[0].startPage, 0);
    EXPECT_EQ(m_sheets.m_shown[1].startPage, 0) << "not the navigation page that failed";
    EXPECT_EQ(m_opts.m_OptionsSheet.m_nStartPage, 0) << "the next edit opens on the first page";
    EXPECT_EQ(m_opts.DeploymentName, "Leg2");
    EXPECT_TRUE(StartupFileWritten());
}

TEST_F(OptionEditing, CancelAfterFailedValidationsRestoresTheValuesFromBeforeTheFirstShowing)
{
    auto invalid = [](COptions& o) {
        o.DeploymentName = "Leg2";
        // The host was given COM1 and COM2, so COM9 can't pass validation.
        o.AdcpComPortName = "COM9";
    };
    m_sheets.Then(invalid, true);
    const UINT baud = m_opts.AdcpComBaudRate;
    // This step leaves COM9 in place and so fails as well: two message boxes, and a third showing
    // that is cancelled.
    m_sheets.Then([&](COptions& o) { o.AdcpComBaudRate = baud + 1; }, true);
    m_sheets.Then(nullptr, false);
    EXPECT_FALSE(m_opts.Edit());

    EXPECT_EQ(m_boxes.Texts().size(), 2u);
    ASSERT_EQ(m_sheets.m_shown.size(), 3u);
    EXPECT_EQ(m_sheets.m_shown[2].startPage, static_cast<int>(OptionSheetPage::Communication));
    // The snapshot has to date from before the first showing. One taken anew at each showing would
    // bring back "Leg2" and COM9 here.
    EXPECT_EQ(m_opts.DeploymentName, "Leg");
    EXPECT_EQ(m_opts.AdcpComPortName, "COM1");
    EXPECT_EQ(m_opts.AdcpComBaudRate, baud);
    EXPECT_FALSE(m_opts.HasSnapshot());
    EXPECT_FALSE(StartupFileWritten());
}

TEST_F(OptionEditing, ReprocessingLeavesOnlyTheInputPagesReadOnly)
{
    struct Case {
        bool reprocessing;
        std::array<BOOL, 9> readOnly;
    };
    // Communication, ADCP setup, recording, navigation, transformation,
    // averaging, screening, user exit, simulation inputs.
    for (const Case& c : {Case{false, {}}, Case{true, {TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE}}}) {
        SCOPED_TRACE(c.reprocessing ? "reprocessing" : "collecting");
        m_owner.reprocessing = c.reprocessing;
        // Starting with all nine pages read-only shows that Edit sets each flag itself. Pages it
        // left alone would still be TRUE in the collecting case.
        m_opts.ShowOptionsView(); // every page read-only, as a view leaves them
        // The recorder lives through both cases, so the showing of the first must go before the
        // second is counted.
        m_sheets.m_shown.clear();
        m_sheets.Then(nullptr, false);
        m_opts.Edit();
        ASSERT_EQ(m_sheets.m_shown.size(), 1u);
        EXPECT_EQ(m_sheets.m_shown[0].readOnly, c.readOnly);
        EXPECT_TRUE(m_sheets.m_shown[0].editing);
        EXPECT_FALSE(m_sheets.m_viewOpen) << "the view closes before its pages become editable";
    }
}

TEST_F(OptionEditing, ViewMakesEveryPageReadOnlyAndSaysWhenItCannotOpen)
{
    // Set beforehand so that the check below proves the view clears it.
    m_opts.m_CommPP.m_bEditing = TRUE;
    m_opts.ShowOptionsView();
    EXPECT_TRUE(m_opts.IsOptionsViewOpen());
    for (const COptionPageData* page :
         std::initializer_list<const COptionPageData*>{&m_opts.m_CommPP, &m_opts.m_AdcpSetupPP, &m_opts.m_RecSetup,
                                                       &m_opts.m_NavPP, &m_opts.m_XformPP, &m_opts.m_AveragePP,
                                                       &m_opts.m_ScreenPP, &m_opts.m_UserExitPP, &m_opts.m_FakeDataPP})
        EXPECT_TRUE(page->m_bReadOnly);
    EXPECT_FALSE(m_opts.m_CommPP.m_bEditing);
    EXPECT_TRUE(m_boxes.Texts().empty());
    m_opts.CloseOptionsView();
    EXPECT_FALSE(m_opts.IsOptionsViewOpen());

    m_sheets.m_viewCanOpen = false;
    m_opts.ShowOptionsView();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Can't display modeless property sheet!"});
}

TEST_F(OptionEditing, DisplayOptionsGetTheFramesDataKind)
{
    // The code goes through unchanged, negative values included.
    m_opts.EditDisplayOptions(3);
    m_opts.EditDisplayOptions(-1);
    EXPECT_EQ(m_sheets.m_displayCodes, (std::vector<int>{3, -1}));
}

// This is a plain TEST because the OptionEditing fixture would register its scripted sheets. With
// none registered, Edit and ShowOptionsView have to give up before they touch a page flag or leave
// a snapshot behind.
TEST(OptionEditingWithoutSheets, ChangesNothingAndShowsNothing)
{
    TestOptionHost host;
    MessageBoxRecorder boxes;
    ASSERT_EQ(GetOptionSheetWindows(), nullptr);
    COptions opts;
    EXPECT_FALSE(opts.Edit());
    EXPECT_FALSE(opts.HasSnapshot());
    EXPECT_FALSE(opts.m_CommPP.m_bEditing);
    opts.ShowOptionsView();
    EXPECT_FALSE(opts.IsOptionsViewOpen());
    EXPECT_FALSE(opts.m_CommPP.m_bReadOnly);
    EXPECT_TRUE(boxes.Texts().empty());
}

} // namespace
