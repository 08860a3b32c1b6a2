// PointF: a coordinate pair in user-space units, single precision.
#ifndef DRAWING_POINTF_H
#define DRAWING_POINTF_H

#include "drawing/Export.h"
#include "drawing/geometry/SizeF.h"

namespace Drawing {

/// A plain copyable point. Comparisons are exact, with no tolerance.
class DRAWING_API PointF {
public:
    float x;
    float y;

    /// (0, 0).
    PointF() : x(0.0f), y(0.0f) {}
    PointF(float newX, float newY) : x(newX), y(newY) {}
    /// x = size.width, y = size.height.
    explicit PointF(const SizeF& size) : x(size.width), y(size.height) {}

    /// (x + other.x, y + other.y).
    PointF operator+(const PointF& other) const;
    /// (x - other.x, y - other.y).
    PointF operator-(const PointF& other) const;
    /// Adds in place; returns a copy of the updated point, not a reference to it.
    PointF operator+=(const PointF& other);
    /// Subtracts in place; returns a copy of the updated point, not a reference to it.
    PointF operator-=(const PointF& other);

    /// True when both coordinates are exactly equal (+0 equals -0; NaN equals nothing).
    bool operator==(const PointF& other) const;
    /// Negation of `operator==`.
    bool operator!=(const PointF& other) const;
    /// 1 when both coordinates are exactly equal, else 0.
    int equals(const PointF& other) const;

    /// Euclidean distance to `other`, with the sum of squares rounded to float.
    float dist(const PointF& other) const;
};

}  // namespace Drawing

#endif  // DRAWING_POINTF_H
