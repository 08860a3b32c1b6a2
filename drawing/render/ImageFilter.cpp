#include "drawing/render/ImageFilter.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/StringFormatStream.h"
#include "core/Vector.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/RAWImage.h"

#include <climits>
#include <cmath>

namespace Drawing {

using Core::String;

namespace {

const char* const kGrayscaleText = "convert-to-grayscale()";
const char* const kRGBText = "convert-to-rgb()";
const char* const kCMYKText = "convert-to-cmyk()";
const char* const kResampleText = "resample";
const int kResampleLength = 8;
const char* const kSource = "ImageFilter";

// The colour conversion of a bitmap by filter type, keeping alpha where the image has it.
Core::SmartPtr<Bitmap> convertBitmap(ImageFilter::Type type,
                                     const Core::SmartPtr<Bitmap>& bitmap,
                                     bool withAlpha) {
    switch (type) {
        case ImageFilter::ConvertToGrayscale:
            return withAlpha ? BitmapConversionAlgorithms::convertToGrayscaleA(bitmap)
                             : BitmapConversionAlgorithms::convertToGrayscale(bitmap, BPPDepth8);
        case ImageFilter::ConvertToRGB:
            return withAlpha ? BitmapConversionAlgorithms::convertToRGBA(bitmap)
                             : BitmapConversionAlgorithms::convertToRGB(bitmap, false);
        case ImageFilter::ConvertToCMYK:
            return withAlpha ? BitmapConversionAlgorithms::convertToCMYKA(bitmap)
                             : BitmapConversionAlgorithms::convertToCMYK(bitmap);
        case ImageFilter::NoConversion: return bitmap;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

// Pixels at the target resolution, truncated toward zero. Refuses what would have no defined
// size: a source resolution of 0 or below (a division by it), and results that are not a
// positive 32-bit count (resampling to 0 pixels yields no bitmap at all).
int targetPixels(int32_t pixels, float sourceResolution, float targetResolution, const char* axis) {
    if (!(sourceResolution > 0.0f) || !std::isfinite(sourceResolution)) {
        const String message =
            (Core::StringFormatStream("Cannot resample an image whose {0} resolution is {1}")
             << axis << sourceResolution)
                .getString();
        CORE_THROW(Core::Exception(message), kSource);
    }
    const float scaled = static_cast<float>(pixels) * targetResolution / sourceResolution;
    if (!(scaled >= 1.0f) || !(scaled < static_cast<float>(INT_MAX))) {
        const String message =
            (Core::StringFormatStream(
                 "Resampling {0} pixels from {1} to {2} dpi gives no valid {3} size")
             << static_cast<int>(pixels) << sourceResolution << targetResolution << axis)
                .getString();
        CORE_THROW(Core::Exception(message), kSource);
    }
    return static_cast<int>(scaled);
}

}  // namespace

bool ImageFilter::isDefault() const {
    return type == NoConversion && resolution == -1.0f;
}

String ImageFilter::toString() const {
    // Not a switch: every value outside the three conversions has the empty text, by design.
    if (type == ConvertToGrayscale) {
        return kGrayscaleText;
    }
    if (type == ConvertToRGB) {
        return kRGBText;
    }
    if (type == ConvertToCMYK) {
        return kCMYKText;
    }
    return String();
}

bool ImageFilter::parseFilter(ImageFilter& filter, const String& text) {
    const Core::Vector<String> pieces = text.split(";", true);
    filter = ImageFilter(NoConversion);
    for (const String& piece : pieces) {
        if (piece.compare(kGrayscaleText) == 0) {
            filter.type = ConvertToGrayscale;
        } else if (piece.compare(kCMYKText) == 0) {
            filter.type = ConvertToCMYK;
        } else if (piece.compare(kRGBText) == 0) {
            filter.type = ConvertToRGB;
        } else if (piece.startsWith(kResampleText)) {
            if (piece.length() <= kResampleLength || piece[kResampleLength] != u'(') {
                continue;
            }
            const int close = piece.find(")", kResampleLength);
            if (close <= kResampleLength) {
                continue;
            }
            float dpi = 0;
            // "nan" and "inf" parse as floats but are no resolution; images would be sized
            // from them.
            if (!Core::Format::parseFloat(piece.subString(kResampleLength + 1, close - 1), dpi) ||
                !std::isfinite(dpi)) {
                filter.resolution = -1;
                return false;
            }
            filter.resolution = dpi;
        }
    }
    return true;
}

Core::SmartPtr<Image> ImageFilter::convertImage(Core::SmartPtr<Image> image) const {
    if (isDefault()) {
        return image;
    }
    const bool minIsWhite = image->getMinIsWhite();
    const bool alphaMinIsTransparent = image->getAlphaMinIsTransparent();
    float horizontalResolution = image->getHorizontalResolution();
    float verticalResolution = image->getVerticalResolution();
    // The target size is checked before any pixel is converted.
    const bool resample = resolution != -1.0f;
    int width = 0;
    int height = 0;
    if (resample) {
        const Size size = image->getSize();
        width = targetPixels(size.width, horizontalResolution, resolution, "horizontal");
        height = targetPixels(size.height, verticalResolution, resolution, "vertical");
    }
    Core::SmartPtr<Bitmap> bitmap = convertBitmap(type, image->getBitmap(0), image->hasAlpha());
    if (resample) {
        bitmap = BitmapConversionAlgorithms::resample(bitmap, width, height, ResamplingBSpline);
        horizontalResolution = resolution;
        verticalResolution = resolution;
    }
    return new RAWImage(bitmap, minIsWhite, alphaMinIsTransparent, horizontalResolution,
                        verticalResolution);
}

}  // namespace Drawing
