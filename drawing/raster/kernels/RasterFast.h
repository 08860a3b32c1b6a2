// The raster algorithms in their fast form: the operations of RasterReference with the same
// results and the same exceptions, run over raw rows by the kernels of RasterKernels wherever
// the source's layout is one they handle, and handed to the plain form everywhere else.
#ifndef DRAWING_RASTER_KERNELS_RASTERFAST_H
#define DRAWING_RASTER_KERNELS_RASTERFAST_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ImageResamplingMethod.h"

namespace Drawing {
namespace internal {
namespace fast {

using Core::SmartPtr;

// Exported only so that tests and benchmarks can hold these against the plain forms.

DRAWING_API SmartPtr<Bitmap> convertToRGBA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToRGB(const SmartPtr<Bitmap>& source, bool inverted);
DRAWING_API SmartPtr<Bitmap> convertToCMYK(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToCMYKA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertToGrayscale(const SmartPtr<Bitmap>& source, BPPDepth depth);
DRAWING_API SmartPtr<Bitmap> convertToGrayscaleA(const SmartPtr<Bitmap>& source);
DRAWING_API SmartPtr<Bitmap> convertMonocromeToRGBA(Bitmap* source, bool minIsWhite);
DRAWING_API SmartPtr<Bitmap> convertToMonochrome(const SmartPtr<Bitmap>& source,
                                                 DitheringAlgorithm algorithm);
DRAWING_API SmartPtr<Bitmap> resample(const SmartPtr<Bitmap>& source,
                                      int width,
                                      int height,
                                      ImageResamplingMethod method);
DRAWING_API Core::ByteArray resampleBGRA(
    const Core::ByteArray& data, int sourceWidth, int sourceHeight, int width, int height);
/// The 4-byte blue, green, red, alpha form of a CMYK, RGB or GrayScale bitmap, with or without
/// alpha. False, with `out` untouched, for any other type or a buffer too short for its
/// pixels: the caller then takes the plain path, which reports the fault.
DRAWING_API bool bgraImage(const Bitmap& bitmap,
                           ColorSpaceType type,
                           bool alpha,
                           Core::ByteArray& out);

}  // namespace fast
}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RASTER_KERNELS_RASTERFAST_H
