/*
 * Checks CConf against a real ini file. For each test the fixture writes opt.ini into a temporary
 * folder, with good, odd and empty values, and points m_conf at it. Read tests compare with the
 * default they pass in, while write tests look at the file through the GetPrivateProfile
 * functions, so a reading error can't hide a writing one. BeginWrites and EndWrites bracket
 * gathered writes, and the file has to stay unchanged between the two.
 */
#include "options/Conf.h"

#include "platform/Ini.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::TempDir;

namespace {

class ConfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The CR LF line ends and the blanks around the equals sign and after the closing quote in
        // Path must not show up in the values read.
        m_conf.m_strFileName = m_dir.Write("opt.ini",
                                           "[Flags]\r\n"
                                           "True=TRUE\r\nT=t\r\nYes=Yes\r\nY=y\r\nOne=1\r\nMinusOne=-1\r\n"
                                           "False=false\r\nF=F\r\nNo=nO\r\nN=n\r\nZero=0\r\n"
                                           "Maybe=maybe\r\nTwo=2\r\nEmpty=\r\n"
                                           "[Numbers]\r\n"
                                           "Int=-123\r\nSuffix=42 m\r\nText=abc\r\nHuge=99999999999\r\n"
                                           "Unsigned=4294967286\r\n"
                                           "Double=2.5e3\r\nDoubleText=x1\r\nComma=1,5\r\n"
                                           "[Texts]\r\n"
                                           "Path = \"C:\\Data\\Survey 7\" \r\n");
    }

    TempDir m_dir;
    CConf m_conf;
};

