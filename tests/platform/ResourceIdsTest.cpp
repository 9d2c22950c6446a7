#include "platform/ResourceIds.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

constexpr StringEntry kDistinct[] = {
    STRING_ENTRY(1480, "ENR")
    STRING_ENTRY(1481, "NMR")
    STRING_ENTRY(0xF110, "Please enter an integer.")
};

constexpr StringEntry kTwice[] = {
    STRING_ENTRY(1480, "ENR")
    STRING_ENTRY(1495, "INI")
    STRING_ENTRY(1480, "ENS")
};

struct Row {
    UINT table;
    int key;
};

// Two tables, each a run of rows.
constexpr Row kTwoRuns[] = {{128, 1}, {128, 2}, {129, 1}};
// Table 128 again after 129: defined twice.
constexpr Row kRunAgain[] = {{128, 1}, {129, 1}, {128, 2}};

} // namespace

// The checks run while the module's tables compile: these asserts are the
// test, the run only reports it.
TEST(ResourceIdsTest, AStringIdDefinedTwiceIsRefused)
{
    static_assert(ResourceIdsUnique(kDistinct));
    static_assert(!ResourceIdsUnique(kTwice));
    SUCCEED();
}

TEST(ResourceIdsTest, AResourceOfSeveralEntriesMayOnlyBeOneRun)
{
    static_assert(ResourceRunsUnique(kTwoRuns, &Row::table));
    static_assert(!ResourceRunsUnique(kRunAgain, &Row::table));
    SUCCEED();
}
