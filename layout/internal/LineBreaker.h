// LineBreaker: where a paragraph's lines end, greedily or for the best fit of the whole
// paragraph, from the break opportunities and advances of ParagraphData.
#ifndef LAYOUT_INTERNAL_LINEBREAKER_H
#define LAYOUT_INTERNAL_LINEBREAKER_H

#include "layout/internal/ParagraphData.h"

#include <cstdint>
#include <vector>

namespace Layout {
namespace Internal {

struct BrokenLine {
    uint32_t start = 0;
    uint32_t end = 0;
    /// Ends at a hyphenation point: a hyphen is drawn.
    bool hyphen = false;
    /// Ends at a forced break or the end of the text (not stretched by justify).
    bool forced = false;
};

/// Total fit looks this many break opportunities back at most, which bounds its time on a
/// paragraph without breaks at a huge width.
constexpr std::size_t kTotalFitWindow = 2000;

/// The lines of `data` at `width` (0 for a width that is NaN or negative: every character on
/// a line of its own). A word wider than a line is broken between characters; every line holds
/// at least one character, so the count never exceeds the characters. Empty text gives one
/// empty line.
std::vector<BrokenLine> breakLines(const ParagraphData& data, double width);

}  // namespace Internal
}  // namespace Layout

#endif  // LAYOUT_INTERNAL_LINEBREAKER_H
