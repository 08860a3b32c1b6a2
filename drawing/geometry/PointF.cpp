// PointF: exact arithmetic, comparison and distance in single precision.
#include "drawing/geometry/PointF.h"

#include <cmath>

namespace Drawing {

PointF PointF::operator+(const PointF& other) const {
    return PointF(x + other.x, y + other.y);
}

PointF PointF::operator-(const PointF& other) const {
    return PointF(x - other.x, y - other.y);
}

PointF PointF::operator+=(const PointF& other) {
    x += other.x;
    y += other.y;
    return *this;
}

PointF PointF::operator-=(const PointF& other) {
    x -= other.x;
    y -= other.y;
    return *this;
}

bool PointF::operator==(const PointF& other) const {
    return x == other.x && y == other.y;
}

bool PointF::operator!=(const PointF& other) const {
    return !(*this == other);
}

int PointF::equals(const PointF& other) const {
    return *this == other ? 1 : 0;
}

float PointF::dist(const PointF& other) const {
    const float dx = x - other.x;
    const float dy = y - other.y;
    // Kept in float variables so that every platform rounds at the same steps.
    const float squared = dx * dx + dy * dy;
    const float root = std::sqrt(squared);
    return root;
}

}  // namespace Drawing
