// BitmapConversionAlgorithms: the public entry points of the raster algorithms.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "drawing/internal/RasterReference.h"

namespace Drawing {

using Core::SmartPtr;

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToRGBA(const SmartPtr<Bitmap>& source) {
    return internal::reference::convertToRGBA(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToRGB(const SmartPtr<Bitmap>& source,
                                                          bool inverted) {
    return internal::reference::convertToRGB(source, inverted);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToCMYK(const SmartPtr<Bitmap>& source) {
    return internal::reference::convertToCMYK(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToCMYKA(const SmartPtr<Bitmap>& source) {
    return internal::reference::convertToCMYKA(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToGrayscale(const SmartPtr<Bitmap>& source,
                                                                BPPDepth depth) {
    return internal::reference::convertToGrayscale(source, depth);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToGrayscaleA(const SmartPtr<Bitmap>& source) {
    return internal::reference::convertToGrayscaleA(source);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertMonocromeToRGBA(Bitmap* source,
                                                                    bool minIsWhite) {
    return internal::reference::convertMonocromeToRGBA(source, minIsWhite);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToMonochrome(const SmartPtr<Bitmap>& source,
                                                                 DitheringAlgorithm algorithm) {
    return internal::reference::convertToMonochrome(source, algorithm);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::resample(const SmartPtr<Bitmap>& source,
                                                      int width,
                                                      int height,
                                                      ImageResamplingMethod method) {
    return internal::reference::resample(source, width, height, method);
}

}  // namespace Drawing
