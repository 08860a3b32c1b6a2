// RectF: an axis-aligned rectangle given by its origin and size, single precision. Nothing
// normalises it: zero or negative sizes are kept and only the operations that say so treat
// them as empty.
#ifndef DRAWING_RECTF_H
#define DRAWING_RECTF_H

#include "drawing/Export.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/SizeF.h"

namespace Drawing {

/// A plain copyable rectangle. The right edge is x + width and the bottom edge y + height,
/// each rounded to float before it is compared. Comparisons are exact; int results are 1 or 0.
class DRAWING_API RectF {
public:
    float x;
    float y;
    float width;
    float height;

    /// (0, 0, 0, 0).
    RectF() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    RectF(float newX, float newY, float newWidth, float newHeight)
        : x(newX), y(newY), width(newWidth), height(newHeight) {}
    /// Origin from `location`, extent from `size`.
    RectF(const PointF& location, const SizeF& size)
        : x(location.x), y(location.y), width(size.width), height(size.height) {}

    /// A new heap copy; the caller owns it and deletes it.
    RectF* clone() const;

    /// Writes (x, y) into `location`. Throws NullPointerException for a null pointer.
    void getLocation(PointF* location) const;
    /// Writes (width, height) into `size`. Throws NullPointerException for a null pointer.
    void getSize(SizeF* size) const;
    /// Writes this rectangle into `bounds`. Throws NullPointerException for a null pointer.
    void getBounds(RectF* bounds) const;

    float getLeft() const { return x; }
    float getTop() const { return y; }
    /// x + width, rounded to float.
    float getRight() const;
    /// y + height, rounded to float.
    float getBottom() const;

    /// 1 unless width > 0 and height > 0.
    int isEmptyArea() const;

    /// True when all four fields are exactly equal.
    bool operator==(const RectF& other) const;
    /// Negation of `operator==`.
    bool operator!=(const RectF& other) const;
    /// 1 when all four fields are exactly equal, else 0.
    int equals(const RectF& other) const;

    /// 1 when x <= px < right and y <= py < bottom: the left and top edges belong to the
    /// rectangle, the right and bottom edges do not.
    int contains(float px, float py) const;
    /// contains(point.x, point.y).
    int contains(const PointF& point) const;
    /// 1 when `rect` lies inside this rectangle, edges included (a rectangle contains itself).
    int contains(const RectF& rect) const;
    /// 1 when the interiors overlap; sharing only an edge or a corner does not count.
    int intersectsWith(const RectF& rect) const;

    /// Grows about the centre: x -= dx, y -= dy, width += 2dx, height += 2dy. Not clamped.
    void inflate(float dx, float dy);
    /// inflate(amount.x, amount.y).
    void inflate(const PointF& amount);
    /// Shrinks about the centre: the opposite of inflate. Not clamped.
    void deflate(float dx, float dy);
    /// Moves the origin by (dx, dy); the size is unchanged.
    void offset(float dx, float dy);
    /// offset(amount.x, amount.y).
    void offset(const PointF& amount);

    /// Replaces this rectangle by its intersection with `rect` (always written, possibly with a
    /// zero or negative size); 1 when the result has positive width and height.
    int intersect(const RectF& rect);
    /// Writes the intersection of `a` and `b` into `out` in every case; `out` may alias either
    /// input. 1 when `out` has positive width and height, else 0.
    static int intersect(RectF& out, const RectF& a, const RectF& b);
    /// Writes the bounding union of `a` and `b` into `out`; empty rectangles are not skipped.
    /// `out` may alias either input. 1 when `out` has positive width and height, else 0.
    static int Union(RectF& out, const RectF& a, const RectF& b);
};

}  // namespace Drawing

#endif  // DRAWING_RECTF_H
