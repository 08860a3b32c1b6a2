#include "drawing/paint/ImageBrush.h"

#include "core/Log.h"
#include "core/String.h"
#include "core/StringFormatStream.h"
#include "drawing/raster/Image.h"

namespace Drawing {

namespace {

void warnUnsupported(const char* target) {
    Core::Log::warning(
        (Core::StringFormatStream(Core::String::loadString(1005)) << "ImageBrush" << target)
            .getString());
}

}  // namespace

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
    warnUnsupported("grayscale");
}

void ImageBrush::convertToRGB() {
    warnUnsupported("rgb");
}

void ImageBrush::convertToCMYK() {
    warnUnsupported("cmyk");
}

}  // namespace Drawing
