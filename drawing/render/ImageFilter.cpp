#include "drawing/render/ImageFilter.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/StringFormatStream.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ConvertedImage.h"
#include "drawing/raster/Image.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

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
        default:
            CORE_THROW(
                Core::UnreacheableCodeException("ImageFilter::convertImage: unknown filter type " +
                                                std::to_string(static_cast<int>(type))),
                kSource);
    }
}

// The device values of a bitmap in an ICC space of a gray, RGB or CMYK profile: without colour
// management the profile is set aside, as a reader told to drop it would, so that an image
// that embeds one converts by the formulas instead of failing. Other bitmaps come back as they
// are.
Core::SmartPtr<Bitmap> deviceValues(const Core::SmartPtr<Bitmap>& bitmap) {
    if (bitmap.isNull() || bitmap->getColorSpaceType() != ColorSpaceTypeICC) {
        return bitmap;
    }
    const auto* icc = dynamic_cast<const ICCColorSpace*>(bitmap->getColorSpace().get());
    if (icc == nullptr || icc->getData().size() < 20) {
        return bitmap;
    }
    ColorSpaceType model = ColorSpaceTypeNone;
    switch (icc->getSignature()) {
        case ColorSpaceSignatureRGB: model = ColorSpaceTypeRGB; break;
        case ColorSpaceSignatureCMYK: model = ColorSpaceTypeCMYK; break;
        case ColorSpaceSignatureGray: model = ColorSpaceTypeGrayScale; break;
        default: return bitmap;
    }
    return new Bitmap(bitmap->getSize().width, bitmap->getSize().height,
                      static_cast<int>(bitmap->getChannelCount()), ColorSpace::getShared(model),
                      bitmap->getData());
}

// 2^28 pixels: a 16384 x 16384 image, 1 GiB as RGBA, more than any page needs at print
// resolutions.
const std::int64_t kDefaultPixelBudget = std::int64_t{1} << 28;

std::atomic<std::int64_t>& pixelBudget() {
    static std::atomic<std::int64_t> budget(kDefaultPixelBudget);
    return budget;
}

// Pixels at the target resolution, truncated toward zero. Refuses what would have no defined
// size: a source resolution of 0 or below (a division by it), and results that are not a
// positive 32-bit count (resampling to 0 pixels yields no bitmap at all).
int targetPixels(int32_t pixels, float sourceResolution, float targetResolution, const char* axis) {
    if (!(sourceResolution > 0.0f) || !std::isfinite(sourceResolution)) {
        const String message = (Core::StringFormatStream(
                                    "ImageFilter::convertImage: cannot resample an image whose {0} "
                                    "resolution is {1} dpi; it must be a positive number")
                                << axis << sourceResolution)
                                   .getString();
        CORE_THROW(Core::Exception(message), kSource);
    }
    const float scaled = static_cast<float>(pixels) * targetResolution / sourceResolution;
    if (!(scaled >= 1.0f) || !(scaled < static_cast<float>(INT_MAX))) {
        const String message =
            (Core::StringFormatStream("ImageFilter::convertImage: resampling {0} pixels from {1} "
                                      "to {2} dpi gives no valid {3} size")
             << static_cast<int>(pixels) << sourceResolution << targetResolution << axis)
                .getString();
        CORE_THROW(Core::Exception(message), kSource);
    }
    return static_cast<int>(scaled);
}

// One reading for both parsers: the lenient one warns about each piece it ignores and goes on,
// the strict one refuses the text at the first such piece.
enum class PieceResult { Read, Ignored, BadNumber };

PieceResult readPiece(ImageFilter& filter, const String& piece, bool strict) {
    if (piece.compare(kGrayscaleText) == 0) {
        filter.type = ImageFilter::ConvertToGrayscale;
    } else if (piece.compare(kCMYKText) == 0) {
        filter.type = ImageFilter::ConvertToCMYK;
    } else if (piece.compare(kRGBText) == 0) {
        filter.type = ImageFilter::ConvertToRGB;
    } else if (piece.startsWith(kResampleText)) {
        if (piece.length() <= kResampleLength || piece[kResampleLength] != u'(') {
            return PieceResult::Ignored;
        }
        const int close = piece.find(")", kResampleLength);
        if (close <= kResampleLength || (strict && close != piece.length() - 1)) {
            return PieceResult::Ignored;
        }
        float dpi = 0;
        // "nan" and "inf" parse as floats but are no resolution; images would be sized from
        // them.
        if (!Core::Format::parseFloat(piece.subString(kResampleLength + 1, close - 1), dpi) ||
            !std::isfinite(dpi) || (strict && !(dpi > 0))) {
            filter.resolution = -1;
            return PieceResult::BadNumber;
        }
        filter.resolution = dpi;
    } else {
        return PieceResult::Ignored;
    }
    return PieceResult::Read;
}

