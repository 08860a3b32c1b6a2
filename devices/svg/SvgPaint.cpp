// SvgPaint: the definitions and attributes of the paints an SVG shape carries: gradient
// elements, the stroke's style and the tiles of image brushes.
#include "devices/svg/SvgPaint.h"

#include "drawing/geometry/Matrix.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/raster/Image.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/svg/SvgSyntax.h"

#include <cmath>

namespace Devices {

using Drawing::Matrix;

std::string svgGradient(const Drawing::GradientBrush& gradient,
                        const std::string& gradientId,
                        const Drawing::ColorManagement* management) {
    std::string def;
    Matrix matrix = gradient.getMatrix();
    if (gradient.getBrushType() == Drawing::BrushTypeLinearGradient) {
        const auto& linear = static_cast<const Drawing::LinearGradientBrush&>(gradient);
        def = "<linearGradient id=\"" + gradientId + "\" x1=\"" + svgNumber(linear.getX1()) +
              "\" y1=\"" + svgNumber(linear.getY1()) + "\" x2=\"" + svgNumber(linear.getX2()) +
              "\" y2=\"" + svgNumber(linear.getY2()) + "\"";
    } else {
        const auto& radial = static_cast<const Drawing::RadialGradientBrush&>(gradient);
        const float cx = radial.getCenterX();
        const float cy = radial.getCenterY();
        const float rx = radial.getRadiusX();
        const float ry = radial.getRadiusY();
        def = "<radialGradient id=\"" + gradientId + "\" cx=\"" + svgNumber(cx) + "\" cy=\"" +
              svgNumber(cy) + "\" fx=\"" + svgNumber(cx) + "\" fy=\"" + svgNumber(cy) + "\" r=\"" +
              svgNumber(std::fabs(rx)) + "\"";
        // SVG has one radius: the circle of radius rx is stretched vertically about the centre.
        if (rx != 0 && ry != rx) {
            matrix.translate(cx, cy);
            matrix.scale(1, ry / rx);
            matrix.translate(-cx, -cy);
        }
    }
    def += std::string(" gradientUnits=\"") + svgUnitsName(gradient.getUnits()) +
           "\" spreadMethod=\"" + svgSpreadName(gradient.getSpreadMethod()) + "\"";
    if (!svgIsExactIdentity(matrix)) {
        def += " gradientTransform=\"" + svgMatrix(matrix) + "\"";
    }
    def += ">";
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Internal::Rgb rgb;
        const bool known = Internal::toRgb(stops[i].getColor(), rgb, management);
        def += "<stop offset=\"" + svgNumber(Internal::clampUnit(stops[i].getOffset())) +
               "\" stop-color=\"" + svgHexColor(rgb) + "\" stop-opacity=\"" +
               svgNumber(known ? Internal::clampUnit(stops[i].getOpacity()) : 0) + "\"/>";
    }
    def += gradient.getBrushType() == Drawing::BrushTypeLinearGradient ? "</linearGradient>"
                                                                       : "</radialGradient>";
    return def;
}

std::string svgStrokeStyle(const Drawing::Stroke& s) {
    std::string text =
        " stroke-opacity=\"" + svgNumber(Internal::clampUnit(Internal::strokeOpacity(s))) +
        "\" stroke-width=\"" + svgNumber(s.getThickness() < 0 ? 0 : s.getThickness()) +
        "\" stroke-linecap=\"" + svgCapName(s.getStartLineCap()) + "\" stroke-linejoin=\"" +
        svgJoinName(s.getLineJoin()) + "\" stroke-miterlimit=\"" +
        svgNumber(s.getMiterLimit() < 1 ? 1 : s.getMiterLimit()) + "\"";
    const Core::Vector<float> dashes = s.getDashArray();
    bool usable = dashes.size() > 0;
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        usable = usable && dashes[i] >= 0 && std::isfinite(dashes[i]);
        total += dashes[i];
    }
    // Negative or all-zero dash lengths are an error in SVG; such strokes are drawn solid.
    if (usable && total > 0) {
        text += " stroke-dasharray=\"";
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            text += (i > 0 ? " " : "") + svgNumber(dashes[i]);
        }
        text += "\" stroke-dashoffset=\"" + svgNumber(s.getDashOffset()) + "\"";
    }
    return text;
}

bool svgImageTile(const Drawing::ImageBrush& images,
                  const std::string& uri,
                  const double shapeBox[4],
                  std::string& tile,
                  std::string& content) {
    const Drawing::Size pixels = images.getImage()->getSize();
    Internal::ImageTiling t;
    if (!Internal::imageTiling(images, pixels.width, pixels.height, shapeBox[0], shapeBox[1],
                               shapeBox[2] - shapeBox[0], shapeBox[3] - shapeBox[1], t)) {
        return false;
    }
    tile = " x=\"" + svgNumber(t.portX) + "\" y=\"" + svgNumber(t.portY) + "\" width=\"" +
           svgNumber(t.stepX) + "\" height=\"" + svgNumber(t.stepY) + "\"";
    // Each copy shows the view box alone, mirrored in place for the flip modes.
    const std::string shown =
        "<svg width=\"" + svgNumber(t.portWidth) + "\" height=\"" + svgNumber(t.portHeight) +
        "\" viewBox=\"" + svgNumber(t.viewBoxX) + " " + svgNumber(t.viewBoxY) + " " +
        svgNumber(t.viewBoxWidth) + " " + svgNumber(t.viewBoxHeight) +
        "\" preserveAspectRatio=\"none\"><image width=\"" + std::to_string(pixels.width) +
        "\" height=\"" + std::to_string(pixels.height) +
        "\" preserveAspectRatio=\"none\" xlink:href=\"" + uri + "\"/></svg>";
    for (int j = 0; j < (t.flipY ? 2 : 1); ++j) {
        for (int i = 0; i < (t.flipX ? 2 : 1); ++i) {
            const Matrix mirror(i == 1 ? -1.0f : 1.0f, 0, 0, j == 1 ? -1.0f : 1.0f,
                                i == 1 ? static_cast<float>(2 * t.portWidth) : 0,
                                j == 1 ? static_cast<float>(2 * t.portHeight) : 0);
            content += svgIsExactIdentity(mirror)
                           ? shown
                           : "<g transform=\"" + svgMatrix(mirror) + "\">" + shown + "</g>";
        }
    }
    return true;
}

}  // namespace Devices
