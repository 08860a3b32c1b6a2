// CairoPaint: the sources Cairo paints with: gradients with their stops, image brushes as
// recorded cells, and the stroke's width, caps, joins and dashes, screened so that no value
// puts the context in an error state.
#include "devices/cairo/CairoPaint.h"

#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/Stroke.h"

#include "devices/cairo/CairoMatrix.h"
#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Devices {

namespace {

const char* const kSource = "CairoPaint";

cairo_extend_t extendOf(Drawing::GradientSpreadMethod spread) {
    switch (spread) {
        case Drawing::GradientSpreadMethodPad: return CAIRO_EXTEND_PAD;
        case Drawing::GradientSpreadMethodReflect: return CAIRO_EXTEND_REFLECT;
        case Drawing::GradientSpreadMethodRepeat: return CAIRO_EXTEND_REPEAT;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

cairo_line_cap_t capOf(Drawing::LineCap cap) {
    switch (cap) {
        case Drawing::LineCapButt: return CAIRO_LINE_CAP_BUTT;
        case Drawing::LineCapRound: return CAIRO_LINE_CAP_ROUND;
        case Drawing::LineCapSquare: return CAIRO_LINE_CAP_SQUARE;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

cairo_line_join_t joinOf(Drawing::LineJoin join) {
    switch (join) {
        case Drawing::LineJoinMiter: return CAIRO_LINE_JOIN_MITER;
        case Drawing::LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
        case Drawing::LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

}  // namespace

void cairoSetGradientSource(cairo_t* cr,
                            const Drawing::GradientBrush& gradient,
                            double opacity,
                            const Internal::DeviceLimits& limits,
                            const Drawing::ColorManagement* management) {
    cairo_pattern_t* pattern = nullptr;
    // The stretch of an elliptical radial gradient, in gradient space.
    cairo_matrix_t stretch;
    cairo_matrix_init_identity(&stretch);
    const char* const operation = "painting with a gradient";
    limits.checkMatrix(operation, "gradient matrix", gradient.getMatrix());
    if (gradient.getBrushType() == Drawing::BrushTypeLinearGradient) {
        const auto& linear = static_cast<const Drawing::LinearGradientBrush&>(gradient);
        limits.checkValues(operation, "gradient geometry",
                           {linear.getX1(), linear.getY1(), linear.getX2(), linear.getY2()});
        pattern = cairo_pattern_create_linear(linear.getX1(), linear.getY1(), linear.getX2(),
                                              linear.getY2());
    } else {
        const auto& radial = static_cast<const Drawing::RadialGradientBrush&>(gradient);
        const double cx = radial.getCenterX();
        const double cy = radial.getCenterY();
        const double rx = std::fabs(radial.getRadiusX());
        const double ry = std::fabs(radial.getRadiusY());
        limits.checkValues(operation, "gradient geometry", {cx, cy, rx, ry});
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, rx);
        if (rx != 0 && ry != rx) {
            cairo_matrix_translate(&stretch, cx, cy);
            cairo_matrix_scale(&stretch, 1, ry / rx);
            cairo_matrix_translate(&stretch, -cx, -cy);
        }
    }
    // Gradient space to user space: the stretch, then the gradient's own matrix, then the
    // bounding box for gradients in object units.
    cairo_matrix_t toUser;
    const cairo_matrix_t own = cairoMatrix(gradient.getMatrix());
    cairo_matrix_multiply(&toUser, &stretch, &own);
    if (gradient.getUnits() == Drawing::GradientUnitsObjectBoundingBox) {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        cairo_matrix_t box;
        cairo_matrix_init(&box, x2 - x1, 0, 0, y2 - y1, x1, y1);
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &toUser, &box);
        toUser = combined;
    }
    cairo_matrix_t toPattern = toUser;
    if (!cairoUsable(toUser) || cairo_matrix_invert(&toPattern) != CAIRO_STATUS_SUCCESS) {
        // A flat gradient covers no area: nothing is painted.
        cairo_pattern_destroy(pattern);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_pattern_set_extend(pattern, extendOf(gradient.getSpreadMethod()));
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    double previous = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Internal::Rgb rgb;
        const bool known = Internal::toRgb(stops[i].getColor(), rgb, management);
        // As the PDF device reads them: an offset that is not a number stays at the one before,
        // an opacity that is not a number is transparent.
        previous = Internal::unitOr(stops[i].getOffset(), previous);
        cairo_pattern_add_color_stop_rgba(
            pattern, previous, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0,
            known ? Internal::unitOr(stops[i].getOpacity(), 0) * opacity : 0);
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void cairoSetCellSource(cairo_t* cr,
                        cairo_pattern_t* pattern,
                        const cairo_matrix_t& cellToUser,
                        bool repeat) {
    cairo_matrix_t toCell = cellToUser;
    if (!cairoUsable(cellToUser) || cairo_matrix_invert(&toCell) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_set_matrix(pattern, &toCell);
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

bool cairoSetImageSource(cairo_t* cr,
                         const Drawing::ImageBrush& brush,
                         cairo_surface_t* pixels,
                         double opacity) {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    Internal::ImageTiling tiling;
    if (!Internal::imageTiling(brush, cairo_image_surface_get_width(pixels),
                               cairo_image_surface_get_height(pixels), x1, y1, x2 - x1, y2 - y1,
                               tiling)) {
        cairo_surface_destroy(pixels);
        return false;
    }
    // One cell, with the mirrored copies of the flip modes, drawn once as a recording.
    cairo_rectangle_t extents = {0, 0, tiling.cellWidth, tiling.cellHeight};
    cairo_surface_t* cell = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cellCr = cairo_create(cell);
    for (int j = 0; j < (tiling.flipY ? 2 : 1); ++j) {
        for (int i = 0; i < (tiling.flipX ? 2 : 1); ++i) {
            cairo_save(cellCr);
            cairo_translate(cellCr, i == 1 ? 2 * tiling.portWidth : 0,
                            j == 1 ? 2 * tiling.portHeight : 0);
            cairo_scale(cellCr, i == 1 ? -1 : 1, j == 1 ? -1 : 1);
            cairo_rectangle(cellCr, 0, 0, tiling.portWidth, tiling.portHeight);
            cairo_clip(cellCr);
            cairo_scale(cellCr, tiling.portWidth / tiling.viewBoxWidth,
                        tiling.portHeight / tiling.viewBoxHeight);
            // The view box alone, its edge pixels repeated outward, so that smoothing never
            // reaches the pixels around it.
            cairo_surface_t* shown =
                cairo_surface_create_for_rectangle(pixels, tiling.viewBoxX, tiling.viewBoxY,
                                                   tiling.viewBoxWidth, tiling.viewBoxHeight);
            cairo_set_source_surface(cellCr, shown, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cellCr), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cellCr, opacity);
            cairo_surface_destroy(shown);
            cairo_restore(cellCr);
        }
    }
    cairo_destroy(cellCr);
    cairo_surface_destroy(pixels);
    // Cells repeat every step; beyond the cell a step is empty.
    cairo_rectangle_t stepExtents = {0, 0, tiling.stepX, tiling.stepY};
    cairo_surface_t* step = cell;
    if (tiling.stepX != tiling.cellWidth || tiling.stepY != tiling.cellHeight) {
        step = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &stepExtents);
        cairo_t* stepCr = cairo_create(step);
        cairo_set_source_surface(stepCr, cell, 0, 0);
        cairo_paint(stepCr);
        cairo_destroy(stepCr);
        cairo_surface_destroy(cell);
    }
    cairo_matrix_t cellToUser;
    cairo_matrix_init_translate(&cellToUser, tiling.portX, tiling.portY);
    const cairo_matrix_t own = cairoMatrix(brush.getMatrix());
    cairo_matrix_t combined;
    cairo_matrix_multiply(&combined, &cellToUser, &own);
    cairoSetCellSource(cr, cairo_pattern_create_for_surface(step), combined, tiling.repeat);
    cairo_surface_destroy(step);
    return true;
}

void cairoSetStrokeStyle(cairo_t* cr, const Drawing::Stroke& s, double limit) {
    cairo_set_line_width(cr, s.getThickness());
    cairo_set_line_cap(cr, capOf(s.getStartLineCap()));
    cairo_set_line_join(cr, joinOf(s.getLineJoin()));
    // The PDF device's rules: a miter limit of 1 to 10,000, dashes solid when a length is
    // negative or beyond the range, an offset beyond the range read as 0.
    cairo_set_miter_limit(cr, std::isfinite(s.getMiterLimit()) && s.getMiterLimit() > 1
                                  ? std::min<double>(s.getMiterLimit(), 1e4)
                                  : 1);
    const Core::Vector<float> dashes = s.getDashArray();
    std::vector<double> lengths;
    bool valid = dashes.size() > 0;
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        valid = valid && dashes[i] >= 0 && dashes[i] <= limit;
        total += dashes[i];
        lengths.push_back(dashes[i]);
    }
    // Negative or all-zero dash lengths would put Cairo in an error state; such strokes are
    // drawn solid, as the SVG device does.
    if (valid && total > 0) {
        const double offset = s.getDashOffset();
        cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()),
                       std::fabs(offset) <= limit ? offset : 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

}  // namespace Devices
