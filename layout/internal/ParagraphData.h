// ParagraphData: a paragraph's text analysed and shaped once, in pieces that line breaking
// and line building share, with every unit's advance, so laying it out again at another width
// shapes only the pieces a line cuts.
#ifndef LAYOUT_INTERNAL_PARAGRAPHDATA_H
#define LAYOUT_INTERNAL_PARAGRAPHDATA_H

#include "core/SmartPtr.h"
#include "core/String.h"

#include "fonts/FontMetrics.h"
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"
#include "layout/ParagraphStyle.h"
#include "layout/TextStyle.h"
#include "layout/internal/TextAnalysis.h"

#include <cstdint>
#include <vector>

namespace Layout {
namespace Internal {

enum PieceKind : uint8_t {
    PieceText = 0,
    /// Collapsible spaces: stretched by justification, dropped at a line's end.
    PieceSpace = 1,
    PieceTab = 2,
    /// Line and paragraph separators and other controls: no width, nothing drawn.
    PieceControl = 3,
};

/// A stretch shaped in one go: one span font, one level, no break opportunity inside
/// (hyphenation points aside).
struct Piece {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t span = 0;
    uint8_t level = 0;
    uint8_t kind = PieceText;
    Core::SmartPtr<Fonts::ShapedRun> run;
    double width = 0;
};

struct SpanData {
    uint32_t start = 0;
    uint32_t end = 0;
    TextStyle style;
    Fonts::FontMetrics metrics;
    double hyphenWidth = 0;
    double spaceWidth = 0;
};

struct ParagraphData {
    ParagraphStyle style;
    Core::SmartPtr<Fonts::TextShaper> shaper;
    bool cachedShaping = true;
    TextAnalysis analysis;
    std::vector<SpanData> spans;
    /// The span of each unit.
    std::vector<uint32_t> spanOf;
    std::vector<Piece> pieces;
    /// The piece of each unit.
    std::vector<uint32_t> pieceOf;
    /// x[i]: the advance of the text before unit i, as shaped piece by piece; size n + 1.
    std::vector<double> x;
    bool hasTabs = false;
    double tabInterval = 36;

    /// Shapes `text` in span `span`'s font, through the cache or not as asked.
    Core::SmartPtr<Fonts::ShapedRun> shape(const Core::String& text, uint32_t span) const;
    /// Builds the analysis, the pieces and the advances from the spans' text.
    void build(const std::u16string& text);
    /// Spreads the advances of a shaped piece over its units, letter spacing included.
    void distribute(const Piece& piece,
                    std::vector<double>& advance,
                    std::vector<uint8_t>& clusterStart) const;

    /// The advance of [start, end) on one line, tabs placed from `lineX` (the line's start
    /// relative to the start edge), a hyphen added when `hyphen`.
    double measure(uint32_t start, uint32_t end, double lineX, bool hyphen) const;
    /// Where [start, end) ends once the spaces and controls it ends with are dropped.
    uint32_t trimEnd(uint32_t start, uint32_t end) const;
    /// The advance a tab at `at` (relative to the start edge) takes, given the advance of the
    /// text after it up to the next tab and up to its first `decimal` character.
    double tabAdvance(double at, uint32_t tab, uint32_t lineEnd) const;
};

}  // namespace Internal
}  // namespace Layout

#endif  // LAYOUT_INTERNAL_PARAGRAPHDATA_H
