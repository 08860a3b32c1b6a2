/*
 * Checks that pre-increment returns the new value and that threads sharing one counter never get
 * the same number twice.
 */
#include "core/MTInteger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(MTInteger, IncrementGivesTheNewValue) {
    Core::MTInteger counter;
    EXPECT_EQ(++counter, 1);
    EXPECT_EQ(++counter, 2);
    EXPECT_EQ(counter.get(), 2);
}

TEST(MTIntegerConcurrency, EightThreadsNeverSeeTheSameValue) {
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    Core::MTInteger counter;
    std::vector<std::vector<int>> values(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes to its own vector, bound here while t still has this thread's index,
        // so only the counter is shared.
        threads.emplace_back([&counter, &mine = values[t]] {
            for (int i = 0; i < kEach; ++i) {
                mine.push_back(++counter);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<int> all;
    for (const std::vector<int>& v : values) {
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    // Sorted, the 160000 results must be exactly 1 to 160000; a lost increment would show as a
    // duplicate.
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i], static_cast<int>(i) + 1);
    }
}
