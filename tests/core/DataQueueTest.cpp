/*
 * Checks that the queue hands out whole blocks in order, stays consistent when several threads
 * push, and releases what it still holds. Push copies a block in and reports success; Pop returns
 * the block's size, or 0 when it delivers nothing.
 */
#include "core/DataQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

TEST(DataQueueTest, PopNeedsRoomForTheWholeBlock)
{
    CDataQueue queue;
    std::array<BYTE, 16> record{};
    for (int i = 0; i < 16; ++i)
        record[i] = static_cast<BYTE>(0xA0 + i);
    ASSERT_TRUE(queue.Push(record.data(), 16));

    std::array<BYTE, 16> out{};
    // A buffer one byte too small also yields 0, just like an empty queue. The count shows that
    // the block was kept, and the next Pop gets it intact.
    EXPECT_EQ(queue.Pop(out.data(), 15), 0);
    EXPECT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue.Pop(out.data(), 16), 16);
    EXPECT_EQ(out, record);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Pop(out.data(), 16), 0);
}

TEST(DataQueueTest, KeepsEachProducersOrderAcrossThreads)
{
    CDataQueue queue;
    constexpr int PRODUCERS = 4;
    constexpr int PER_PRODUCER = 2000;
    std::vector<std::thread> producers;
    // The lambda takes p by value because the loop changes it, and the queue by reference, so the
    // threads are joined before the queue goes out of scope.
    for (int p = 0; p < PRODUCERS; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < PER_PRODUCER; ++i) {
                const int block[2] = {p, i};
                // A refused block is retried until accepted; skipping it would leave a gap in the
                // producer's numbering and fail the order check.
                while (!queue.Push(block, sizeof block))
                    std::this_thread::yield();
            }
        });

    // Holds the next index due from each producer. Blocks of different producers may interleave
    // freely, but each producer's own must arrive as 0, 1, 2 and so on.
    std::vector<int> next(PRODUCERS, 0);
    int received = 0;
    while (received < PRODUCERS * PER_PRODUCER) {
        int block[2];
        const int n = queue.Pop(block, sizeof block);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(n, static_cast<int>(sizeof block));
        ASSERT_EQ(block[1], next[block[0]]) << "producer " << block[0];
        ++next[block[0]];
        ++received;
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(DataQueueTest, ClearAndDestructionFreeQueuedBlocks)
{
    CDataQueue queue;
    const BYTE big[1000] = {1};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.Push(big, sizeof big));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    BYTE out[1000];
    EXPECT_EQ(queue.Pop(out, sizeof out), 0);
    // Left queued for the destructor; the leak checker watches it.
    ASSERT_TRUE(queue.Push(big, sizeof big));
}
