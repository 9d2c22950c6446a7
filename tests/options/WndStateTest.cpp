/*
 * Checks how window placements and row and column sizes are kept in an INI section and read back.
 * Both stores follow one scheme: Save writes the keys of a record together with a validity key,
 * and Load takes values from the section only while that key reads as true, falling back to the
 * cached record or the defaults. The fixtures point a store at a file in a temporary folder and
 * compare the exact file text or the loaded record. The clamping test at the end works on
 * rectangles alone and touches no file.
 */
#include "options/WndState.h"

#include "platform/Ini.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

const char* const kSection = "Wnd State MainFrame";

// Replaces the first match only. The text must be present, so an edit that no longer matches is
// reported here and does not silently leave the text as it was. The assertion ends this helper,
// not the test that called it.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The coordinates come in RECT order, left, top, right, bottom, whereas the saved section lists
// Top, Bottom, Left, Right. Fields not named here keep what the record's own construction gave
// them.
WINDOW_STATE_FRAME Frame(LONG left, LONG top, LONG right, LONG bottom, bool minimized = false, bool maximized = false)
{
    WINDOW_STATE_FRAME r;
    r.placement.length = sizeof(WINDOWPLACEMENT);
    r.placement.rcNormalPosition = RECT{left, top, right, bottom};
    r.bMinimized = minimized;
    r.bMaximized = maximized;
    return r;
}

class FrameStore : public ::testing::Test {
protected:
    FrameStore()
    {
        m_store.m_strFileName = m_dir.File("OstrelAutoConfig.INI");
        m_store.m_strSection = kSection;
    }

    std::string Write(const std::string& text) { return m_dir.Write("OstrelAutoConfig.INI", text); }
    // Gives an empty text when no file has been written yet, which the loading test relies on.
    std::string Text() const { return m_dir.Read("OstrelAutoConfig.INI"); }

    TempDir m_dir;
    CWndStateFrame m_store;
};

TEST(WndStatePath, IsTheStartupFileInThePerUserFolder)
{
    TempDir dir;
    // Redirects the per-user data folder for the length of this test, so the expected path can be
    // built from the temporary folder.
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path().c_str());
    std::string path = "unchanged";
    ASSERT_TRUE(BuildWindowStatePath(path));
    EXPECT_EQ(path, dir.Path() + "/Halvorn Kv Instruments/Ostrel/OstrelAutoConfig.INI");
}

TEST_F(FrameStore, WithoutAFileLoadGivesTheCachedRecordOrTheDefaults)
{
    // Filled with values unlike the defaults, so that a checked field which Load failed to
    // overwrite would show.
    WINDOW_STATE_FRAME got = Frame(1, 2, 3, 4, true, true);
    got.placement.showCmd = 3;
    // The result says whether the file supplied the record, not whether the record is usable: on
    // false it has still been filled in.
    EXPECT_FALSE(m_store.Load(got));
    EXPECT_EQ(got.placement.rcNormalPosition, (RECT{0, 0, 100, 100}));
    // Three 32-bit numbers, two points and a rectangle: 12 + 16 + 16 = 44 bytes.
    EXPECT_EQ(got.placement.length, 44u);
    EXPECT_FALSE(got.bMinimized);
    EXPECT_FALSE(got.bMaximized);

    WINDOW_STATE_FRAME cached = Frame(40, 30, 840, 630, false, true);
    cached.placement.showCmd = 1;
    ASSERT_NE(m_store.SetCached(cached), nullptr);
    EXPECT_FALSE(m_store.Load(got));
    EXPECT_EQ(got, cached);
    EXPECT_TRUE(Text().empty()) << "loading writes nothing";
}

