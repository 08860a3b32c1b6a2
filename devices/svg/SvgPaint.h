// SvgPaint: how the SVG device spells paints: gradient definitions, stroke styles and the
// content of the pattern that tiles an image brush.
#ifndef DEVICES_SVGPAINT_H
#define DEVICES_SVGPAINT_H

#include <string>

namespace Drawing {
class ColorManagement;
class GradientBrush;
class ImageBrush;
class Stroke;
}  // namespace Drawing

namespace Devices {

/// The `<linearGradient>` or `<radialGradient>` element of `gradient` with the id
/// `gradientId`, its stop colours converted through `management` when it is not null.
std::string svgGradient(const Drawing::GradientBrush& gradient,
                        const std::string& gradientId,
                        const Drawing::ColorManagement* management);
/// The stroke attributes after the paint: opacity, width, cap, join, miter limit and dashes.
/// Unusable dash arrays (negative, not finite or all zero) are left out: the stroke is solid.
std::string svgStrokeStyle(const Drawing::Stroke& s);
/// The tile attributes (" x=... height=...") and content of the `<pattern>` that paints
/// `images`, whose image is the data URI `uri`, over the user-space box `shapeBox` (x1, y1,
/// x2, y2). False when the brush paints nothing over that box.
bool svgImageTile(const Drawing::ImageBrush& images,
                  const std::string& uri,
                  const double shapeBox[4],
                  std::string& tile,
                  std::string& content);

}  // namespace Devices

#endif  // DEVICES_SVGPAINT_H
