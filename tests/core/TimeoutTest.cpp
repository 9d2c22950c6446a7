/*
 * Checks that CTimeout derives the remaining time from its limit and the clock reading at Start,
 * using a fake clock.
 */
#include "core/Timeout.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <climits>

using testsupport::FakeClock;

TEST(TimeoutTest, RemainingTimeFollowsTheClock)
{
    FakeClock clock;
    struct Case {
        int limit;
        bool start;
        std::int64_t elapsed;
        int remaining;
    };
    const Case cases[] = {
        {0, true, 10'000, INT_MAX},       // no limit
        {5000, false, 10'000, 5000},      // never started
        {5000, true, 1200, 3800},
        {5000, true, 6000, -1000},
        // Past what 32-bit milliseconds hold: still expired, not wrapped.
        {5000, true, 3'000'000'000LL, INT_MIN},
    };
    // The clock is not reset between rows, so each Start must take a fresh reading. In the last
    // row 5000 - 3,000,000,000 lies below INT_MIN and is clamped to it.
    for (const Case& c : cases) {
        CTimeout timeout(c.limit);
        if (c.start)
            timeout.Start();
        clock.Advance(c.elapsed);
        EXPECT_EQ(timeout.GetRemaining(), c.remaining) << "limit " << c.limit << ", elapsed " << c.elapsed;
    }
}

TEST(TimeoutTest, RestartMeasuresFromTheNewStart)
{
    FakeClock clock;
    CTimeout timeout(1000);
    timeout.Start();
    clock.Advance(900);
    timeout.Start();
    clock.Advance(300);
    // 1000 - 300 = 700; counting from the first start would give -200. SetLimit then keeps the
    // start time: 200 - 300 = -100.
    EXPECT_EQ(timeout.GetRemaining(), 700);
    timeout.SetLimit(200);
    EXPECT_EQ(timeout.GetRemaining(), -100);
}
