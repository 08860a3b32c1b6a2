#include "drawing/paint/ImageBrush.h"

#include "drawing/color/internal/ColorBytes.h"
#include "drawing/raster/Image.h"

namespace Drawing {

ImageBrush::ImageBrush()
    : viewBox(0, 0, 0, 0),
      viewPort(0, 0, 0, 0),
      tileMode(TilemodeNone),
      viewPortUnits(ViewUnitsAbsolute),
      viewBoxUnits(ViewUnitsAbsolute) {
    setOpacity(1.0f);
}

ImageBrush::ImageBrush(const ImageBrush& other) = default;

ImageBrush& ImageBrush::operator=(const ImageBrush& other) = default;

ImageBrush::~ImageBrush() = default;

BrushType ImageBrush::getBrushType() const {
    return BrushTypeImage;
}

Core::SmartPtr<Brush> ImageBrush::clone() const {
    return new ImageBrush(*this);
}

Core::SmartPtr<Brush> ImageBrush::getAlphaBrush() const {
    return clone();
}

void ImageBrush::convertToGrayscale() {
    internal::warnUnsupportedConversion("ImageBrush", "grayscale");
}

void ImageBrush::convertToRGB() {
    internal::warnUnsupportedConversion("ImageBrush", "rgb");
}

void ImageBrush::convertToCMYK() {
    internal::warnUnsupportedConversion("ImageBrush", "cmyk");
}

}  // namespace Drawing
