/*
 * Tests which settings a COptions accepts, which message box it shows for a refused set and which
 * option page it names. The fixture builds a set that passes; a test then changes a few fields and
 * calls Validate, or calls CheckNmeaComPorts or CheckCommandFile directly. OrderedFaults is a
 * table of broken settings shared by two tests, which pile the faults up to see which one is
 * reported first. The recorder keeps texts across calls, so a test that compares them after
 * several calls has to clear it in between.
 */
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;

namespace {

// Switches between collecting (false) and reprocessing (true). COptions is given a pointer to it,
// so a change also reaches options that already exist.
struct Owner : IOptionOwner {
    bool reprocessing = false;
    bool IsReprocessing() const override { return reprocessing; }
};

// A collection that passes every check: the ADCP on COM1, GGA from NMEA port
// 1 on COM2, recording into an existing folder.
class Validation : public ::testing::Test {
protected:
    Validation()
    {
        std::filesystem::create_directories(m_primary);
        Reset();
    }

    // Replaces the options with a fresh baseline and forgets the boxes shown so far. A new object
    // is needed because Validate can write to its options, such as turning the name Leg012_ into
    // Leg012__. The reprocessing flag and the files in the temporary folder stay as they are.
    void Reset()
    {
        m_opts = std::make_unique<COptions>(&m_owner);
        COptions& o = *m_opts;
        o.AdcpComEnable = TRUE;
        o.AdcpComPortName = "COM1";
        o.NmeaNavComEnable = TRUE;
        o.NmeaNavComPortName = "COM2";
        o.EnableGGASource = TRUE;
        o.NmeaPortForGGASource = 1;
        o.FileRecordPath = m_primary;
        o.DeploymentName = "ADCP";
        m_boxes.Clear();
    }

    // Declaration order matters from here on: m_primary is built from m_host, and m_opts points to
    // m_owner, so both must come after what they use. COM9 is left out of the list so that tests
    // can name an absent port.
    TestOptionHost m_host{{"COM1", "COM2", "COM3"}};
    std::string m_primary = m_host.m_dir.Path() + "/rec/";
    Owner m_owner;
    std::unique_ptr<COptions> m_opts;
    MessageBoxRecorder m_boxes;
};

struct Fault {
    const char* what;
    std::function<void(COptions&, const std::string& dir)> apply;
    std::string message; // "%1" stands for dir
    OptionSheetPage page;
};

// The message boxes expected: none for an empty text.
std::vector<std::string> Boxes(const std::string& text)
{
    return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
}

// Replaces the first %1 only; a text without it comes back unchanged. With dir /tmp/a, "%1/gone/"
// becomes "/tmp/a/gone/".
std::string Expand(std::string text, const std::string& dir)
{
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, dir);
    return text;
}

