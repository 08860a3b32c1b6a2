// Util: the curve geometry of the library as static functions: elliptical arcs as cubic
// Bézier curves, exact boxes of lines and cubic curves, and the fillet search.
#ifndef DRAWING_UTIL_H
#define DRAWING_UTIL_H

#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/RectF.h"
#include "drawing/geometry/XPointF.h"

namespace Drawing {

/// Stateless curve utilities; never instantiated. All values are single precision.
class DRAWING_API Util {
public:
    Util() = delete;

    /// Appends four points (start, first control, second control, end) per cubic segment of
    /// the arc of the ellipse inscribed in the box (x1, y1)-(x2, y2), from `startAngle` over
    /// `extent` degrees. Angles grow from the positive x axis towards smaller y. One segment
    /// per started 90 degrees; `points` is not cleared. An extent of 0 gives one segment whose
    /// four points are all the start point. An extent that is NaN or beyond +-94371840
    /// degrees (2^20 quarter turns) throws `Exception` (source "Util").
    static void bezierArc(float x1,
                          float y1,
                          float x2,
                          float y2,
                          float startAngle,
                          float extent,
                          Core::Vector<XPointF>& points);

    /// The box spanned by `p` and `q`.
    static RectF getLineBoundingBox(PointF p, PointF q);

    /// The tight box of the cubic curve from `start` through `control1` and `control2` to
    /// `end`. Note the order: both end points first, then the two control points.
    static RectF getCurveBoundingBox(PointF start, PointF end, PointF control1, PointF control2);

    /// Searches the point of the curve p0, p1, p2, p3 (standard control order) whose tangent
    /// cuts the start tangent (p0-p1) and the end tangent (p2-p3) at equal distances from it,
    /// sampling t = i / 200 for i < 200, and writes the two cut points to `corner1` and
    /// `corner2`. They are written only by a sample that improves the best score, so they may
    /// be left unchanged. Null corner pointers throw NullPointerException (source "Util").
    static void convertBezierCurveToFillet(
        PointF p0, PointF p1, PointF p2, PointF p3, PointF* corner1, PointF* corner2);

private:
    // Tests reach the numeric helpers through this peer, defined in UtilTest.cpp only.
    friend class UtilTestPeer;

    static float min3(float a, float b, float c);
    static float min4(float a, float b, float c, float d);
    static float max3(float a, float b, float c);
    static float max4(float a, float b, float c, float d);
    /// a*t^2 + b*t + c, rounded to float.
    static float _2value(float a, float b, float c, float t);
    /// a*t^3 + b*t^2 + c*t + d, rounded to float.
    static float _3value(float a, float b, float c, float d, float t);
    /// The real roots of a*t^2 + b*t + c: two roots (larger-s root first), one double root,
    /// or none. With a == 0 the root of the linear equation b*t + c, none when b == 0 too.
    static Core::Vector<float> _2roots(float a, float b, float c);
    /// Intersection of a*x + b*y + c = 0 and d*x + e*y + f = 0: 1 with `x`, `y` written, or 0
    /// (nothing written) when the lines are parallel within 0.00001.
    static int intersection(
        float a, float b, float c, float d, float e, float f, float* x, float* y);
};

}  // namespace Drawing

#endif  // DRAWING_UTIL_H
