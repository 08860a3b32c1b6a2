/*
 * Checks the float point type: exact equality, arithmetic, conversion from a size and distance.
 * Equality is tested with neighbouring floats, signed zeros and NaN, and its three spellings must
 * agree. The compound assignments have a test of their own because they change the left operand
 * yet return a separate value.
 */
#include "drawing/geometry/PointF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using Drawing::PointF;
using Drawing::SizeF;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(PointF, EqualityIsExact) {
    struct Case {
        const char* name;
        PointF a;
        PointF b;
        bool equal;
    };
    const Case kCases[] = {
        {"same", PointF(1.5f, -2.0f), PointF(1.5f, -2.0f), true},
        {"last bit of x", PointF(1.0f, 2.0f), PointF(std::nextafter(1.0f, 2.0f), 2.0f), false},
        {"last bit of y", PointF(1.0f, 2.0f), PointF(1.0f, std::nextafter(2.0f, 0.0f)), false},
        {"+0 and -0", PointF(0.0f, 0.0f), PointF(-0.0f, -0.0f), true},
        {"NaN x", PointF(kNaN, 1.0f), PointF(kNaN, 1.0f), false},
        {"NaN y against number", PointF(1.0f, kNaN), PointF(1.0f, 1.0f), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The three forms are checked together so that they cannot drift apart. A NaN coordinate
        // makes points unequal, even to a point with the same fields, and equals reports its
        // answer as the integer 1 or 0.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.equals(c.b), c.equal ? 1 : 0);
    }
}

TEST(PointF, CompoundAssignmentReturnsACopy) {
    // The operands inside decltype are never evaluated; only the return type is checked, at
    // compile time.
    static_assert(std::is_same<decltype(PointF() += PointF()), PointF>::value,
                  "operator+= returns by value");
    static_assert(std::is_same<decltype(PointF() -= PointF()), PointF>::value,
                  "operator-= returns by value");

    PointF p(1.0f, 2.0f);
    EXPECT_EQ(p += PointF(1.0f, 1.0f), PointF(2.0f, 3.0f));
    // The line above already changed p, so it is reset before the next step.
    p = PointF(1.0f, 2.0f);
    // Assigning to the returned value must not reach back into the operand.
    (p += PointF(10.0f, 20.0f)) = PointF(-1.0f, -1.0f);
    // The sum (11, 22) stays in p, while the (-1, -1) went into the temporary that was returned.
    EXPECT_EQ(p, PointF(11.0f, 22.0f));

    const PointF returned = (p -= PointF(1.0f, 2.0f));
    EXPECT_EQ(p, PointF(10.0f, 20.0f));
    EXPECT_EQ(returned, p);
}

TEST(PointF, ArithmeticAndConversionFromSize) {
    EXPECT_EQ(PointF(1.0f, 2.0f) + PointF(3.0f, -5.0f), PointF(4.0f, -3.0f));
    EXPECT_EQ(PointF(1.0f, 2.0f) - PointF(3.0f, -5.0f), PointF(-2.0f, 7.0f));
    EXPECT_EQ(PointF(SizeF(7.0f, 8.0f)), PointF(7.0f, 8.0f));
    EXPECT_EQ(PointF(), PointF(0.0f, 0.0f));
}

TEST(PointF, DistIsEuclidean) {
    struct Case {
        const char* name;
        PointF a;
        PointF b;
        float distance;
    };
    // The cases are chosen so that exact comparison holds: (-1, -1) to (-6, -13) has sides 5 and
    // 12 and so gives exactly 13. The diagonal expects the square root of 2 as rounded to float.
    const Case kCases[] = {
        {"3-4-5", PointF(0.0f, 0.0f), PointF(3.0f, 4.0f), 5.0f},
        {"symmetric", PointF(3.0f, 4.0f), PointF(0.0f, 0.0f), 5.0f},
        {"negative coordinates", PointF(-1.0f, -1.0f), PointF(-6.0f, -13.0f), 13.0f},
        {"same point", PointF(2.5f, 2.5f), PointF(2.5f, 2.5f), 0.0f},
        {"diagonal", PointF(0.0f, 0.0f), PointF(1.0f, 1.0f), std::sqrt(2.0f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.dist(c.b), c.distance);
    }
}
