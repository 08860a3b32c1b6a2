// XPointF: the point element of the arc approximations that the curve utilities fill.
#ifndef DRAWING_XPOINTF_H
#define DRAWING_XPOINTF_H

#include "drawing/geometry/PointF.h"

namespace Drawing {

/// The same two coordinates as PointF. Its comparisons exist only so that containers that
/// require them compile: both always answer false.
struct XPointF {
    float x;
    float y;

    /// (0, 0).
    XPointF() : x(0.0f), y(0.0f) {}
    /// Copies the two coordinates of `point`.
    explicit XPointF(const PointF& point) : x(point.x), y(point.y) {}

    /// Always false, even for the same object.
    bool operator==(const XPointF& /*other*/) const { return false; }
    /// Always false: the points have no order.
    bool operator<(const XPointF& /*other*/) const { return false; }
};

}  // namespace Drawing

#endif  // DRAWING_XPOINTF_H
