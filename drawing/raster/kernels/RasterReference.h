// The raster algorithms in their plain form, pixel by pixel through the checked accessors, as
// the reference that faster forms are tested against. BitmapConversionAlgorithms and
// ImageCache answer with these unless a faster form gives the same bytes.
#ifndef DRAWING_RASTER_KERNELS_RASTERREFERENCE_H
#define DRAWING_RASTER_KERNELS_RASTERREFERENCE_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ImageResamplingMethod.h"

#include <cstdint>

/// The Floyd-Steinberg weights, one object per diffusion run.
struct DistErr : public Core::Object {
    float behindBelow = 3.0f / 16.0f;
    float below = 5.0f / 16.0f;
    float aheadBelow = 1.0f / 16.0f;
    float ahead = 7.0f / 16.0f;
};

namespace Drawing {
namespace internal {

/// Gray of a red, green, blue triple: ((0.587 g + 0.299 r) + 0.114 b) / 255 x 255 in double,
/// truncated. The division and product are kept: they make some neutral grays one lower.
inline uint8_t grayOf(uint8_t r, uint8_t g, uint8_t b) {
    const double luminance = ((0.587 * g + 0.299 * r) + 0.114 * b) / 255.0;
    return static_cast<uint8_t>(luminance * 255.0);
}

/// The threshold luminance, ((0.587 g + 0.299 r) + 0.114 b) / 255 in double.
inline double luminanceOf(uint8_t r, uint8_t g, uint8_t b) {
    return ((0.587 * g + 0.299 * r) + 0.114 * b) / 255.0;
}

// Refusals of the raster algorithms. They are raised from BitmapConversionAlgorithms.cpp, so
// that the source name and line an error carries point into the file of that name, with a
// message "BitmapConversionAlgorithms::operation: reason".

/// `UnreacheableCodeException`: no form of `operation` for a bitmap of that type and count.
[[noreturn]] void refuseLayout(const char* operation, ColorSpaceType type, unsigned int channels);
/// `UnreacheableCodeException`: a CMYK (or other) bitmap that thresholding has no rule for.
[[noreturn]] void refuseThreshold(ColorSpaceType type, unsigned int channels);
/// `UnreacheableCodeException`: an enumeration value (`what`) the operation does not know.
[[noreturn]] void refuseValue(const char* operation, const char* what, long long value);

namespace reference {

using Core::SmartPtr;

// Exported only so that tests and benchmarks can hold the fast forms against these.
DRAWING_API SmartPtr<Bitmap> convertToRGBA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToRGB(const SmartPtr<Bitmap>& source, bool inverted);
DRAWING_API SmartPtr<Bitmap> convertToCMYK(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToCMYKA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToGrayscale(const SmartPtr<Bitmap>& source, BPPDepth depth);
DRAWING_API SmartPtr<Bitmap> convertToGrayscaleA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertMonocromeToRGBA(Bitmap* source, bool minIsWhite);
DRAWING_API SmartPtr<Bitmap> convertToMonochrome(const SmartPtr<Bitmap>& source, DitheringAlgorithm algorithm);
DRAWING_API SmartPtr<Bitmap> resample(const SmartPtr<Bitmap>& source,
                          int width,
                          int height,
                          ImageResamplingMethod method);
/// The cubic B-spline kernel shared by `resample` and the image cache.
DRAWING_API float kernelBSpline(float x);
/// The 4-byte blue, green, red, alpha bytes of `RAWImage::getBGRAImage`, pixel by pixel through
/// the typed readers; `type` and `alpha` as the image reports them.
DRAWING_API Core::ByteArray bgraImage(const Bitmap& source, ColorSpaceType type, bool alpha);
DRAWING_API Core::ByteArray resampleBGRA(
    const Core::ByteArray& data, int sourceWidth, int sourceHeight, int width, int height);

}  // namespace reference
}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RASTER_KERNELS_RASTERREFERENCE_H
