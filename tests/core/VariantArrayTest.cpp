/*
 * Checks that a list of mixed values can be streamed into a formatter in one step and gives the
 * same text as its values streamed singly.
 */
#include "core/VariantArray.h"

#include "core/StringFormatStream.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <cstdint>

using Core::String;
using Core::StringFormatStream;
using Core::VariantArray;

TEST(VariantArray, StreamsItsValuesAsIfOneByOne) {
    VariantArray values;
    values << 7 << 255u << -3LL << 0.1f << 0.1 << String("text") << "utf8";
    EXPECT_EQ(values.size(), 7u);

    const char* const kFormat = "{0}|{1:X}|{2}|{3}|{4}|{5}|{6}";
    StringFormatStream one(kFormat);
    one << 7 << 255u << -3LL << 0.1f << 0.1 << String("text") << "utf8";
    StringFormatStream together(kFormat);
    together << values;
    EXPECT_EQ(together.getString(), one.getString());
    // A float keeps its own shortest text; it is not widened to a double's.
    EXPECT_EQ(together.getString(), String("7|FF|-3|0.1|0.1|text|utf8"));
}

TEST(VariantArray, MixesWithSingleArgumentsInOrder) {
    VariantArray middle;
    middle << 2 << 3;
    StringFormatStream s("{0}{1}{2}{3}");
    // The array takes argument positions 1 and 2, so the 4 that follows lands in {3}.
    s << 1 << middle << 4;
    EXPECT_EQ(s.getString(), String("1234"));

    StringFormatStream empty("[{0}]");
    // An empty array adds no argument, so {0} has nothing to print.
    empty << VariantArray();
    EXPECT_EQ(empty.getString(), String("[]"));
}
