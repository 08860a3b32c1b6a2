#include "drawing/path/Util.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Drawing {

// The friend that Util grants to its tests: forwards to the private numeric helpers.
class UtilTestPeer {
public:
    static float min3(float a, float b, float c) { return Util::min3(a, b, c); }
    static float min4(float a, float b, float c, float d) { return Util::min4(a, b, c, d); }
    static float max3(float a, float b, float c) { return Util::max3(a, b, c); }
    static float max4(float a, float b, float c, float d) { return Util::max4(a, b, c, d); }
    static float value2(float a, float b, float c, float t) { return Util::_2value(a, b, c, t); }
    static float value3(float a, float b, float c, float d, float t) {
        return Util::_3value(a, b, c, d, t);
    }
    static std::vector<float> roots2(float a, float b, float c) {
        const Core::Vector<float> roots = Util::_2roots(a, b, c);
        return std::vector<float>(roots.begin(), roots.end());
    }
    static int intersection(
        float a, float b, float c, float d, float e, float f, float* x, float* y) {
        return Util::intersection(a, b, c, d, e, f, x, y);
    }
};

}  // namespace Drawing

using Drawing::PointF;
using Drawing::RectF;
using Drawing::Util;
using Drawing::UtilTestPeer;
using Drawing::XPointF;

namespace {

constexpr float kQuarterArcFactor = 0.5522848f;

void expectPoint(const XPointF& actual, float x, float y) {
    // Coordinates that should be 0 come out as a few 1e-7 from the sine and cosine of the
    // single-precision angles, so they get an absolute bound; the others are ulp-close.
    if (x == 0.0f) {
        EXPECT_NEAR(actual.x, 0.0f, 1e-6f);
    } else {
        EXPECT_FLOAT_EQ(actual.x, x);
    }
    if (y == 0.0f) {
        EXPECT_NEAR(actual.y, 0.0f, 1e-6f);
    } else {
        EXPECT_FLOAT_EQ(actual.y, y);
    }
}

void expectRect(const RectF& actual, float x, float y, float width, float height) {
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
    EXPECT_NEAR(actual.width, width, 1e-4f);
    EXPECT_NEAR(actual.height, height, 1e-4f);
}

}  // namespace

