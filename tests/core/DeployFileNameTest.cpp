/*
 * Checks that deployment file names can be built from parts and parsed back to the same parts. The
 * naming type, 1 to 6, decides which fields appear in a name and how wide they are; the parser has
 * to recover that type from the path alone. The tests go through Parts, which fills a
 * DeployFileNameParts, then through CDeployFileName to build, parse, step numbers or format single
 * fields. The date stamp counts only while its flag is set, so the flag must come before the
 * stamp.
 */
#include "core/DeployFileName.h"

#include "platform/StringTable.h"
#include "core/Constants.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

DeployFileNameParts Parts(int type, const std::string& name, int dep, int seq, const std::string& ext = "",
                          int rep = 0, char letter = 0, const std::string& stamp = "")
{
    DeployFileNameParts p;
    p.directory = "/data/Run 1/";
    p.name = name;
    p.namingType = type;
    p.deploymentNumber = dep;
    p.sequenceNumber = seq;
    p.extension = ext;
    p.reprocessNumber = rep;
    p.letter = letter;
    p.dateStamp = stamp;
    // The flag follows from the stamp, so a case cannot pass a stamp that is silently ignored by
    // mistake.
    p.useDate = stamp.empty() ? 0 : 1;
    return p;
}

} // namespace

TEST(DeployFileNameTest, BuildsAndParsesBackEveryNamingType)
{
    const std::string stamp = "_20240305T140233_";
    struct Case {
        DeployFileNameParts parts;
        std::string file;
    };
    // Types 1 to 3 put a three-digit deployment and a three-digit sequence around the dot, with a
    // letter in types 1 and 2. Type 4 has a six-digit sequence and a real extension, and type 5
    // adds a three-digit reprocess number between the two. The rows for types 1 and 2 differ only
    // in type and name length, so the parser must use the length to tell them apart. The stamp
    // brings its own underscores, which is why "Leg_2_" is followed by two.
    const Case cases[] = {
        {Parts(1, "AB", 7, 1, "", 0, 'r'), "AB007r.001"},
        {Parts(2, "ABCDE", 7, 1, "", 0, 'r'), "ABCDE007r.001"},
        {Parts(3, "Survey", 7, 4), "Survey007.004"},
        {Parts(4, "Survey", 7, 12, "ENR"), "Survey007_000012.ENR"},
        {Parts(4, "Survey", 7, 12, "ENR", 0, 0, stamp), "Survey_20240305T140233_007_000012.ENR"},
        {Parts(5, "Survey", 7, 0, "STA", 2), "Survey007_002_000000.STA"},
        {Parts(5, "Survey", 7, 0, "STA", 2, 0, stamp), "Survey_20240305T140233_007_002_000000.STA"},
        {Parts(6, "Survey", 0, 4), "Survey.004"},
        // Names with '_' of their own, names ending in '_' and digits.
        {Parts(4, "My_Survey_", 999, 999999, "LOG"), "My_Survey_999_999999.LOG"},
        {Parts(4, "Leg_1", 3, 5, "N1R", 0, 0, stamp), "Leg_1_20240305T140233_003_000005.N1R"},
        {Parts(5, "A_B", 1, 2, "ENX", 3), "A_B001_003_000002.ENX"},
        {Parts(5, "Leg_2_", 1, 2, "LTA", 3, 0, stamp), "Leg_2__20240305T140233_001_003_000002.LTA"},
        {Parts(5, "x", 0, 999999, "ENS", 999), "x000_999_999999.ENS"},
    };
    for (const Case& c : cases) {
        const CDeployFileName name(c.parts);
        const std::string path = name.BuildFullPath();
        EXPECT_EQ(path, c.parts.directory + c.file);

        // Starts from the path alone, so every field checked below has to come from the text.
        const CDeployFileName parsed(path);
        ASSERT_TRUE(parsed.IsParsed()) << path;
        EXPECT_EQ(parsed.GetNamingType(), c.parts.namingType) << path;
        EXPECT_EQ(parsed.GetDirectory(), c.parts.directory) << path;
        EXPECT_EQ(parsed.GetName(), c.parts.name) << path;
        EXPECT_EQ(parsed.GetDeploymentNumber(), c.parts.deploymentNumber) << path;
        EXPECT_EQ(parsed.GetSequenceNumber(), c.parts.sequenceNumber) << path;
        EXPECT_EQ(parsed.GetReprocessNumber(), c.parts.reprocessNumber) << path;
        EXPECT_EQ(parsed.GetLetter(), c.parts.letter) << path;
        EXPECT_EQ(parsed.GetUseDate(), c.parts.useDate != 0) << path;
        EXPECT_EQ(parsed.GetDateStamp(), c.parts.dateStamp) << path;
        EXPECT_EQ(parsed.BuildFullPath(), path);
    }

    // Only collection and reprocessing names carry a stamp.
    for (int type : {1, 2, 3, 6}) {
        DeployFileNameParts plain = Parts(type, "ABCDE", 7, 1, "", 0, 'r');
        DeployFileNameParts stamped = Parts(type, "ABCDE", 7, 1, "", 0, 'r', stamp);
        EXPECT_EQ(CDeployFileName(stamped).BuildFullPath(), CDeployFileName(plain).BuildFullPath()) << type;
    }
}

