#include "core/Log.h"

#include "core/Exception.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Core::Log;

// Issue 23: every reused variable-data page logged an info line on stderr by default.
TEST(Log, InformationalLinesAreDroppedUnlessAskedFor) {
    std::vector<Log::Level> seen;
    const Log::Sink previous =
        Log::setSink([&](Log::Level level, const Core::String&) { seen.push_back(level); });
    EXPECT_EQ(Log::getMinimumLevel(), Log::LevelWarning);
    Log::info("a reused layer");
    Log::warning("a typing error");
    Log::error("a failure");
    Log::setSink(previous);
    EXPECT_EQ(seen, (std::vector<Log::Level>{Log::LevelWarning, Log::LevelError}));
}

TEST(Log, LinesReachTheSinkAboveTheMinimumLevel) {
    LogCapture log;
    Log::info("one");
    Log::warning("two");
    Log::setMinimumLevel(Log::LevelWarning);
    Log::info("dropped");
    Log::warning("three");
    Log::setMinimumLevel(Log::LevelInfo);
    Log::info("four");
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"one", "four"}));
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{"two", "three"}));
}

TEST(Log, ThrowingLogsTheErrorWithItsPlace) {
    LogCapture log;
    int line = 0;
    try {
        line = __LINE__ + 1;
        CORE_THROW(Core::NotImplementedException("no hit testing"), "PathServices");
    } catch (const Core::NotImplementedException& e) {
        EXPECT_EQ(e.getLine(), line);
        EXPECT_EQ(e.getSourceName(), Core::String("PathServices"));
        const std::string expected = "no hit testing (PathServices:" + std::to_string(line) + ")";
        EXPECT_EQ(std::string(e.what()), expected);
        EXPECT_EQ(log.at(Log::LevelError), std::vector<std::string>{expected});
    }
}

TEST(Log, NumberedExceptionsCarryTheirNumber) {
    const Core::Exception e(1003);
    EXPECT_EQ(e.getMessageNumber(), 1003);
    EXPECT_EQ(e.getMessage(), Core::String::loadString(1003));
}

// Threads keep their own copy of the sink: a line written after `setSink` returns, on any
// thread, reaches the new sink, and none is lost while the sink changes under them.
TEST(LogConcurrency, EveryLineReachesTheSinkSetBeforeIt) {
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    const Core::Log::Sink previous =
        Core::Log::setSink([&](Core::Log::Level, const Core::String&) { ++first; });
    const int kThreads = 4;
    const int kLines = 2000;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            ++started;
            for (int i = 0; i < kLines; ++i) {
                Core::Log::warning("line");
            }
        });
    }
    while (started.load() < kThreads) {
        std::this_thread::yield();
    }
    Core::Log::setSink([&](Core::Log::Level, const Core::String&) { ++second; });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(first.load() + second.load(), kThreads * kLines);
    const int before = second.load();
    std::thread([] { Core::Log::warning("after"); }).join();
    EXPECT_EQ(second.load(), before + 1);
    Core::Log::setSink(previous);
}

// A sink may log, and even replace the sink, while it runs.
TEST(Log, SinkThatLogsAndReplacesTheSinkKeepsRunning) {
    LogCapture capture;
    int calls = 0;
    const Core::Log::Sink inner = Core::Log::setSink([&](Core::Log::Level, const Core::String&) {
        if (++calls == 1) {
            Core::Log::setSink(nullptr);
            Core::Log::setSink([&](Core::Log::Level, const Core::String&) { ++calls; });
            Core::Log::info("from the sink");
        }
    });
    Core::Log::info("first");
    Core::Log::info("second");
    EXPECT_EQ(calls, 3);
    Core::Log::setSink(inner);
}
