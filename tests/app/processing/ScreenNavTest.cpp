// The navigation screening stage over hand-made raw NMEA files: which
// sentences feed which item, how the ports are kept together at the
// time-stamp lines, and the NMS records that come out.

#include "app/processing/ScreenNav.h"

#include "core/EnsTime.h"
#include "core/WindowMessages.h"
#include "input/NavDevice.h"
#include "options/Options.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::FakeClock;
using testsupport::FakeRunDocument;
using testsupport::MessageBoxRecorder;
using testsupport::NmeaSentence;
using testsupport::SimradRecord;
using testsupport::ReadFileText;
using testsupport::TempDir;
using testsupport::TestDayMs;
using testsupport::WaitUntil;

namespace {

// "$PADCP" lines as the NMEA input thread writes them.
std::string Stamp(int ensemble, const std::string& clock, const std::string& offset = "")
{
    // The ensemble number and the eight-digit date come first, then the PC clock time. The clock
    // offset in seconds is an optional last field: with an empty offset its comma is left out as
    // well, so the line ends right after the time.
    return "$PADCP," + std::to_string(ensemble) + ",20240305," + clock + (offset.empty() ? "" : "," + offset)
           + "\r\n";
}

std::string Gga(const std::string& time, const std::string& latitude)
{
    return NmeaSentence("GPGGA," + time + "," + latitude + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
}

double Degrees(LONG counts)
{
    return PositionCountsToDegrees(counts);
}

double Heading(const NavBlock& block)
{
    return BinaryAngleToDegrees(block.heading);
}

// Runs a real CScreenNav on its own thread against raw files in a temporary directory. A test sets
// options, appends raw bytes, calls Start, then polls the NMS output or the document's flags. At
// most one stage exists at a time, and the fixture owns it.
class ScreenNavTest : public ::testing::Test {
protected:
    // Also catches tests that leave early through a failed ASSERT. The stage has to end before the
    // clock is reset, because its thread may still be running on the fake time.
    void TearDown() override
    {
        Stop();
        clock.reset();
    }

    COptions& Options() { return doc.GetOptions(); }

    // Directory, name and numbers are fixed, so the naming type and the extension alone decide
    // which file of the survey is meant. Raw input is named with the collect type, also in
    // reprocessing runs.
    CDeployFileName Name(int namingType, const char* extension) const
    {
        DeployFileNameParts parts;
        parts.directory = dir.Dir();
        parts.name = "Survey";
        parts.extension = extension;
        parts.namingType = namingType;
        parts.deploymentNumber = 1;
        parts.reprocessNumber = 1;
        return CDeployFileName(parts);
    }

    // Appends to port n's raw file of the collection.
    void AppendRaw(int port, const std::string& bytes)
    {
        // Ports count from 1, so port 1 maps to N1R at index 0. A port outside 1 to 3 would read
        // past the table.
        static const char* const kExt[] = {"N1R", "N2R", "N3R"};
        // Binary mode keeps the line ends and Simrad bytes as given. The stream closes when the
        // function returns, so the bytes are in the file before a test signals the stage or starts
        // it.
        std::ofstream out(Name(DEPLOY_NAME_COLLECT, kExt[port - 1]).BuildFullPath(),
                          std::ios::binary | std::ios::app);
        out << bytes;
    }

    // Returns true with the stage running, or false with the stage deleted and the pointer null,
    // so a later Stop has nothing to do. Options and doc flags that the stage must see from the
    // outset have to be set before this call. A negative monitorTimeoutMs leaves navigation
    // monitoring as the stage has it by default.
    bool Start(bool port1, bool port2, bool port3, bool reprocess = false, int monitorTimeoutMs = -1)
    {
        doc.m_nMaxFileSize = 1 << 20;
        m_nNamingType = reprocess ? DEPLOY_NAME_REPROCESS : DEPLOY_NAME_COLLECT;
        stage = new CScreenNav;
        // The fixture deletes the stage itself, and some tests still read from it after its thread
        // is done. A stage that deleted itself would leave them with a dangling pointer and a
        // second delete.
        stage->SetAutoDelete(false);
        if (monitorTimeoutMs >= 0)
            stage->SetNavMonitoring(monitorTimeoutMs);
        if (stage->Create("SCREEN_NAV", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evScreenNavDone,
                          Name(m_nNamingType, "ENR"), &doc, port1, port2, port3))
            return true;
        delete stage;
        stage = nullptr;
        return false;
    }

    // Does nothing without a stage, so a test that ends its stage by hand must null the pointer
    // after deleting it. The wait for the done event comes before the delete, since the thread
    // uses the object until then.
    void Stop()
    {
        if (!stage)
            return;
        doc.m_pStopEvent->SetEvent();
        EXPECT_EQ(WaitForSingleObject(&doc.m_evScreenNavDone, 5000), WAIT_OBJECT_0);
        delete stage;
        stage = nullptr;
    }

    // Reads the NMS file of the current run from the start on every call. It may run while the
    // stage is still writing: a record that is not complete yet is left for the next call, and
    // blocks that NavFileRecord::Read rejects are skipped.
    std::vector<NavBlock> Records() const
    {
        const std::string bytes = ReadFileText(Name(m_nNamingType, "NMS").BuildFullPath());
        std::vector<NavBlock> blocks;
        // A record is taken only if all its bytes are there: with one and a half records in the
        // file, the second pass fails the size test and one block comes back.
        for (size_t at = 0; at + NavFileRecord::SIZE <= bytes.size(); at += NavFileRecord::SIZE) {
            NavFileRecord record;
            if (NavFileRecord::Read(reinterpret_cast<const BYTE*>(bytes.data() + at), record))
                blocks.push_back(record.body);
        }
        return blocks;
    }

    // Waits for exactly this count. If the stage writes more records than expected before a poll
    // sees the right number, the wait runs out and the test fails.
    bool WaitForRecords(size_t count, int ms = 5000)
    {
        return WaitUntil([&] { return Records().size() == count; }, ms);
    }

    // Compares whole lines, including a trailing newline where the logged text has one, so the
    // expected strings must match in that as well.
    bool LogHas(const std::string& line) const
    {
        const auto lines = doc.IoLogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TempDir dir;
    std::unique_ptr<FakeClock> clock;
    FakeRunDocument doc;
    MessageBoxRecorder boxes;
    // Owned by the fixture; null means there is no stage to stop.
    CScreenNav* stage = nullptr;
    // Set by Start and read by Records, so that the output is looked for under the same naming
    // type the stage was started with.
    int m_nNamingType = DEPLOY_NAME_COLLECT;
};

} // namespace

// Position comes from port 1 and heading from port 2. Port 1 already holds two pings while port 2
// holds one, so the second record must not appear until port 2's file reaches stamp 2.
TEST_F(ScreenNavTest, WritesOneRecordPerPingOnceEveryPortReachedItsStampLine)
{
    clock = std::make_unique<FakeClock>(TestDayMs(12, 0, 10), 1.0);
    Options().EnableGGASource = TRUE;
    Options().NmeaPortForGGASource = 1;
    Options().HeadingSource = 1; // HDT
    Options().NMEAPortForHeadingSource = 2;
    AppendRaw(1, Gga("120000.00", "4807.038") + Stamp(1, "120001.00", "3.00") + Gga("120001.00", "4807.040")
                     + Stamp(2, "120002.00", "3.00"));
    AppendRaw(2, NmeaSentence("HEHDT,10.0,T") + Stamp(1, "120001.00"));
    ASSERT_TRUE(Start(true, true, false, false, 5000));

    ASSERT_TRUE(WaitForRecords(1));
    EXPECT_EQ(WaitForSingleObject(&doc.m_evNavReady, 1000), WAIT_OBJECT_0);
    // Port 2 lags behind: ping 2 waits for its stamp line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<NavBlock> records = Records();
    // A record written too early shows up only if the stage is given time to make the mistake,
    // hence the pause before counting again.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ensembleNumber, 1);
    // Time of day is in hundredths of a second: 12:00:01 is 43201 s, which gives 4320100. The
    // clock offset field "3.00" is in seconds and comes out as 3000 ms.
    EXPECT_EQ(records[0].timeOfDay, 4320100u);
    EXPECT_EQ(records[0].clockOffsetMs, 3000);
    EXPECT_NEAR(Degrees(records[0].firstLatitude), 48 + 7.038 / 60, 1e-7);
    EXPECT_NEAR(Heading(records[0]), 10.0, 0.01);
    EXPECT_EQ(records[0].sourceMask, NAV_MASK_PRIMARY);

    // Completes ping 2 on the lagging port. The record then joins the latitude 4807.040 that port
    // 1 had delivered earlier with the new heading of 20 degrees.
    AppendRaw(2, NmeaSentence("HEHDT,20.0,T") + Stamp(2, "120002.00"));
    doc.m_evNmeaRawReady.SetEvent();
    ASSERT_TRUE(WaitForRecords(2));
    records = Records();
    EXPECT_EQ(records[1].ensembleNumber, 2);
    EXPECT_NEAR(Degrees(records[1].firstLatitude), 48 + 7.040 / 60, 1e-7);
    EXPECT_NEAR(Heading(records[1]), 20.0, 0.01);

    const auto calls = doc.MonitorCalls();
    // Looks for one call that reports the position as taken from the primary source on port 1.
    // Other monitor calls may stand before or after it, so their number and order are not checked.
    const bool positionFromPrimary = std::any_of(calls.begin(), calls.end(), [](const auto& c) {
        return !c.sourceSwitch && c.item == NAV_ITEM_POSITION && c.first == NAV_CHOSEN_PRIMARY && c.second == 1;
    });
    EXPECT_TRUE(positionFromPrimary);

    // Stopped by hand and not through Stop(), because the last fix has to be read while the stage
    // object exists, and after its thread has finished with it.
    doc.m_pStopEvent->SetEvent();
    ASSERT_EQ(WaitForSingleObject(&doc.m_evScreenNavDone, 5000), WAIT_OBJECT_0);
    // The fix after the first stamp line has its PC time: 3 s ahead of GPS.
    const CPsn& fix = stage->GetKvNav().GetLastFix(NAV_SOURCE_PRIMARY);
    EXPECT_EQ(fix.m_bPcTimeValid, 1);
    EXPECT_DOUBLE_EQ(fix.m_dPcTime, TestDayMs(12, 0, 4) / 1000.0);
    delete stage;
    stage = nullptr;
}

TEST_F(ScreenNavTest, StopStillRecordsTheStampLinesTheNmeaInputWritesOnItsWayOut)
{
    clock = std::make_unique<FakeClock>(TestDayMs(12, 0, 10), 1.0);
    Options().EnableGGASource = TRUE;
    Options().NmeaPortForGGASource = 1;
    // Tells the stage that an NMEA input is at work, so that on a stop it goes on reading until
    // m_bNmeaInputEnded is set. It has to be set before Start.
    doc.m_bNmeaRunning = true;
    AppendRaw(1, Gga("120000.00", "4807.038") + Stamp(1, "120001.00"));
    ASSERT_TRUE(Start(true, false, false));
    ASSERT_TRUE(WaitForRecords(1));

    // Stop comes while the input still runs: its last pass writes the stamp
    // line of one more ping, then it ends.
    doc.m_pStopEvent->SetEvent();
    AppendRaw(1, Gga("120001.00", "4807.040") + Stamp(2, "120002.00"));
    doc.m_evNmeaRawReady.SetEvent();
    doc.m_bNmeaInputEnded = true;
    ASSERT_EQ(WaitForSingleObject(&doc.m_evScreenNavDone, 5000), WAIT_OBJECT_0);
    // No polling is needed here: the done event has been signalled, so the file has its final
    // content.
    const std::vector<NavBlock> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].ensembleNumber, 2);
    EXPECT_NEAR(Degrees(records[1].firstLatitude), 48 + 7.040 / 60, 1e-7);
    delete stage;
    stage = nullptr;
}

