/*
 * Takes single options through their file text and back, covering the conversion of each type,
 * missing keys, empty texts and the comparison of a member with the file. ReadOption, WriteOption
 * and IsOptionChanged work on the file named by m_strFileName, so that member has to be set before
 * each of them is called. The fixture helpers do this with files in the host's temporary folder.
 * Section and key come from the table itself, so these tests check values and not spellings.
 */
#include "options/Options.h"
#include "platform/Ini.h"
#include "platform/StringTable.h"
#include "tests/options/OptionTestHost.h"

#include <gtest/gtest.h>

using optiontest::TestOptionHost;

namespace {

class OptionValues : public ::testing::Test {
protected:
    // Writes "[section]\nkey=value" for one option and reads it back.
    void ReadFrom(int id, const std::string& value, bool useDefaults = true)
    {
        const OptionEntry& e = Entry(id);
        // The file is replaced on each call, so it holds just the one key under test.
        m_opts.m_strFileName = m_host.m_dir.Write(
            "read.ini", "[" + LoadStringText(e.section) + "]\n" + LoadStringText(e.key) + "=" + value + "\n");
        m_opts.ReadOption(e, useDefaults);
    }

    // What WriteOption puts into a fresh file for one option, if anything.
    std::optional<std::string> Written(int id)
    {
        const OptionEntry& e = Entry(id);
        // A new file for each call ensures that a value written earlier cannot be taken for the
        // result of this one.
        m_opts.m_strFileName = m_host.m_dir.File("written" + std::to_string(++m_files) + ".ini");
        m_opts.WriteOption(e);
        // Gives no value when the key is absent, which is how a test tells an option that was
        // skipped from one written as empty text.
        return GetPrivateProfileValue(m_opts.m_strFileName, LoadStringText(e.section), LoadStringText(e.key));
    }

    // The id must be in the table, because the pointer found is dereferenced at once.
    const OptionEntry& Entry(int id) { return *m_opts.FindOption(id); }