TEST(DeployFileNameTest, OddPathsMatchNoTypeOrFallBackToThePlainerType)
{
    struct Case {
        std::string path;
        int type; // 0: no match
        std::string name;
        int dep;
    };
    // Fields are recognised from the end of the name backwards. In
    // "Survey_2024030xT140233_007_000012" the x spoils the stamp, but 233, 007 and 000012 still
    // fit deployment, reprocess number and sequence, leaving "Survey_2024030xT140" as the name. In
    // "My_Survey_007_000012" the characters before "_007" are no digits, so 007 is the deployment
    // of a type 4 name. "Survey99.004" has only two digits before the dot, too few for a
    // deployment, so they stay in the name and the type is 6.
    const Case cases[] = {
        {"Survey007_000012.ENR", 0, "", 0},              // no directory
        {"/Survey007_000012.ENR", 0, "", 0},             // the only '/' is the first character
        {"/data/Survey007_000012.EN", 0, "", 0},         // two characters after the dot
        {"/data/.004", 0, "", 0},                        // no name before the dot
        {"/data/Survey_.ENR", 0, "", 0},                 // ends in '_'
        {"/data/Survey007_00012_.ENR", 0, "", 0},        // ends in '_'
        {"/data/__________.ENR", 0, "", 0},              // only '_'
        {"/data/Survey0x7_000012.ENR", 0, "", 0},        // deployment not digits
        {"/data/Survey007_0000a2.ENR", 0, "", 0},        // sequence not digits
        {"/data/Survey007_+00012.ENR", 0, "", 0},        // sign in the sequence
        {"/data/.Survey007_000012", 0, "", 0},           // the dot starts the file name
        // A malformed stamp is part of the name.
        {"/data/Survey_20240399T1402xx_007_000012.ENR", 4, "Survey_20240399T1402xx_", 7},
        // ... or, where the digits allow, a reprocessing name without stamp.
        {"/data/Survey_2024030xT140233_007_000012.ENR", 5, "Survey_2024030xT140", 233},
        // Reprocess fields that do not parse leave a collection name.
        {"/data/My_Survey_007_000012.ENR", 4, "My_Survey_", 7},
        {"/data/Run_abc_007_000012.ENR", 4, "Run_abc_", 7},
        {"/data/_007_000012.ENR", 4, "_", 7},
        {"/data/Survey.0a4", 0, "", 0}, // not digits and too short for a collection name
        {"/data/Survey99.004", 6, "Survey99", 0},
        // Names may be short, empty before the numbers, or hold dots: the
        // last dot separates the extension.
        {"/data/Sur.004", 6, "Sur", 0},
        {"/data/S.004", 6, "S", 0},
        {"/data/007_000012.ENR", 4, "", 7},
        {"/data/Sur.vey007_000012.ENR", 4, "Sur.vey", 7},
        {"/data/.hidden007_000012.ENR", 4, ".hidden", 7},
        {"/data/Leg.1_20240305T140233_007_002_000000.STA", 5, "Leg.1", 7},
        {"/data/a.b007.004", 3, "a.b", 7},
    };
    for (const Case& c : cases) {
        DeployFileNameParts parts;
        parts.fullPath = c.path;
        // Stale values put in on purpose: a failed parse must reset them to 0 rather than leave
        // them looking like a result.
        parts.namingType = 77;
        parts.sequenceNumber = 5;
        const bool matched = CDeployFileName::ParseFullPath(parts);
        EXPECT_EQ(matched, c.type != 0) << c.path;
        EXPECT_EQ(parts.fullPath, c.path);
        if (!matched) {
            EXPECT_EQ(parts.namingType, 0) << c.path;
            EXPECT_EQ(parts.sequenceNumber, 0) << c.path;
            EXPECT_FALSE(CDeployFileName(c.path).IsParsed());
            continue;
        }
        EXPECT_EQ(parts.namingType, c.type) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.deploymentNumber, c.dep) << c.path;
        // Building from the parsed parts must give back the same path, so no character may be lost
        // or moved between fields.
        EXPECT_EQ(CDeployFileName(parts).BuildFullPath(), c.path);
    }
}

