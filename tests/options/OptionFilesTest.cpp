/*
 * Checks how COptions reads, writes, layers and upgrades its option files, with TestOptionHost
 * supplying the folders, the dialog answers and a record of dialogs and progress. Tests write
 * small ini files, let COptions load or save, and compare its members or single keys of the file.
 * The start-up file is read on top of Default.ini and replaces just the keys it holds, while a
 * file picked in a dialog starts again from the built-in defaults. A start-up file without a table
 * version counts as early and is converted while it loads.
 */
#include "options/Options.h"
#include "platform/Ini.h"
#include "platform/Registry.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/WindowsIniFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using optiontest::TestOptionHost;

namespace {

// Every option of a equals the same option of b.
void ExpectSameOptions(const COptions& a, const COptions& b)
{
    // The tables give each option's type and an untyped pointer to its member, and the type
    // decides which cast is valid. The default case reads an int, so a new type stored as anything
    // else needs a case of its own here.
    const auto& ta = a.GetOptionTable();
    const auto& tb = b.GetOptionTable();
    // A failed ASSERT leaves this function but not the test that called it. It also keeps the loop
    // from reading past the end of the shorter table.
    ASSERT_EQ(ta.size(), tb.size());
    // The last entry of the table is not compared. Writing the bound as i + 1 also copes with an
    // empty table, where size() - 1 would wrap to a huge number.
    for (size_t i = 0; i + 1 < ta.size(); ++i) {
        const void* pa = ta[i].member;
        const void* pb = tb[i].member;
        bool same = false;
        switch (ta[i].type) {
        case OptionType::Flag8:
            same = *static_cast<const bool*>(pa) == *static_cast<const bool*>(pb);
            break;
        case OptionType::Byte:
            same = *static_cast<const BYTE*>(pa) == *static_cast<const BYTE*>(pb);
            break;
        case OptionType::UInt:
            same = *static_cast<const UINT*>(pa) == *static_cast<const UINT*>(pb);
            break;
        case OptionType::Real:
            // Reals must match exactly, so the values used with this helper have to survive their
            // text form, as 1.5 and 120 do.
            same = *static_cast<const double*>(pa) == *static_cast<const double*>(pb);
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            same = *static_cast<const std::string*>(pa) == *static_cast<const std::string*>(pb);
            break;
        default:
            same = *static_cast<const int*>(pa) == *static_cast<const int*>(pb);
        }
        EXPECT_TRUE(same) << "option " << ta[i].id;
    }
}

// Goes to the file directly and not through COptions. The result is empty for a key that isn't
// there, which a read through the options would cover up with a default.
std::optional<std::string> Value(const std::string& file, const char* section, const char* key)
{
    return GetPrivateProfileValue(file, section, key);
}

class OptionFiles : public ::testing::Test {
protected:
    std::string StartupFile() const { return m_host.UserFile("OstrelAutoConfig.INI"); }

    TestOptionHost m_host;
};

TEST_F(OptionFiles, DefaultsRoundTripThroughAFileByteForByte)
{
    COptions written;
    written.AdcpConfigFilename = "cmd.txt"; // empty texts are not written
    written.W98SerialMousePort = "COM9";
    written.WriteStartupConfig(StartupFile());
    const std::string first = m_host.Read("user/OstrelAutoConfig.INI");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Value(StartupFile(), "Expert only options", "SaveOnlyChangedOptions"), "TRUE");
    EXPECT_EQ(Value(StartupFile(), "Version Info", "OstrelVersion"), "Version 7.8.9");
    EXPECT_EQ(Value(StartupFile(), "Version Info", "Option Table Version"), "1");

    COptions read;
    read.m_strFileName = StartupFile();
    read.ReadAll(true);
    // The file gets the running version and table version whatever these two members hold, so they
    // are brought into line before the comparison.
    written.OstrelVersion = m_host.m_version; // written as the running version
    written.OptionTableVersion = 1;
    ExpectSameOptions(written, read);

    // Writing the values that were just read must give the same bytes again, which also covers the
    // order of sections and keys and the spelling of numbers.
    read.SaveDeploymentFile(m_host.m_dir.File("run.kso"));
    EXPECT_EQ(m_host.Read("run.kso"), first);
}

