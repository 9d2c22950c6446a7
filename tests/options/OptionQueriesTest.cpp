/*
 * Checks the answers that COptions and its pages work out from option members: which ports are on
 * offer, what an NMEA port carries, the track unit, display texts and recording folders. The tests
 * set members directly and call one query. Where the answer depends on serial ports, a
 * TestOptionHost is built first, because its constructor installs the lister that supplies the
 * port names. The last test covers state the pages share with COptions, by pointer or by an
 * explicit update.
 */
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"

#include <gtest/gtest.h>

using optiontest::TestOptionHost;

namespace {

TEST(SerialPortList, ListsPresentComPortsInNumberOrderAfterNone)
{
    // COM0, COM300 and ttyUSB0 are dropped and the rest are sorted by number, so COM12 comes after
    // COM3, where a text sort would put it before. The leading 0 is the entry for None.
    TestOptionHost host({"COM3", "COM1", "COM12", "COM0", "COM300", "ttyUSB0"});
    CCommPP2 comm;
    EXPECT_EQ(comm.GetAvailablePorts(), (std::vector<int>{0, 1, 3, 12}));
    struct Case {
        const char* name;
        int position;
        bool valid;
    };
    // The index is a position in the list and not a port number: COM12 sits at 3. None is found at
    // 0 but is not a valid port, and a name in the wrong case is as unknown as an absent port.
    for (const Case& c : {Case{"None", 0, false}, Case{"COM1", 1, true}, Case{"COM3", 2, true},
                          Case{"COM12", 3, true}, Case{"COM2", -1, false}, Case{"com3", -1, false},
                          Case{"", -1, false}}) {
        EXPECT_EQ(comm.PortIndexFromName(c.name), c.position) << c.name;
        EXPECT_EQ(comm.IsValidPortIndex(comm.PortIndexFromName(c.name)), c.valid) << c.name;
    }
    // Only positions of the list name a port.
    for (int position : {-1, 0, 4, 12, 257})
        EXPECT_FALSE(comm.IsValidPortIndex(position)) << position;
    EXPECT_TRUE(comm.IsValidPortIndex(3));
    EXPECT_EQ(comm.GetPortName(2), "COM3");
    EXPECT_EQ(comm.GetPortName(-1), "None");
    EXPECT_EQ(comm.GetPortName(9), "None");
}

TEST(SerialPortList, ComPortIsValidWhenEnabledAndPresent)
{
    TestOptionHost host({"COM2", "COM4"});
    COptions opts;
    opts.AdcpComPortName = "COM2";
    opts.NmeaNavComPortName = "COM4";
    opts.NmeaRPHComPortName = "COM5";
    opts.Nmea3ComPortName = "None";
    opts.NmeaNavComEnable = opts.NmeaRPHComEnable = opts.Nmea3ComEnable = TRUE;
    EXPECT_TRUE(opts.IsAdcpComPortValid());
    EXPECT_TRUE(opts.IsNmeaNavComPortValid());
    EXPECT_FALSE(opts.IsNmeaRphComPortValid()) << "not present";
    EXPECT_FALSE(opts.IsNmea3ComPortValid()) << "None";
    // The port is still present, so the enable flag alone turns the answer.
    opts.AdcpComEnable = FALSE;
    EXPECT_FALSE(opts.IsAdcpComPortValid());
}

TEST(NmeaPortDataType, FollowsTheSourcesReadFromEachPort)
{
    TestOptionHost host;
    struct Case {
        const char* name;
        int heading, headingPort;
        bool backupHeading;
        int backupHeadingSource, backupHeadingPort;
        int tilt, tiltPort;
        bool gga;
        int ggaPort;
        int port, expected;
    };
    // The expected value is 0 when nothing reads the port, 1 when Simrad data shares it with
    // another source, 2 for other sources alone and 3 for Simrad alone. Source codes differ by
    // kind: 9 is Simrad for heading but PPLAR for tilt, where Simrad is 7. The last two rows
    // differ only in the backup flag, which takes the result from 3 to 0.
    const Case cases[] = {
        {"Simrad heading and GGA", 9, 2, false, 0, 0, 0, 0, true, 2, 2, 1},
        {"GGA alone", 0, 2, false, 0, 0, 0, 0, true, 2, 2, 2},
        {"Simrad heading alone", 9, 2, false, 0, 0, 0, 0, false, 2, 2, 3},
        {"port used by nothing", 9, 2, false, 0, 0, 0, 0, true, 2, 1, 0},
        {"GGA on port -1", 0, 0, false, 0, 0, 0, 0, true, -1, 1, 0},
        {"HDT heading", 1, 3, false, 0, 0, 0, 0, false, -1, 3, 2},
        {"ADCP compass on the port", 0, 3, false, 0, 0, 0, 0, false, -1, 3, 0},
        {"Simrad tilt", 0, 0, false, 0, 0, 7, 1, false, -1, 1, 3},
        {"PPLAR tilt", 0, 0, false, 0, 0, 9, 1, false, -1, 1, 2},
        {"backup Simrad heading", 1, 1, true, 9, 2, 0, 0, false, -1, 2, 3},
        {"backup off", 1, 1, false, 9, 2, 0, 0, false, -1, 2, 0},
    };
    for (const Case& c : cases) {
        COptions opts;
        opts.HeadingSource = c.heading;
        opts.NMEAPortForHeadingSource = c.headingPort;
        opts.EnableBackupHeadingSource = c.backupHeading;
        opts.BackupHeadingSource = c.backupHeadingSource;
        opts.NMEAPortForBackupHeadingSource = c.backupHeadingPort;
        opts.TiltSource = c.tilt;
        opts.NMEAPortForTiltSource = c.tiltPort;
        opts.EnableGGASource = c.gga;
        opts.NmeaPortForGGASource = c.ggaPort;
        EXPECT_EQ(opts.GetNmeaPortDataType(c.port), c.expected) << c.name;
    }
}

TEST(PageValues, ShipTrackUnitFollowsSourceDisplayAndDistanceUnit)
{
    CShipTrackPP track;
    struct Case {
        int track, source, display, distanceUnit, unit;
    };
    // The distance units 0, 1, 2 and 3 give the track units 0, 1, 3 and 2, and an unknown one such
    // as 7 gives 4. Source 0 with display 0 gives 4 whatever the distance unit, as the second row
    // shows, but track 5 ignores both and still maps 2 to 3.
    for (const Case& c : {Case{2, 1, 0, 2, 3}, Case{2, 0, 0, 2, 4}, Case{2, 0, 1, 3, 2}, Case{1, 3, 0, 1, 1},
                          Case{1, 2, 1, 0, 0}, Case{1, 1, 0, 7, 4}, Case{5, 0, 0, 2, 3}}) {
        track.ShipTrack1Source = track.ShipTrack2Source = c.source;
        track.ShipTrack1DisplaySelect = track.ShipTrack2DisplaySelect = c.display;
        track.ShipTrackDistanceUnit = c.distanceUnit;
        EXPECT_EQ(track.GetTrackUnit(c.track), c.unit) << c.track << " " << c.source << " " << c.distanceUnit;
    }
    track.ShipTrack1Source = 0;
    track.ShipTrack1DisplaySelect = 0;
    // Takes a copy of the settings, so the edits below change GetTrackUnit to 1 while
    // GetAppliedTrackUnit still answers from source 0 and display 0.
    track.ApplySettings();
    track.ShipTrack1Source = 1;
    track.ShipTrackDistanceUnit = 1;
    EXPECT_EQ(track.GetTrackUnit(1), 1);
    EXPECT_EQ(track.GetAppliedTrackUnit(1), 4) << "the unit before the change";
}

TEST(PageValues, ReferenceVelocityTexts)
{
    CVelRefPP ref;
    const char* expected[] = {"Not Init", "None",    "Delta pos",   "Speed",   "Spd/dir md gd",
                              "Bot Trk",  "Water Trk", "Water layer", "Not Init"};
    // The selection starts at -1, so its text is at sel + 1; -1 and 7 lie just outside the known
    // range of 0 to 6.
    for (int sel = -1; sel <= 7; ++sel) {
        ref.RefVelSelect = sel;
        EXPECT_STREQ(ref.GetRefVelSelectText(), expected[sel + 1]) << sel;
    }
}

TEST(PageValues, RecordingFoldersEndInASeparator)
{
    TestOptionHost host;
    COptions opts;
    opts.FileRecordPath = "/data/survey";
    opts.FileRecordBackupPath = "/backup/";
    EXPECT_EQ(opts.GetFileRecordPath(), "/data/survey/");
    // The getter also stores the completed path back into the member.
    EXPECT_EQ(opts.FileRecordPath, "/data/survey/");
    EXPECT_EQ(opts.GetFileRecordBackupPath(), "/backup/");
    opts.m_RecSetup.SetFileRecordPath("/runs/A");
    EXPECT_EQ(opts.FileRecordPath, "/runs/A/");
}

TEST(PageValues, ReprocessModeReachesTheCommAndTransformPages)
{
    struct Owner : IOptionOwner {
        bool reprocessing = true;
        bool IsReprocessing() const override { return reprocessing; }
    } owner;
    TestOptionHost host;
    COptions opts(&owner);
    opts.UpdateReprocessMode();
    EXPECT_TRUE(opts.m_CommPP.m_bReprocess);
    EXPECT_TRUE(opts.m_XformPP.m_bReprocess);
    owner.reprocessing = false;
    // The pages hold their own copy of the mode, so a change in the owner reaches them only
    // through this call.
    opts.UpdateReprocessMode();
    EXPECT_FALSE(opts.m_CommPP.m_bReprocess);
    // These are addresses of COptions members, so a page sees a changed option without any update
    // call.
    EXPECT_EQ(opts.m_NavPP.m_pNmeaPortEnables[COptionPageData::NMEA2_NETWORK], &opts.NmeaRphEthernetEnable);
    EXPECT_EQ(opts.m_XformPP.m_pNmeaPortEnables[COptionPageData::NMEA_SIMULATED], &opts.NMEAFakeDataEnable);
    EXPECT_EQ(opts.m_XformPP.m_pADCPSetupMethod, &opts.ADCPSetupMethod);
    EXPECT_EQ(opts.m_CommPP.m_pAdcpSimCollectionType, &opts.AdcpSimCollectionType);
}

} // namespace