TEST_F(FrameStore, CachedRecordIsACopy)
{
    WINDOW_STATE_FRAME r = Frame(1, 2, 3, 4);
    EXPECT_FALSE(m_store.GetCached(r));
    m_store.SetCached(r);
    // Changing the caller's record after SetCached must not reach the cache, which still gives 1
    // below.
    r.placement.rcNormalPosition.left = 99;
    WINDOW_STATE_FRAME got;
    ASSERT_TRUE(m_store.GetCached(got));
    EXPECT_EQ(got.placement.rcNormalPosition.left, 1);
    // A record of the other kind is refused in both directions: GetCached returns false and
    // SetCached returns null.
    WINDOW_STATE_HIDER other;
    EXPECT_FALSE(m_store.GetCached(other));
    EXPECT_EQ(m_store.SetCached(other), nullptr);
}

TEST_F(FrameStore, SavesEveryKeyFirstThenOnlyTheChangedOnes)
{
    Write("[Options]\r\nBaudRate=9600\r\n");
    // The new section goes after the existing one, whose text stays untouched, and the validity
    // key is its last line.
    EXPECT_TRUE(m_store.Save(Frame(10, 20, 810, 620)));
    EXPECT_EQ(Text(),
              "[Options]\r\nBaudRate=9600\r\n"
              "[Wnd State MainFrame]\r\nTop=20\r\nBottom=620\r\nLeft=10\r\nRight=810\r\n"
              "Window_is_maximized=FALSE\r\nWindow_is_minimized=FALSE\r\n"
              "Stored_data_is_all_valid_for_this_window=TRUE\r\n");

    // Spelt differently by hand but equal in value: an unchanged key is not
    // rewritten, so its spelling stays.
    Write("[Options]\r\nBaudRate=9600\r\n"
          "[Wnd State MainFrame]\r\nTop = 0020\r\nBottom=620\r\nLeft=10\r\nRight=810\r\n"
          "Window_is_maximized=no\r\nWindow_is_minimized=FALSE\r\n"
          "Stored_data_is_all_valid_for_this_window=yes\r\n");
    // Only Right differs in value, 810 against 900. "0020" reads as 20 and "no" as false, so both
    // keep their spelling, while the validity key ends up as TRUE although "yes" already counts as
    // true.
    EXPECT_TRUE(m_store.Save(Frame(10, 20, 900, 620)));
    EXPECT_EQ(Text(),
              "[Options]\r\nBaudRate=9600\r\n"
              "[Wnd State MainFrame]\r\nTop = 0020\r\nBottom=620\r\nLeft=10\r\nRight=900\r\n"
              "Window_is_maximized=no\r\nWindow_is_minimized=FALSE\r\n"
              "Stored_data_is_all_valid_for_this_window=TRUE\r\n");

    WINDOW_STATE_FRAME got = Frame(0, 0, 0, 0);
    EXPECT_TRUE(m_store.Load(got));
    EXPECT_EQ(got, Frame(10, 20, 900, 620));
}

TEST_F(FrameStore, SavesAgainInFullWhenTheSectionIsNotValid)
{
    Write("[Wnd State MainFrame]\nTop = 0020\nBottom=620\nLeft=10\nRight=810\n"
          "Window_is_maximized=no\nWindow_is_minimized=FALSE\n"
          "Stored_data_is_all_valid_for_this_window=FALSE\n");
    // A section that is not valid is not compared key by key: 0020 becomes 20 and "no" becomes
    // FALSE though their values are equal. Just the value part is replaced, so the blanks around
    // the equals sign and the bare newlines stay.
    EXPECT_TRUE(m_store.Save(Frame(10, 20, 810, 620)));
    EXPECT_EQ(Text(), "[Wnd State MainFrame]\nTop = 20\nBottom=620\nLeft=10\nRight=810\n"
                      "Window_is_maximized=FALSE\nWindow_is_minimized=FALSE\n"
                      "Stored_data_is_all_valid_for_this_window=TRUE\n");
}