// The faults in the order the validation looks for them. Each sets every
// value it needs, so that applying the later ones first and then this one
// leaves this fault in place together with all the later ones.
const std::vector<Fault>& OrderedFaults()
{
    // A fault's position serves as its number: kCollectingOnly and the remaining list hold indexes
    // into this table, so inserting or moving an entry means updating both.
    static const std::vector<Fault> faults = {
        {"no ADCP input",
         [](COptions& o, const std::string&) {
             o.AdcpComEnable = FALSE;
             o.AdcpEthernetEnable = FALSE;
             o.AdcpSimCollectionType = 0;
         },
         "Communications options: No valid port is selected to read ADCP data", OptionSheetPage::Communication},
        {"missing simulation file",
         [](COptions& o, const std::string& dir) {
             // The baseline's serial port stays enabled, so the missing file is refused even
             // though another ADCP input is present.
             o.AdcpSimCollectionType = 2;
             o.AdcpFakeDataFilename = dir + "/none.enr";
         },
         "Sim data options: ADCP simulation data file not found.", OptionSheetPage::SimInputs},
        {"VTG from a port not switched on",
         [](COptions& o, const std::string&) {
             o.EnableVTGSource = TRUE;
             o.NmeaPortForVTGSource = 3;
         },
         "GGA or VTG data is being read from an invalid port.", OptionSheetPage::Navigation},
        {"GGA backup on the GGA port",
         [](COptions& o, const std::string&) {
             // Port 1 is switched on, so the port check passes and the clash with the baseline's
             // GGA source is reported.
             o.EnableGGABackupSource = TRUE;
             o.NmeaPortForGGABackupSource = 1;
         },
         "GGA or VTG source: The primary and backup source use the same port. ", OptionSheetPage::Navigation},
        {"heading from a port not switched on",
         [](COptions& o, const std::string&) {
             o.HeadingSource = 1;
             o.NMEAPortForHeadingSource = 3;
         },
         "Heading or tilt data is being read from an invalid port.", OptionSheetPage::Transformation},
        {"custom tilt without its file",
         [](COptions& o, const std::string& dir) {
             o.TiltSource = 10;
             o.NMEAPortForTiltSource = 1;
             o.CustomNMEAFileLocation = dir + "/nowhere";
         },
         "Heading or tilt source: Custom NMEA file path is invalid.", OptionSheetPage::Transformation},
        {"backup heading: the same sentence from the same port",
         [](COptions& o, const std::string&) {
             // Writes the main heading as well as the backup, because the refusal needs both to
             // match in sentence and port.
             o.HeadingSource = 2;
             o.NMEAPortForHeadingSource = 1;
             o.EnableBackupHeadingSource = TRUE;
             o.BackupHeadingSource = 2;
             o.NMEAPortForBackupHeadingSource = 1;
         },
         "Heading or tilt source: The primary and backup source\n use the same NMEA sentence from the same port. ",
         OptionSheetPage::Transformation},
        {"backup tilt: the same fixed tilts",
         [](COptions& o, const std::string&) {
             o.TiltSource = 2;
             o.EnableBackupTiltSource = TRUE;
             o.BackupTiltSource = 2;
         },
         "Heading or tilt source: The primary and backup source are the same. ", OptionSheetPage::Transformation},
        {"missing command file",
         [](COptions& o, const std::string& dir) {
             o.ADCPSetupMethod = 1;
             o.AdcpConfigFilename = dir + "/none.txt";
         },
         "ADCP setup options: Cannot open the command file '%1/none.txt'", OptionSheetPage::AdcpSetup},
        {"deployment name ending like a date stamp",
         [](COptions& o, const std::string&) { o.DeploymentName = "Leg_20240305T140"; },
         "Recording options: The deployment name ends like a date stamp or the numbers that follow it in recording "
         "file names, so it could not be read back from them. Please change its end:\n\"Leg_20240305T140\"",
         OptionSheetPage::Recording},
        {"Simrad records on the GGA port",
         [](COptions& o, const std::string&) {
             o.EnableBackupHeadingSource = TRUE;
             o.BackupHeadingSource = 9;
             o.NMEAPortForBackupHeadingSource = 1;
         },
         "NAV/Transform options: An NMEA port supplies both NMEA and Simrad data.", OptionSheetPage::Transformation},
        {"short-term interval of 0", [](COptions& o, const std::string&) { o.FirstAvgTime = 0.0; },
         "Averaging options: The short-term averaging interval (STA) must be more than 0 seconds.",
         OptionSheetPage::Averaging},
        {"deployment name with a separator", [](COptions& o, const std::string&) { o.DeploymentName = "Leg/1"; },
         "Recording options: The deployment name must not hold '/', '\\', \"..\" or control characters:\n\"Leg/1\"",
         OptionSheetPage::Recording},
        {"missing primary folder", [](COptions& o, const std::string& dir) { o.FileRecordPath = dir + "/gone"; },
         "Recording options: Invalid recording path:\n\"%1/gone/\"", OptionSheetPage::Recording},
        {"backup folder is the primary one",
         [](COptions& o, const std::string& dir) {
             o.EnableDualRecordDir = TRUE;
             // Lacks the final slash of the baseline's primary path, so the two differ as text but
             // must still be seen as one folder.
             o.FileRecordBackupPath = dir + "/rec";
         },
         "Recording options: The same path is used for primary and backup recording. ", OptionSheetPage::Recording},
    };
    return faults;
}

// Indexes of the faults that are reported while collecting but ignored while reprocessing. With
// the remaining list below they cover the table's 15 entries once each.
constexpr size_t kCollectingOnly[] = {1, 2, 3, 4, 6, 7, 8, 9};

