// CairoPaint: sets what a Cairo context paints with for the Cairo device: gradient, image
// brush and pattern cell sources, and the stroke's style.
#ifndef DEVICES_CAIROPAINT_H
#define DEVICES_CAIROPAINT_H

#include <cairo.h>

namespace Drawing {
class ColorManagement;
class GradientBrush;
class ImageBrush;
class Stroke;
}  // namespace Drawing

namespace Devices {
namespace Internal {
class DeviceLimits;
}

/// Sets `gradient` as the source of `cr`, its stop opacities scaled by `opacity` and its
/// colours converted through `management` when it is not null; gradients in object units
/// span the current path's extents. A gradient that covers no area paints nothing. Throws
/// `Core::Exception` for geometry or a matrix beyond `limits`.
void cairoSetGradientSource(cairo_t* cr,
                            const Drawing::GradientBrush& gradient,
                            double opacity,
                            const Internal::DeviceLimits& limits,
                            const Drawing::ColorManagement* management);
/// Sets `pattern` as the source, repeating its cell unless `repeat` is false, with
/// `cellToUser` placing the cell in user space; a singular placement paints nothing. Takes the
/// pattern's reference.
void cairoSetCellSource(cairo_t* cr,
                        cairo_pattern_t* pattern,
                        const cairo_matrix_t& cellToUser,
                        bool repeat);
/// Sets `brush`, whose image's pixels are `pixels`, as the source over the current path's
/// extents, at `opacity`. Takes the reference to `pixels`. False when the brush paints nothing
/// over that box. The caller checks the brush matrix against the device's limits first.
bool cairoSetImageSource(cairo_t* cr,
                         const Drawing::ImageBrush& brush,
                         cairo_surface_t* pixels,
                         double opacity);
/// Sets the width, caps, join, miter limit and dashes of `s`; dashes of lengths beyond
/// `limit`, negative or all zero leave the stroke solid.
void cairoSetStrokeStyle(cairo_t* cr, const Drawing::Stroke& s, double limit);

}  // namespace Devices

#endif  // DEVICES_CAIROPAINT_H
