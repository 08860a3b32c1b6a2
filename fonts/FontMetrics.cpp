// FontMetrics: HarfBuzz's metrics with fallbacks, scaled from font units to the size.
#include "fonts/FontMetrics.h"

#include "fonts/FontFace.h"

#include <cmath>
#include <hb-ot.h>
#include <hb.h>

namespace Fonts {

namespace {

double position(const FontFace& face, hb_ot_metrics_tag_t tag) {
    hb_position_t value = 0;
    hb_ot_metrics_get_position_with_fallback(face.getHarfBuzzFont(), tag, &value);
    return value;
}

}  // namespace

FontMetrics FontMetrics::of(const FontFace& face, double size) {
    const double scale = size / face.getUnitsPerEm();
    FontMetrics m;
    m.ascent = position(face, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER) * scale;
    // Fonts store the descender as a negative number, y growing upwards.
    m.descent = -position(face, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER) * scale;
    m.lineGap = position(face, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP) * scale;
    m.capHeight = position(face, HB_OT_METRICS_TAG_CAP_HEIGHT) * scale;
    m.xHeight = position(face, HB_OT_METRICS_TAG_X_HEIGHT) * scale;
    // The post table gives the underline's top edge; the middle is what a device strokes.
    m.underlineThickness = std::fabs(position(face, HB_OT_METRICS_TAG_UNDERLINE_SIZE) * scale);
    m.underlinePosition =
        -position(face, HB_OT_METRICS_TAG_UNDERLINE_OFFSET) * scale + m.underlineThickness / 2;
    return m;
}

}  // namespace Fonts