TEST(Util, BezierArcSplitsIntoSegmentsOfAtMostNinetyDegrees) {
    struct Case {
        const char* name;
        float extent;
        std::size_t points;
    };
    const Case kCases[] = {
        {"full turn: four quarters", 360.0f, 16},
        {"exactly 90: one segment", 90.0f, 4},
        {"100: two segments of 50", 100.0f, 8},
        {"-180: two segments of -90", -180.0f, 8},
        {"45: one segment", 45.0f, 4},
        {"270.5: four segments", 270.5f, 16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Core::Vector<XPointF> points;
        Util::bezierArc(-10, -5, 10, 5, 0, c.extent, points);
        ASSERT_EQ(points.size(), c.points);
        // Each segment starts exactly where the one before ended.
        for (std::size_t i = 4; i < points.size(); i += 4) {
            EXPECT_EQ(points[i].x, points[i - 1].x);
            EXPECT_EQ(points[i].y, points[i - 1].y);
        }
    }
}

TEST(Util, BezierArcFullTurnStartsOnTheRightAndRisesTowardsSmallerY) {
    Core::Vector<XPointF> points;
    Util::bezierArc(-10, -5, 10, 5, 0, 360, points);
    ASSERT_EQ(points.size(), 16u);
    const float k = kQuarterArcFactor;
    expectPoint(points[0], 10, 0);
    expectPoint(points[1], 10, -5 * k);
    expectPoint(points[2], 10 * k, -5);
    expectPoint(points[3], 0, -5);
    expectPoint(points[7], -10, 0);
    expectPoint(points[11], 0, 5);
    expectPoint(points[15], 10, 0);
    // The factor itself, recovered from the first control point: 4/3 (1 - cos 45) / sin 45.
    EXPECT_FLOAT_EQ(-points[1].y / 5.0f, kQuarterArcFactor);
}

TEST(Util, BezierArcNegativeExtentUsesTheMirroredControlFormulas) {
    Core::Vector<XPointF> points;
    Util::bezierArc(-10, -5, 10, 5, 0, -180, points);
    ASSERT_EQ(points.size(), 8u);
    const float k = kQuarterArcFactor;
    expectPoint(points[0], 10, 0);
    expectPoint(points[1], 10, 5 * k);
    expectPoint(points[2], 10 * k, 5);
    expectPoint(points[3], 0, 5);
    expectPoint(points[5], -10 * k, 5);
    expectPoint(points[6], -10, 5 * k);
    expectPoint(points[7], -10, 0);
}

TEST(Util, BezierArcHundredDegreesMakesTwoFiftyDegreeSegments) {
    Core::Vector<XPointF> points;
    Util::bezierArc(0, 0, 20, 10, 30, 100, points);
    ASSERT_EQ(points.size(), 8u);
    const double kPi = 3.1415927410125732;
    const auto at = [&](double degrees, float& x, float& y) {
        const float theta = static_cast<float>(degrees * kPi / 180.0);
        x = 10 + 10 * static_cast<float>(std::cos(static_cast<double>(theta)));
        y = 5 - 5 * static_cast<float>(std::sin(static_cast<double>(theta)));
    };
    float x = 0;
    float y = 0;
    at(30, x, y);
    expectPoint(points[0], x, y);
    at(80, x, y);
    expectPoint(points[3], x, y);
    at(130, x, y);
    expectPoint(points[7], x, y);
    // The first control point leaves the start along the tangent, at 4/3 tan(frag / 4) of the
    // radius: the classic factor for a 50 degree segment.
    const double k = 4.0 / 3.0 * std::tan(50.0 / 4.0 * kPi / 180.0);
    const double theta0 = 30.0 * kPi / 180.0;
    EXPECT_NEAR(points[1].x, 10 + 10 * (std::cos(theta0) - k * std::sin(theta0)), 1e-4);
    EXPECT_NEAR(points[1].y, 5 - 5 * (std::sin(theta0) + k * std::cos(theta0)), 1e-4);
}

TEST(Util, BezierArcAppendsWithoutClearing) {
    Core::Vector<XPointF> points;
    points.push_back(XPointF(PointF(99, 99)));
    Util::bezierArc(-10, -5, 10, 5, 0, 90, points);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].x, 99.0f);
    expectPoint(points[1], 10, 0);
}

