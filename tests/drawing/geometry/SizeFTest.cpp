/*
 * Treats SizeF as a pair of floats compared without tolerance. Its empty() and equals() answer
 * with the ints 1 and 0, operator== with a bool, and + and - work on each field separately, with
 * negative results allowed.
 */
#include "drawing/geometry/SizeF.h"

#include <gtest/gtest.h>

#include <limits>

using Drawing::SizeF;

TEST(SizeF, EmptyOnlyWhenBothFieldsAreZero) {
    struct Case {
        const char* name;
        SizeF size;
        int empty;
    };
    const Case kCases[] = {
        {"default", SizeF(), 1},
        {"zero", SizeF(0.0f, 0.0f), 1},
        {"negative zeros", SizeF(-0.0f, -0.0f), 1},
        {"zero width only", SizeF(0.0f, 5.0f), 0},
        {"zero height only", SizeF(5.0f, 0.0f), 0},
        {"negative", SizeF(-1.0f, -1.0f), 0},
        {"tiny", SizeF(std::numeric_limits<float>::denorm_min(), 0.0f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size.empty(), c.empty);
    }
}

TEST(SizeF, EqualityIsExact) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(SizeF(1.0f, 2.0f) == SizeF(1.0f, 2.0f));
    EXPECT_EQ(SizeF(1.0f, 2.0f).equals(SizeF(1.0f, 2.0f)), 1);
    // 2.0000002f rounds to the next float above 2, so one step of difference already breaks
    // equality.
    EXPECT_EQ(SizeF(1.0f, 2.0f).equals(SizeF(1.0f, 2.0000002f)), 0);
    // NaN differs from itself, so a size holding one is unequal even to an identical size.
    EXPECT_FALSE(SizeF(nan, 2.0f) == SizeF(nan, 2.0f));
    EXPECT_EQ(SizeF(nan, 2.0f).equals(SizeF(nan, 2.0f)), 0);
}

TEST(SizeF, ArithmeticIsComponentWise) {
    EXPECT_EQ(SizeF(1.0f, 2.0f) + SizeF(3.0f, 4.0f), SizeF(4.0f, 6.0f));
    EXPECT_EQ(SizeF(1.0f, 2.0f) - SizeF(3.0f, 5.0f), SizeF(-2.0f, -3.0f));
}
