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
#include "drawing/text/Font.h"

#include <cstdint>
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