    // Declared before m_opts so that the host is installed when COptions is built and is removed
    // only after it is destroyed.
    TestOptionHost m_host;
    COptions m_opts;
    int m_files = 0;
};

TEST_F(OptionValues, ReadEachTypeFromItsText)
{
    struct Case {
        int id;
        const char* text;
        long long expected;
    };
    // Where a text is not understood the expected value is the option's default, so "maybe" gives
    // 1 for AutoOpen but "2" gives 0 for EnableGGASource. A number is read up to the first
    // character that does not fit, so "2 (aft)" gives 2. The baud rate is unsigned, and -1 wraps
    // round to 4294967295, which is why the expected column is a long long.
    const Case cases[] = {
        // 32-bit and 8-bit flags: the words of a flag in any case, else the default.
        {OPT_AutoOpen, "no", 0},
        {OPT_AutoOpen, "F", 0},
        {OPT_AutoOpen, "0", 0},
        {OPT_AutoOpen, "maybe", 1},
        {OPT_XformToEarth, "nO", 0},
        {OPT_EnableGGASource, "YES", 1},
        {OPT_EnableGGASource, "t", 1},
        {OPT_EnableGGASource, "-1", 1},
        {OPT_EnableGGASource, "1", 1},
        {OPT_EnableGGASource, "2", 0},
        {OPT_AdcpEthernetBroadcastFlag, "y", 1},
        {OPT_AsciiEnsembleOutputLeader, "FALSE", 0},
        {OPT_AsciiEnsembleOutputLeader, "whatever", 1},
        // Parity names are exact upper case.
        {OPT_AdcpComParity, "ODDPARITY", 1},
        {OPT_AdcpComParity, "EVENPARITY", 2},
        {OPT_AdcpComParity, "MARKPARITY", 3},
        {OPT_AdcpComParity, "SPACEPARITY", 4},
        {OPT_AdcpComParity, "evenparity", 0},
        {OPT_AdcpComParity, "", 0},
        // Stop bits: 2 is two, anything else one.
        {OPT_NmeaNavComStopBits, "2", 2},
        {OPT_NmeaNavComStopBits, "1", 0},
        {OPT_NmeaNavComStopBits, "3", 0},
        // Bytes are clamped to 0-255.
        {OPT_BTPctGoodThreshold, "300", 255},
        {OPT_BTPctGoodThreshold, "-5", 0},
        {OPT_BTPctGoodThreshold, "101", 101},
        // Integers and unsigned integers.
        {OPT_NmeaPortForGGASource, "-1", -1},
        {OPT_NmeaPortForGGASource, "2 (aft)", 2},
        {OPT_AdcpComBaudRate, "115200", 115200},
        {OPT_AdcpComBaudRate, "-1", 4294967295LL},
    };
    for (const Case& c : cases) {
        ReadFrom(c.id, c.text);
        const OptionEntry& e = Entry(c.id);
        long long got = 0;
        // The member is an untyped pointer and must be read at its real width: reading a bool or a
        // BYTE as an int would take in the bytes after it. Parity, stop bits and 32-bit flags are
        // all int and fall to the default case.
        switch (e.type) {
        case OptionType::Flag8:
            got = *static_cast<bool*>(e.member);
            break;
        case OptionType::Byte:
            got = *static_cast<BYTE*>(e.member);
            break;
        case OptionType::UInt:
            got = *static_cast<UINT*>(e.member);
            break;
        default:
            got = *static_cast<int*>(e.member);
        }
        EXPECT_EQ(got, c.expected) << "option " << c.id << " = '" << c.text << "'";
    }
    ReadFrom(OPT_FirstAvgTime, "2.5e2");
    EXPECT_EQ(m_opts.FirstAvgTime, 250.0);
    // Blanks at the ends are removed, the one inside the name stays.
    ReadFrom(OPT_DeploymentName, "  Leg 7 ");
    EXPECT_EQ(m_opts.DeploymentName, "Leg 7");
}

TEST_F(OptionValues, WriteEachTypeInItsTextForm)
{
    m_opts.AutoOpen = TRUE;
    m_opts.AdcpEthernetBroadcastFlag = false;
    m_opts.BTPctGoodThreshold = 200;
    m_opts.NmeaPortForGGASource = -1;
    m_opts.AdcpComBaudRate = 115200;
    // Reals are written with six significant digits, so 0.1234567 comes out as 0.123457 and loses
    // its last digit on the way through a file.
    m_opts.FirstAvgTime = 0.1234567;
    m_opts.SecondAvgTime = 1e-7;
    m_opts.MaxRange = 2000.0;
    m_opts.AsciiEnsembleOutputComParity = 2;
    // A parity outside the known codes is written as NOPARITY.
    m_opts.Nmea3ComParity = 9;
    m_opts.Nmea3ComStopBits = 2;
    m_opts.NmeaNavComStopBits = 1;
    // Neither version member is written as it stands: the table version comes out as 1, and the
    // program version as the text of the host.
    m_opts.OptionTableVersion = 7;
    m_opts.OstrelVersion = "Version 0.1";
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {Case{OPT_AutoOpen, "TRUE"}, Case{OPT_AdcpEthernetBroadcastFlag, "FALSE"},
                          Case{OPT_BTPctGoodThreshold, "200"}, Case{OPT_NmeaPortForGGASource, "-1"},
                          Case{OPT_AdcpComBaudRate, "115200"}, Case{OPT_FirstAvgTime, "0.123457"},
                          Case{OPT_SecondAvgTime, "1e-07"}, Case{OPT_MaxRange, "2000"},
                          Case{OPT_AsciiEnsembleOutputComParity, "EVENPARITY"}, Case{OPT_Nmea3ComParity, "NOPARITY"},
                          Case{OPT_Nmea3ComStopBits, "2"}, Case{OPT_NmeaNavComStopBits, "1"},
                          Case{OPT_OptionTableVersion, "1"}, Case{OPT_OstrelVersion, "Version 7.8.9"},
                          Case{OPT_BinaryEnsembleOutputIPAddress, "0.0.0.0"}})
        EXPECT_EQ(Written(c.id), std::optional<std::string>(c.text)) << "option " << c.id;

    m_opts.OstrelVersion.clear();
    EXPECT_EQ(Written(OPT_OstrelVersion), std::nullopt) << "an empty version member is not written";
}

