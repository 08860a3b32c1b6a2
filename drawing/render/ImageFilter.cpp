#include "drawing/render/ImageFilter.h"

#include "core/Format.h"
#include "core/Vector.h"

#include <cmath>

namespace Drawing {

using Core::String;

namespace {

const char* const kGrayscaleText = "convert-to-grayscale()";
const char* const kRGBText = "convert-to-rgb()";
const char* const kCMYKText = "convert-to-cmyk()";
const char* const kResampleText = "resample";
const int kResampleLength = 8;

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

}  // namespace Drawing
