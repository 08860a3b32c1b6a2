// Size: the pixel size of bitmaps and images, two 32-bit integers.
#ifndef DRAWING_SIZE_H
#define DRAWING_SIZE_H

#include <cstdint>

namespace Drawing {

/// A plain copyable pixel extent; (0, 0) by default.
struct Size {
    int32_t width = 0;
    int32_t height = 0;

    Size() = default;
    Size(int32_t newWidth, int32_t newHeight) : width(newWidth), height(newHeight) {}
};

}  // namespace Drawing

#endif  // DRAWING_SIZE_H
