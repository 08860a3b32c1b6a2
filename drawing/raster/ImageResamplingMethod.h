// ImageResamplingMethod: how bitmaps are scaled to a new pixel size.
#ifndef DRAWING_IMAGERESAMPLINGMETHOD_H
#define DRAWING_IMAGERESAMPLINGMETHOD_H

#include <cstdint>

namespace Drawing {

/// The numbers are fixed: callers and stored settings use them.
enum ImageResamplingMethod : int32_t {
    /// Each target pixel copies one source pixel.
    ResamplingNearestNeighbor = 0,
    /// Each target pixel is a weighted sum of a 4 x 4 source neighbourhood, cubic B-spline
    /// weights.
    ResamplingBSpline = 1,
};

}  // namespace Drawing

#endif  // DRAWING_IMAGERESAMPLINGMETHOD_H
