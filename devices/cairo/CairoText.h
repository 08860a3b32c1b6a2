// CairoText: what the Cairo device needs to draw shaped text: Cairo faces over the shaper's
// faces, and each segment of a run as glyphs at page positions with the text they show.
#ifndef DEVICES_CAIROTEXT_H
#define DEVICES_CAIROTEXT_H

#include <cairo.h>
#include <map>
#include <string>
#include <vector>

namespace Fonts {
class FontFace;
class ShapedRun;
struct ShapedSegment;
}  // namespace Fonts

namespace Devices {

/// Cairo faces over the shaper's faces, one per face for an output (the page device and its
/// fragments), so that a PDF subsets each face once. Cairo opens the files itself. Its PDF
/// writer still embeds a face twice when the text mixes glyphs of single WinAnsi characters
/// with others (ligatures such as "ffi", characters beyond WinAnsi): the former go into an
/// 8-bit subset, the rest into a CID subset, a split it offers no way to turn off.
class CairoFaces {
public:
    CairoFaces() = default;
    ~CairoFaces();
    CairoFaces(const CairoFaces&) = delete;
    CairoFaces& operator=(const CairoFaces&) = delete;

    /// The Cairo face of `face`, made on first use; owned by this object.
    cairo_font_face_t* get(const Fonts::FontFace& face);

private:
    std::map<std::string, cairo_font_face_t*> faces;
};

/// One segment of a shaped run as Cairo takes it: glyphs at page positions and, for PDF text
/// extraction, the segment's text with clusters tying glyphs to it.
struct CairoGlyphs {
    std::vector<cairo_glyph_t> glyphs;
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t flags = cairo_text_cluster_flags_t(0);
};

/// Cairo's PDF writer rounds glyph widths to thousandths of an em and keeps a text position
/// a viewer does not share, so a viewer's pen drifts further with every glyph of one text
/// line. Cairo starts a new line, at the exact position, where the baseline moves: words (and
/// every 32 glyphs of a long one) are lowered by turns by this much of the size, far below what
/// a device can show, so the drift never outgrows one word.
const double kCairoPdfNudge = 0.0015;

/// The glyphs of `segment` of `run` with the baseline starting at (x, y), the words lowered
/// by turns by `nudge` (0 for none), and the segment's text with clusters tying glyphs to it;
/// no clusters when a cluster is split by another.
CairoGlyphs cairoGlyphs(const Fonts::ShapedRun& run,
                        const Fonts::ShapedSegment& segment,
                        double x,
                        double y,
                        double nudge);
/// Unhinted metrics and vertically hinted outlines for the text drawn on `cr`.
void cairoSetTextOptions(cairo_t* cr);
/// Shows `glyphs` in the current face, with their text when they have clusters.
void cairoShowGlyphs(cairo_t* cr, const CairoGlyphs& glyphs);

}  // namespace Devices

#endif  // DEVICES_CAIROTEXT_H
