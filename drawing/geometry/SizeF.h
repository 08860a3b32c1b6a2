// SizeF: a width and a height in user-space units, single precision.
#ifndef DRAWING_SIZEF_H
#define DRAWING_SIZEF_H

#include "drawing/Export.h"

namespace Drawing {

/// A plain copyable extent. Comparisons are exact, with no tolerance.
class DRAWING_API SizeF {
public:
    float width;
    float height;

    /// (0, 0).
    SizeF() : width(0.0f), height(0.0f) {}
    SizeF(float newWidth, float newHeight) : width(newWidth), height(newHeight) {}

    /// Component-wise sum.
    SizeF operator+(const SizeF& other) const;
    /// Component-wise difference.
    SizeF operator-(const SizeF& other) const;

    /// True when both fields are exactly equal (a NaN field is never equal).
    bool operator==(const SizeF& other) const;
    /// 1 when both fields are exactly equal, else 0.
    int equals(const SizeF& other) const;

    /// 1 only when width and height are both exactly 0; (0, 5) is not empty.
    int empty() const;
};

}  // namespace Drawing

#endif  // DRAWING_SIZEF_H
