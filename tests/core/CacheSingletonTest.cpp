/*
 * Checks that a singleton fills its table through cache() once, on demand, and tries again after a
 * failure. The table counts the calls and can be told to throw on the first few, so the tests read
 * from it how often the singleton really called. The concurrent tests hold eight threads at a
 * counter and release them together, then join them before looking at the results.
 */
#include "core/CacheSingleton.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Core::CacheSingleton;
using Core::SmartPtr;

namespace {

class CountingTable : public Core::ICacheableObject {
public:
    // The atomic increment gives each call its own number. With failuresBeforeSuccess at 2, calls
    // 1 and 2 throw and call 3 fills the table.
    void cache() override {
        const int call = ++calls;
        if (call <= failuresBeforeSuccess) {
            CORE_THROW(Core::Exception("table not readable yet"), "CountingTable");
        }
        // Long enough for the other threads to arrive while the first one fills the table.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Written last, after the pause, so a caller let through too early would read 0 instead of
        // 42.
        entries = 42;
    }

    // Atomic because a singleton that failed to keep the threads apart would run cache() in
    // several at once, and the count must still be right to reveal it.
    std::atomic<int> calls{0};
    // A plain int, so it has to be set before any thread starts.
    int failuresBeforeSuccess = 0;
    int entries = 0;
};

}  // namespace

TEST(CacheSingleton, ThrowingCacheIsTriedAgain) {
    SmartPtr<CountingTable> table(new CountingTable());
    table->failuresBeforeSuccess = 2;
    CacheSingleton<CountingTable> singleton(table);
    EXPECT_THROW(singleton.get(), Core::Exception);
    EXPECT_THROW(singleton.get(), Core::Exception);
    // The third attempt succeeds. The next get() must return the same object without another call,
    // which keeps the count at 3.
    EXPECT_EQ(singleton.get()->entries, 42);
    EXPECT_EQ(singleton.get().get(), table.get());
    EXPECT_EQ(table->calls.load(), 3);
}

TEST(CacheSingletonConcurrency, BuildsExactlyOnceForRacingThreads) {
    SmartPtr<CountingTable> table(new CountingTable());
    CacheSingleton<CountingTable> singleton(table);
    std::atomic<int> ready{0};
    // Each thread writes only its own slot and the vectors keep their size while the threads run,
    // so no lock is needed.
    std::vector<CountingTable*> seen(8, nullptr);
    std::vector<int> entries(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes it while earlier threads are
        // still running.
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < 8) {
                std::this_thread::yield();
            }
            SmartPtr<CountingTable> got = singleton.get();
            seen[t] = got.get();
            entries[t] = got->entries;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(table->calls.load(), 1);
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(seen[t], table.get());
        EXPECT_EQ(entries[t], 42);  // no caller sees the table before it is filled
    }
}

// One thread makes call 1 and receives its exception. Another then makes call 2, which succeeds,
// and the remaining callers share that result: one failure and two calls for eight threads.
TEST(CacheSingletonConcurrency, FailureReachesOneCallerAndAnotherRetries) {
    SmartPtr<CountingTable> table(new CountingTable());
    table->failuresBeforeSuccess = 1;
    CacheSingleton<CountingTable> singleton(table);
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < 8) {
                std::this_thread::yield();
            }
            // The exception has to be caught inside the thread, since one that leaves a thread
            // function ends the whole process.
            try {
                EXPECT_EQ(singleton.get()->entries, 42);
            } catch (const Core::Exception&) {
                ++failures;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(table->calls.load(), 2);
}
