/*
 * Checks that XPointF takes x and y from a PointF, starts at the origin, and answers false to both
 * == and <, so neither operator can find or order points.
 */
#include "drawing/geometry/XPointF.h"

#include <gtest/gtest.h>

using Drawing::PointF;
using Drawing::XPointF;

TEST(XPointF, CopiesThePointItIsBuiltFrom) {
    const XPointF p(PointF(1.5f, -2.5f));
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.5f);
    const XPointF origin;
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
}

TEST(XPointF, ComparisonsAreAlwaysFalse) {
    const XPointF a(PointF(1.0f, 2.0f));
    const XPointF b(PointF(3.0f, 4.0f));
    EXPECT_FALSE(a == a);
    EXPECT_FALSE(a == XPointF(PointF(1.0f, 2.0f)));
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
}
