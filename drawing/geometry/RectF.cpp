// RectF: containment, overlap, intersection and union with exact comparisons. Derived edges
// are rounded to float before they are compared or subtracted.
#include "drawing/geometry/RectF.h"

#include "core/Exception.h"

#include <algorithm>

namespace Drawing {

namespace {

const char* const kSource = "RectF";

template <class T>
void requireTarget(const T* target) {
    if (target == nullptr) {
        CORE_THROW(Core::NullPointerException("RectF: no target to write the result into"),
                   kSource);
    }
}

int positiveArea(const RectF& rect) {
    return rect.width > 0.0f && rect.height > 0.0f ? 1 : 0;
}

}  // namespace

RectF* RectF::clone() const {
    return new RectF(*this);
}

void RectF::getLocation(PointF* location) const {
    requireTarget(location);
    location->x = x;
    location->y = y;
}

void RectF::getSize(SizeF* size) const {
    requireTarget(size);
    size->width = width;
    size->height = height;
}

void RectF::getBounds(RectF* bounds) const {
    requireTarget(bounds);
    *bounds = *this;
}

float RectF::getRight() const {
    const float right = x + width;
    return right;
}

float RectF::getBottom() const {
    const float bottom = y + height;
    return bottom;
}

int RectF::isEmptyArea() const {
    return positiveArea(*this) ? 0 : 1;
}

bool RectF::operator==(const RectF& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
}

bool RectF::operator!=(const RectF& other) const {
    return !(*this == other);
}

int RectF::equals(const RectF& other) const {
    return *this == other ? 1 : 0;
}

int RectF::contains(float px, float py) const {
    return x <= px && px < getRight() && y <= py && py < getBottom() ? 1 : 0;
}

int RectF::contains(const PointF& point) const {
    return contains(point.x, point.y);
}

int RectF::contains(const RectF& rect) const {
    return rect.x >= x && rect.getRight() <= getRight() && rect.y >= y &&
                   rect.getBottom() <= getBottom()
               ? 1
               : 0;
}

int RectF::intersectsWith(const RectF& rect) const {
    return rect.getRight() > x && rect.getBottom() > y && rect.x < getRight() &&
                   rect.y < getBottom()
               ? 1
               : 0;
}

void RectF::inflate(float dx, float dy) {
    x -= dx;
    y -= dy;
    width += 2.0f * dx;
    height += 2.0f * dy;
}

void RectF::inflate(const PointF& amount) {
    inflate(amount.x, amount.y);
}

void RectF::deflate(float dx, float dy) {
    x += dx;
    y += dy;
    width -= 2.0f * dx;
    height -= 2.0f * dy;
}

void RectF::offset(float dx, float dy) {
    x += dx;
    y += dy;
}

void RectF::offset(const PointF& amount) {
    offset(amount.x, amount.y);
}

int RectF::intersect(const RectF& rect) {
    return intersect(*this, *this, rect);
}

int RectF::intersect(RectF& out, const RectF& a, const RectF& b) {
    // Every input is read before `out` is written, since `out` may be `a` or `b`.
    const float right = std::min(a.getRight(), b.getRight());
    const float bottom = std::min(a.getBottom(), b.getBottom());
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    // `out` is written even when the rectangles are apart; callers read the negative size.
    out = RectF(left, top, right - left, bottom - top);
    return positiveArea(out);
}

int RectF::Union(RectF& out, const RectF& a, const RectF& b) {
    const float right = std::max(a.getRight(), b.getRight());
    const float bottom = std::max(a.getBottom(), b.getBottom());
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    out = RectF(left, top, right - left, bottom - top);
    return positiveArea(out);
}

}  // namespace Drawing
