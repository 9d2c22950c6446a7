/*
 * Checks how arguments become a start action. The app is given its command line, ParseCommandLine
 * passes each argument after the first to the info's ParseParam, and ProcessShellCommand then
 * opens the named file or sends ID_FILE_NEW. One helper records the parameters and still lets the
 * base class interpret them, while the app class records openings and new-file commands in place
 * of real documents.
 */
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Param {
    std::string text;
    bool flag;
    bool last;
};

class RecordingInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* param, BOOL flag, BOOL last) override
    {
        // Recorded first, then passed on: the base class still sets m_nShellCommand and
        // m_strFileName, which the tests read.
        m_params.push_back({param, flag != FALSE, last != FALSE});
        CCommandLineInfo::ParseParam(param, flag, last);
    }
    std::vector<Param> m_params;
};

class CountingApp : public CWinApp {
public:
    CountingApp()
    {
        MapCommand(ID_FILE_NEW, [this] { ++m_newFiles; });
    }
    CDocument* OpenDocumentFile(const char* path) override
    {
        m_opened.push_back(path);
        // No document is made, so ProcessShellCommand reports failure for a file to open; m_opened
        // shows that the request still arrived.
        return nullptr;
    }
    int m_newFiles = 0;
    std::vector<std::string> m_opened;
};

} // namespace

TEST(CommandLineTest, SwitchMarksAreADashOrASlashThatDoesNotStartAPath)
{
    struct Case {
        const char* argument;
        bool isSwitch;
        const char* param;
    };
    // The slash cases differ by a second slash: "/data/run/Leg1.ENR" has one and stays a file with
    // its text whole, while "/CMDS:AUTO" has none and loses its mark. One mark is removed at most,
    // so "--x" gives "-x".
    const Case cases[] = {
        {"-autostart", true, "autostart"},
        {"/autostart", true, "autostart"},
        {"/CMDS:AUTO", true, "CMDS:AUTO"},
        {"/data/run/Leg1.ENR", false, "/data/run/Leg1.ENR"},
        {"Leg1.ENR", false, "Leg1.ENR"},
        {"-", true, ""},
        {"", false, ""},
        {"--x", true, "-x"},
    };
    for (const Case& c : cases) {
        std::string param;
        EXPECT_EQ(IsCommandLineSwitch(c.argument, param), c.isSwitch) << c.argument;
        EXPECT_EQ(param, c.param) << c.argument;
    }
}

TEST(CommandLineTest, EveryArgumentAfterTheProgramsNameIsParsedTheFirstPlainOneIsTheFile)
{
    CountingApp app;
    app.SetCommandLine({"ostrel", "-p", "first.ENR", "/tmp/second.ENR"});
    RecordingInfo info;
    app.ParseCommandLine(info);
    ASSERT_EQ(info.m_params.size(), 3u);
    EXPECT_EQ(info.m_params[0].text, "p");
    EXPECT_TRUE(info.m_params[0].flag);
    EXPECT_FALSE(info.m_params[0].last);
    EXPECT_FALSE(info.m_params[2].flag);
    EXPECT_TRUE(info.m_params[2].last);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, "first.ENR");

    EXPECT_FALSE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.m_opened, std::vector<std::string>{"first.ENR"});
    EXPECT_EQ(app.m_newFiles, 0);
}

TEST(CommandLineTest, NoArgumentsAskForANewFileThroughTheCommandRoute)
{
    CountingApp app;
    app.SetCommandLine({"ostrel"});
    RecordingInfo info;
    app.ParseCommandLine(info);
    EXPECT_TRUE(info.m_params.empty());
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_TRUE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.m_newFiles, 1);
    EXPECT_TRUE(app.m_opened.empty());

    // An empty command line (no program name either) is a plain start too.
    CountingApp bare;
    RecordingInfo none;
    bare.ParseCommandLine(none);
    EXPECT_TRUE(none.m_params.empty());
}

TEST(CommandLineTest, AnEmptyArgumentNamesNoFile)
{
    {
        CountingApp app;
        app.SetCommandLine({"ostrel", "", "Leg1.ENR"});
        RecordingInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
        EXPECT_EQ(info.m_strFileName, "Leg1.ENR");
    }
    CountingApp app;
    app.SetCommandLine({"ostrel", ""});
    RecordingInfo info;
    app.ParseCommandLine(info);
    // The empty argument does reach ParseParam, but it neither names a file nor turns the start
    // into an opening.
    EXPECT_EQ(info.m_params.size(), 1u);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_TRUE(info.m_strFileName.empty());
}
