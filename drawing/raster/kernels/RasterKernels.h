// The raster algorithms' inner loops over raw bytes: rows of pixel-format conversions, dithering
// and resampling, each with a portable form and, where the processor has it, an AVX2 form. Both
// give exactly the bytes of the plain forms in RasterReference: the same float and double
// operations in the same order, only without per-pixel checks, calls and lookups.
#ifndef DRAWING_RASTER_KERNELS_RASTERKERNELS_H
#define DRAWING_RASTER_KERNELS_RASTERKERNELS_H

#include "drawing/Export.h"

#include <cstddef>
#include <cstdint>

namespace Drawing {
namespace internal {
namespace kernels {

// Exported only so that tests and benchmarks can reach both forms of every kernel.

/// True when the AVX2 forms run: the processor has AVX2 and `setAVX2Enabled(false)` was not
/// called.
DRAWING_API bool useAVX2();
/// Turns the AVX2 forms off or back on, so that tests can compare both forms with the plain one.
DRAWING_API void setAVX2Enabled(bool enabled);

// Resampling
// ==========

/// B-spline scaling of `sourceWidth` x `sourceHeight` pixels of `channels` (1 to 5) bytes,
/// rows without padding, into `width` x `height` pixels at `target`. Every size must be positive.
DRAWING_API void resampleBSpline(const uint8_t* source,
                                 int sourceWidth,
                                 int sourceHeight,
                                 unsigned int channels,
                                 uint8_t* target,
                                 int width,
                                 int height);
/// Nearest-neighbour scaling, the same layout rules; every size positive. False, with nothing
/// written, when a rounded source position would fall past the source.
DRAWING_API bool resampleNearest(const uint8_t* source,
                                 int sourceWidth,
                                 int sourceHeight,
                                 unsigned int channels,
                                 uint8_t* target,
                                 int width,
                                 int height);

// Colour rows
// ===========
// Each converts `count` pixels. `sourceStep` and `targetStep` are the bytes from one pixel to
// the next.

/// `Color::CMYKtoRGB` of bytes 0 to 3 of each source pixel (each first turned into 255 minus
/// itself when `inverted`), written red, green, blue at `target`, or blue, green, red when `bgr`;
/// `opaque` also writes 255 into byte 3 of each target pixel.
DRAWING_API void cmykToRGB(const uint8_t* source,
                           unsigned int sourceStep,
                           bool inverted,
                           uint8_t* target,
                           unsigned int targetStep,
                           bool bgr,
                           bool opaque,
                           std::size_t count);
/// `Color::RGBtoCMYK` of bytes 0, 1, 2 of each source pixel, each fraction times 255 and
/// truncated, written cyan, magenta, yellow, black.
DRAWING_API void rgbToCMYK(const uint8_t* source,
                           unsigned int sourceStep,
                           uint8_t* target,
                           unsigned int targetStep,
                           std::size_t count);
/// The gray byte of bytes 0, 1, 2 of each source pixel taken as red, green, blue.
DRAWING_API void grayOfRGB(const uint8_t* source,
                           unsigned int sourceStep,
                           uint8_t* target,
                           unsigned int targetStep,
                           std::size_t count);
/// Copies `channels` bytes of each pixel, from `sourceOffset` on, to `targetOffset` on.
DRAWING_API void copyChannels(const uint8_t* source,
                              unsigned int sourceStep,
                              unsigned int sourceOffset,
                              uint8_t* target,
                              unsigned int targetStep,
                              unsigned int targetOffset,
                              unsigned int channels,
                              std::size_t count);
/// Writes `value` into byte `offset` of each target pixel.
DRAWING_API void fillChannel(uint8_t* target,
                             unsigned int targetStep,
                             unsigned int offset,
                             uint8_t value,
                             std::size_t count);
/// Blue, green, red, 255 from 3-byte red, green, blue pixels.
DRAWING_API void rgbToBGRA(const uint8_t* source, uint8_t* target, std::size_t count);
/// Blue, green, red, alpha from 4-byte red, green, blue, alpha pixels.
DRAWING_API void rgbaToBGRA(const uint8_t* source, uint8_t* target, std::size_t count);
/// g, g, g, 255 from gray bytes, `sourceStep` apart; alpha from the byte after the gray when
/// `withAlpha`.
DRAWING_API void grayToBGRA(const uint8_t* source,
                            unsigned int sourceStep,
                            bool withAlpha,
                            uint8_t* target,
                            std::size_t count);
/// g, g, g from gray bytes.
DRAWING_API void grayToRGB(const uint8_t* source, uint8_t* target, std::size_t count);
/// g, 255 from gray bytes.
DRAWING_API void grayToGrayAlpha(const uint8_t* source, uint8_t* target, std::size_t count);
/// Bytes 1, 2, 3 of each 4-byte pixel, packed 3 bytes a pixel.
DRAWING_API void lastThreeOfFour(const uint8_t* source, uint8_t* target, std::size_t count);

// Dithering
// =========

/// Sets the bit of each pixel of one monochrome row whose gray byte is below 127; `row` starts
/// zeroed.
DRAWING_API void thresholdGrayRow(const uint8_t* source,
                                  unsigned int sourceStep,
                                  uint8_t* row,
                                  int width);
/// Sets the bit of each pixel whose luminance, from bytes `offset` to `offset` + 2 of each
/// `sourceStep`-byte pixel, is below one half (`light` false), or at least one half (`light`
/// true); `row` starts zeroed.
DRAWING_API void thresholdRGBRow(const uint8_t* source,
                                 unsigned int sourceStep,
                                 unsigned int offset,
                                 bool light,
                                 uint8_t* row,
                                 int width);
/// Floyd-Steinberg over `gray` (width x height bytes, changed in place), setting the bits of
/// `target` (monochrome rows, zeroed) for dark pixels.
DRAWING_API void floydSteinberg(
    uint8_t* gray, int width, int height, uint8_t* target, std::size_t rowBytes);

}  // namespace kernels
}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RASTER_KERNELS_RASTERKERNELS_H
