/*
 * Fixes the edge rules and arithmetic of the float rectangle, which is stored as a position plus a
 * size. Containing a point, containing a rectangle and intersecting treat the borders differently,
 * so each has its own table of touching and overlapping cases. Negative and empty sizes are kept
 * as they are and not normalised, and the intersection, union and resizing tests state the exact
 * rectangles that result. The rest covers equality, accessors that write through pointers, and
 * cloning. Many predicates return the integers 1 and 0, which the tables store as such.
 */
#include "drawing/geometry/RectF.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>

using Drawing::PointF;
using Drawing::RectF;
using Drawing::SizeF;

namespace Drawing {

// Readable failures for EXPECT_EQ on rectangles.
void PrintTo(const RectF& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

}  // namespace Drawing

TEST(RectF, ContainsPointIncludesOnlyLeftAndTopEdges) {
    struct Case {
        const char* name;
        RectF rect;
        PointF point;
        int inside;
    };
    // Left and top belong to the rectangle, right and bottom do not, so rectangles laid side by
    // side do not both claim a point on their common edge.
    const RectF square(0.0f, 0.0f, 10.0f, 10.0f);
    const Case kCases[] = {
        {"top-left corner", square, PointF(0.0f, 0.0f), 1},
        {"interior", square, PointF(9.5f, 9.5f), 1},
        {"right edge", square, PointF(10.0f, 5.0f), 0},
        {"bottom edge", square, PointF(5.0f, 10.0f), 0},
        {"bottom-right corner", square, PointF(10.0f, 10.0f), 0},
        {"left of it", square, PointF(-0.001f, 5.0f), 0},
        {"negative size holds nothing", RectF(10.0f, 10.0f, -10.0f, -10.0f), PointF(5.0f, 5.0f), 0},
        // 2^24 + 1 rounds back to 2^24 in float, so this rectangle has no interior.
        {"right edge rounded to float", RectF(16777216.0f, 0.0f, 1.0f, 1.0f),
         PointF(16777216.0f, 0.5f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.contains(c.point), c.inside);
        // The overload taking two coordinates must agree with the one taking a point.
        EXPECT_EQ(c.rect.contains(c.point.x, c.point.y), c.inside);
    }
}

TEST(RectF, ContainsRectIncludesAllEdges) {
    struct Case {
        const char* name;
        RectF inner;
        int inside;
    };
    const RectF outer(0.0f, 0.0f, 10.0f, 10.0f);
    // Here the right and bottom edges count as inside: 2 + 8 = 10 still fits. An empty rectangle
    // at (10, 10) is therefore contained, although the point (10, 10) is not.
    const Case kCases[] = {
        {"itself", RectF(0.0f, 0.0f, 10.0f, 10.0f), 1},
        {"touching right and bottom", RectF(2.0f, 2.0f, 8.0f, 8.0f), 1},
        {"past the right edge", RectF(2.0f, 2.0f, 9.0f, 8.0f), 0},
        {"past the bottom edge", RectF(2.0f, 2.0f, 8.0f, 9.0f), 0},
        {"left of the origin", RectF(-1.0f, 0.0f, 5.0f, 5.0f), 0},
        {"empty at a corner", RectF(10.0f, 10.0f, 0.0f, 0.0f), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outer.contains(c.inner), c.inside);
    }
}

TEST(RectF, IntersectsWithNeedsSharedInterior) {
    struct Case {
        const char* name;
        RectF other;
        int overlaps;
    };
    const RectF square(0.0f, 0.0f, 10.0f, 10.0f);
    // Touching along an edge or at a corner is not an overlap, in keeping with right and bottom
    // edges lying outside.
    const Case kCases[] = {
        {"shared right edge", RectF(10.0f, 0.0f, 10.0f, 10.0f), 0},
        {"shared left edge", RectF(-10.0f, 0.0f, 10.0f, 10.0f), 0},
        {"shared bottom edge", RectF(0.0f, 10.0f, 10.0f, 10.0f), 0},
        {"shared corner", RectF(10.0f, 10.0f, 5.0f, 5.0f), 0},
        {"overlap", RectF(9.0f, 9.0f, 5.0f, 5.0f), 1},
        {"inside", RectF(2.0f, 2.0f, 1.0f, 1.0f), 1},
        {"itself", square, 1},
        {"far away", RectF(20.0f, 20.0f, 5.0f, 5.0f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(square.intersectsWith(c.other), c.overlaps);
        // The relation must hold the same way with the rectangles swapped.
        EXPECT_EQ(c.other.intersectsWith(square), c.overlaps);
    }
}

TEST(RectF, IntersectAndUnionAlwaysWriteTheirResult) {
    struct Case {
        const char* name;
        RectF a;
        RectF b;
        RectF intersection;
        int intersectResult;
        RectF bounds;
        int unionResult;
    };
    // The intersection runs from the larger left to the smaller right, and its size may come out
    // negative: for the rectangles apart, 10 - 20 = -10. The union runs from the smaller left to
    // the larger right. The result is 1 only if both extents are positive, so the degenerate line
    // returns 0 from both calls even though its width is not zero.
    const Case kCases[] = {
        {"shared edge", RectF(0.0f, 0.0f, 10.0f, 10.0f), RectF(10.0f, 0.0f, 10.0f, 10.0f),
         RectF(10.0f, 0.0f, 0.0f, 10.0f), 0, RectF(0.0f, 0.0f, 20.0f, 10.0f), 1},
        {"apart", RectF(0.0f, 0.0f, 10.0f, 10.0f), RectF(20.0f, 20.0f, 5.0f, 5.0f),
         RectF(20.0f, 20.0f, -10.0f, -10.0f), 0, RectF(0.0f, 0.0f, 25.0f, 25.0f), 1},
        {"overlap", RectF(0.0f, 0.0f, 10.0f, 10.0f), RectF(5.0f, 4.0f, 10.0f, 10.0f),
         RectF(5.0f, 4.0f, 5.0f, 6.0f), 1, RectF(0.0f, 0.0f, 15.0f, 14.0f), 1},
        // An empty rectangle is not skipped: it pulls the union to the origin.
        {"empty at the origin", RectF(0.0f, 0.0f, 0.0f, 0.0f), RectF(5.0f, 5.0f, 1.0f, 1.0f),
         RectF(5.0f, 5.0f, -5.0f, -5.0f), 0, RectF(0.0f, 0.0f, 6.0f, 6.0f), 1},
        {"two empties", RectF(), RectF(), RectF(), 0, RectF(), 0},
        {"degenerate line", RectF(0.0f, 0.0f, 10.0f, 0.0f), RectF(0.0f, 0.0f, 5.0f, 0.0f),
         RectF(0.0f, 0.0f, 5.0f, 0.0f), 0, RectF(0.0f, 0.0f, 10.0f, 0.0f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Filled with a value that no case expects, so an output left unwritten is noticed even
        // when the call returns 0.
        RectF out(99.0f, 99.0f, 99.0f, 99.0f);
        EXPECT_EQ(RectF::intersect(out, c.a, c.b), c.intersectResult);
        EXPECT_EQ(out, c.intersection);
        RectF bounds(99.0f, 99.0f, 99.0f, 99.0f);
        EXPECT_EQ(RectF::Union(bounds, c.a, c.b), c.unionResult);
        EXPECT_EQ(bounds, c.bounds);

        // The output may be either input.
        RectF a = c.a;
        // All inputs must be read before the output is written. In the overlap case, storing x = 5
        // first would move the right edge of a from 10 to 15, and the width would come out as 10
        // instead of 5.
        EXPECT_EQ(RectF::intersect(a, a, c.b), c.intersectResult);
        EXPECT_EQ(a, c.intersection);
        RectF b = c.b;
        EXPECT_EQ(RectF::Union(b, c.a, b), c.unionResult);
        EXPECT_EQ(b, c.bounds);

        RectF member = c.a;
        // The member form replaces its own rectangle and must match the static form, including
        // when nothing is shared.
        EXPECT_EQ(member.intersect(c.b), c.intersectResult);
        EXPECT_EQ(member, c.intersection);
    }
}

TEST(RectF, IsEmptyAreaUnlessBothExtentsArePositive) {
    struct Case {
        const char* name;
        RectF rect;
        int empty;
    };
    // NaN is the case that decides how the check is written: it is not greater than zero, but a
    // test for width <= 0 would not catch it. The negative position in the last row shows that
    // only the extents matter.
    const Case kCases[] = {
        {"default", RectF(), 1},
        {"zero width", RectF(1.0f, 1.0f, 0.0f, 5.0f), 1},
        {"zero height", RectF(1.0f, 1.0f, 5.0f, 0.0f), 1},
        {"negative width", RectF(1.0f, 1.0f, -1.0f, 5.0f), 1},
        {"NaN width", RectF(1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 5.0f), 1},
        {"positive", RectF(-5.0f, -5.0f, 0.5f, 0.5f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.isEmptyArea(), c.empty);
    }
}

TEST(RectF, InflateDeflateAndOffsetAreNotClamped) {
    RectF r(0.0f, 0.0f, 10.0f, 10.0f);
    // Each side moves by the given amount, so the extents change by twice as much: the width goes
    // from 10 to 10 - 2 * 2 = 6 and the height to 10 - 2 * 3 = 4.
    r.deflate(2.0f, 3.0f);
    EXPECT_EQ(r, RectF(2.0f, 3.0f, 6.0f, 4.0f));
    r.inflate(PointF(1.0f, 1.0f));
    EXPECT_EQ(r, RectF(1.0f, 2.0f, 8.0f, 6.0f));
    // The width becomes 8 - 10 = -2 and the height 6 - 10 = -4. Neither stops at zero, and the
    // position still moves by the full 5.
    r.deflate(5.0f, 5.0f);
    EXPECT_EQ(r, RectF(6.0f, 7.0f, -2.0f, -4.0f));
    // A negative amount shrinks: x moves right by 1 and the width drops by 2.
    r.inflate(-1.0f, 0.0f);
    EXPECT_EQ(r, RectF(7.0f, 7.0f, -4.0f, -4.0f));
    r.offset(-7.0f, 3.0f);
    EXPECT_EQ(r, RectF(0.0f, 10.0f, -4.0f, -4.0f));
    r.offset(PointF(1.0f, 1.0f));
    EXPECT_EQ(r, RectF(1.0f, 11.0f, -4.0f, -4.0f));
}

TEST(RectF, EqualityIsExact) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RectF r(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(r == RectF(PointF(1.0f, 2.0f), SizeF(3.0f, 4.0f)));
    EXPECT_EQ(r.equals(RectF(1.0f, 2.0f, 3.0f, 4.0f)), 1);
    // The height here is the next float above 4, so a single step is enough to make rectangles
    // unequal.
    EXPECT_TRUE(r != RectF(1.0f, 2.0f, 3.0f, 4.0000005f));
    EXPECT_EQ(r.equals(RectF(1.0f, 2.0f, 3.0f, 4.0000005f)), 0);
    EXPECT_TRUE(RectF(0.0f, 0.0f, 1.0f, 1.0f) == RectF(-0.0f, -0.0f, 1.0f, 1.0f));
    const RectF withNaN(nan, 2.0f, 3.0f, 4.0f);
    // Comparing the object with itself shows that equality looks at the fields and takes no
    // shortcut for equal addresses.
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
}

TEST(RectF, AccessorsWriteThroughPointers) {
    const RectF r(1.0f, 2.0f, 3.0f, 4.5f);
    PointF location;
    SizeF size;
    RectF bounds;
    r.getLocation(&location);
    r.getSize(&size);
    r.getBounds(&bounds);
    EXPECT_EQ(location, PointF(1.0f, 2.0f));
    EXPECT_EQ(size, SizeF(3.0f, 4.5f));
    EXPECT_EQ(bounds, r);
    EXPECT_EQ(r.getLeft(), 1.0f);
    EXPECT_EQ(r.getTop(), 2.0f);
    // Right and bottom are computed from position and size: 1 + 3 = 4 and 2 + 4.5 = 6.5.
    EXPECT_EQ(r.getRight(), 4.0f);
    EXPECT_EQ(r.getBottom(), 6.5f);

    // The output pointer is required, and null is reported by an exception.
    EXPECT_THROW(r.getLocation(nullptr), Core::NullPointerException);
    EXPECT_THROW(r.getSize(nullptr), Core::NullPointerException);
    EXPECT_THROW(r.getBounds(nullptr), Core::NullPointerException);
}

TEST(RectF, CloneIsAnIndependentHeapCopy) {
    RectF r(1.0f, 2.0f, 3.0f, 4.0f);
    // The caller owns the raw pointer that clone returns, so it goes straight into a unique_ptr.
    std::unique_ptr<RectF> copy(r.clone());
    ASSERT_NE(copy.get(), &r);
    EXPECT_EQ(*copy, r);
    // Moving the original afterwards must leave the copy at (1, 2).
    r.offset(1.0f, 1.0f);
    EXPECT_EQ(*copy, RectF(1.0f, 2.0f, 3.0f, 4.0f));
}