TEST_F(FrameStore, IgnoresASectionMarkedNotValid)
{
    Write("[Wnd State MainFrame]\nTop=20\nBottom=620\nLeft=10\nRight=810\n"
          "Window_is_maximized=TRUE\nWindow_is_minimized=TRUE\n"
          "Stored_data_is_all_valid_for_this_window=FALSE\n");
    // Unlike the file in its rectangle and both flags, so equality below shows that nothing was
    // taken from the section.
    const WINDOW_STATE_FRAME cached = Frame(5, 5, 500, 400);
    m_store.SetCached(cached);
    WINDOW_STATE_FRAME got;
    EXPECT_FALSE(m_store.Load(got));
    EXPECT_EQ(got, cached);
}

TEST_F(FrameStore, LoadReadsStoredFieldsOnlyAndFallsBackKeyByKey)
{
    // Top is the unsigned form of -10, since 4294967296 - 10 = 4294967286, while Left shows that a
    // signed number is read too. Bottom is missing and comes from the cache as 480. The section
    // name matches in lower case, and "1" is accepted as a true validity mark.
    Write("[wnd state mainframe]\nTop=4294967286\nLeft=-30\nRight=1200\n"
          "Window_is_maximized=Yes\nWindow_is_minimized=perhaps\n"
          "Stored_data_is_all_valid_for_this_window=1\n");
    // The cached flags are minimized and not maximized. The maximized flag that comes back true
    // can therefore only be from the file, and the minimized one only from the cache.
    m_store.SetCached(Frame(0, 0, 640, 480, true, false));
    WINDOW_STATE_FRAME got = Frame(1, 1, 2, 2);
    // Neither showCmd nor the maximized position has a key in the section, so the caller's own
    // values must survive a successful load.
    got.placement.showCmd = 7;
    got.placement.ptMaxPosition = POINT{-1, -1};
    EXPECT_TRUE(m_store.Load(got));
    EXPECT_EQ(got.placement.rcNormalPosition, (RECT{-30, -10, 1200, 480}));
    EXPECT_TRUE(got.bMaximized);
    EXPECT_TRUE(got.bMinimized) << "an unreadable flag keeps the cached value";
    EXPECT_EQ(got.placement.showCmd, 7u);
    EXPECT_EQ(got.placement.ptMaxPosition, (POINT{-1, -1}));
}

TEST_F(FrameStore, NegativeCoordinatesRoundTripAsUnsignedDecimal)
{
    EXPECT_TRUE(m_store.Save(Frame(-1920, -8, -100, 1000)));
    // Coordinates are written as unsigned 32-bit numbers: 4294967296 - 1920 = 4294965376. Load
    // turns them back into the negative value.
    EXPECT_EQ(GetPrivateProfileValue(m_store.m_strFileName, kSection, "Left"), "4294965376");
    WINDOW_STATE_FRAME got;
    EXPECT_TRUE(m_store.Load(got));
    EXPECT_EQ(got.placement.rcNormalPosition, (RECT{-1920, -8, -100, 1000}));
}

TEST_F(FrameStore, NeverRestoresARectangleWithoutSize)
{
    struct Case {
        const char* left;
        const char* right;
    };
    m_store.SetCached(Frame(50, 60, 850, 660));
    // Widths of zero, of -400, and of -100, the last because 4294967196 reads as -100. In each
    // case the whole rectangle is taken from the cache, with Top and Bottom, although those two
    // are usable in the file. The maximized flag is still read from the section.
    for (const Case& c : {Case{"100", "100"}, Case{"500", "100"}, Case{"0", "4294967196"}}) {
        Write(std::string("[Wnd State MainFrame]\nTop=0\nBottom=300\nLeft=") + c.left + "\nRight=" + c.right +
              "\nWindow_is_maximized=TRUE\nStored_data_is_all_valid_for_this_window=TRUE\n");
        WINDOW_STATE_FRAME got;
        EXPECT_TRUE(m_store.Load(got));
        EXPECT_EQ(got.placement.rcNormalPosition, (RECT{50, 60, 850, 660})) << c.left << " " << c.right;
        EXPECT_TRUE(got.bMaximized);
    }
}

