// BitmapConversionAlgorithms: conversions of bitmaps between pixel formats, dithering to one bit
// per pixel and resampling. Every operation returns its argument or a new bitmap.
#ifndef DRAWING_BITMAPCONVERSIONALGORITHMS_H
#define DRAWING_BITMAPCONVERSIONALGORITHMS_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/ImageResamplingMethod.h"

#include <cstdint>

namespace Drawing {

/// Depth of the gray conversion. The numbers are fixed.
enum BPPDepth : int32_t {
    /// GrayScale, channel count 1, two 4-bit pixels a byte in rows of ceil(width / 2) bytes;
    /// the buffer keeps width x height bytes, the rest zero.
    BPPDepth4 = 0,
    /// GrayScale, one byte a pixel.
    BPPDepth8 = 1,
    /// RGB, each pixel gray, gray, gray.
    BPPDepth24 = 2,
};

/// Reduction to one bit per pixel. The numbers are fixed.
enum DitheringAlgorithm : int32_t {
    /// Each pixel against a fixed threshold.
    DitheringThreshold = 0,
    /// Floyd-Steinberg error diffusion over serpentine rows.
    DitheringFloydSteinberg = 1,
};

/// Stateless. A null source throws `NullPointerException`; a colour-space type or channel count
/// that an operation does not handle throws `UnreacheableCodeException`
/// ("BitmapConversionAlgorithms"), and one that a pixel reader does not accept
/// `IndexOutOfBoundsException` ("Bitmap"). New bitmaps take the shared colour space of their
/// type. Gray is ((0.587 G + 0.299 R) + 0.114 B) / 255 x 255, truncated.
class DRAWING_API BitmapConversionAlgorithms {
public:
    BitmapConversionAlgorithms() = delete;

    /// RGB, 4 channels red, green, blue, alpha, the layout of every 4-channel RGB bitmap;
    /// alpha is kept from 5-channel CMYK, 2-channel gray and 2-channel indexed sources and 255
    /// otherwise. A 4-channel RGB source comes back itself; monochrome goes through
    /// `convertMonocromeToRGBA(source, true)`.
    static Core::SmartPtr<Bitmap> convertToRGBA(const Core::SmartPtr<Bitmap>& source);
    /// RGB, 3 channels red, green, blue. `inverted` turns every CMYK byte x into 255 - x first.
    /// A 3-channel RGB source comes back itself; a set monochrome bit is white.
    static Core::SmartPtr<Bitmap> convertToRGB(const Core::SmartPtr<Bitmap>& source, bool inverted);
    /// CMYK, 4 channels. A 4-channel CMYK source comes back itself.
    static Core::SmartPtr<Bitmap> convertToCMYK(const Core::SmartPtr<Bitmap>& source);
    /// CMYK, 5 channels, alpha kept or 255. A CMYK source of any count but 4 comes back itself.
    static Core::SmartPtr<Bitmap> convertToCMYKA(const Core::SmartPtr<Bitmap>& source);
    /// Gray at the given depth; a GrayScale source at `BPPDepth8` comes back itself.
    static Core::SmartPtr<Bitmap> convertToGrayscale(const Core::SmartPtr<Bitmap>& source,
                                                     BPPDepth depth);
    /// GrayScale, 2 channels, alpha kept or 255. A 2-channel gray source comes back itself.
    static Core::SmartPtr<Bitmap> convertToGrayscaleA(const Core::SmartPtr<Bitmap>& source);
    /// RGB, 4 channels v, v, v, 255 from a 1-channel monochrome bitmap: v is 255 when the bit
    /// differs from `minIsWhite`, else 0.
    static Core::SmartPtr<Bitmap> convertMonocromeToRGBA(Bitmap* source, bool minIsWhite);
    /// Monochrome, channel count 1, a set bit for a dark pixel (for 4-channel RGB sources under
    /// the threshold, a light one). A monochrome source under the threshold comes back itself.
    static Core::SmartPtr<Bitmap> convertToMonochrome(const Core::SmartPtr<Bitmap>& source,
                                                      DitheringAlgorithm algorithm);
    /// The source scaled to `width` x `height`: an empty pointer when either is 0, the source
    /// itself at its own size. CMYK with 4 or 5 channels, RGB with 3 or 4 and GrayScale with 1 or
    /// 2 are handled; others throw `UnreacheableCodeException`. Negative sizes throw `Exception`.
    static Core::SmartPtr<Bitmap> resample(const Core::SmartPtr<Bitmap>& source,
                                           int width,
                                           int height,
                                           ImageResamplingMethod method);
};

}  // namespace Drawing

#endif  // DRAWING_BITMAPCONVERSIONALGORITHMS_H
