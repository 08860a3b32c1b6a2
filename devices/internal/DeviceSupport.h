// Helpers shared by the reference devices: errors, paint colours through the library's own
// conversions, and the conventions both devices give to the arguments the library leaves open.
#ifndef DEVICES_DEVICESUPPORT_H
#define DEVICES_DEVICESUPPORT_H

#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageFrameScope.h"
#include "drawing/render/ColorManagement.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/text/Font.h"

#include "codecs/DecodedImage.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

/// Throws `Core::Exception` with `message` (a text or `std::string`), naming `source` and the
/// caller's line.
#define DEVICES_FAIL(message, source) CORE_THROW(::Core::Exception(::Core::String(message)), (source))

namespace Devices {
namespace Internal {


struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

/// Any colour model as RGB, through the colour's own `toRGB` (CMYK by the library's fixed
/// formula, gray as g, g, g, spot inks through their tint function), or first through
/// `management` (an RGB colour management, which proofs CMYK through its profile) when given.
/// False for a null colour.
inline bool toRgb(const Core::SmartPtr<Drawing::Color>& color,
                  Rgb& rgb,
                  const Drawing::ColorManagement* management = nullptr) {
    if (color.isNull()) {
        return false;
    }
    Core::SmartPtr<Drawing::Color> converted =
        (management != nullptr ? management->convertColor(color) : color)->toRGB();
    Core::SmartPtr<Drawing::RGBColor> value =
        Core::dynamicPointerCast<Drawing::RGBColor>(converted);
    if (value.isNull()) {
        return false;
    }
    rgb.r = value->getR();
    rgb.g = value->getG();
    rgb.b = value->getB();
    return true;
}

/// The colour of a solid brush; false for another kind or a brush without a colour, which
/// these devices paint as nothing.
inline bool solidColor(const Drawing::Brush& brush,
                       Rgb& rgb,
                       const Drawing::ColorManagement* management = nullptr) {
    if (brush.getBrushType() != Drawing::BrushTypeSolidColor) {
        return false;
    }
    return toRgb(static_cast<const Drawing::SolidColorBrush&>(brush).getColor(), rgb, management);
}

/// `bitmap` in RGB through `management` when it is given and the bitmap is CMYK or in a
/// profile's space, so that a proof shows the press's colours; otherwise `bitmap` itself.
inline Core::SmartPtr<Drawing::Bitmap> proofBitmap(const Core::SmartPtr<Drawing::Bitmap>& bitmap,
                                                   bool minIsWhite,
                                                   const Drawing::ColorManagement* management) {
    if (management == nullptr || bitmap.isNull()) {
        return bitmap;
    }
    const Drawing::ColorSpaceType type = bitmap->getColorSpaceType();
    if (type != Drawing::ColorSpaceTypeCMYK && type != Drawing::ColorSpaceTypeICC) {
        return bitmap;
    }
    return management->convertBitmap(bitmap, true, minIsWhite);
}

/// The stroke's own opacity times its brush's.
inline double strokeOpacity(const Drawing::Stroke& stroke) {
    const Core::SmartPtr<Drawing::Brush> brush = stroke.getBrush();
    return static_cast<double>(stroke.getOpacity()) *
           (brush.isNull() ? 1.0 : static_cast<double>(brush->getOpacity()));
}

inline double clampUnit(double value) {
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

/// `value` clamped to [0, 1]; `fallback` when it is not a number.
inline double unitOr(double value, double fallback) {
    return std::isnan(value) ? fallback : clampUnit(value);
}

/// The first `length` characters of `text`; all of it for a negative length or one past the end.
/// Both devices read `length` this way.
inline Core::String textRun(const Core::String& text, int length) {
    if (length < 0 || length >= text.length()) {
        return text;
    }
    if (length == 0) {
        return Core::String();
    }
    return text.subString(0, length - 1);
}

/// The first family of a composed list ("Arial, Helvetica" gives "Arial"), trimmed; "sans-serif"
/// for an empty family.
inline std::string fontFamily(const Drawing::Font& font) {
    std::string family = font.getFontFamily().toUTF8();
    const std::size_t comma = family.find(',');
    if (comma != std::string::npos) {
        family.resize(comma);
    }
    const std::size_t first = family.find_first_not_of(" \t");
    const std::size_t last = family.find_last_not_of(" \t");
    if (first == std::string::npos) {
        return "sans-serif";
    }
    return family.substr(first, last - first + 1);
}

/// Text as XML character data or attribute value. Characters XML cannot hold (controls other
// than tab, line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF) become
// U+FFFD, so that any string gives a well-formed file; the UTF-8 encoder replaces the unpaired
// surrogates.
inline std::string escapeXml(const Core::String& text) {
    std::u16string out;
    out.reserve(text.units16().size());
    for (char16_t c : text.units16()) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            case u'\'': out += u"&apos;"; break;
            case 0xFFFE:
            case 0xFFFF: out += u'\uFFFD'; break;
            default:
                if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
                    out += u'\uFFFD';
                } else {
                    out += c;
                }
                break;
        }
    }
    return Core::String(std::move(out)).toUTF8();
}