TEST_F(ConfTest, ReadsFlagsByTheirWordsElseTheDefault)
{
    struct Case {
        const char* key;
        int whenDefaultFalse;
        int whenDefaultTrue;
    };
    // Reading each key with both defaults tells a known word from a fallback: "maybe" gives 0 and
    // then 1, so it follows the default, while "nO" gives 0 both times.
    for (const Case& c : {Case{"True", 1, 1}, Case{"T", 1, 1}, Case{"Yes", 1, 1}, Case{"Y", 1, 1}, Case{"One", 1, 1},
                          Case{"MinusOne", 1, 1}, Case{"False", 0, 0}, Case{"F", 0, 0}, Case{"No", 0, 0},
                          Case{"N", 0, 0}, Case{"Zero", 0, 0}, Case{"Maybe", 0, 1}, Case{"Two", 0, 1},
                          Case{"Empty", 0, 1}, Case{"Missing", 0, 1}}) {
        EXPECT_EQ(m_conf.ReadBOOL("Flags", c.key, FALSE), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(m_conf.ReadBOOL("Flags", c.key, TRUE), c.whenDefaultTrue) << c.key;
        // The file spells the section "Flags", so these reads also need a lookup that ignores
        // case.
        EXPECT_EQ(m_conf.ReadBool("flags", c.key, false), c.whenDefaultFalse != 0) << c.key;
        EXPECT_EQ(m_conf.ReadBool("flags", c.key, true), c.whenDefaultTrue != 0) << c.key;
    }
}

TEST_F(ConfTest, ReadsNumbersAsTheirTextSays)
{
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Int", 7), -123);
    // Reading stops at the first character that is no part of the number, so "42 m" gives 42.
    // "abc" gives 0 and not 7, as the default is for a missing key.
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Suffix", 7), 42);
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Text", 7), 0);
    // 99999999999 doesn't fit an int and is held at the largest one instead of wrapping.
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Huge", 7), 2147483647);
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Missing", -7), -7);
    EXPECT_EQ(m_conf.ReadUInt("Numbers", "Unsigned", 7), 4294967286u);
    // As unsigned, -123 wraps to 4294967296 - 123 = 4294967173.
    EXPECT_EQ(m_conf.ReadUInt("Numbers", "Int", 7), static_cast<UINT>(-123));
    EXPECT_EQ(m_conf.ReadUInt("Numbers", "Missing", 4000000000u), 4000000000u);
    EXPECT_EQ(m_conf.ReadDouble("Numbers", "Double", 1.0), 2500.0);
    EXPECT_EQ(m_conf.ReadDouble("Numbers", "DoubleText", 1.0), 0.0);
    EXPECT_EQ(m_conf.ReadDouble("Numbers", "Comma", 9.0), 1.0) << "a comma is no decimal point";
    EXPECT_EQ(m_conf.ReadDouble("Numbers", "Missing", 0.123456789012345), 0.123456789012345)
        << "a missing key gives the default at full precision";
}

TEST_F(ConfTest, ReadsTextsUnquotedAndCutsThemAt255Bytes)
{
    EXPECT_EQ(m_conf.ReadString("Texts", "Path", ""), "C:\\Data\\Survey 7");
    EXPECT_STREQ(m_conf.m_szValue, "C:\\Data\\Survey 7");
    EXPECT_EQ(m_conf.ReadString("Texts", "Missing", "fallback"), "fallback");

    const std::string longText(300, 'a');
    EXPECT_TRUE(m_conf.WriteString("Texts", "Long", longText));
    // The file holds all 300 characters, so the cut to 255 happens on reading.
    EXPECT_EQ(GetPrivateProfileValue(m_conf.m_strFileName, "Texts", "Long"), longText) << "written whole";
    EXPECT_EQ(m_conf.ReadString("Texts", "Long", ""), std::string(255, 'a'));
}

TEST_F(ConfTest, WritesEachTypeInItsTextForm)
{
    EXPECT_TRUE(m_conf.WriteBOOL("Out", "B", 5));
    EXPECT_TRUE(m_conf.WriteBool("Out", "b8", false));
    EXPECT_TRUE(m_conf.WriteInt("Out", "I", -42));
    EXPECT_TRUE(m_conf.WriteUInt("Out", "U", static_cast<UINT>(-10)));
    // Doubles are written with six significant digits: 0.1234567 is rounded to 0.123457, and 1e6,
    // which needs seven, takes the exponent form while 100000 stays plain.
    EXPECT_TRUE(m_conf.WriteDouble("Out", "D1", 0.1234567));
    EXPECT_TRUE(m_conf.WriteDouble("Out", "D2", 1e6));
    EXPECT_TRUE(m_conf.WriteDouble("Out", "D3", 100000.0));
    EXPECT_TRUE(m_conf.WriteDouble("Out", "D4", -2.5));
    EXPECT_TRUE(m_conf.WriteString("Out", "S", "NOPARITY"));
    EXPECT_STREQ(m_conf.m_szValue, "NOPARITY");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(GetPrivateProfileEntries(m_conf.m_strFileName, "Out"),
              (Entries{{"B", "TRUE"}, {"b8", "FALSE"}, {"I", "-42"}, {"U", "4294967286"}, {"D1", "0.123457"},
                       {"D2", "1e+06"}, {"D3", "100000"}, {"D4", "-2.5"}, {"S", "NOPARITY"}}));
    EXPECT_EQ(m_conf.ReadUInt("Out", "U", 0), static_cast<UINT>(-10));
    EXPECT_DOUBLE_EQ(m_conf.ReadDouble("Out", "D1", 0), 0.123457);
}

TEST_F(ConfTest, GatheredWritesReachTheFileTogetherAtTheEndInTheirOrder)
{
    using Entries = std::vector<std::pair<std::string, std::string>>;
    m_conf.BeginWrites();
    EXPECT_TRUE(m_conf.WriteInt("Out", "A", 1));
    EXPECT_TRUE(m_conf.WriteString("Numbers", "Int", "7"));
    EXPECT_TRUE(m_conf.WriteBOOL("Out", "B", TRUE));
    // The second write to A replaces the value but keeps the first one's place, so A=2 still comes
    // before B.
    EXPECT_TRUE(m_conf.WriteInt("Out", "A", 2));
    // Reads see the file and not the gathered writes, hence the old -123 until EndWrites.
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Int", 0), -123);
    EXPECT_TRUE(GetPrivateProfileEntries(m_conf.m_strFileName, "Out").empty());
    EXPECT_TRUE(m_conf.EndWrites());
    EXPECT_EQ(GetPrivateProfileEntries(m_conf.m_strFileName, "Out"), (Entries{{"A", "2"}, {"B", "TRUE"}}));
    EXPECT_EQ(m_conf.ReadInt("Numbers", "Int", 0), 7);
    // After the end, writes go straight to the file again.
    EXPECT_TRUE(m_conf.WriteInt("Out", "C", 3));
    EXPECT_EQ(m_conf.ReadInt("Out", "C", 0), 3);

    // The folder doesn't exist. The gathered write still reports success, so only the result of
    // EndWrites tells that nothing was stored.
    m_conf.m_strFileName = m_dir.File("no/folder/opt.ini");
    m_conf.BeginWrites();
    EXPECT_TRUE(m_conf.WriteInt("Out", "A", 1));
    EXPECT_FALSE(m_conf.EndWrites());
}

TEST_F(ConfTest, WithoutAFileReadsDefaultsAndWritesFail)
{
    CConf conf;
    EXPECT_TRUE(conf.m_strFileName.empty());
    EXPECT_EQ(conf.ReadInt("S", "K", 12), 12);
    EXPECT_EQ(conf.ReadString("S", "K", "d"), "d");
    EXPECT_FALSE(conf.WriteInt("S", "K", 1));
    // Unlike a write, Load and SaveAs on a plain CConf succeed without a file name.
    EXPECT_TRUE(conf.Load());
    EXPECT_TRUE(conf.SaveAs());
}

} // namespace
