#include "core/Log.h"

#include "core/Exception.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using Core::Log;

TEST(Log, LinesReachTheSinkAboveTheMinimumLevel) {
    LogCapture log;
    Log::info("one");
    Log::warning("two");
    Log::setMinimumLevel(Log::LevelWarning);
    Log::info("dropped");
    Log::warning("three");
    Log::setMinimumLevel(Log::LevelInfo);
    EXPECT_EQ(log.infos(), std::vector<std::string>{"one"});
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