inline std::string escapeXml(const std::string& utf8) {
    return escapeXml(Core::String(utf8));
}

/// Where an image brush puts its picture over a shape, as every device draws it. The view box
/// is in image pixels (fractions of the image in relative units; empty means all of it), the
/// view port in user units (fractions of the shape's box in relative units; empty means the
/// box). One cell holds the view port, or two by two of them when a flip mode mirrors every
/// other column or row; cells repeat every `stepX` by `stepY`, which for `TilemodeNone` is far
/// enough that the picture appears once.
struct ImageTiling {
    double viewBoxX = 0;
    double viewBoxY = 0;
    double viewBoxWidth = 0;
    double viewBoxHeight = 0;
    double portX = 0;
    double portY = 0;
    double portWidth = 0;
    double portHeight = 0;
    bool flipX = false;
    bool flipY = false;
    bool repeat = false;
    double cellWidth = 0;
    double cellHeight = 0;
    double stepX = 0;
    double stepY = 0;
};

/// The tiling of `brush` over an image of `pixelsWide` x `pixelsHigh` and a shape whose
/// user-space box starts at (boxX, boxY). False when nothing is painted: no pixels, or a view
/// port that is empty or not finite.
inline bool imageTiling(const Drawing::ImageBrush& brush,
                        int pixelsWide,
                        int pixelsHigh,
                        double boxX,
                        double boxY,
                        double boxWidth,
                        double boxHeight,
                        ImageTiling& out) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }
    const Drawing::RectF box = brush.getViewBox();
    const bool relativeBox = brush.getViewBoxUnits() == Drawing::ViewUnitsRelativeToBoundingBox;
    out.viewBoxX = relativeBox ? box.x * pixelsWide : box.x;
    out.viewBoxY = relativeBox ? box.y * pixelsHigh : box.y;
    out.viewBoxWidth = relativeBox ? box.width * pixelsWide : box.width;
    out.viewBoxHeight = relativeBox ? box.height * pixelsHigh : box.height;
    if (!(out.viewBoxWidth > 0) || !(out.viewBoxHeight > 0) || !std::isfinite(out.viewBoxX) ||
        !std::isfinite(out.viewBoxY) || !std::isfinite(out.viewBoxWidth) ||
        !std::isfinite(out.viewBoxHeight)) {
        out.viewBoxX = 0;
        out.viewBoxY = 0;
        out.viewBoxWidth = pixelsWide;
        out.viewBoxHeight = pixelsHigh;
    }
    const Drawing::RectF port = brush.getViewPort();
    const bool relativePort = brush.getViewPortUnits() == Drawing::ViewUnitsRelativeToBoundingBox;
    out.portX = relativePort ? boxX + port.x * boxWidth : port.x;
    out.portY = relativePort ? boxY + port.y * boxHeight : port.y;
    out.portWidth = relativePort ? port.width * boxWidth : port.width;
    out.portHeight = relativePort ? port.height * boxHeight : port.height;
    if (!(out.portWidth > 0) || !(out.portHeight > 0)) {
        out.portX = boxX;
        out.portY = boxY;
        out.portWidth = boxWidth;
        out.portHeight = boxHeight;
    }
    if (!(out.portWidth > 0) || !(out.portHeight > 0) || !std::isfinite(out.portX) ||
        !std::isfinite(out.portY) || !std::isfinite(out.portWidth) ||
        !std::isfinite(out.portHeight)) {
        return false;
    }
    const Drawing::Tilemode mode = brush.getTileMode();
    out.flipX = mode == Drawing::TilemodeFlipX || mode == Drawing::TilemodeFlipXY;
    out.flipY = mode == Drawing::TilemodeFlipY || mode == Drawing::TilemodeFlipXY;
    out.repeat = mode != Drawing::TilemodeNone;
    out.cellWidth = out.flipX ? 2 * out.portWidth : out.portWidth;
    out.cellHeight = out.flipY ? 2 * out.portHeight : out.portHeight;
    out.stepX = out.cellWidth;
    out.stepY = out.cellHeight;
    if (!out.repeat) {
        out.stepX = 2 * (std::fabs(boxWidth) + std::fabs(boxX - out.portX) + out.portWidth) + 1;
        out.stepY = 2 * (std::fabs(boxHeight) + std::fabs(boxY - out.portY) + out.portHeight) + 1;
    }
    return true;
}

