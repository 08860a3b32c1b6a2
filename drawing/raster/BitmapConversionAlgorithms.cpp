// BitmapConversionAlgorithms: the public entry points of the raster algorithms.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "drawing/raster/kernels/RasterFast.h"

namespace Drawing {

using Core::SmartPtr;

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToRGBA(const SmartPtr<Bitmap>& source) {
    return internal::fast::convertToRGBA(source);
}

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

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertMonocromeToRGBA(Bitmap* source,
                                                                    bool minIsWhite) {
    return internal::fast::convertMonocromeToRGBA(source, minIsWhite);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::convertToMonochrome(const SmartPtr<Bitmap>& source,
                                                                 DitheringAlgorithm algorithm) {
    return internal::fast::convertToMonochrome(source, algorithm);
}

SmartPtr<Bitmap> BitmapConversionAlgorithms::resample(const SmartPtr<Bitmap>& source,
                                                      int width,
                                                      int height,
                                                      ImageResamplingMethod method) {
    return internal::fast::resample(source, width, height, method);
}

}  // namespace Drawing
