// Byte counts of bitmap buffers, checked: negative sizes and counts past what a buffer index can
// address are refused before anything is allocated.
#ifndef DRAWING_RASTER_KERNELS_BITMAPBYTES_H
#define DRAWING_RASTER_KERNELS_BITMAPBYTES_H

#include "drawing/color/ColorSpace.h"

#include <cstddef>

namespace Drawing {
namespace internal {

/// `channels` x `width` x `height`. Throws `Exception` ("BitmapBuffer") for a negative value or
/// a count above 4 GiB - 1, the range of the buffer's 32-bit indices.
std::size_t channelByteCount(int width, int height, int channels);
/// ceil(`width` x 0.125) x `height`, the product rounded to float before the ceiling. Throws
/// `Exception` ("BitmapBuffer") for a negative size, a count above 4 GiB - 1, or a width so large
/// that the float rounding would give fewer row bytes than the row needs.
std::size_t monochromeByteCount(int width, int height);

/// Checks, before anything changes, the byte count that a buffer sized for `cs` would take:
/// throws as above for CMYK, RGB, GrayScale and Monochrome spaces; for a null space or another
/// type it checks only that no value is negative.
void checkLayout(int width, int height, int channels, const ColorSpace* cs);

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RASTER_KERNELS_BITMAPBYTES_H
