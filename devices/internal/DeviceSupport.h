// Helpers shared by the reference devices: errors, paint colours through the library's own
// conversions, and the conventions both devices give to the arguments the library leaves open.
#ifndef DEVICES_DEVICESUPPORT_H
#define DEVICES_DEVICESUPPORT_H

#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/text/Font.h"

#include <cstdint>
#include <string>

namespace Devices {
namespace Internal {

[[noreturn]] inline void fail(const std::string& message, const char* source) {
    CORE_THROW(Core::Exception(Core::String(message.c_str())), source);
}

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

/// Any colour model as RGB, through the colour's own `toRGB` (CMYK by the library's fixed
/// formula, gray as g, g, g, spot inks through their tint function). False for a null colour.
inline bool toRgb(const Core::SmartPtr<Drawing::Color>& color, Rgb& rgb) {
    if (color.isNull()) {
        return false;
    }
    Core::SmartPtr<Drawing::Color> converted = color->toRGB();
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
inline bool solidColor(const Drawing::Brush& brush, Rgb& rgb) {
    if (brush.getBrushType() != Drawing::BrushTypeSolidColor) {
        return false;
    }
    return toRgb(static_cast<const Drawing::SolidColorBrush&>(brush).getColor(), rgb);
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

/// The library's rounded rectangle, as the render context sends it to a device on its direct
/// path: radii limited to half the size, then `PathCommand::rectangle`. Devices draw rectangles
/// with radii this way so that a page looks the same whether or not it went through a fragment.
inline Core::SmartPtr<Drawing::Path> roundedRectangle(
    float x, float y, float width, float height, float rx, float ry) {
    const float limitX = width * 0.5f;
    const float limitY = height * 0.5f;
    return Drawing::PathCommand::rectangle(x, y, width, height, rx < limitX ? rx : limitX,
                                           ry < limitY ? ry : limitY);
}

/// `text` as valid UTF-8: unpaired surrogates become U+FFFD.
inline std::string validUtf8(const Core::String& text) {
    const std::u16string& units = text.units16();
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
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
