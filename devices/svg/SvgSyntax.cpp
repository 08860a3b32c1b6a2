// SvgSyntax: numbers, colours, matrices, path data and setting names as SVG spells them.
#include "devices/svg/SvgSyntax.h"

#include "core/Exception.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"

#include <charconv>
#include <cmath>

namespace Devices {

using Drawing::Matrix;

namespace {

const char* const kSource = "SvgSyntax";

}  // namespace

std::string svgNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc()) {
        return "0";
    }
    std::string text(buffer, result.ptr);
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::string svgHexColor(const Internal::Rgb& rgb) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t v : {rgb.r, rgb.g, rgb.b}) {
        text += kDigits[v >> 4];
        text += kDigits[v & 0x0F];
    }
    return text;
}

std::string svgMatrix(const Matrix& m) {
    return "matrix(" + svgNumber(m.getScaleX()) + " " + svgNumber(m.getShearY()) + " " +
           svgNumber(m.getShearX()) + " " + svgNumber(m.getScaleY()) + " " +
           svgNumber(m.getTranslateX()) + " " + svgNumber(m.getTranslateY()) + ")";
}

bool svgIsExactIdentity(const Matrix& m) {
    return m.getScaleX() == 1 && m.getShearY() == 0 && m.getShearX() == 0 && m.getScaleY() == 1 &&
           m.getTranslateX() == 0 && m.getTranslateY() == 0;
}

std::string svgPathData(const Drawing::Path& path) {
    std::string d;
    for (unsigned int i = 0; i < path.getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path.getCommandAt(i);
        switch (c.type) {
            case Drawing::PathCommandMoveTo:
                d += "M" + svgNumber(c.x) + " " + svgNumber(c.y);
                break;
            case Drawing::PathCommandLineTo:
                d += "L" + svgNumber(c.x) + " " + svgNumber(c.y);
                break;
            case Drawing::PathCommandCurveTo:
                d += "C" + svgNumber(c.x1) + " " + svgNumber(c.y1) + " " + svgNumber(c.x2) + " " +
                     svgNumber(c.y2) + " " + svgNumber(c.x) + " " + svgNumber(c.y);
                break;
            case Drawing::PathCommandClosePath: d += "Z"; break;
            // Paths may hold undefined commands (default-constructed ones); they draw nothing.
            case Drawing::PathCommandUndefined: break;
            default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
        }
    }
    return d;
}

const char* svgCapName(Drawing::LineCap cap) {
    switch (cap) {
        case Drawing::LineCapButt: return "butt";
        case Drawing::LineCapRound: return "round";
        case Drawing::LineCapSquare: return "square";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* svgJoinName(Drawing::LineJoin join) {
    switch (join) {
        case Drawing::LineJoinMiter: return "miter";
        case Drawing::LineJoinRound: return "round";
        case Drawing::LineJoinBevel: return "bevel";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* svgSpreadName(Drawing::GradientSpreadMethod spread) {
    switch (spread) {
        case Drawing::GradientSpreadMethodPad: return "pad";
        case Drawing::GradientSpreadMethodReflect: return "reflect";
        case Drawing::GradientSpreadMethodRepeat: return "repeat";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* svgUnitsName(Drawing::GradientUnits units) {
    switch (units) {
        case Drawing::GradientUnitsUserSpaceOnUse: return "userSpaceOnUse";
        case Drawing::GradientUnitsObjectBoundingBox: return "objectBoundingBox";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

}  // namespace Devices