TEST_F(OptionValues, AMissingKeyGivesTheDefaultOrKeepsTheValue)
{
    // All four start away from their defaults, so that keeping a value and resetting it give
    // different results.
    m_opts.DeploymentNumber = 42;
    m_opts.AdcpComParity = 3;
    m_opts.AdcpComStopBits = 2;
    m_opts.SaveOnlyChangedOptions = TRUE;
    m_opts.m_strFileName = m_host.m_dir.Write("other.ini", "[File Name Components]\nDeploymentName=X\n");
    // Without defaults a missing key leaves the member as it was, so a file holding only some
    // options can be read over existing values.
    for (int id : {OPT_DeploymentNumber, OPT_AdcpComParity, OPT_AdcpComStopBits, OPT_SaveOnlyChangedOptions})
        m_opts.ReadOption(Entry(id), false);
    EXPECT_EQ(m_opts.DeploymentNumber, 42);
    EXPECT_EQ(m_opts.AdcpComParity, 3);
    EXPECT_EQ(m_opts.AdcpComStopBits, 2);
    EXPECT_EQ(m_opts.SaveOnlyChangedOptions, TRUE);
    for (int id : {OPT_DeploymentNumber, OPT_AdcpComParity, OPT_AdcpComStopBits, OPT_SaveOnlyChangedOptions})
        m_opts.ReadOption(Entry(id), true);
    EXPECT_EQ(m_opts.DeploymentNumber, 0);
    EXPECT_EQ(m_opts.AdcpComParity, 0);
    EXPECT_EQ(m_opts.AdcpComStopBits, 0);
    EXPECT_EQ(m_opts.SaveOnlyChangedOptions, FALSE);
}

TEST_F(OptionValues, AClearedTextKeepsWhatTheFileHeld)
{
    const std::string file = m_host.m_dir.Write("kept.ini", "[File Name Components]\nDeploymentName=Leg3\n");
    m_opts.m_strFileName = file;
    // An empty text is not written, so clearing a name does not erase it from the file, and the
    // next read brings Leg3 back.
    m_opts.DeploymentName.clear();
    m_opts.WriteOption(Entry(OPT_DeploymentName));
    EXPECT_EQ(GetPrivateProfileValue(file, "File Name Components", "DeploymentName"), "Leg3");
    m_opts.ReadOption(Entry(OPT_DeploymentName), true);
    EXPECT_EQ(m_opts.DeploymentName, "Leg3");
}

TEST_F(OptionValues, TextsRoundTripWhateverTheirCharacters)
{
    const std::string name = "Fjørd Ålesund – été 5°";
    m_opts.DeploymentName = name;
    m_opts.BinaryEnsembleOutputIPAddress = "10.0.0.7";
    m_opts.m_strFileName = m_host.m_dir.File("utf8.ini");
    m_opts.WriteOption(Entry(OPT_DeploymentName));
    m_opts.WriteOption(Entry(OPT_BinaryEnsembleOutputIPAddress));
    // The line break in front shows that the line begins with the equals sign, with no key before
    // it.
    EXPECT_NE(m_host.m_dir.Read("utf8.ini").find("\n=10.0.0.7"), std::string::npos) << "written under the empty key";

    // A second object is used so that the values can only have come from the file.
    COptions fresh;
    fresh.m_strFileName = m_opts.m_strFileName;
    fresh.ReadAll(true);
    EXPECT_EQ(fresh.DeploymentName, name);
    EXPECT_EQ(fresh.BinaryEnsembleOutputIPAddress, "10.0.0.7");
}

TEST_F(OptionValues, ComparesTheMemberWithTheFile)
{
    m_opts.m_strFileName = m_host.m_dir.Write("cmp.ini", "[Averaging Options]\nFirstAvgTime=60\n"
                                                         "[NMEA Comm window]\nAutoOpen=yes\n");
    EXPECT_TRUE(m_opts.IsOptionChanged(Entry(OPT_FirstAvgTime))) << "member 120, file 60";
    m_opts.FirstAvgTime = 60.0;
    EXPECT_FALSE(m_opts.IsOptionChanged(Entry(OPT_FirstAvgTime)));
    // The comparison is made on the converted value and not on the text, so another spelling of
    // the same flag is no change.
    EXPECT_FALSE(m_opts.IsOptionChanged(Entry(OPT_AutoOpen))) << "'yes' reads as the set flag";
    // A key missing from the file stands for the default, so a member counts as changed only once
    // it differs from that.
    EXPECT_FALSE(m_opts.IsOptionChanged(Entry(OPT_SecondAvgTime))) << "missing key, member at its default";
    m_opts.SecondAvgTime = 601.0;
    EXPECT_TRUE(m_opts.IsOptionChanged(Entry(OPT_SecondAvgTime)));
    // Both version members are at their default and their keys are missing, which meant unchanged
    // for SecondAvgTime. The version options are reported as changed all the same.
    EXPECT_TRUE(m_opts.IsOptionChanged(Entry(OPT_OptionTableVersion)));
    EXPECT_TRUE(m_opts.IsOptionChanged(Entry(OPT_OstrelVersion)));
    EXPECT_EQ(m_opts.FirstAvgTime, 60.0) << "the comparison leaves the member alone";
}

} // namespace
