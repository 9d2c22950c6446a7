/*
 * Pins down the option table: its size and order, the section, key, type and default text of its
 * entries, and the member each one is bound to. An option is stored in a file under its section
 * and key text, so a changed text would leave values in existing files unfound. GetOptionTemplate
 * supplies the entries without members, and each COptions has a table of its own with the
 * addresses filled in. FindOption searches that table by id or by section and key. The last test
 * checks the values a new COptions holds after its defaults are applied.
 */
#include "options/Options.h"
#include "platform/StringTable.h"
#include "tests/options/OptionTestHost.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using optiontest::TestOptionHost;

namespace {

std::string Section(const OptionEntry& e)
{
    return LoadStringText(e.section);
}

// Checks the result of LoadString because an empty key is legal, as option 88 has one. Without the
// check a missing text would look just like it.
std::string Key(const OptionEntry& e)
{
    std::string text;
    EXPECT_TRUE(LoadString(e.key, text)) << "option " << e.id << " has no key text";
    return text;
}

TEST(OptionTable, Holds316OptionsWithIdsOnceEachAndAnEndEntry)
{
    TestOptionHost host;
    COptions opts;
    const auto& table = opts.GetOptionTable();
    // Stops the test on a wrong size, because the calls to back() and the loop below rely on it.
    // The count is 316 options plus the end entry, whose id is 317.
    ASSERT_EQ(table.size(), 317u);
    EXPECT_EQ(opts.m_nOptionCount, 317);
    EXPECT_EQ(table.back().id, 317);
    EXPECT_EQ(table.back().type, OptionType::None);
    EXPECT_EQ(table.back().member, nullptr);
    EXPECT_EQ(table.back().def, nullptr);

    std::set<int> ids;
    std::set<void*> members;
    std::set<std::pair<std::string, std::string>> names;
    // The bound i + 1 leaves out the end entry, which has neither member nor default and would
    // fail the checks below.
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const OptionEntry& e = table[i];
        EXPECT_TRUE(ids.insert(e.id).second) << "id " << e.id << " twice";
        EXPECT_GE(static_cast<int>(e.type), 1);
        EXPECT_LE(static_cast<int>(e.type), 11);
        EXPECT_NE(e.def, nullptr) << e.id;
        ASSERT_NE(e.member, nullptr) << e.id;
        // Two options bound to one member would overwrite each other when a file is read, and the
        // later one would win.
        EXPECT_TRUE(members.insert(e.member).second) << "option " << e.id << " shares its member";
        std::string section = Section(e), key = Key(e);
        // Lower case is used because FindOption ignores case, so two names that differ only in
        // case would be the same option to it. The cast to unsigned char is needed since tolower
        // is undefined for negative values other than EOF.
        for (std::string* text : {&section, &key})
            for (char& c : *text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the pair has to be unique. Keys alone do repeat, such as ShipTrack1RedStickEnable
        // in both shiptrack sections.
        EXPECT_TRUE(names.emplace(section, key).second) << "option " << e.id << " shares its section and key";
        // The bound table keeps the order of the template, so the same index must give the same id
        // in both.
        EXPECT_EQ(GetOptionTemplate()[i].id, e.id);
        EXPECT_EQ(GetOptionTemplate()[i].member, nullptr) << "the template stays unbound";
    }
    // With a lowest id of 1, a highest of 316 and 316 different ids, there can be no gap in the
    // numbering.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 316);
    EXPECT_EQ(ids.size(), 316u);
}

TEST(OptionTable, NamesTheTwentyFourSectionsInFileOrder)
{
    TestOptionHost host;
    COptions opts;
    std::vector<std::string> sections;
    // A section is added whenever it differs from the one before. A section that was left and
    // taken up again would therefore appear twice and fail the comparison, so this also proves
    // that the options of a section stand together.
    for (const OptionEntry& e : opts.GetOptionTable())
        if (e.id != OPT_END && (sections.empty() || sections.back() != Section(e)))
            sections.push_back(Section(e));
    // Table order is not id order: option 313 belongs to ADCP Port Setup, so it has to stand near
    // the front with the rest of that section.
    const std::vector<std::string> expected = {"Version Info",
                                               "Expert only options",
                                               "ADCP Port Setup",
                                               "NMEA Port Setup",
                                               "NMEA Comm window",
                                               "Serial Port for Binary Ensemble Data Output",
                                               "Serial Port for ASCII Ensemble Data Output",
                                               "Serial Port for Speed Log Output",
                                               "Fake Data Options",
                                               "File Name Components",
                                               "Bottom Track Data Screening Options",
                                               "Water Track Data Screening Options",
                                               "Profile Data Screening Options",
                                               "2nd Band Profile Data Screening Options",
                                               "Transformation Options",
                                               "2nd Band Transformation Options",
                                               "Backup HPR NMEA Source Options",
                                               "Ship Pos Vel NMEA Source Options",
                                               "Averaging Options",
                                               "Reference Velocity Options",
                                               "User Exit Options",
                                               "Shiptrack Options",
                                               "Narrow Band Shiptrack Options",
                                               "ADCP Setup Options"};
    EXPECT_EQ(sections, expected);
}

TEST(OptionTable, KeepsTheExactKeysAndTheirSections)
{
    TestOptionHost host;
    COptions opts;
    struct Case {
        int id;
        const char* section;
        const char* key;
        OptionType type;
        const char* def;
    };
    // Uneven spellings and the value lists in brackets are part of the key and must stay as they
    // are, even when a list no longer seems to fit. The defaults are given as file text and not as
    // member values: NOPARITY becomes 0, and a stop bits text of 1 also becomes 0.
    const Case cases[] = {
        {1, "Version Info", "OstrelVersion", OptionType::ProgVer, "0"},
        {2, "Version Info", "Option Table Version", OptionType::TableVer, "0"},
        {3, "Expert only options", "SaveOnlyChangedOptions", OptionType::Flag, "0"},
        {10, "ADCP Port Setup", "AdcpComStopBits", OptionType::StopBits, "1"},
        {9, "ADCP Port Setup", "AdcpComParity", OptionType::Parity, "NOPARITY"},
        {23, "ADCP Port Setup", "ADCP Ethernet Connection Type TCP-UDP", OptionType::Int, "1"},
        {25, "ADCP Port Setup", "ADCP Ethernet Broadcast flag", OptionType::Flag8, "0"},
        {63, "NMEA Comm window", "NoDataTimeout(ms)", OptionType::UInt, "10000"},
        {72, "Serial Port for Binary Ensemble Data Output",
         "BinaryEnsembleOutputDataType(0:none;1:enr;2:enx;3:sta;4:lta)", OptionType::Int, "0"},
        {88, "Serial Port for Binary Ensemble Data Output", "", OptionType::Text, "0.0.0.0"},
        {110, "Serial Port for ASCII Ensemble Data Output", "AsciiEnsembleOutputCorrelation(0:no,1:yes)",
         OptionType::Flag8, "1"},
        {113, "Serial Port for ASCII Ensemble Data Output", "BinaryEnsembleOutput Ascii NetEnable", OptionType::Flag,
         "0"},
        {117, "Serial Port for ASCII Ensemble Data Output", "BinaryEnsembleOutputAscii SvcType", OptionType::Int, "1"},
        {115, "Serial Port for ASCII Ensemble Data Output", "BinaryEnsOutAscii IP", OptionType::Text, "0.0.0.0"},
        {120, "Serial Port for Speed Log Output", "Speed Log ComPortName", OptionType::Text, "None"},
        {131, "Serial Port for Speed Log Output", "BinarySpeedLog Ip Addy", OptionType::Text, "0.0.0.0"},
        {262, "User Exit Options", "UserDurlinUpdateInterval(sec)", OptionType::Int, "10"},
        {158, "Bottom Track Data Screening Options", "BTPctGoodThreshold", OptionType::Byte, "50"},
        {187, "2nd Band Profile Data Screening Options", "PRStdScreenEnable", OptionType::Flag, "1"},
        {228, "2nd Band Transformation Options", "VelocityScaleFactorForProfileVelocities(unitless)",
         OptionType::Real, "1.0"},
        {230, "Backup HPR NMEA Source Options",
         "BackupHeadingSource(0:adcp,1:navHDT,2:navHDG,3:navPKVID,4:manual,5:PASHR,6:PASHR,ATT,7:PASHR,AT2)",
         OptionType::Int, "0"},
        {245, "Ship Pos Vel NMEA Source Options", "EnableTVGBackupSource", OptionType::Flag, "0"},
        {255, "Reference Velocity Options", "RefVelSelect(0:none,1:BT,2:WT,3:LYR,4:NDP,5:NAP,6:NSPD)",
         OptionType::Int, "1"},
        {287, "Narrow Band Shiptrack Options", "ShipTrack1RedStickEnable", OptionType::Flag, "1"},
        {305, "ADCP Setup Options", "MaxRange(meters)", OptionType::Real, "2000"},
        {313, "ADCP Port Setup", "AdcpConfigFilename", OptionType::Text, ""},
    };
    for (const Case& c : cases) {
        const OptionEntry* e = opts.FindOption(c.id);
        // Ends the test on an unknown id, since the checks below dereference the entry.
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(Section(*e), c.section) << c.id;
        EXPECT_EQ(Key(*e), c.key) << c.id;
        EXPECT_EQ(e->type, c.type) << c.id;
        EXPECT_STREQ(e->def, c.def) << c.id;
    }
    // Option 88 is the only one allowed an empty key. A second one in the same section could not
    // be told apart from it.
    for (const OptionEntry& e : opts.GetOptionTable()) {
        if (e.id != OPT_END && e.id != OPT_BinaryEnsembleOutputIPAddress) {
            EXPECT_FALSE(Key(e).empty()) << "option " << e.id;
        }
    }
}

TEST(OptionTable, FindsAnOptionBySectionAndKeyWhereKeysRepeat)
{
    TestOptionHost host;
    COptions opts;
    struct Case {
        const char* section;
        const char* key;
        int id;
    };
    // Options 266 and 287 have the same key, so a search by key alone would always stop at the
    // first. The lower case row shows that case is ignored, and the last row that an empty key is
    // searched for like any other.
    for (const Case& c : {Case{"Shiptrack Options", "ShipTrack1RedStickEnable", 266},
                          Case{"Narrow Band Shiptrack Options", "ShipTrack1RedStickEnable", 287},
                          Case{"narrow band shiptrack options", "shiptrack2bluebin", 298},
                          Case{"Profile Data Screening Options", "PRAmpScreenEnable", 171},
                          Case{"2nd Band Profile Data Screening Options", "PRAmpScreenEnable", 184},
                          Case{"Transformation Options", "EnableVelocityScaling", 219},
                          Case{"2nd Band Transformation Options", "EnableVelocityScaling", 227},
                          Case{"Serial Port for Binary Ensemble Data Output", "", 88}}) {
        const OptionEntry* e = opts.FindOption(c.section, c.key);
        ASSERT_NE(e, nullptr) << c.section << " / " << c.key;
        EXPECT_EQ(e->id, c.id);
    }
    // An empty key must not act as a wildcard for the first option of the section.
    EXPECT_EQ(opts.FindOption("ADCP Port Setup", ""), nullptr);
    EXPECT_EQ(opts.FindOption("No Such Section", "AdcpComEnable"), nullptr);
}

TEST(OptionTable, BindsEachOptionToTheMemberOfItsName)
{
    TestOptionHost host;
    COptions opts;
    struct Case {
        int id;
        const void* member;
    };
    // The serial and network settings of all connections lie in this one array, so a wrong channel
    // index would bind an option to the same field of another connection.
    const COMM_CHANNEL* ch = opts.m_CommPP.m_Channel;
    // Option and member names do not always agree: the second band options are bound to members of
    // m_XformPP2 that have the same names as those of m_XformPP, and the RPH port is channel
    // COMM_NMEA2.
    const Case cases[] = {
        {OPT_SaveOnlyChangedOptions, &opts.SaveOnlyChangedOptions},
        {OPT_AdcpComBaudRate, &ch[COMM_ADCP].m_nBaudRate},
        {OPT_AdcpIpAddy, &ch[COMM_ADCP].m_strIpAddress},
        {OPT_AdcpEthernetScreenByHost, &ch[COMM_ADCP].m_bScreenByHost},
        {OPT_NmeaRPHComPortName, &ch[COMM_NMEA2].m_strPortName},
        {OPT_Nmea3EthernetPort, &ch[COMM_NMEA3].m_nIpPort},
        {OPT_BinaryEnsembleOutputIPAddress, &ch[COMM_BINARY_OUT].m_strIpAddress},
        {OPT_BinaryEnsembleOutputStatus, &ch[COMM_BINARY_OUT].m_bStatus},
        {OPT_AsciiEnsembleOutMeanStartBin, &ch[COMM_ASCII_OUT].m_nMeanStartBin},
        {OPT_AsciiEnsembleOutputStoreToDisk, &ch[COMM_ASCII_OUT].m_bStoreToDisk},
        {OPT_BinaryEnsOutAsciiIp, &ch[COMM_ASCII_OUT].m_strIpAddress},
        {OPT_SpeedLogWLSource, &ch[COMM_SPEED_LOG].m_strWaterLayerSource},
        {OPT_SpeedLogComStopBits, &ch[COMM_SPEED_LOG].m_nStopBits},
        {OPT_SecondBandEnableVelocityScaling, &opts.m_XformPP2.EnableVelocityScaling},
        {OPT_SecondBandVelocityScaleFactorForProfileVelocities,
         &opts.m_XformPP2.VelocityScaleFactorForProfileAndWTVelocities},
        {OPT_EnableVelocityScaling, &opts.m_XformPP.EnableVelocityScaling},
        {OPT_NbShipTrack2BlueBin, &opts.m_ShipTrackPP.NbShipTrack2BlueBin},
        {OPT_RefVelUnitVel, &opts.m_VelRefPP.RefVelUnitVel},
        {OPT_FileRecordPath, &opts.m_RecSetup.FileRecordPath},
        {OPT_ADCPTimeBetweenEnsembles, &opts.m_AdcpSetupPP.ADCPTimeBetweenEnsembles},
        {OPT_EnableTVGBackupSource, &opts.m_NavPP.EnableTVGBackupSource},
        {OPT_SecondBandPRPctGoodThreshold, &opts.m_ScreenPP.SecondBandPRPctGoodThreshold},
    };
    // Compares addresses and not values, because two members with equal defaults would hide a
    // mixed-up binding.
    for (const Case& c : cases)
        EXPECT_EQ(opts.FindOption(c.id)->member, c.member) << "option " << c.id;
    // The names in COptions refer to the same storage as the page members, so a write through
    // either is seen through both.
    EXPECT_EQ(&opts.AdcpComBaudRate, &ch[COMM_ADCP].m_nBaudRate);
    EXPECT_EQ(&opts.NbShipTrack1RedStickEnable, &opts.m_ShipTrackPP.NbShipTrack1RedStickEnable);
}

TEST(OptionTable, StartsAtTheBuiltInDefaults)
{
    TestOptionHost host;
    // Must be set before COptions is built, because the constructor derives the default folders
    // from it.
    testsupport::ScopedEnv home("HOME", "/home/surveyor");
    COptions opts;
    EXPECT_EQ(opts.OstrelVersion, "0");
    EXPECT_EQ(opts.OptionTableVersion, 0);
    EXPECT_EQ(opts.PashrImuFlagUseNormalInterpretation, TRUE);
    EXPECT_EQ(opts.AdcpComPortName, "COM1");
    // The member holds a code and not the number of bits: 0 means one stop bit and 2 means two.
    EXPECT_EQ(opts.AdcpComStopBits, 0) << "one stop bit";
    EXPECT_EQ(opts.AdcpComParity, 0);
    EXPECT_EQ(opts.W98SerialMousePort, "");
    EXPECT_EQ(opts.TimeoutNoRespSlowCmd, 10000);
    EXPECT_EQ(opts.NoDataTimeout, 10000u);
    EXPECT_EQ(opts.BinaryEnsembleOutputIPAddress, "0.0.0.0");
    EXPECT_TRUE(opts.AsciiEnsembleOutputStatus);
    EXPECT_FALSE(opts.BinaryEnsembleOutputStatus);
    EXPECT_EQ(opts.SpeedLogDataSource, "STA");
    EXPECT_EQ(opts.BTPctGoodThreshold, 50);
    // With -1 no port is chosen for GGA, so GetNmeaPortDataType counts it for none of them.
    EXPECT_EQ(opts.NmeaPortForGGASource, -1);
    EXPECT_EQ(opts.MaxRange, 2000.0);
    EXPECT_EQ(opts.ADCPTimeBetweenEnsembles, 2.0);
    EXPECT_EQ(opts.SecondBandPRErrorStdThreshold, 2);
    EXPECT_EQ(opts.RefVelSelect, 1);
    EXPECT_EQ(opts.UserDurlinFileType, 3);
    EXPECT_EQ(opts.AdcpConfigFilename, "");
    // Folders of this computer.
    EXPECT_EQ(opts.FileRecordPath, "/home/surveyor/Measurements");
    // The default folders have no closing separator; GetFileRecordPath adds it to the recording
    // folder when asked.
    EXPECT_EQ(opts.FileRecordBackupPath, "/home/surveyor/Measurements");
    EXPECT_EQ(opts.CustomNMEAFileLocation, "/home/surveyor/KVI/Ostrel");
    // The simulation files are looked for in the program folder the host names, while the folders
    // above come from HOME.
    EXPECT_EQ(opts.AdcpFakeDataFilename, host.ProgramFile("SimAdcp.enr"));
    EXPECT_EQ(opts.NMEAFakeDataFilename, host.ProgramFile("SimNav.nmr"));
    // This default stays a relative name and is not joined to a folder.
    EXPECT_EQ(opts.UserDurlinPath, "Durlin");
    // Not options: the pages' own start values stay.
    EXPECT_EQ(opts.ConvertedFromEarlyVersion, 0);
    EXPECT_EQ(opts.m_RecSetup.RecordingDisabled, FALSE);
    // The second transformation page has the same class of members as the first, but no option
    // sets this one, so it keeps -1.
    EXPECT_EQ(opts.m_XformPP2.HeadingSource, -1);
    EXPECT_EQ(opts.m_CommPP.m_Channel[COMM_SPARE].m_nDataType, -1);
    EXPECT_EQ(opts.m_ShipTrackPP.m_Applied.ShipTrack2Source, 1) << "the display took over the defaults";
}

} // namespace
