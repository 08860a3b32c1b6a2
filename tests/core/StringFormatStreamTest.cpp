/*
 * Checks a formatter that takes a pattern with numbered placeholders, receives its arguments
 * through << and gives the text in getString(). The first argument fills {0}, the next {1}, and
 * ":X" asks for hexadecimal. Most number tests go through format1, which passes one value in its
 * own type; the later tests cover repeated, missing and malformed placeholders.
 */
#include "core/StringFormatStream.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using Core::String;
using Core::StringFormatStream;

namespace {

// T is kept as it is because the type decides the text: 0.1f gives "0.1", but the same value as a
// double gives "0.10000000149011612".
template <class T>
std::string format1(const char* pattern, T value) {
    StringFormatStream s(pattern);
    s << value;
    return s.getString().toUTF8();
}

}  // namespace

TEST(StringFormatStream, FloatsPrintTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    const Case kCases[] = {
        {1.0f, "1"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {-2.25f, "-2.25"},
        {1.0f / 3.0f, "0.33333334"},  // float precision, not the double's 0.3333333432674408
        {1e-7f, "1e-07"},
        {16777216.0f, "16777216"},
        {1e20f, "1e+20"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {0.0f, "0"},
        {255.0f, "255"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = format1("{0}", c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.value);
    }
}

TEST(StringFormatStream, DoublesPrintTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case kCases[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-0.75, "-0.75"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {1e-7, "1e-07"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = format1("{0}", c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
    }
}

TEST(StringFormatStream, NumbersIgnoreTheProcessLocale) {
    ForeignLocale foreign;
    StringFormatStream s("{0} {1} {2} {3:X}");
    s << 0.5f << 1234.5 << 1234567 << 255;
    EXPECT_EQ(s.getString(), String("0.5 1234.5 1234567 FF"));
}

TEST(StringFormatStream, HexIsUpperCaseWithoutLeadingZeros) {
    struct Case {
        unsigned long long value;
        const char* text;
    };
    const Case kCases[] = {
        {0, "0"},        {10, "A"},
        {255, "FF"},     {0xABCDEF, "ABCDEF"},
        {0x0100, "100"}, {std::numeric_limits<unsigned long long>::max(), "FFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format1("{0:X}", c.value), c.text);
        // Values that fit an int must print alike in both types; this leaves out only the 64-bit
        // maximum.
        if (c.value <= 0x7FFFFFFF) {
            EXPECT_EQ(format1("{0:X}", static_cast<int>(c.value)), c.text);
        }
    }
    // Digest bytes arrive as uint8_t and must print as numbers, not characters.
    EXPECT_EQ(format1("{0:X}", std::uint8_t{0x0A}), "A");
    EXPECT_EQ(format1("{0}", std::uint8_t{200}), "200");
}

TEST(StringFormatStream, IntegersPrintInDecimalAtTheirLimits) {
    EXPECT_EQ(format1("{0}", std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(format1("{0}", std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(format1("{0}", std::numeric_limits<unsigned long long>::max()),
              "18446744073709551615");
    // Negative hex is a minus sign and the magnitude, here 2 to the power 63, which does not fit a
    // signed 64-bit integer.
    EXPECT_EQ(format1("{0:X}", std::numeric_limits<long long>::min()), "-8000000000000000");
}

TEST(StringFormatStream, ArgumentsGoToTheirNumberedPlaceholders) {
    // An argument may be used out of order and more than once: 26 appears as 26 for {0} and as 1A
    // for {0:X}.
    StringFormatStream s("{1}-{0}-{1}|{0:X}");
    s << 26 << String("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.getString(), String("\xC3\xA9t\xC3\xA9-26-\xC3\xA9t\xC3\xA9|1A"));

    StringFormatStream keyed("{0}{1}{2}{3}");
    keyed << "Arial" << 1 << 0 << 12.5f;
    EXPECT_EQ(keyed.getString(), String("Arial1012.5"));
}

TEST(StringFormatStream, MissingArgumentsPrintNothing) {
    StringFormatStream s("a{0}b{1}c{7:X}d");
    s << 5;
    // Only argument 0 exists, so {1} and {7:X} vanish while the text around them stays.
    EXPECT_EQ(s.getString(), String("a5bcd"));
    EXPECT_EQ(StringFormatStream("{0}").getString(), String());
}

TEST(StringFormatStream, MalformedPlaceholdersAreCopied) {
    const char* const kFormats[] = {
        "{", "}", "{}", "{x}", "{0", "{0:x}", "{0:Y}", "{-1}", "{ 0}", "{0 }", "{:X}", "x{0:X",
    };
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        StringFormatStream s(format);
        // An argument is supplied so that a pattern wrongly taken as {0} would show a 1.
        s << 1;
        EXPECT_EQ(s.getString(), String(format));
    }
    // Doubled braces are no escape: the outer pair is copied and the inner {0} is filled.
    StringFormatStream nested("{{0}}");
    nested << 7;
    EXPECT_EQ(nested.getString(), String("{7}"));
    // The index is too large for 64 bits and must not wrap round to a valid one, so the text is
    // copied.
    StringFormatStream huge("{99999999999999999999}");
    huge << 7;
    EXPECT_EQ(huge.getString(), String("{99999999999999999999}"));
}