TEST_F(FrameStore, RecordOfTheWrongSizeMarksTheSectionNotValid)
{
    ASSERT_TRUE(m_store.Save(Frame(10, 20, 810, 620)));
    WINDOW_STATE_FRAME bad = Frame(0, 0, 5, 5);
    // The record is of the right kind but states a wrong size. The refusal is not without effect:
    // it turns the validity key to FALSE, so a later Load ignores the section, and leaves the
    // other keys as they were, Right still at 810.
    bad.m_nSize = 12;
    EXPECT_FALSE(m_store.Save(bad));
    EXPECT_EQ(GetPrivateProfileValue(m_store.m_strFileName, kSection, "Stored_data_is_all_valid_for_this_window"),
              "FALSE");
    EXPECT_EQ(GetPrivateProfileValue(m_store.m_strFileName, kSection, "Right"), "810");

    WINDOW_STATE_HIDER hider;
    EXPECT_FALSE(m_store.Save(hider));
}

TEST_F(FrameStore, FailedWriteReportsFailure)
{
    // The folders in this path do not exist, and Save reports false instead of creating them.
    m_store.m_strFileName = m_dir.File("no/folder/OstrelAutoConfig.INI");
    EXPECT_FALSE(m_store.Save(Frame(10, 20, 810, 620)));
}

class HiderStore : public ::testing::Test {
protected:
    HiderStore()
    {
        m_store.m_strFileName = m_dir.File("OstrelAutoConfig.INI");
        m_store.m_strSection = "Wnd State Collect HiderWnd Main";
    }

    std::set<std::string> Keys() const
    {
        // A set ignores order and would hide duplicate keys; the test that cares about those looks
        // at the entry list itself.
        std::set<std::string> keys;
        for (const auto& [key, value] : GetPrivateProfileEntries(m_store.m_strFileName, m_store.m_strSection))
            keys.insert(key);
        return keys;
    }

    TempDir m_dir;
    CWndStateHider m_store;
};

TEST_F(HiderStore, DefaultsShowTheFirstRowAndColumnOnly)
{
    WINDOW_STATE_HIDER r;
    m_store.SetDefaults(r);
    // Index 0 is the only one not hidden. Each size holds minimum, ideal and current size in that
    // order, so all rows and columns start at 0, 100 and 100.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.rowHidden[i], i == 0 ? FALSE : TRUE);
        EXPECT_EQ(r.colHidden[i], i == 0 ? FALSE : TRUE);
        EXPECT_EQ(r.rowInfo[i], (WINDOW_STATE_SIZE{0, 100, 100}));
        EXPECT_EQ(r.colInfo[i], (WINDOW_STATE_SIZE{0, 100, 100}));
    }
}

