// SvgSyntax: how values are spelled in an SVG file: numbers, colours, matrices, path data and
// the names of stroke and gradient settings. Shared by the device's paint, text and image parts.
#ifndef DEVICES_SVGSYNTAX_H
#define DEVICES_SVGSYNTAX_H

#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/Stroke.h"

#include "devices/internal/DeviceSupport.h"

#include <string>

namespace Drawing {
class Matrix;
class Path;
}  // namespace Drawing

namespace Devices {

/// Fixed notation with at most four decimals, trailing zeros cut; locale-independent.
/// Non-finite values, which SVG cannot hold, are written as 0.
std::string svgNumber(double value);
/// "#rrggbb" in lower case.
std::string svgHexColor(const Internal::Rgb& rgb);
/// "matrix(a b c d e f)".
std::string svgMatrix(const Drawing::Matrix& m);
/// True when every element of `m` is exactly the identity's, so no transform is written.
bool svgIsExactIdentity(const Drawing::Matrix& m);
/// The `d` attribute of `path`; undefined commands draw nothing.
std::string svgPathData(const Drawing::Path& path);
const char* svgCapName(Drawing::LineCap cap);
const char* svgJoinName(Drawing::LineJoin join);
const char* svgSpreadName(Drawing::GradientSpreadMethod spread);
const char* svgUnitsName(Drawing::GradientUnits units);

}  // namespace Devices

#endif  // DEVICES_SVGSYNTAX_H
