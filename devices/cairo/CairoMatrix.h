// CairoMatrix: the library's matrices in Cairo's form, and the test every matrix passes before
// it reaches a Cairo context.
#ifndef DEVICES_CAIROMATRIX_H
#define DEVICES_CAIROMATRIX_H

#include "drawing/geometry/Matrix.h"

#include <cairo.h>
#include <cmath>

namespace Devices {

/// False for a singular or non-finite matrix: Cairo puts a context given one into a permanent
/// error state.
inline bool cairoUsable(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) &&
           std::isfinite(m.yy) && std::isfinite(m.x0) && std::isfinite(m.y0) && det != 0 &&
           std::isfinite(det);
}

/// `m` as Cairo's matrix.
inline cairo_matrix_t cairoMatrix(const Drawing::Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(),
                      m.getTranslateX(), m.getTranslateY());
    return c;
}

}  // namespace Devices

#endif  // DEVICES_CAIROMATRIX_H