String pieceMessage(const char* operation, const String& piece, const String& text, bool number) {
    return String(operation) + (number ? ": no resolution in '" : ": unknown piece '") + piece +
           "' of the filter text '" + text +
           (number ? "': resample() takes a number of dots per inch above 0"
                   : "'; the pieces are convert-to-grayscale(), convert-to-rgb(), "
                     "convert-to-cmyk() and resample(DPI), separated by ';'");
}

}  // namespace

bool ImageFilter::isDefault() const {
    return type == NoConversion && resolution == -1.0f && colorManagement.isNull();
}

bool ImageFilter::operator==(const ImageFilter& other) const {
    if (type != other.type || colorManagement.isNull() != other.colorManagement.isNull()) {
        return false;
    }
    return colorManagement.isNull() ||
           colorManagement->getKey().compare(other.colorManagement->getKey()) == 0;
}

bool ImageFilter::parseFilter(ImageFilter& filter, const String& text) {
    const Core::Vector<String> pieces = text.split(";", true);
    filter = ImageFilter(NoConversion);
    for (const String& piece : pieces) {
        const PieceResult result = readPiece(filter, piece, false);
        if (result == PieceResult::BadNumber) {
            return false;
        }
        // The answer stays true, as callers have always had it, but a typing error no longer
        // passes unseen.
        if (result == PieceResult::Ignored && !piece.empty()) {
            Core::Log::warning(pieceMessage("ImageFilter::parseFilter", piece, text, false) +
                               " (ignored)");
        }
    }
    return true;
}

ImageFilter ImageFilter::parseStrict(const String& text) {
    ImageFilter filter(NoConversion);
    for (const String& piece : text.split(";", true)) {
        if (piece.empty()) {
            continue;
        }
        const PieceResult result = readPiece(filter, piece, true);
        if (result != PieceResult::Read) {
            CORE_THROW(Core::Exception(pieceMessage("ImageFilter::parseStrict", piece, text,
                                                    result == PieceResult::BadNumber)),
                       kSource);
        }
    }
    return filter;
}

String ImageFilter::getKey() const {
    std::string key;
    switch (type) {
        case ConvertToGrayscale: key = "gray"; break;
        case ConvertToRGB: key = "rgb"; break;
        case ConvertToCMYK: key = "cmyk"; break;
        case NoConversion: key = "none"; break;
        default: key = "type" + std::to_string(static_cast<int>(type)); break;
    }
    if (resolution != -1.0f) {
        // Nine significant digits tell every float apart.
        char text[32];
        std::snprintf(text, sizeof text, "@%.9g", static_cast<double>(resolution));
        key += text;
    }
    String result(key);
    if (!colorManagement.isNull()) {
        result += " managed " + colorManagement->getKey();
    }
    return result;
}

