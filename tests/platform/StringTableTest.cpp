/*
 * Checks lookups by string id: a known id gives its text, an unknown one leaves the caller's
 * string alone.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTableTest, KnownIdsHaveTheirTextUnknownIdsNone)
{
    EXPECT_EQ(LoadStringText(3833), "OstrelAutoConfig");
    std::string text = "untouched";
    EXPECT_FALSE(LoadString(0xFFFFFFF0u, text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(LoadString(1495, text));
    EXPECT_EQ(text, "INI");
}