/// The key under which a device keeps an image's converted pixels: its hash key, which all
/// frames of a file share, followed by the frame the image has selected. Empty (never kept)
/// for an image without a key, and for one of several frames that does not tell which is
/// selected.
inline std::string imageKey(Drawing::Image& image) {
    std::string key = image.getHashKey().toUTF8();
    if (key.empty() || image.getFrameCount() <= 1) {
        return key;
    }
    const auto* decoded = dynamic_cast<const Codecs::DecodedImage*>(&image);
    return decoded == nullptr ? std::string()
                              : key + "#frame" + std::to_string(decoded->getCurrentFrame());
}

/// Selects `frame` of an image of several frames while it lives, so that a device drawing an
/// image reads the pixels of the frame it was asked for, also when the caller did not select
/// it. A frame the image does not have throws as the image's selection throws.
class FrameSelection {
public:
    FrameSelection(const Core::SmartPtr<Drawing::Image>& image, int frame) {
        if (image->getFrameCount() > 1) {
            scope.reset(new Drawing::ImageFrameScope(image, frame));
        }
    }

private:
    std::unique_ptr<Drawing::ImageFrameScope> scope;
};

/// Drops `brush` from `state` (as the fill, or the stroke's paint) before a device refuses a
/// pattern brush whose cell holds the fragment it paints: the brush holds its cell, and the
/// fragment's state the brush, so the two would otherwise keep each other alive.
inline void dropPaint(Drawing::GraphicsState& state, const Drawing::Brush& brush) {
    if (state.fill.get() == &brush) {
        state.fill = nullptr;
    }
    if (!state.stroke.isNull() && state.stroke->getBrush().get() == &brush) {
        state.stroke = nullptr;
    }
}

/// "page-0001" style names for page `number` (from 1).
inline std::string pageFileName(const std::string& prefix, int number, const char* extension) {
    std::string digits = std::to_string(number);
    while (digits.size() < 4) {
        digits.insert(digits.begin(), '0');
    }
    return prefix + "-" + digits + extension;
}

}  // namespace Internal
}  // namespace Devices

#endif  // DEVICES_DEVICESUPPORT_H
