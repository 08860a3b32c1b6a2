// BitmapConversionAlgorithms: the public entry points of the raster algorithms.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "core/Exception.h"
#include "core/String.h"
#include "core/StringFormatStream.h"
#include "drawing/color/internal/ColorSpaceTypeName.h"
#include "drawing/raster/kernels/RasterFast.h"
#include "drawing/raster/kernels/RasterReference.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace internal {

namespace {

// Each public raster operation is passed with its arguments unchanged to the function of the same
// name in `internal::fast`, and the pointer that comes back is returned as it is. Argument checks
// and pixel work therefore belong to the kernels, not to this layer. The `refuse` helpers build
// the messages for layouts, thresholds and values that have no implementation, and throw with this
// string as the source name. They sit outside the anonymous namespace, so other sources can link
// to them.
const char* const kSource = "BitmapConversionAlgorithms";

}  // namespace

// The operation name fills the first placeholder, so callers pass the bare method name: "resample"
// with 3 channels gives "BitmapConversionAlgorithms::resample: no form for a ... bitmap of 3
// channel(s)".
void refuseLayout(const char* operation, ColorSpaceType type, unsigned int channels) {
    CORE_THROW(Core::UnreacheableCodeException(
                   (Core::StringFormatStream(
                        "BitmapConversionAlgorithms::{0}: no form for a {1} bitmap of {2} "
                        "channel(s)")
                    << operation << colorSpaceTypeName(type) << channels)
                       .getString()),
               kSource);
}

// Both paths end in a throw. CMYK gets its own text because the caller has a way out there, while
// other types fall through to the general layout message.
void refuseThreshold(ColorSpaceType type, unsigned int channels) {
    if (type == ColorSpaceTypeCMYK) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "BitmapConversionAlgorithms::convertToMonochrome: CMYK bitmaps cannot be "
                       "thresholded; use Floyd-Steinberg or convert first"),
                   kSource);
    }
    refuseLayout("convertToMonochrome", type, channels);
}

// `value` is wide enough for the 32-bit enums to print as plain numbers: "resample", "method" and
// 9 end the message with "resample: unknown method 9".
void refuseValue(const char* operation, const char* what, long long value) {
    CORE_THROW(Core::UnreacheableCodeException(
                   (Core::StringFormatStream("BitmapConversionAlgorithms::{0}: unknown {1} {2}")
                    << operation << what << value)
                       .getString()),
               kSource);
}

}  // namespace internal

// A source already in the target layout comes back itself, so writing into the result then changes
// the source too.
SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToRGBA(const SmartPtr<Bitmap>& source) {
    return internal::fast::convertToRGBA(source);
}

// Red comes first in this result but blue comes first in that of `convertToRGBA`, so code that
// reads one layout cannot be pointed at the other by adding an alpha byte.
SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToRGB(const SmartPtr<Bitmap>& source,
                                                          bool inverted) {
    return internal::fast::convertToRGB(source, inverted);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToCMYK(const SmartPtr<Bitmap>& source) {
    return internal::fast::convertToCMYK(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToCMYKA(const SmartPtr<Bitmap>& source) {
    return internal::fast::convertToCMYKA(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToGrayscale(const SmartPtr<Bitmap>& source,
                                                                BPPDepth depth) {
    return internal::fast::convertToGrayscale(source, depth);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToGrayscaleA(const SmartPtr<Bitmap>& source) {
    return internal::fast::convertToGrayscaleA(source);
}

// With `minIsWhite` true a clear bit becomes 255 and a set bit 0; with false the two swap.
SmartPtr<Bitmap> BitmapConversionAlgorithms::convertMonocromeToRGBA(Bitmap* source,
                                                                    bool minIsWhite) {
    return internal::fast::convertMonocromeToRGBA(source, minIsWhite);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToMonochrome(const SmartPtr<Bitmap>& source,
                                                                 DitheringAlgorithm algorithm) {
    return internal::fast::convertToMonochrome(source, algorithm);
}

// A width or height of 0 gives an empty pointer rather than an exception, so callers must test the
// result before using it.
SmartPtr<Bitmap> BitmapConversionAlgorithms::resample(const SmartPtr<Bitmap>& source,
                                                      int width,
                                                      int height,
                                                      ImageResamplingMethod method) {
    return internal::fast::resample(source, width, height, method);
}

}  // namespace Drawing