TEST_F(OptionFiles, TheStartupFileIsWrittenWholeOnceThenOnlyWhereItDiffers)
{
    COptions opts;
    opts.SaveStartupConfig();
    // There is no start-up file yet, so the whole table is written and the progress takes 317
    // steps of 1 through its range from 0 to 317.
    ASSERT_EQ(m_host.m_progress.size(), 1u);
    EXPECT_EQ(m_host.m_progress[0]->title, "Saving startup config");
    EXPECT_EQ(m_host.m_progress[0]->lower, 0);
    EXPECT_EQ(m_host.m_progress[0]->upper, 317);
    EXPECT_EQ(m_host.m_progress[0]->step, 1);
    EXPECT_EQ(m_host.m_progress[0]->steps, 317);
    EXPECT_TRUE(m_host.m_progress[0]->closed);
    EXPECT_EQ(opts.m_strFileName, StartupFile());

    // Edits behind the program's back show which keys a second save writes.
    std::string text = m_host.Read("user/OstrelAutoConfig.INI");
    // Each edit probes one rule. "yes" means the same as TRUE and must stay as it is, the two
    // version keys must be set right again, and the key that is taken out has its default value
    // and must not come back.
    for (auto [from, to] : {std::pair<std::string, std::string>{"AutoOpen=TRUE", "AutoOpen=yes"},
                            {"Option Table Version=1", "Option Table Version=5"},
                            {"OstrelVersion=Version 7.8.9", "OstrelVersion=old"},
                            {"DeploymentNumber=0\n", ""}}) {
        const auto at = text.find(from);
        // Without this check a text that isn't found would pass npos to replace, which throws.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    m_host.Write("user/OstrelAutoConfig.INI", text);

    // The one option changed in memory, so it is the one ordinary key that this save has to write.
    opts.DeploymentName = "Leg4";
    opts.SaveStartupConfig();
    const std::string file = StartupFile();
    EXPECT_EQ(Value(file, "NMEA Comm window", "AutoOpen"), "yes") << "equal value left as spelt";
    EXPECT_EQ(Value(file, "File Name Components", "DeploymentNumber"), std::nullopt) << "default not re-added";
    EXPECT_EQ(Value(file, "File Name Components", "DeploymentName"), "Leg4");
    EXPECT_EQ(Value(file, "Version Info", "Option Table Version"), "1");
    EXPECT_EQ(Value(file, "Version Info", "OstrelVersion"), "Version 7.8.9");

    // An unchanged store leaves the file alone.
    struct stat before {};
    // A file replaced by a newly written one would normally have another inode number, so equal
    // numbers before and after show that the save left it in place.
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    opts.SaveStartupConfig();
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(OptionFiles, AnOldStyleStartupFileIsWrittenWhole)
{
    // A file already exists here, but it says that not just the changed options are saved. It is
    // therefore filled up with every option, and DeploymentNumber=0 appears although it is the
    // default, unlike in the test before.
    const std::string file = m_host.Write("user/OstrelAutoConfig.INI",
                                                "[Wnd State MainFrame]\nLeft=10\n"
                                                "[Expert only options]\nSaveOnlyChangedOptions=FALSE\n");
    COptions opts;
    opts.SaveStartupConfig();
    EXPECT_EQ(Value(file, "File Name Components", "DeploymentNumber"), "0");
    EXPECT_EQ(Value(file, "Expert only options", "SaveOnlyChangedOptions"), "TRUE");
    EXPECT_EQ(Value(file, "Wnd State MainFrame", "Left"), "10") << "window states stay";
}

TEST_F(OptionFiles, LayersDefaultIniStartupFileAndDeploymentFile)
{
    // The keys are spread so that each result names its layer: DeploymentName and FirstAvgTime
    // stand in Default.ini alone, SecondAvgTime in the start-up file alone, and DeploymentNumber
    // in both, where 9 must win over 5. Table version 1 in each file keeps the upgrade out of the
    // picture.
    m_host.Write("program/Default.ini", "[File Name Components]\nDeploymentName=Vendor\nDeploymentNumber=5\n"
                                              "[Averaging Options]\nFirstAvgTime=30\n"
                                              "[Version Info]\nOption Table Version=1\n");
    m_host.Write("user/OstrelAutoConfig.INI", "[File Name Components]\nDeploymentNumber=9\n"
                                                     "[Averaging Options]\nSecondAvgTime=900\n"
                                                     "[Version Info]\nOption Table Version=1\n");
    const std::string deployment = m_host.Write("data/Leg_009.kso", "[File Name Components]\n"
                                                                           "DeploymentName=Leg\n"
                                                                           "[Version Info]\nOption Table Version=1\n");
    COptions opts;
    opts.LoadDefaultIni();
    EXPECT_EQ(opts.m_strOptionFileTitle, m_host.ProgramFile("Default.ini"));
    opts.LoadStartupConfig();
    EXPECT_EQ(opts.m_strOptionFileTitle, StartupFile());
    EXPECT_EQ(opts.DeploymentName, "Vendor") << "missing from the start-up file: kept";
    EXPECT_EQ(opts.DeploymentNumber, 9);
    EXPECT_EQ(opts.FirstAvgTime, 30.0);
    EXPECT_EQ(opts.SecondAvgTime, 900.0);
    EXPECT_EQ(opts.ConvertedFromEarlyVersion, 0);

    // The answer has to be in place before the call that opens the dialog.
    m_host.AnswerDialog(deployment);
    std::string folder;
    ASSERT_TRUE(opts.OpenDeploymentForReprocessing(folder));
    EXPECT_EQ(folder, m_host.m_dir.Path() + "/data/");
    EXPECT_EQ(opts.DeploymentName, "Leg");
    // The deployment file isn't laid over what was loaded before. The number falls back from 9 to
    // 0 and the averaging time from 30 to 120, so old settings can't leak into a reprocessing run.
    EXPECT_EQ(opts.DeploymentNumber, 0) << "missing from the deployment file: built-in default";
    EXPECT_EQ(opts.FirstAvgTime, 120.0);
    EXPECT_EQ(opts.m_strFileName, deployment);
}

TEST_F(OptionFiles, ReprocessingDialogStartsInTheLastDeploymentFolder)
{
    const std::string deployment = m_host.Write("runs/A/Leg_001.ksp", "[Version Info]\nOption Table Version=1\n");
    // Just the folder for option files is stored at this point, so the first dialog has to fall
    // back on it.
    WriteProfileString("Settings", "OptionFileLoadDir", "/srv/options/");
    COptions opts;
    opts.SetFileName(m_host.m_dir.File("current.ini"));
    std::string folder;
    // No dialog answer was given yet, which the host treats as Cancel.
    EXPECT_FALSE(opts.OpenDeploymentForReprocessing(folder)) << "cancelled";
    EXPECT_EQ(opts.m_strFileName, m_host.m_dir.File("current.ini")) << "the current file stays";
    ASSERT_EQ(m_host.m_dialogs.size(), 1u);
    const OptionFileDialog& d = m_host.m_dialogs[0];
    EXPECT_TRUE(d.bOpen);
    EXPECT_EQ(d.initialFolder, "/srv/options/") << "no reprocessing folder yet: the option file folder";
    EXPECT_EQ(d.defaultExt, "kso");
    // Description and patterns alternate between the bars, with semicolons between patterns and
    // two bars at the end.
    EXPECT_EQ(d.filter, "Ostrel Deployment Files (*.kso, *.ksp)|*.kso;*.ksp||");
    EXPECT_EQ(d.title, "Select deployment to open for reprocessing:");

    m_host.AnswerDialog(deployment);
    ASSERT_TRUE(opts.OpenDeploymentForReprocessing(folder));
    // The folder is remembered after a successful open, under a key of its own, so it doesn't
    // disturb the one for option files.
    EXPECT_EQ(Value(m_host.UserFile("Ostrel.ini"), "Settings", "ReprocessFileLoadDir"),
              m_host.m_dir.Path() + "/runs/A/");
    // The result of this call doesn't matter, only the folder in which its dialog starts.
    opts.OpenDeploymentForReprocessing(folder);
    EXPECT_EQ(m_host.m_dialogs.back().initialFolder, m_host.m_dir.Path() + "/runs/A/");
}

TEST_F(OptionFiles, LoadReadsAChosenFileWithBuiltInDefaults)
{
    const std::string chosen = m_host.Write("mine/survey.ini", "[Averaging Options]\nSecondAvgTime=300\n"
                                                                    "[Version Info]\nOption Table Version=1\n");
    COptions opts;
    // 5 is neither the default nor in the chosen file. It must outlast the cancelled load and then
    // give way to the built-in 120 in the real one.
    opts.FirstAvgTime = 5.0;
    opts.m_bOptionsModified = TRUE;
    // An empty path stands for Cancel.
    m_host.AnswerDialog("");
    EXPECT_FALSE(opts.Load());
    EXPECT_EQ(opts.FirstAvgTime, 5.0) << "cancel changes nothing";
    EXPECT_EQ(m_host.m_dialogs[0].title, "Load Ostrel Options From File:");
    EXPECT_EQ(m_host.m_dialogs[0].filter,
              "User Option Files (*.ini)|*.ini|Deployment Option Files (*.kso)|*.kso|All Files|*.*||");
    // With no folder stored yet the dialog starts in the home folder.
    EXPECT_EQ(m_host.m_dialogs[0].initialFolder, GetHomeFolder());

    m_host.AnswerDialog(chosen);
    ASSERT_TRUE(opts.Load());
    EXPECT_EQ(opts.FirstAvgTime, 120.0);
    EXPECT_EQ(opts.SecondAvgTime, 300.0);
    // A file loaded by the user is titled by its bare name, whereas Default.ini and the start-up
    // file are titled by their full path.
    EXPECT_EQ(opts.m_strOptionFileTitle, "survey.ini");
    EXPECT_EQ(opts.m_bOptionsModified, FALSE);
    EXPECT_EQ(GetProfileString("Settings", "OptionFileLoadDir"), m_host.m_dir.Path() + "/mine/");
}

TEST_F(OptionFiles, SaveAsWritesEveryOptionToTheChosenFile)
{
    COptions opts;
    opts.m_strOptionFileTitle = "survey.ini";
    // This setting thins out the start-up file but must not do so here. DeploymentNumber still has
    // its default of 0 and is written to the chosen file all the same.
    opts.SaveOnlyChangedOptions = TRUE;
    const std::string target = m_host.Write("out/copy.ini", "[Averaging Options]\nFirstAvgTime=120\n");
    m_host.AnswerDialog(target);
    ASSERT_TRUE(opts.SaveAs());
    EXPECT_FALSE(m_host.m_dialogs[0].bOpen);
    EXPECT_EQ(m_host.m_dialogs[0].title, "Save Ostrel Settings To File (survey.ini):");
    // at() throws when no progress was recorded, so the test then fails cleanly instead of reading
    // past the end.
    EXPECT_EQ(m_host.m_progress.at(0)->steps, 317);
    EXPECT_EQ(Value(target, "File Name Components", "DeploymentNumber"), "0");
    EXPECT_EQ(opts.m_strOptionFileTitle, "survey.ini");

    opts.SaveDeploymentFile(m_host.m_dir.File("out/run.kso"));
    EXPECT_EQ(m_host.m_progress.at(1)->title, "Saving KSO/KSP file");
    // The deployment file is complete as well: 120 is the built-in value and is written even so.
    EXPECT_EQ(Value(m_host.m_dir.File("out/run.kso"), "Averaging Options", "FirstAvgTime"), "120");
}

TEST_F(OptionFiles, AnOptionFileFromWindowsLoadsInEveryFormAndUtf16StaysUtf16)
{
    // The forms hold the same options in different bytes, so one set of expected values serves
    // them all.
    for (const auto& form : testsupport::WindowsIniFiles()) {
        SCOPED_TRACE(form.name);
        const std::string chosen = m_host.Write("windows.ini", form.bytes);
        COptions opts;
        m_host.AnswerDialog(chosen);
        ASSERT_TRUE(opts.Load());
        EXPECT_EQ(opts.DeploymentName, testsupport::WINDOWS_INI_DEPLOYMENT_NAME);
        EXPECT_EQ(opts.FileRecordPath, testsupport::WINDOWS_INI_RECORD_PATH);
        EXPECT_EQ(opts.ADCPTimeBetweenEnsembles, 1.5);
        EXPECT_EQ(opts.AdcpComPortName, testsupport::WINDOWS_INI_ADCP_PORT);

        // Saved over itself, every option reads back and a UTF-16 file
        // keeps its mark.
        opts.DeploymentNumber = 12;
        // The answer is set again before each call that opens a dialog, here with the same path so
        // that the file is saved over itself.
        m_host.AnswerDialog(chosen);
        ASSERT_TRUE(opts.SaveAs());
        const std::string saved = m_host.Read("windows.ini");
        // FF FE is the byte order mark of little-endian UTF-16, and rfind with position 0 tests
        // whether a text starts with it. Comparing the two results covers both directions: a
        // marked file keeps its mark and an unmarked one gains none.
        EXPECT_EQ(saved.rfind("\xFF\xFE", 0) == 0, form.bytes.rfind("\xFF\xFE", 0) == 0);
        COptions again;
        m_host.AnswerDialog(chosen);
        ASSERT_TRUE(again.Load());
        // The second store has read nothing but the saved file, so each option compared, the new
        // deployment number included, must have made it through that form.
        ExpectSameOptions(opts, again);
    }
}

TEST_F(OptionFiles, UpgradesAnEarlyStartupFile)
{
    // The file has no table version and so counts as early.
    m_host.Write("user/OstrelAutoConfig.INI",
                 "[NMEA Port Setup]\nNmeaNavComEnable=TRUE\nNmeaRPHComEnable=TRUE\nNmea3ComEnable=TRUE\n"
                 "[Ship Pos Vel NMEA Source Options]\nEnableGGABackupSource=TRUE\n"
                 "[Backup HPR NMEA Source Options]\nEnableBackupHeadingSource=TRUE\n"
                 "[Transformation Options]\nHeadingSource(0:adcp,1:navHDT,2:navHDG,3:navPKVID,4:manual)=0\n");
    COptions opts;
    opts.LoadStartupConfig();
    // An early file has no source settings for single messages, so they follow from the ports in
    // use: the enabled navigation port gives GGA and VTG from port 1, and the enabled RPH port
    // gives heading and tilt from port 2.
    EXPECT_TRUE(opts.EnableGGASource);
    EXPECT_TRUE(opts.EnableVTGSource);
    EXPECT_EQ(opts.NmeaPortForGGASource, 1);
    EXPECT_EQ(opts.NmeaPortForVTGSource, 1);
    EXPECT_EQ(opts.NMEAPortForHeadingSource, 2);
    EXPECT_EQ(opts.NMEAPortForTiltSource, 2);
    // The upgrade switches the backup sources and the third NMEA port off, even those that the
    // file had turned on.
    EXPECT_FALSE(opts.EnableGGABackupSource);
    EXPECT_FALSE(opts.EnableTVGBackupSource);
    EXPECT_FALSE(opts.EnableBackupHeadingSource);
    EXPECT_FALSE(opts.EnableBackupTiltSource);
    EXPECT_FALSE(opts.Nmea3ComEnable);
    // Heading source 0 of an early file becomes 8, while a current file keeps its 0.
    EXPECT_EQ(opts.HeadingSource, 8);
    EXPECT_EQ(opts.TiltSource, 0);
    EXPECT_EQ(opts.ConvertedFromEarlyVersion, 1);
    EXPECT_EQ(opts.OptionTableVersion, 1);
    EXPECT_EQ(opts.OstrelVersion, "Version 7.8.9");
}

TEST_F(OptionFiles, UpgradeIsDecidedByTheLoadedFilesOwnVersion)
{
    struct Case {
        const char* name;
        const char* defaultIni; // null: none
        const char* startup;    // null: none
        int converted;
        int headingSource;
        double alignment;
        int tiltSource;
    };
    // No table version here, so this text is an early file. Its heading correction of 1.5 is
    // expected to end up in AlignmentOffsetEA, with tilt source 6 chosen.
    const char* const kTilt = "[Transformation Options]\nEnableTiltAlignmentErrorCorrection=TRUE\n"
                              "TiltAlignmentHeadingCorr(deg)=1.5\nTiltAlignmentPitchCorr(deg)=0.5\n";
    // The first two rows mix an early and a current file in both orders. Both files go into the
    // same members, so a version left over from Default.ini could pass for that of the start-up
    // file: row one must be converted and row two must not. The last two rows have no options in
    // the start-up file, which must not be taken for an early one.
    const Case cases[] = {
        {"early file after a current Default.ini", "[Version Info]\nOption Table Version=1\n", kTilt, 1, 8, 1.5, 6},
        {"current file after an early Default.ini", "[Averaging Options]\nFirstAvgTime=60\n",
         "[Version Info]\nOption Table Version=1\n", 0, 0, 0.0, 0},
        {"version 2 is only reset", nullptr, "[Version Info]\nOption Table Version=2\n", 0, 0, 0.0, 0},
        {"no start-up file yet", nullptr, nullptr, 0, 0, 0.0, 0},
        {"window states only", nullptr, "[Wnd State MainFrame]\nLeft=4\n", 0, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        // A host for each case gives it empty folders, so no file from the row before can be
        // loaded. It hides the m_host of the fixture on purpose.
        TestOptionHost host;
        // A null means that the file doesn't exist at all, which is not the same as an empty file.
        if (c.defaultIni)
            host.Write("program/Default.ini", c.defaultIni);
        if (c.startup)
            host.Write("user/OstrelAutoConfig.INI", c.startup);
        COptions opts;
        opts.LoadDefaultIni();
        opts.LoadStartupConfig();
        EXPECT_EQ(opts.ConvertedFromEarlyVersion, c.converted) << c.name;
        EXPECT_EQ(opts.HeadingSource, c.headingSource) << c.name;
        EXPECT_EQ(opts.AlignmentOffsetEA, c.alignment) << c.name;
        EXPECT_EQ(opts.TiltSource, c.tiltSource) << c.name;
        // Both values come from the conversion of kTilt, so they are checked just for the row that
        // is converted.
        if (c.converted) {
            EXPECT_EQ(opts.EAOptionSource, TRUE) << c.name;
            EXPECT_EQ(opts.TiltAlignmentPitchCorr, 0.5) << c.name;
        }
        // Picks out the row with version 2 by its text. That version is not the current 1, so the
        // store must take on the current table version and program version, but without the
        // conversion an early file gets.
        if (c.startup && std::string(c.startup).find("Version=2") != std::string::npos) {
            EXPECT_EQ(opts.OptionTableVersion, 1);
            EXPECT_EQ(opts.OstrelVersion, "Version 7.8.9");
        }
    }
}

TEST_F(OptionFiles, UpgradeClearsCorrectionsThatWereOff)
{
    // Another early file, with heading corrections switched off and no switch for tilt alignment,
    // yet with offsets for both. The offsets must not come into force just because the upgraded
    // options have no such switches to hold them back.
    m_host.Write("user/OstrelAutoConfig.INI",
                       "[Transformation Options]\nEnableHeadingCorrections=FALSE\nMagneticOffsetEV=3\n"
                       "AlignmentOffsetEA=2\nTiltAlignmentPitchCorr(deg)=0.7\nTiltAlignmentRollCorr(deg)=0.2\n"
                       "HeadingSource(0:adcp,1:navHDT,2:navHDG,3:navPKVID,4:manual)=1\n"
                       "[NMEA Port Setup]\nNmeaNavComEnable=TRUE\n");
    COptions opts;
    opts.LoadStartupConfig();
    EXPECT_EQ(opts.MagneticOffsetEV, 0.0);
    EXPECT_EQ(opts.TiltAlignmentPitchCorr, 0.0);
    EXPECT_EQ(opts.TiltAlignmentRollCorr, 0.0);
    // The alignment offset is treated differently from the magnetic one: 2 is kept, and
    // EAOptionSource at FALSE records that it was off, while the magnetic 3 is cleared to 0.
    EXPECT_EQ(opts.EAOptionSource, FALSE) << "heading corrections off";
    EXPECT_EQ(opts.AlignmentOffsetEA, 2.0);
    // Source 1 keeps its number in the upgrade, unlike 0, which turns into 8.
    EXPECT_EQ(opts.HeadingSource, 1);
    EXPECT_EQ(opts.NMEAPortForHeadingSource, 1) << "no attitude port: navigation port";
}

} // namespace
