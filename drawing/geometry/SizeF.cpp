// SizeF: exact component-wise arithmetic and comparison.
#include "drawing/geometry/SizeF.h"

namespace Drawing {

SizeF SizeF::operator+(const SizeF& other) const {
    return SizeF(width + other.width, height + other.height);
}

SizeF SizeF::operator-(const SizeF& other) const {
    return SizeF(width - other.width, height - other.height);
}

bool SizeF::operator==(const SizeF& other) const {
    return width == other.width && height == other.height;
}

int SizeF::equals(const SizeF& other) const {
    return *this == other ? 1 : 0;
}

int SizeF::empty() const {
    return width == 0.0f && height == 0.0f ? 1 : 0;
}

}  // namespace Drawing