TEST_F(HiderStore, WritesKeysOnlyWithinItsCounts)
{
    // Rows come first, then columns. Seven rows and one column with three keys each, plus the
    // validity key, make 7 * 3 + 1 * 3 + 1 = 25 entries.
    m_store.SetCounts(7, 1);
    WINDOW_STATE_HIDER r;
    m_store.SetDefaults(r);
    r.rowInfo[3] = WINDOW_STATE_SIZE{5, 240, 230};
    ASSERT_TRUE(m_store.Save(r));

    std::set<std::string> expected = {"Col_Is_Hidden00", "Col_Ideal_Width00", "Col_Current_Width00",
                                      "Stored_data_is_all_valid_for_this_window"};
    for (int i = 0; i < 7; ++i)
        for (const char* k : {"Row_Is_Hidden0", "Row_Ideal_Height0", "Row_Current_Height0"})
            expected.insert(k + std::to_string(i));
    EXPECT_EQ(Keys(), expected);
    const auto entries = GetPrivateProfileEntries(m_store.m_strFileName, m_store.m_strSection);
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(entries[0].first, "Col_Is_Hidden00");
    // Columns are written before rows, so row i starts at entry 3 + 3 * i. The ideal height of row
    // 3 is therefore entry 3 + 9 + 1 = 13.
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"Row_Is_Hidden00", "FALSE"}));
    EXPECT_EQ(entries[13], (std::pair<std::string, std::string>{"Row_Ideal_Height03", "240"}));
    EXPECT_EQ(entries.back().first, "Stored_data_is_all_valid_for_this_window");

    WINDOW_STATE_HIDER got;
    // Neither this 77 nor the 5 that was saved comes back: the minimum is 0 after loading. Row 8
    // lies beyond the seven counted rows, so there the caller's values must stay.
    got.rowInfo[3].nMinSize = 77;
    got.rowInfo[8] = WINDOW_STATE_SIZE{1, 2, 3};
    EXPECT_TRUE(m_store.Load(got));
    EXPECT_EQ(got.rowInfo[3], (WINDOW_STATE_SIZE{0, 240, 230})) << "minimum sizes are not stored";
    EXPECT_EQ(got.rowInfo[8], (WINDOW_STATE_SIZE{1, 2, 3})) << "beyond the counts nothing is read";
}

TEST_F(HiderStore, CountsBeyondSixteenStopAtSixteen)
{
    m_store.SetCounts(40, 17);
    WINDOW_STATE_HIDER r;
    m_store.SetDefaults(r);
    ASSERT_TRUE(m_store.Save(r));
    // Both counts are held to the sixteen entries a record has room for: 16 rows and 16 columns
    // with three keys each, plus the validity key, give 97. The last index written is 15.
    EXPECT_EQ(Keys().size(), 16u * 6 + 1);
    EXPECT_TRUE(Keys().count("Row_Is_Hidden15"));
    EXPECT_FALSE(Keys().count("Row_Is_Hidden16"));
}

TEST_F(HiderStore, ReadsFlagWordsAndNumbersAsTheRulesSay)
{
    m_dir.Write("OstrelAutoConfig.INI", "[Wnd State Collect HiderWnd Main]\n"
                                        "Col_Is_Hidden00=yes\nCol_Is_Hidden01=YeS\nCol_Is_Hidden02=maybe\n"
                                        "Col_Ideal_Width00=abc\nCol_Current_Width00=321\n"
                                        "Row_Is_Hidden00=F\n"
                                        "Stored_data_is_all_valid_for_this_window=T\n");
    // One row and three columns, so all the keys above lie within the counts.
    m_store.SetCounts(1, 3);
    WINDOW_STATE_HIDER cached;
    m_store.SetDefaults(cached);
    // Differs from the default of TRUE, so the result for "maybe" shows that the cache and not the
    // default was used. The 55 below does the same for a missing size.
    cached.colHidden[2] = FALSE;
    cached.colInfo[1].nIdealSize = 55;
    m_store.SetCached(cached);
    WINDOW_STATE_HIDER got;
    EXPECT_TRUE(m_store.Load(got));
    EXPECT_EQ(got.colHidden[0], TRUE);
    EXPECT_EQ(got.colHidden[1], TRUE);
    EXPECT_EQ(got.colHidden[2], FALSE) << "an unreadable flag keeps the cached value";
    // A key that is present but not numeric gives 0, while a missing key, as for column 1, falls
    // back to the cache.
    EXPECT_EQ(got.colInfo[0], (WINDOW_STATE_SIZE{0, 0, 321})) << "a size that is no number reads as 0";
    EXPECT_EQ(got.colInfo[1], (WINDOW_STATE_SIZE{0, 55, 100}));
    EXPECT_EQ(got.rowHidden[0], FALSE);
}

