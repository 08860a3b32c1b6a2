// Tests of the demo's progress report: one line rewritten in place on a terminal, a line every
// 100 pages in a log, a line a page when asked.
#include "../../examples/demo/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs `pages` pages, one every `step` seconds, and returns what the report wrote.
std::string report(int pages, double step, bool terminal, bool verbose) {
    std::FILE* file = std::tmpfile();
    Demo::Progress progress(file, pages, terminal, verbose);
    for (int page = 1; page <= pages; ++page) {
        progress.pageDone(page, page * step);
    }
    progress.finish();
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(&text[0], 1, text.size(), file));
    std::fclose(file);
    return text;
}

int count(const std::string& text, char c) {
    int n = 0;
    for (char x : text) {
        n += x == c;
    }
    return n;
}

TEST(DemoProgress, DescribesPagesRateAndTimeLeft) {
    EXPECT_EQ(Demo::Progress::describe(120, 1000, 4), "120/1000 pages, 30.0 pages/s, 30 s left");
    EXPECT_EQ(Demo::Progress::describe(10, 100000, 1),
              "10/100000 pages, 10.0 pages/s, 2:47 h left");
    EXPECT_EQ(Demo::Progress::describe(1000, 1000, 10), "1000/1000 pages, 100.0 pages/s");
    EXPECT_EQ(Demo::Progress::describe(1, 5, 0), "1/5 pages, 0.0 pages/s");
}

TEST(DemoProgress, TerminalGetsOneLineRewrittenAtMostTenTimesASecond) {
    // 1,000 pages in 10 seconds: about 100 updates, one line in the end.
    const std::string text = report(1000, 0.01, true, false);
    EXPECT_EQ(count(text, '\n'), 1);
    EXPECT_GE(count(text, '\r'), 90);
    EXPECT_LE(count(text, '\r'), 102);
    EXPECT_NE(text.find("1000/1000 pages, 100.0 pages/s"), std::string::npos);
}

TEST(DemoProgress, LogGetsALineEveryHundredPagesAndTheLast) {
    const std::string text = report(250, 0.01, false, false);
    EXPECT_EQ(count(text, '\r'), 0);
    EXPECT_EQ(count(text, '\n'), 3);
    EXPECT_EQ(text.rfind("100/250 pages", 0), 0u);
    EXPECT_NE(text.find("\n250/250 pages"), std::string::npos);
    EXPECT_EQ(count(report(7, 0.01, true, true), '\n'), 7);
    EXPECT_EQ(count(report(7, 0.01, false, true), '\n'), 7);
}

}  // namespace