TEST_F(Validation, AcceptsTheBaselineWithoutAMessage)
{
    // Starts at a page other than None, so the test fails if Validate leaves the argument alone on
    // success.
    OptionSheetPage page = OptionSheetPage::Recording;
    EXPECT_TRUE(m_opts->Validate(&page));
    EXPECT_EQ(page, OptionSheetPage::None);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Round i applies the last fault first and fault i last, then expects one box, that of fault i,
// with its page. Where two faults write the same field, the earlier in the table wins, as with the
// deployment name in faults 9 and 12.
TEST_F(Validation, ShowsTheFirstProblemInCheckOrder)
{
    const auto& faults = OrderedFaults();
    for (size_t i = 0; i < faults.size(); ++i) {
        Reset();
        // The comparison uses j before the decrement, so the unsigned index can count down to 0.
        // With 15 faults and i = 13 the body runs for 14 and 13, then 13 > 13 ends the loop.
        for (size_t j = faults.size(); j-- > i;)
            faults[j].apply(*m_opts, m_host.m_dir.Path());
        OptionSheetPage page = OptionSheetPage::None;
        EXPECT_FALSE(m_opts->Validate(&page)) << faults[i].what;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Expand(faults[i].message, m_host.m_dir.Path())})
            << faults[i].what;
        EXPECT_EQ(page, faults[i].page) << faults[i].what;
    }
}

TEST_F(Validation, ReprocessingSkipsTheChecksThatNeedAPort)
{
    m_owner.reprocessing = true;
    const auto& faults = OrderedFaults();
    auto applyCollectingOnly = [&] {
        // Runs upwards, so here the later fault wins a shared field: fault 6 replaces the heading
        // source and port from fault 4.
        for (size_t j : kCollectingOnly)
            faults[j].apply(*m_opts, m_host.m_dir.Path());
        // Recorded input needs no port present.
        m_opts->AdcpComPortName = "COM9";
        m_opts->NmeaNavComPortName = "COM9";
    };
    applyCollectingOnly();
    EXPECT_TRUE(m_opts->Validate());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // The other checks keep their order.
    const std::vector<size_t> remaining = {0, 5, 10, 11, 12, 13, 14};
    // The collecting-only faults stay applied in every round. Fault 0 also has to undo the
    // simulated input of fault 1, which would count as an ADCP input when reprocessing.
    for (size_t k = 0; k < remaining.size(); ++k) {
        Reset();
        applyCollectingOnly();
        for (size_t j = remaining.size(); j-- > k;)
            faults[remaining[j]].apply(*m_opts, m_host.m_dir.Path());
        const Fault& fault = faults[remaining[k]];
        EXPECT_FALSE(m_opts->Validate()) << fault.what;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Expand(fault.message, m_host.m_dir.Path())})
            << fault.what;
    }
}

// A serial port has to be present only while collecting: COM9 fails there and passes when
// reprocessing. Ethernet is enough by itself in both modes. Simulation type 1 is no input in
// either mode, while type 2 alone is enough when reprocessing, although no data file is named
// here.
TEST_F(Validation, FindsAnAdcpInputByMode)
{
    struct Case {
        bool reprocessing;
        BOOL serial;
        const char* port;
        BOOL ethernet;
        int simulation;
        bool accepted;
    };
    for (const Case& c : {Case{false, TRUE, "COM1", FALSE, 0, true}, Case{false, TRUE, "COM9", FALSE, 0, false},
                          Case{false, TRUE, "None", FALSE, 0, false}, Case{false, FALSE, "COM1", TRUE, 0, true},
                          Case{false, FALSE, "COM1", FALSE, 1, false}, Case{true, TRUE, "COM9", FALSE, 0, true},
                          Case{true, FALSE, "COM1", FALSE, 1, false}, Case{true, FALSE, "COM9", FALSE, 2, true},
                          Case{true, FALSE, "COM1", TRUE, 0, true}}) {
        m_owner.reprocessing = c.reprocessing;
        Reset();
        m_opts->AdcpComEnable = c.serial;
        m_opts->AdcpComPortName = c.port;
        m_opts->AdcpEthernetEnable = c.ethernet;
        m_opts->AdcpSimCollectionType = c.simulation;
        EXPECT_EQ(m_opts->Validate(), c.accepted) << c.port << " " << c.simulation << " " << c.reprocessing;
    }
}

