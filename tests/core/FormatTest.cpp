/*
 * Checks that parsing a number accepts the text only as a whole and reports failure through its
 * return value. Each table row gives the text, the verdict and the value, and the output variable
 * starts with a marker to show whether a failed parse touched it. The last test repeats a few
 * cases while a foreign locale is held.
 */
#include "core/Format.h"

#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Core::Format;
using Core::String;

TEST(Format, ParseIntAcceptsOnlyAWholeNumber) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Spaces, tabs and line ends around the number are ignored, but not between digits. One sign
    // is allowed and needs a digit right after it. The limits of int are accepted, and one step
    // beyond either is refused instead of wrapping or being clamped.
    const Case kCases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"+5", true, 5},
        {" 12 ", true, 12},
        {"\t-3\r\n", true, -3},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"", false, 0},
        {"   ", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"1.5", false, 0},
        {"1 2", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-5", false, 0},
        {"-+5", false, 0},
        {"++5", false, 0},
        {"0x10", false, 0},
        {"\xEF\xBC\x95", false, 0},  // full-width digit five
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // No accepted row has the value -99, so finding it afterwards proves that a failed parse
        // left the caller's variable alone.
        int value = -99;
        EXPECT_EQ(Format::parseInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99);
    }
}

TEST(Format, ParseFloatAcceptsOnlyAWholeNumber) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // "1e39" exceeds the largest float, about 3.4e38, and is refused although "inf" in words is
    // accepted: overflow must not quietly become infinity. Hexadecimal floats and a decimal comma
    // are refused too.
    const Case kCases[] = {
        {"1", true, 1.0f},
        {"-2.5", true, -2.5f},
        {"+5", true, 5.0f},
        {" 0.1 ", true, 0.1f},
        {"1e3", true, 1000.0f},
        {"-1.5E-2", true, -0.015f},
        {".5", true, 0.5f},
        {"inf", true, std::numeric_limits<float>::infinity()},
        {"-inf", true, -std::numeric_limits<float>::infinity()},
        {"", false, 0},
        {"12abc", false, 0},
        {"1,5", false, 0},
        {"1.5.", false, 0},
        {"e3", false, 0},
        {"1e39", false, 0},
        {"+-1", false, 0},
        {"0x1p3", false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        float value = -99.0f;
        EXPECT_EQ(Format::parseFloat(c.text, value), c.ok);
        // Exact comparison works because parser and compiler both round to the nearest float, so "
        // 0.1 " must equal 0.1f to the last bit.
        EXPECT_EQ(value, c.ok ? c.value : -99.0f);
    }
    float value = 0;
    // NaN is tested apart from the table because it is not equal even to itself.
    EXPECT_TRUE(Format::parseFloat("nan", value));
    EXPECT_TRUE(std::isnan(value));
}

TEST(Format, ParsingIgnoresTheProcessLocale) {
    // Has to stay alive until the end of the test so that the parses below run under it. With a
    // decimal comma in force, strtof would stop at the point in "1.5" and read on past the comma
    // in "1,5".
    ForeignLocale foreign;
    float f = 0;
    EXPECT_TRUE(Format::parseFloat("1.5", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(Format::parseFloat("1,5", f));
    int i = 0;
    // Some locales group thousands with a point, but here it must not count as part of an integer.
    EXPECT_FALSE(Format::parseInt("1.000", i));
    EXPECT_TRUE(Format::parseInt("1000", i));
    EXPECT_EQ(i, 1000);
}