TEST_F(HiderStore, SecondSaveRewritesOnlyChangedKeys)
{
    m_store.SetCounts(2, 2);
    WINDOW_STATE_HIDER r;
    m_store.SetDefaults(r);
    ASSERT_TRUE(m_store.Save(r));
    // Spelt differently by hand but equal in value: left alone.
    std::string text = m_dir.Read("OstrelAutoConfig.INI");
    // 0100 still equals 100, so the second save must leave it alone. The edited text then serves
    // as the expected file, with just the two changed values replaced in it, and the comparison
    // covers the rest byte by byte.
    Replace(text, "Col_Ideal_Width00=100", "Col_Ideal_Width00=0100");
    m_dir.Write("OstrelAutoConfig.INI", text);

    r.colHidden[1] = FALSE;
    r.rowInfo[0].nCurSize = 140;
    ASSERT_TRUE(m_store.Save(r));
    Replace(text, "Col_Is_Hidden01=TRUE", "Col_Is_Hidden01=FALSE");
    Replace(text, "Row_Current_Height00=100", "Row_Current_Height00=140");
    EXPECT_EQ(m_dir.Read("OstrelAutoConfig.INI"), text);
}

TEST_F(HiderStore, WrongRecordKindIsRefused)
{
    WINDOW_STATE_FRAME frame;
    // No file exists yet, and still the refused record leaves one behind whose validity key is
    // FALSE.
    EXPECT_FALSE(m_store.Save(frame));
    EXPECT_FALSE(m_store.Load(frame));
    EXPECT_EQ(GetPrivateProfileValue(m_store.m_strFileName, m_store.m_strSection,
                                     "Stored_data_is_all_valid_for_this_window"),
              "FALSE");
}

TEST(ClampPlacement, KeepsWindowsReachableAndSized)
{
    const RECT work{0, 0, 1920, 1040};
    struct Case {
        RECT in;
        RECT out;
    };
    // A rectangle that overlaps the work area is left alone, even when partly off. One wholly
    // outside is moved just far enough and keeps its size: 800 wide at 2000 goes to 1920 - 800 =
    // 1120. If it is wider than the area, its left edge goes to 0. Touching the edge, as with top
    // 1040, counts as outside. A missing or negative size becomes 100 by 100 at the same corner
    // before any move. The last two cases reach values where plain 32-bit sums would overflow.
    for (const Case& c : {
             Case{{100, 100, 900, 700}, {100, 100, 900, 700}},          // inside: unchanged
             Case{{-300, 100, 200, 700}, {-300, 100, 200, 700}},        // partly off: unchanged
             Case{{2000, 100, 2800, 700}, {1120, 100, 1920, 700}},      // right of the screen
             Case{{-900, -900, -100, -300}, {0, 0, 800, 600}},          // above and left
             Case{{100, 1040, 900, 1640}, {100, 440, 900, 1040}},       // just below
             Case{{3000, 50, 6000, 500}, {0, 50, 3000, 500}},           // wider than the work area
             Case{{100, 100, 100, 100}, {100, 100, 200, 200}},          // no size
             Case{{500, 500, 100, 100}, {500, 500, 600, 600}},          // inverted
             Case{{5000, 5000, 4000, 4000}, {1820, 940, 1920, 1040}},   // inverted and off
             Case{{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
             Case{{INT32_MAX, 0, INT32_MAX, 100}, {1820, 0, 1920, 100}},
         }) {
        const RECT got = ClampPlacementToWorkArea(c.in, work);
        EXPECT_EQ(got, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
    }
    // Without a known work area only the size is mended.
    EXPECT_EQ(ClampPlacementToWorkArea(RECT{5000, 5000, 5000, 4000}, RECT{}), (RECT{5000, 5000, 5100, 5100}));
    // Adding 100 to this left edge would overflow, so the edge moves back and the right one ends
    // at the largest value.
    EXPECT_EQ(ClampPlacementToWorkArea(RECT{INT32_MAX, 0, 0, 0}, RECT{}), (RECT{INT32_MAX - 100, 0, INT32_MAX, 100}));
}

} // namespace
