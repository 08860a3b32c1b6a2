// FontMetrics: the vertical numbers of a face at a size, the ones a layout engine places lines
// and decorations with.
#ifndef FONTS_FONTMETRICS_H
#define FONTS_FONTMETRICS_H

namespace Fonts {

class FontFace;

/// Metrics in user-space units at the font's size. Distances are positive: `ascent` above the
/// baseline, `descent` below it; `underlinePosition` is the distance from the baseline down to
/// the middle of the underline.
struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double lineGap = 0;
    double capHeight = 0;
    double xHeight = 0;
    double underlinePosition = 0;
    double underlineThickness = 0;

    /// The distance from one baseline to the next: ascent + descent + line gap.
    double getLineHeight() const { return ascent + descent + lineGap; }

    /// The metrics of `face` at `size`, from its OS/2, hhea and post tables; a value a face
    /// lacks is derived as HarfBuzz does (cap height from "H", x-height from "x").
    static FontMetrics of(const FontFace& face, double size);
};

}  // namespace Fonts

#endif  // FONTS_FONTMETRICS_H