// An infinite or huge extent used to overflow the int segment count (undefined behaviour)
// before anything was drawn; NaN made one segment of NaN points.
TEST(Util, BezierArcRejectsExtentsWithoutAUsableSegmentCount) {
    struct Case {
        const char* name;
        float extent;
    };
    const Case kCases[] = {
        {"NaN", std::nanf("")},
        {"+infinity", HUGE_VALF},
        {"-infinity", -HUGE_VALF},
        {"1e30", 1e30f},
        {"just past 2^20 quarter turns", 94371848.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Core::Vector<XPointF> points;
        try {
            Util::bezierArc(-10, -5, 10, 5, 0, c.extent, points);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_EQ(e.getSourceName(), Core::String("Util"));
        }
        EXPECT_EQ(points.size(), 0u);
    }
}

TEST(Util, BezierArcOfZeroExtentCollapsesOntoItsStart) {
    Core::Vector<XPointF> points;
    Util::bezierArc(-10, -5, 10, 5, 0, 0, points);
    ASSERT_EQ(points.size(), 4u);
    for (const XPointF& p : points) {
        EXPECT_EQ(p.x, 10.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(Util, LineBoundingBoxTakesEitherPointOrder) {
    expectRect(Util::getLineBoundingBox(PointF(10, 7), PointF(5, 5)), 5, 5, 5, 2);
    expectRect(Util::getLineBoundingBox(PointF(5, 7), PointF(10, 5)), 5, 5, 5, 2);
    expectRect(Util::getLineBoundingBox(PointF(-1, 3), PointF(-1, 3)), -1, 3, 0, 0);
}

TEST(Util, CurveBoundingBoxIsTight) {
    struct Case {
        const char* name;
        PointF start, end, control1, control2;
        RectF box;
    };
    const Case kCases[] = {
        // y peaks at t = 0.4226; on x the roots -0 and 1 both stay.
        {"documented curve", {0, 0}, {10, 0}, {0, 10}, {10, 5}, {0, 0, 10, 5.7735f}},
        {"controls inside the end points' box", {0, 0}, {10, 10}, {2, 3}, {8, 7}, {0, 0, 10, 10}},
        // No cubic term on y: before issue 5 the arch was measured as flat.
        {"symmetric arch", {0, 0}, {10, 0}, {0, -8}, {10, -8}, {0, -6, 10, 6}},
        // Both axes lose their cubic term (3a == 0); the linear derivative has its root at 0.5.
        // issue 5: measured as the end points only (0 to 0) before.
        {"quadratic axes", {0, 0}, {0, 0}, {1, 1}, {1, 1}, {0, 0, 0.75f, 0.75f}},
        // x is linear in t (no quadratic term either), y quadratic.
        {"linear x, quadratic y", {0, 0}, {3, 0}, {1, 1}, {2, 1}, {0, 0, 3, 0.75f}},
        {"a point", {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectRect(Util::getCurveBoundingBox(c.start, c.end, c.control1, c.control2), c.box.x,
                   c.box.y, c.box.width, c.box.height);
    }
}

TEST(Util, ConvertBezierCurveToFilletFindsTheSymmetricCorner) {
    // A rounded-rectangle corner: the start tangent is y = 0, the end tangent x = 100, and the
    // curve is symmetric, so the midpoint's tangent (slope 1) cuts both at equal distances.
    PointF corner1(-1, -1);
    PointF corner2(-1, -1);
    Util::convertBezierCurveToFillet(PointF(80, 0), PointF(90, 0), PointF(100, 10), PointF(100, 20),
                                     &corner1, &corner2);
    EXPECT_NEAR(corner1.x, 87.5f, 1e-3f);
    EXPECT_NEAR(corner1.y, 0.0f, 1e-3f);
    EXPECT_NEAR(corner2.x, 100.0f, 1e-3f);
    EXPECT_NEAR(corner2.y, 12.5f, 1e-3f);
}

TEST(Util, ConvertBezierCurveToFilletWritesOnlyOnImprovement) {
    struct Case {
        const char* name;
        PointF p0, p1, p2, p3;
        PointF corner1, corner2;
    };
    const Case kCases[] = {
        // Every tangent is parallel to both end tangents: each sample is skipped.
        {"horizontal straight curve", {0, 0}, {1, 0}, {2, 0}, {3, 0}, {-7, -7}, {-8, -8}},
        // dx is 0 everywhere, so the cut points stay p1 and p2 and the first sample wins.
        {"vertical straight curve", {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 1}, {0, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PointF corner1(-7, -7);
        PointF corner2(-8, -8);
        Util::convertBezierCurveToFillet(c.p0, c.p1, c.p2, c.p3, &corner1, &corner2);
        EXPECT_EQ(corner1, c.corner1);
        EXPECT_EQ(corner2, c.corner2);
    }
}

// The end tangent of this curve is a single point (p2 = p3), so every end cut fails and no
// sample with a slope is scored; the start cut of the last such sample is kept all the same and
// scored at the vertical tangent that follows, where the cuts are not computed again.
TEST(Util, ConvertBezierCurveToFilletKeepsTheStartCutOfASkippedSample) {
    PointF corner1(-7, -7);
    PointF corner2(-8, -8);
    Util::convertBezierCurveToFillet(PointF(-3, 5), PointF(-2, 2), PointF(-4, 5), PointF(-4, 5),
                                     &corner1, &corner2);
    EXPECT_NEAR(corner1.x, -2.72651267f, 1e-5f);  // not p1 (-2, 2)
    EXPECT_NEAR(corner1.y, 4.17953777f, 1e-5f);
    EXPECT_EQ(corner2, PointF(-4, 5));
}

TEST(Util, ConvertBezierCurveToFilletRejectsNullCorners) {
    PointF corner;
    EXPECT_THROW(Util::convertBezierCurveToFillet(PointF(0, 0), PointF(1, 0), PointF(2, 1),
                                                  PointF(2, 2), nullptr, &corner),
                 Core::NullPointerException);
    EXPECT_THROW(Util::convertBezierCurveToFillet(PointF(0, 0), PointF(1, 0), PointF(2, 1),
                                                  PointF(2, 2), &corner, nullptr),
                 Core::NullPointerException);
}

TEST(Util, QuadraticRoots) {
    struct Case {
        const char* name;
        float a, b, c;
        std::vector<float> roots;
    };
    const Case kCases[] = {
        {"two roots, (s - b) / 2a first", 1, -3, 2, {2, 1}},
        {"negative leading term keeps the formula order", -1, 3, -2, {1, 2}},
        {"double root", 1, 2, 1, {-1}},
        {"discriminant -4e-6 counts as zero", 1, 2, 1.000001f, {-1}},
        {"no real root", 1, 0, 1, {}},
        // issue 5: without the quadratic term the linear root is solved, not divided by zero.
        {"linear", 0, -6, 3, {0.5f}},
        {"constant", 0, 0, 3, {}},
        {"all zero", 0, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> roots = UtilTestPeer::roots2(c.a, c.b, c.c);
        ASSERT_EQ(roots.size(), c.roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            EXPECT_FLOAT_EQ(roots[i], c.roots[i]);
        }
    }
}

TEST(Util, IntersectionOfTwoLines) {
    float x = 0;
    float y = 0;
    EXPECT_EQ(UtilTestPeer::intersection(1, 0, -2, 0, 1, -3, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);

    // x + y = 1 and x - y = 3 meet at (2, -1).
    EXPECT_EQ(UtilTestPeer::intersection(1, 1, -1, 1, -1, -3, &x, &y), 1);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, -1.0f);

    // Parallel lines, and lines whose determinant is within the tolerance: nothing written.
    x = 42;
    y = 43;
    EXPECT_EQ(UtilTestPeer::intersection(1, 1, 0, 2, 2, 5, &x, &y), 0);
    EXPECT_EQ(UtilTestPeer::intersection(1, 0, 0, 1, 0.000009f, 5, &x, &y), 0);
    EXPECT_EQ(x, 42.0f);
    EXPECT_EQ(y, 43.0f);
}

TEST(Util, PolynomialValues) {
    EXPECT_EQ(UtilTestPeer::value2(1, 2, 3, 2), 11.0f);
    EXPECT_EQ(UtilTestPeer::value2(-3, 0, 1, 0.5f), 0.25f);
    EXPECT_EQ(UtilTestPeer::value3(1, 2, 3, 4, 2), 26.0f);
    EXPECT_EQ(UtilTestPeer::value3(15, -45, 30, 0, 0), 0.0f);
    // The sum is formed in double and rounded once: 1e8 + 1 - 1e8 stays 1.
    EXPECT_EQ(UtilTestPeer::value3(0, 1e8f, 1, -1e8f, 1), 1.0f);
}

TEST(Util, MinimaAndMaximaInAnyPosition) {
    EXPECT_EQ(UtilTestPeer::min3(1, 2, 3), 1.0f);
    EXPECT_EQ(UtilTestPeer::min3(3, 1, 2), 1.0f);
    EXPECT_EQ(UtilTestPeer::min3(2, 3, 1), 1.0f);
    EXPECT_EQ(UtilTestPeer::max3(3, 1, 2), 3.0f);
    EXPECT_EQ(UtilTestPeer::max3(1, 3, 2), 3.0f);
    EXPECT_EQ(UtilTestPeer::max3(1, 2, 3), 3.0f);
    EXPECT_EQ(UtilTestPeer::min4(4, 3, 2, -1), -1.0f);
    EXPECT_EQ(UtilTestPeer::min4(-1, 3, 2, 4), -1.0f);
    EXPECT_EQ(UtilTestPeer::max4(4, 3, 2, -1), 4.0f);
    EXPECT_EQ(UtilTestPeer::max4(-1, 3, 2, 4), 4.0f);
}