String ImageFilter::getResultKey(Image& image, int frame) const {
    String sourceKey = image.getHashKey();
    if (sourceKey.empty()) {
        return String();
    }
    if (image.getFrameCount() > 1) {
        sourceKey += String(("#frame" + std::to_string(frame)).c_str());
    }
    // The source key names the pixel bytes; the same bytes read at another size, in another
    // space or palette, or with other flags are another picture.
    const Size size = image.getSize();
    const Core::SmartPtr<ColorSpace> space = image.getColorSpace();
    char text[160];
    std::snprintf(text, sizeof text, "|%dx%d|%d%s%s%s|%.9g,%.9g", static_cast<int>(size.width),
                  static_cast<int>(size.height),
                  space.isNull() ? -1 : static_cast<int>(space->getType()),
                  image.hasAlpha() ? "a" : "", image.getMinIsWhite() ? "w" : "",
                  image.getAlphaMinIsTransparent() ? "t" : "",
                  static_cast<double>(image.getHorizontalResolution()),
                  static_cast<double>(image.getVerticalResolution()));
    String key = sourceKey + text;
    // A managed filter converts the same bytes differently under another profile.
    const auto* icc = dynamic_cast<const ICCColorSpace*>(space.get());
    if (icc != nullptr) {
        key += "|icc " + icc->getHashKey();
    }
    // Palette pixels convert through each entry's RGB form, or, when managed, from the entry's
    // own values, so both count: inks whose RGB bytes agree may still differ.
    const auto* indexed = dynamic_cast<const IndexedColorSpace*>(space.get());
    if (indexed != nullptr) {
        std::string entries = "|";
        for (const Core::SmartPtr<Color>& entry : indexed->getPalette()) {
            if (const auto* cmyk = dynamic_cast<const CMYKColor*>(entry.get())) {
                std::snprintf(text, sizeof text, "c%.17g,%.17g,%.17g,%.17g:", cmyk->getC(),
                              cmyk->getM(), cmyk->getY(), cmyk->getK());
                entries += text;
            } else if (const auto* gray = dynamic_cast<const GrayScaleColor*>(entry.get())) {
                std::snprintf(text, sizeof text, "g%02x:", gray->getG());
                entries += text;
            }
            const Core::SmartPtr<Color> rgb = entry.isNull() ? entry : entry->toRGB();
            const auto* color = dynamic_cast<const RGBColor*>(rgb.get());
            if (color == nullptr) {
                entries += "-;";
                continue;
            }
            std::snprintf(text, sizeof text, "%02x%02x%02x", color->getR(), color->getG(),
                          color->getB());
            entries += text;
        }
        key += String(entries);
    }
    return key + ">" + getKey();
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

void ImageFilter::setPixelBudget(std::int64_t pixels) {
    if (pixels <= 0) {
        CORE_THROW(Core::Exception((Core::StringFormatStream(
                                        "ImageFilter::setPixelBudget: the budget must be at least "
                                        "1 pixel, not {0}")
                                    << static_cast<long long>(pixels))
                                       .getString()),
                   kSource);
    }
    pixelBudget().store(pixels);
}

std::int64_t ImageFilter::getPixelBudget() {
    return pixelBudget().load();
}

Core::SmartPtr<Image> ImageFilter::convertImage(Core::SmartPtr<Image> image, int frame) const {
    if (isDefault()) {
        return image;
    }
    if (image.isNull()) {
        CORE_THROW(Core::NullPointerException("ImageFilter::convertImage: no image"), kSource);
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
        const std::int64_t budget = getPixelBudget();
        if (static_cast<std::int64_t>(width) * height > budget) {
            const String message =
                (Core::StringFormatStream(
                     "ImageFilter::convertImage: resampling a {0} x {1} image at {2} x {3} dpi "
                     "to {4} dpi gives {5} x {6} pixels, more than the budget of {7} pixels per "
                     "image (ImageFilter::setPixelBudget)")
                 << static_cast<int>(size.width) << static_cast<int>(size.height)
                 << horizontalResolution << verticalResolution << resolution << width << height
                 << static_cast<long long>(budget))
                    .getString();
            CORE_THROW(Core::Exception(message), kSource);
        }
    }
    Core::SmartPtr<Bitmap> bitmap;
    bool resultMinIsWhite = minIsWhite;
    if (!colorManagement.isNull()) {
        // The bitmap's own layout says whether it has alpha; an image over an ICC bitmap cannot
        // answer `hasAlpha`.
        bitmap = colorManagement->convertBitmap(image->getBitmap(0), true, minIsWhite);
        // Colour-managed results are in the ordinary sense: 0 is black.
        resultMinIsWhite = false;
    } else {
        bitmap = convertBitmap(type, deviceValues(image->getBitmap(0)), image->hasAlpha());
    }
    if (resample) {
        bitmap = BitmapConversionAlgorithms::resample(bitmap, width, height, ResamplingBSpline);
        horizontalResolution = resolution;
        verticalResolution = resolution;
    }
    // Named after the source and this filter: digesting the new pixels would cost as much as
    // converting them, on every page that draws the image again.
    return new ConvertedImage(bitmap, resultMinIsWhite, alphaMinIsTransparent,
                              horizontalResolution, verticalResolution,
                              getResultKey(*image, frame), image->getFormat());
}

}  // namespace Drawing