TEST_F(Validation, OpensTheSimulationFileAsAFile)
{
    m_opts->AdcpSimCollectionType = 2;
    m_opts->AdcpFakeDataFilename = m_host.Write("sim.enr", "");
    EXPECT_TRUE(m_opts->Validate());

    // A folder, a pipe (whose open would wait for a writer) and a device.
    const std::string pipe = m_host.m_dir.Path() + "/sim.fifo";
    // Stops the test if the pipe cannot be made, since a path that does not exist would be refused
    // with the same message and prove nothing about pipes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {m_host.m_dir.Path(), pipe, std::string("/dev/zero")}) {
        m_boxes.Clear();
        m_opts->AdcpFakeDataFilename = path;
        EXPECT_FALSE(m_opts->Validate()) << path << " is no simulation file";
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Sim data options: ADCP simulation data file not found."});
    }
}

// The same switched-off ports are refused first and accepted once NMEA data is simulated.
// CheckNmeaComPorts still refuses a switched-off port under simulation, as its own test shows, so
// the skipping has to happen outside it.
TEST_F(Validation, SimulatedNmeaSkipsThePortChecks)
{
    m_opts->HeadingSource = 1;
    m_opts->NMEAPortForHeadingSource = 3; // port 3 is off
    m_opts->EnableVTGSource = TRUE;
    m_opts->NmeaPortForVTGSource = 2; // so is port 2
    EXPECT_FALSE(m_opts->Validate());
    EXPECT_EQ(m_boxes.Texts(), Boxes("GGA or VTG data is being read from an invalid port."));
    m_boxes.Clear();

    m_opts->NMEAFakeDataEnable = TRUE;
    EXPECT_TRUE(m_opts->Validate());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Source 1 is an NMEA sentence, so it may back itself up from another port: ports 1 and 2 pass,
// port 1 twice does not. Source 0 is refused even with different ports, and the fixed source is
// refused with no port set at all.
TEST_F(Validation, EqualBackupSourcesPassFromDifferentPorts)
{
    struct Case {
        int source;
        int port;
        int backupPort;
        const char* message; // none when accepted
    };
    const char* sameSentence =
        "Heading or tilt source: The primary and backup source\n use the same NMEA sentence from the same port. ";
    const char* sameSource = "Heading or tilt source: The primary and backup source are the same. ";
    for (bool tilt : {false, true}) {
        // The numbering differs: source 2 is a fixed value for tilt but an NMEA sentence for
        // heading, where the fixed value is 4.
        const int fixed = tilt ? 2 : 4;
        for (const Case& c : {Case{1, 1, 2, nullptr}, Case{1, 1, 1, sameSentence}, Case{fixed, -1, -1, sameSource},
                              Case{0, 1, 2, sameSource}}) {
            Reset();
            COptions& o = *m_opts;
            // Switches on port 2, or the case with backup port 2 would fail the port check
            // instead.
            o.NmeaRPHComEnable = TRUE;
            o.NmeaRPHComPortName = "COM3";
            (tilt ? o.TiltSource : o.HeadingSource) = c.source;
            (tilt ? o.BackupTiltSource : o.BackupHeadingSource) = c.source;
            (tilt ? o.NMEAPortForTiltSource : o.NMEAPortForHeadingSource) = c.port;
            (tilt ? o.NMEAPortForBackupTiltSource : o.NMEAPortForBackupHeadingSource) = c.backupPort;
            (tilt ? o.EnableBackupTiltSource : o.EnableBackupHeadingSource) = TRUE;
            EXPECT_EQ(o.Validate(), c.message == nullptr) << tilt << " " << c.source << " " << c.backupPort;
            EXPECT_EQ(m_boxes.Texts(), Boxes(c.message ? c.message : ""));
        }
    }
}

// NaN needs care when the check changes: ordered comparisons with NaN are false, so "refuse if <=
// 0" would let it through, while "refuse unless > 0" stops it. The first case shows that the two
// intervals may be equal.
TEST_F(Validation, RefusesAveragingIntervalsOfZeroOrLess)
{
    const std::string sta = "Averaging options: The short-term averaging interval (STA) must be more than 0 seconds.";
    const std::string lta = "Averaging options: The long-term averaging interval (LTA) must be more than 0 seconds.";
    struct Case {
        double first;
        double second;
        std::string message;
    };
    for (const Case& c : {Case{0.1, 0.1, ""}, Case{0.0, 600.0, sta}, Case{-1.0, 600.0, sta},
                          Case{std::nan(""), 600.0, sta}, Case{120.0, 0.0, lta}, Case{120.0, -600.0, lta}}) {
        Reset();
        m_opts->FirstAvgTime = c.first;
        m_opts->SecondAvgTime = c.second;
        EXPECT_EQ(m_opts->Validate(), c.message.empty()) << c.first << " " << c.second;
        EXPECT_EQ(m_boxes.Texts(), Boxes(c.message));
    }
}

// Validate changes the name in place: three digits before a final underscore make it double that
// underscore. When reprocessing, the name must stay as given.
TEST_F(Validation, CorrectsTheDeploymentNameOnlyWhenCollecting)
{
    m_opts->DeploymentName = "Leg012_";
    EXPECT_TRUE(m_opts->Validate());
    EXPECT_EQ(m_opts->DeploymentName, "Leg012__");

    m_owner.reprocessing = true;
    Reset();
    m_opts->DeploymentName = "Leg012_";
    EXPECT_TRUE(m_opts->Validate());
    EXPECT_EQ(m_opts->DeploymentName, "Leg012_");
}

TEST_F(Validation, AcceptsTheNamesThatComeBackFromTheirFileNames)
{
    // Dots, short and empty names, underscores and a stamp-like end once
    // corrected all read back; only an end that a reprocessing file would
    // read as the start of a date stamp is refused.
    for (const char* name : {"Leg.1", "a.b", "ab", "", "Leg_2024", "Leg_20240305T140233_", "T_12345678T12",
                             "Leg_20240305T14"}) {
        Reset();
        m_opts->DeploymentName = name;
        EXPECT_TRUE(m_opts->Validate()) << name;
        EXPECT_TRUE(m_boxes.Texts().empty()) << name;
        // Tests the stored name, not the literal: Validate has doubled the last underscore of
        // Leg_20240305T140233_, because the digits 233 come before it.
        EXPECT_TRUE(CRecSetup::IsReadableDeploymentName(m_opts->DeploymentName)) << name;
    }
    EXPECT_FALSE(CRecSetup::IsReadableDeploymentName("Leg_20240305T140"));
    EXPECT_FALSE(CRecSetup::IsReadableDeploymentName("Leg012_")) << "read back only once corrected";
}

// A source in use needs a port numbered 1 to 3 that is switched on by serial or network, whatever
// the mode. A serial port must also be present on the host, unless NMEA data is simulated or the
// owner is reprocessing: COM9 passes in those two cases and fails otherwise.
TEST_F(Validation, ChecksAnNmeaPortBySerialNetworkOrSimulation)
{
    struct Case {
        int port;
        BOOL serial;
        const char* portName;
        BOOL network;
        BOOL simulated;
        bool reprocessing;
        bool accepted;
    };
    const Case cases[] = {
        {1, TRUE, "COM2", FALSE, FALSE, false, true},  {1, TRUE, "COM9", FALSE, FALSE, false, false},
        {1, FALSE, "COM2", FALSE, FALSE, false, false}, {1, FALSE, "None", TRUE, FALSE, false, true},
        {2, TRUE, "COM9", FALSE, TRUE, false, true},   {2, TRUE, "COM9", FALSE, FALSE, true, true},
        {2, FALSE, "COM2", FALSE, TRUE, false, false},  {3, TRUE, "COM3", FALSE, FALSE, false, true},
        {3, TRUE, "None", FALSE, FALSE, false, false},  {3, FALSE, "None", TRUE, FALSE, true, true},
        {-1, TRUE, "COM2", TRUE, TRUE, false, false},   {0, TRUE, "COM2", TRUE, FALSE, false, false},
        {4, TRUE, "COM2", TRUE, FALSE, false, false},
    };
    for (const Case& c : cases) {
        m_owner.reprocessing = c.reprocessing;
        Reset();
        COptions& o = *m_opts;
        o.NmeaNavComEnable = o.NmeaRPHComEnable = o.Nmea3ComEnable = FALSE;
        // Numbers outside 1 to 3 put their values on port 1, so -1, 0 and 4 are refused for the
        // number itself while a working port exists.
        const int n = c.port >= 1 && c.port <= 3 ? c.port : 1;
        (n == 1 ? o.NmeaNavComEnable : n == 2 ? o.NmeaRPHComEnable : o.Nmea3ComEnable) = c.serial;
        (n == 1 ? o.NmeaNavComPortName : n == 2 ? o.NmeaRPHComPortName : o.Nmea3ComPortName) = c.portName;
        (n == 1 ? o.NmeaNavEthernetEnable : n == 2 ? o.NmeaRphEthernetEnable : o.Nmea3EthernetEnable) = c.network;
        o.NMEAFakeDataEnable = c.simulated;
        EXPECT_EQ(o.CheckNmeaComPorts(TRUE, c.port), c.accepted) << c.port << " " << c.portName;
        EXPECT_TRUE(o.CheckNmeaComPorts(FALSE, c.port)) << "a source that is off needs no port";
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// A line and its ending may take 198 characters together, with CR LF counted as one. So 197 + 1 =
// 198 passes, 198 + 1 = 199 fails, and a last line without an ending may hold 198. With a lone CR,
// 197 + 1 + 1 for the CR LF gives 199, which is refused.
TEST_F(Validation, RefusesCommandFileLinesTooLongToRead)
{
    const std::string tooLong = "ADCP setup options: The command file contains a line too long to read.";
    const std::string l197(197, 'C');
    const std::string l198(198, 'C');
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"197 and LF", "CR1\n" + l197 + "\nCS\n", true},
        {"198 and LF", "CR1\n" + l198 + "\nCS\n", false},
        {"197 and CR LF", l197 + "\r\n" + l197 + "\r\n", true},
        {"198 and CR LF", l198 + "\r\nCS\r\n", false},
        {"last line of 198", "CR1\n" + l198, true},
        {"last line of 199", "CR1\n" + l198 + "C", false},
        {"a lone CR counts", l197 + "\r\r\n", false},
        {"empty file", "", true},
    };
    m_opts->ADCPSetupMethod = 1;
    for (const Case& c : cases) {
        m_boxes.Clear();
        m_opts->AdcpConfigFilename = m_host.Write("cmd.txt", c.bytes);
        EXPECT_EQ(m_opts->CheckCommandFile(), c.accepted) << c.what;
        EXPECT_EQ(m_boxes.Texts(), Boxes(c.accepted ? "" : tooLong)) << c.what;
    }
}

// The type is judged after following links, so a link to a regular file passes. /dev/null has to
// be refused by its type, because it would read as an empty file and empty files are accepted.
TEST_F(Validation, OpensOnlyARegularFileAsTheCommandFile)
{
    m_opts->ADCPSetupMethod = 1;
    const std::string commands = m_host.Write("cmd.txt", "CR1\nCS\n");
    const std::string link = m_host.m_dir.File("linked.txt");
    ASSERT_EQ(::symlink(commands.c_str(), link.c_str()), 0);
    m_opts->AdcpConfigFilename = link;
    EXPECT_TRUE(m_opts->CheckCommandFile());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // A pipe with no writer would hold the open, /dev/zero the reading.
    const std::string pipe = m_host.m_dir.File("cmd.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& name : {pipe, std::string("/dev/null"), std::string("/dev/zero")}) {
        m_boxes.Clear();
        m_opts->AdcpConfigFilename = name;
        EXPECT_FALSE(m_opts->CheckCommandFile()) << name;
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<std::string>{"ADCP setup options: Cannot open the command file '" + name + "'"});
    }
}

TEST_F(Validation, NeedsTheCommandFileOnlyWhenSettingUpFromIt)
{
    m_opts->AdcpConfigFilename = m_host.m_dir.File("missing.txt");
    for (int method : {0, 2, -1}) {
        m_opts->ADCPSetupMethod = method;
        EXPECT_TRUE(m_opts->CheckCommandFile()) << method;
    }
    EXPECT_TRUE(m_boxes.Texts().empty());

    m_opts->ADCPSetupMethod = 1;
    // A missing file, a folder and an empty name get the same message; for the empty name the
    // quotes hold nothing.
    for (const std::string& name : {m_host.m_dir.File("missing.txt"), m_host.m_dir.Path(), std::string()}) {
        m_boxes.Clear();
        m_opts->AdcpConfigFilename = name;
        EXPECT_FALSE(m_opts->CheckCommandFile()) << name;
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<std::string>{"ADCP setup options: Cannot open the command file '" + name + "'"});
    }
}

} // namespace
