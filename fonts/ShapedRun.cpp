// ShapedRun: the run's width is summed once; ink bounds (once) and cluster texts are worked out
// when asked, since many callers need neither.
#include "fonts/ShapedRun.h"

#include "core/Exception.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Fonts {

namespace {

double sumOfAdvances(const std::vector<ShapedGlyph>& glyphs) {
    double width = 0;
    for (const ShapedGlyph& g : glyphs) {
        width += g.xAdvance;
    }
    return width;
}

}  // namespace

// The glyphs are read for their advances before the delegated constructor moves them.
ShapedRun::ShapedRun(Core::String runText,
                     double runSize,
                     double runHorizontalScale,
                     std::vector<ShapedGlyph> runGlyphs,
                     std::vector<ShapedSegment> runSegments,
                     std::vector<Core::SmartPtr<FontFace>> runFaces)
    : ShapedRun(std::move(runText),
                runSize,
                runHorizontalScale,
                sumOfAdvances(runGlyphs),
                std::move(runGlyphs),
                std::move(runSegments),
                std::move(runFaces)) {}

ShapedRun::ShapedRun(Core::String runText,
                     double runSize,
                     double runHorizontalScale,
                     double runWidth,
                     std::vector<ShapedGlyph>&& runGlyphs,
                     std::vector<ShapedSegment>&& runSegments,
                     std::vector<Core::SmartPtr<FontFace>>&& runFaces)
    : text(std::move(runText)),
      size(runSize),
      horizontalScale(runHorizontalScale),
      width(runWidth),
      glyphs(std::move(runGlyphs)),
      segments(std::move(runSegments)),
      faces(std::move(runFaces)) {}

Core::SmartPtr<ShapedRun> ShapedRun::clone() const {
    return Core::SmartPtr<ShapedRun>(new ShapedRun(
        text, size, horizontalScale, width, std::vector<ShapedGlyph>(glyphs),
        std::vector<ShapedSegment>(segments), std::vector<Core::SmartPtr<FontFace>>(faces)));
}

Drawing::RectF ShapedRun::getInkBounds() const {
    std::call_once(inkOnce, [this] { ink = measureInk(); });
    return ink;
}

Drawing::RectF ShapedRun::measureInk() const {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const ShapedGlyph& g : glyphs) {
        const FontFace& face = *faces[g.face];
        GlyphExtents e;
        if (!face.getExtents(g.glyphId, e)) {
            continue;
        }
        const double scale = size / face.getUnitsPerEm();
        const double xScale = scale * horizontalScale;
        left = std::min(left, g.x + e.xMin * xScale);
        right = std::max(right, g.x + e.xMax * xScale);
        // Font units grow upwards, the page downwards.
        top = std::min(top, g.y - e.yMax * scale);
        bottom = std::max(bottom, g.y - e.yMin * scale);
    }
    if (left > right) {
        return Drawing::RectF();
    }
    return Drawing::RectF(static_cast<float>(left), static_cast<float>(top),
                          static_cast<float>(right - left), static_cast<float>(bottom - top));
}

Core::String ShapedRun::getClusterText(std::size_t glyph) const {
    if (glyph >= glyphs.size()) {
        CORE_THROW(Core::IndexOutOfBoundsException("ShapedRun::getClusterText: glyph " +
                                                   std::to_string(glyph) + " is not in a run of " +
                                                   std::to_string(glyphs.size()) + " glyphs"),
                   "ShapedRun");
    }
    const uint32_t start = glyphs[glyph].cluster;
    uint32_t end = static_cast<uint32_t>(text.length());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const uint32_t c = glyphs[i].cluster;
        if (c == start && i < glyph) {
            // An earlier glyph of the same cluster carries its text.
            return Core::String();
        }
        if (c > start && c < end) {
            end = c;
        }
    }
    if (start >= end) {
        return Core::String();
    }
    return text.subString(static_cast<int>(start), static_cast<int>(end) - 1);
}

bool ShapedRun::hasMissingGlyphs() const {
    return std::any_of(glyphs.begin(), glyphs.end(),
                       [](const ShapedGlyph& g) { return g.glyphId == 0; });
}

std::size_t ShapedRun::getByteSize() const {
    return sizeof(ShapedRun) + glyphs.capacity() * sizeof(ShapedGlyph) +
           segments.capacity() * sizeof(ShapedSegment) +
           faces.capacity() * sizeof(Core::SmartPtr<FontFace>) +
           text.units16().capacity() * sizeof(char16_t);
}

}  // namespace Fonts