namespace {

// One reprocessing run: the options to set, the ports to enable, the raw bytes by port number, and
// what must come out. The record count is exact; an empty check or a null logged skips that part
// of the test.
struct ReprocessCase {
    const char* name;
    std::function<void(COptions&)> setUp;
    bool ports[3];
    std::map<int, std::string> raw;
    size_t records;
    std::function<void(const std::vector<NavBlock>&)> check;
    const char* logged; // an I/O log line, or null
};

// GoogleTest finds this through the type's namespace and prints the case name in failure messages.
// Without it the parameter would be shown as raw bytes.
void PrintTo(const ReprocessCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenNavReprocessTest : public ScreenNavTest, public ::testing::WithParamInterface<ReprocessCase> {};

const std::string kHdt = NmeaSentence("HEHDT,10.0,T");

} // namespace

// The raw files are complete before the stage starts, so no events are needed: the stage reads to
// their end and then raises m_bNavInputEnded.
TEST_P(ScreenNavReprocessTest, TurnsTheRecordedRawFilesIntoNavigationRecords)
{
    const ReprocessCase& c = GetParam();
    c.setUp(Options());
    for (const auto& [port, bytes] : c.raw)
        AppendRaw(port, bytes);
    ASSERT_TRUE(Start(c.ports[0], c.ports[1], c.ports[2], true));

    // Waiting for the end of input and not for a record count makes the count final, which also
    // lets a case expect zero records.
    ASSERT_TRUE(WaitUntil([&] { return doc.m_bNavInputEnded.load(); }));
    const std::vector<NavBlock> records = Records();
    ASSERT_EQ(records.size(), c.records);
    if (c.check)
        c.check(records);
    if (c.logged) {
        EXPECT_TRUE(LogHas(c.logged));
    }
    const auto states = doc.Notify().MessagesOf(WM_NAV_STATE);
    ASSERT_FALSE(states.empty());
    // The last state must be running even when the case yields no records or logs invalid data;
    // those do not count as a failed stage.
    EXPECT_EQ(states.back().wParam, NAV_STATE_RUNNING);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenNavReprocessTest,
    ::testing::Values(
        ReprocessCase{"PortsInStep",
                      [](COptions& o) {
                          o.EnableGGASource = TRUE;
                          o.NmeaPortForGGASource = 1;
                          o.HeadingSource = 1;
                          o.NMEAPortForHeadingSource = 2;
                      },
                      {true, true, false},
                      {{1, Gga("120000.00", "4807.038") + Stamp(1, "120001.00") + Stamp(2, "120002.00")},
                       {2, kHdt + Stamp(1, "120001.00") + NmeaSentence("HEHDT,30.0,T") + Stamp(2, "120002.00")}},
                      2,
                      [](const std::vector<NavBlock>& r) {
                          // In port 2's file the heading of 30 degrees stands between the two
                          // stamp lines. It must go to ping 2 and leave ping 1 with its 10
                          // degrees, although both files were complete from the start.
                          EXPECT_EQ(r[0].ensembleNumber, 1);
                          EXPECT_NEAR(Heading(r[0]), 10.0, 0.01);
                          EXPECT_EQ(r[1].ensembleNumber, 2);
                          EXPECT_NEAR(Heading(r[1]), 30.0, 0.01);
                      },
                      nullptr},
        ReprocessCase{"PortExpectedToCarryBothKindsYieldsNothing",
                      [](COptions& o) {
                          o.EnableGGASource = TRUE;
                          o.NmeaPortForGGASource = 1;
                          // Heading source 9 is the binary Simrad record, as in the Simrad case
                          // below, while GGA is text. With both assigned to port 1, its two good
                          // stamp lines still give no record.
                          o.HeadingSource = 9;
                          o.NMEAPortForHeadingSource = 1;
                      },
                      {true, false, false},
                      {{1, Gga("120000.00", "4807.038") + Stamp(1, "120001.00") + Stamp(2, "120002.00")}},
                      0,
                      nullptr,
                      nullptr},
        ReprocessCase{"StampWithABadDateStillEndsItsPing",
                      [](COptions& o) {
                          o.EnableGGASource = TRUE;
                          o.NmeaPortForGGASource = 1;
                      },
                      {true, false, false},
                      {{1, Gga("120000.00", "4807.038") + "$PADCP,5,2024035,120001.00\r\n"
                               + Gga("120001.00", "4807.040") + Stamp(6, "120002.00")}},
                      2,
                      [](const std::vector<NavBlock>& r) {
                          // The date "2024035" has seven digits in place of eight. The line is
                          // logged as invalid, yet it closes ping 5 under its own number, so the
                          // next fix goes to ping 6.
                          EXPECT_EQ(r[0].ensembleNumber, 5);
                          EXPECT_EQ(r[1].ensembleNumber, 6);
                          EXPECT_NEAR(Degrees(r[1].firstLatitude), 48 + 7.040 / 60, 1e-7);
                      },
                      "CScreenNav::ProcessNmea() - Invalid PADCP timestamp\n"},
        ReprocessCase{"StampWithoutANumberDoesNotStopASinglePort",
                      [](COptions&) {},
                      {true, false, false},
                      {{1, "$PADCP,,20240305,120001.00\r\n" + Stamp(7, "120002.00")}},
                      2,
                      [](const std::vector<NavBlock>& r) { EXPECT_EQ(r[1].ensembleNumber, 7); },
                      nullptr},
        ReprocessCase{"WithoutAPositionSourceTheLowestPortStampsTheRecord",
                      [](COptions&) {},
                      {false, true, true},
                      {{2, Stamp(4, "120001.00", "1.50")}, {3, Stamp(4, "120001.00", "7.00")}},
                      1,
                      [](const std::vector<NavBlock>& r) {
                          EXPECT_EQ(r[0].ensembleNumber, 4);
                          // Both ports carry stamp 4 but different offsets, 1.50 s on port 2 and
                          // 7.00 s on port 3. The value 1500 shows that port 2's line was used.
                          EXPECT_EQ(r[0].clockOffsetMs, 1500);
                      },
                      nullptr},
        ReprocessCase{"SimradRecordsGiveHeadingAndTilts",
                      [](COptions& o) {
                          o.HeadingSource = 9;
                          o.NMEAPortForHeadingSource = 2;
                          o.TiltSource = 7;
                          o.NMEAPortForTiltSource = 2;
                      },
                      {false, true, false},
                      {{2, SimradRecord(0x90, 150, -250, 0, 12345) + Stamp(1, "120001.00")}},
                      1,
                      [](const std::vector<NavBlock>& r) {
                          // The record holds hundredths of a degree: 12345 is heading 123.45, -250
                          // is pitch -2.5 and 150 is roll 1.5. Roll stands before pitch in the
                          // arguments.
                          EXPECT_NEAR(Heading(r[0]), 123.45, 0.01);
                          EXPECT_NEAR(SignedBinaryAngleToDegrees(r[0].pitch), -2.5, 0.01);
                          EXPECT_NEAR(SignedBinaryAngleToDegrees(r[0].roll), 1.5, 0.01);
                      },
                      nullptr},
        ReprocessCase{"BackupPortFeedsThePositionWhenThePrimaryHasNone",
                      [](COptions& o) {
                          o.EnableGGASource = TRUE;
                          o.NmeaPortForGGASource = 1;
                          o.EnableGGABackupSource = TRUE;
                          o.NmeaPortForGGABackupSource = 2;
                      },
                      {true, true, false},
                      {{1, Stamp(1, "120001.00")}, {2, Gga("120000.00", "4807.038") + Stamp(1, "120001.00")}},
                      1,
                      [](const std::vector<NavBlock>& r) {
                          // Port 1 brings a stamp line but no fix, so the position comes from port
                          // 2 and the mask names the backup as its source.
                          EXPECT_EQ(r[0].sourceMask, NAV_MASK_BACKUP_POSITION);
                          EXPECT_NEAR(Degrees(r[0].firstLatitude), 48 + 7.038 / 60, 1e-7);
                      },
                      nullptr},
        ReprocessCase{"CustomSentenceGivesTheHeading",
                      [](COptions& o) {
                          o.HeadingSource = 11;
                          o.NMEAPortForHeadingSource = 1;
                          // The 2 picks the second field after the sentence name, 45.5 in
                          // "PXYZ,1,45.5,3". The PXYZA sentence that follows carries 99.0 and must
                          // not match on its first four letters, or it would replace the heading.
                          o.m_CustomNmeaList = {{"PXYZ", 2, 0, 0}};
                      },
                      {true, false, false},
                      {{1, NmeaSentence("PXYZ,1,45.5,3") + NmeaSentence("PXYZA,1,99.0,3") + Stamp(1, "120001.00")}},
                      1,
                      [](const std::vector<NavBlock>& r) { EXPECT_NEAR(Heading(r[0]), 45.5, 0.01); },
                      nullptr},
        ReprocessCase{"InvalidVelocityIsLogged",
                      [](COptions& o) {
                          // The closing mode letter N marks the velocity as not valid in NMEA. The
                          // sentence is logged and its ping still gets a record.
                          o.EnableVTGSource = TRUE;
                          o.NmeaPortForVTGSource = 1;
                      },
                      {true, false, false},
                      {{1, NmeaSentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N") + Stamp(1, "120001.00")}},
                      1,
                      nullptr,
                      "CScreenNav::ProcessNmea() - Invalid VTG data.\n"}),
    [](const testing::TestParamInfo<ReprocessCase>& info) { return std::string(info.param.name); });

// Create has to refuse when no port is enabled. Start then deletes the stage, which leaves
// TearDown nothing to stop.
TEST_F(ScreenNavTest, StartsNothingWithoutAPort)
{
    EXPECT_FALSE(Start(false, false, false));
}

TEST_F(ScreenNavTest, ReprocessingRetriesARawFileThatIsMissingAndSaysSo)
{
    clock = std::make_unique<FakeClock>(TestDayMs(12, 0, 0), 10.0);
    // Port 2 is enabled below but has no raw file yet, so the stage cannot open all its inputs.
    AppendRaw(1, Stamp(1, "120001.00"));
    ASSERT_TRUE(Start(true, true, false, true));
    const std::string missing = Name(DEPLOY_NAME_COLLECT, "N2R").BuildFullPath();
    const std::string text = "Error while opening file \"" + missing + "\"!";
    ASSERT_TRUE(WaitUntil([&] { return LogHas(text); }));
    EXPECT_EQ(doc.Notify().MessagesOf(WM_NAV_STATE).back().wParam, NAV_STATE_FAILED);
    // A missing file is not the end of input: the stage reports the failure but keeps trying,
    // which the next part relies on.
    EXPECT_FALSE(doc.m_bNavInputEnded);

    // Creates the missing file. The stage must pick it up without a restart, pair the two stamp
    // lines into one record and go back to the running state.
    AppendRaw(2, Stamp(1, "120001.00"));
    ASSERT_TRUE(WaitUntil([&] { return doc.m_bNavInputEnded.load(); }));
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(doc.Notify().MessagesOf(WM_NAV_STATE).back().wParam, NAV_STATE_RUNNING);
}
