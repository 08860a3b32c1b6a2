// ShapedRun: a text run turned into positioned glyphs by the shaper. Shared and never changed
// once made, so the cache hands the same run to every thread that asks for it.
#ifndef FONTS_SHAPEDRUN_H
#define FONTS_SHAPEDRUN_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/geometry/RectF.h"

#include "fonts/FontFace.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Fonts {

/// One glyph of a run. Lengths are user-space units at the font's size with y growing
/// downwards, as on the page; `x` and `y` place the glyph's origin relative to the run's
/// origin on the baseline, offsets included.
struct ShapedGlyph {
    uint32_t glyphId = 0;
    /// Index into `ShapedRun::getFaces()`.
    uint32_t face = 0;
    /// Index of the first UTF-16 code unit of the glyph's cluster in the run's text.
    uint32_t cluster = 0;
    float x = 0;
    float y = 0;
    float xAdvance = 0;
    float yAdvance = 0;
    float xOffset = 0;
    float yOffset = 0;
};

/// A stretch of a run shaped in one go: one face, one script and direction, a contiguous
/// range of the text. Writers that map glyphs back to text (searchable PDF, Cairo's text
/// clusters) work segment by segment.
struct ShapedSegment {
    uint32_t firstGlyph = 0;
    uint32_t glyphCount = 0;
    /// The UTF-16 range of the run's text the segment's glyphs came from.
    uint32_t textStart = 0;
    uint32_t textLength = 0;
    uint32_t face = 0;
    /// Glyphs in drawing order, and so clusters in falling text order.
    bool rightToLeft = false;
};

/// The glyphs of a run in drawing order (left to right, also inside a right-to-left
/// sub-run), the faces they use (the first is the font's own face, the others fallbacks),
/// and the text they came from.
class ShapedRun : public Core::Object {
public:
    ShapedRun(Core::String runText,
              double runSize,
              double runHorizontalScale,
              std::vector<ShapedGlyph> runGlyphs,
              std::vector<ShapedSegment> runSegments,
              std::vector<Core::SmartPtr<FontFace>> runFaces);

    const Core::String& getText() const { return text; }
    const std::vector<ShapedGlyph>& getGlyphs() const { return glyphs; }
    /// The segments in drawing order, left to right; together they hold every glyph once and
    /// their text ranges every code unit once.
    const std::vector<ShapedSegment>& getSegments() const { return segments; }
    const std::vector<Core::SmartPtr<FontFace>>& getFaces() const { return faces; }
    /// The size the run was shaped at (the font's size, made positive).
    double getFontSize() const { return size; }
    /// The horizontal scale that fitted the run to a requested extent; 1 without one. Glyph
    /// outlines are to be drawn scaled by it too.
    double getHorizontalScale() const { return horizontalScale; }
    /// The sum of the advances: where the pen ends, relative to the run's origin.
    double getWidth() const { return width; }
    /// The box of the inked pixels relative to the run's origin (y downwards); an empty box at
    /// the origin for a run without outlines (spaces only, or no glyphs). Worked out once.
    Drawing::RectF getInkBounds() const;
    /// The text of the cluster glyph `glyph` belongs to, given to the first glyph of a cluster
    /// only ("ffi" for an ffi ligature; empty for a mark of the same cluster). Throws
    /// `Core::IndexOutOfBoundsException` for a glyph that is not in the run.
    Core::String getClusterText(std::size_t glyph) const;
    /// True when a glyph is .notdef: no installed face has that character.
    bool hasMissingGlyphs() const;
    /// The memory the run holds, as the cache counts it.
    std::size_t getByteSize() const;
    /// A new run with the same text, glyphs, segments and faces. A thread that keeps its own
    /// copy of a shared run touches no count that other threads touch.
    Core::SmartPtr<ShapedRun> clone() const;

private:
    friend class TextShaper;
    // For the shaper, which sums the advances as it lays the glyphs out.
    ShapedRun(Core::String runText,
              double runSize,
              double runHorizontalScale,
              double runWidth,
              std::vector<ShapedGlyph>&& runGlyphs,
              std::vector<ShapedSegment>&& runSegments,
              std::vector<Core::SmartPtr<FontFace>>&& runFaces);

    Drawing::RectF measureInk() const;

    Core::String text;
    double size;
    double horizontalScale;
    double width;
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedSegment> segments;
    std::vector<Core::SmartPtr<FontFace>> faces;
    // Devices ask for every run they draw, and cached runs are drawn again and again.
    mutable std::once_flag inkOnce;
    mutable Drawing::RectF ink;
};

}  // namespace Fonts

#endif  // FONTS_SHAPEDRUN_H