TEST(DeployFileNameTest, NumbersStopAtTheirLimits)
{
    struct Case {
        int type;
        int seq;
        bool next;
    };
    // The largest sequence is 999999 for types 4 and 5 and 999 for the others. At the limit the
    // call returns false and leaves the number alone; it neither wraps nor grows a digit, which
    // would break the fixed width.
    const Case seqCases[] = {{4, 999999, false}, {5, 999998, true}, {3, 999, false}, {1, 998, true}, {6, 999, false}};
    for (const Case& c : seqCases) {
        CDeployFileName name(Parts(c.type, "S", 1, c.seq, "ENR"));
        EXPECT_EQ(name.NextSequenceNumber(), c.next) << c.type << " " << c.seq;
        EXPECT_EQ(name.GetSequenceNumber(), c.next ? c.seq + 1 : c.seq);
    }

    // Starting at 998, the first step reaches 999 and the second is refused. Going down, the
    // sequence stops at 0.
    CDeployFileName name(Parts(4, "S", 998, 0, "ENR"));
    EXPECT_FALSE(name.PrevSequenceNumber());
    EXPECT_EQ(name.GetSequenceNumber(), 0);
    EXPECT_TRUE(name.NextDeploymentNumber());
    EXPECT_FALSE(name.NextDeploymentNumber());
    EXPECT_EQ(name.GetDeploymentNumber(), 999);
    name.SetReprocessNumber(998);
    EXPECT_TRUE(name.NextReprocessNumber());
    EXPECT_FALSE(name.NextReprocessNumber());
    EXPECT_EQ(name.GetReprocessNumber(), 999);

    // Type 6 names hold no deployment number, so stepping it fails although 5 is far from the
    // limit; the sequence still moves.
    CDeployFileName plain(Parts(6, "S", 5, 1));
    EXPECT_FALSE(plain.NextDeploymentNumber());
    EXPECT_TRUE(plain.PrevSequenceNumber());
    EXPECT_EQ(plain.GetSequenceNumber(), 0);
}

TEST(DeployFileNameTest, TextsFollowTheNamingType)
{
    CDeployFileName name(Parts(5, "S", 7, 12, "STA", 2));
    EXPECT_EQ(name.GetDeploymentText(), "007");
    EXPECT_EQ(name.GetReprocessText(), "002");
    EXPECT_EQ(name.GetSequenceText(), "000012");
    EXPECT_EQ(name.GetExtensionText(), "STA");
    EXPECT_EQ(name.GetLetterText(), "");
    // Only the type changes; the stored numbers stay. Sequence 12 now prints as "012" instead of
    // "000012", the reprocess text becomes empty, and the extension text is the sequence rather
    // than the stored "STA".
    name.SetNamingType(1);
    name.SetLetter('q');
    EXPECT_EQ(name.GetReprocessText(), "");
    EXPECT_EQ(name.GetSequenceText(), "012");
    EXPECT_EQ(name.GetExtensionText(), "012");
    EXPECT_EQ(name.GetLetterText(), "q");
    name.SetNamingType(6);
    EXPECT_EQ(name.GetDeploymentText(), "");
    // A type outside 1 to 6 has no layout, so texts and path come out empty.
    name.SetNamingType(7);
    EXPECT_EQ(name.GetSequenceText(), "");
    EXPECT_EQ(name.BuildFullPath(), "");
    EXPECT_EQ(CDeployFileName().BuildFullPath(), "");
}

TEST(DeployFileNameTest, DateStampOnlyWithTheUseDateFlag)
{
    // POSIX zone strings count hours west of UTC as positive, so -1 means one hour ahead: 13:02:33
    // UTC becomes 14:02:33, and the half second is dropped from the stamp.
    testsupport::ScopedTimeZone zone("XST-1");
    // 2024-03-05 13:02:33.500 UTC, 14:02:33 local.
    testsupport::FakeClock clock(1709643753500);
    // Created without a stamp, so the flag is off and both ways of setting one must have no
    // effect.
    CDeployFileName name(Parts(4, "S", 7, 0, "ENR"));
    name.SetDateStamp();
    EXPECT_EQ(name.GetDateStamp(), "");
    EXPECT_EQ(name.GetDateWildcard(), "");
    name.UseDateStamp("_20200101T000000_");
    EXPECT_EQ(name.GetDateStamp(), "");

    name.SetUseDate(true);
    name.SetDateStamp();
    EXPECT_EQ(name.GetDateStamp(), "_20240305T140233_");
    // Each digit becomes a question mark while the T and the underscores stay, so the pattern has
    // the same length as a stamp.
    EXPECT_EQ(name.GetDateWildcard(), "_????????T??????_");
    // With the flag on, a given stamp replaces the one taken from the clock and appears in the
    // built path.
    name.UseDateStamp("_20200101T000000_");
    EXPECT_EQ(name.BuildFullPath(), "/data/Run 1/S_20200101T000000_007_000000.ENR");
}

TEST(DeployFileNameTest, ExtensionsComeFromTheStringTable)
{
    // Each text has three characters, the length the parser needs after the dot; it rejects ".EN"
    // above.
    const std::pair<UINT, const char*> cases[] = {
        {IDS_EXT_ENR, "ENR"}, {IDS_EXT_ENS, "ENS"}, {IDS_EXT_ENX, "ENX"}, {IDS_EXT_STA, "STA"},
        {IDS_EXT_LTA, "LTA"}, {IDS_EXT_N1R, "N1R"}, {IDS_EXT_N2R, "N2R"}, {IDS_EXT_N3R, "N3R"},
        {IDS_EXT_NMS, "NMS"}, {IDS_EXT_LOG, "LOG"}, {IDS_EXT_KSO, "KSO"}, {IDS_EXT_KSP, "KSP"},
        {IDS_EXT_INI, "INI"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(LoadStringText(id), text) << id;
}
