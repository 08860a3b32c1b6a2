// ParagraphStyle: the settings of a paragraph as a whole: alignment, indent, line height,
// spacing, tab stops, direction, hyphenation, the line breaker and a line limit.
#ifndef LAYOUT_PARAGRAPHSTYLE_H
#define LAYOUT_PARAGRAPHSTYLE_H

#include "core/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layout {

/// Start and end follow the paragraph direction; justify stretches every line but the last
/// (and the lines ended by a line break), justify-all the last one too.
enum TextAlignment : int32_t {
    TextAlignmentStart = 0,
    TextAlignmentEnd = 1,
    TextAlignmentLeft = 2,
    TextAlignmentRight = 3,
    TextAlignmentCenter = 4,
    TextAlignmentJustify = 5,
    TextAlignmentJustifyAll = 6,
};

/// Auto takes the direction of the first strong character, left to right without one.
enum TextDirection : int32_t {
    TextDirectionLeftToRight = 0,
    TextDirectionRightToLeft = 1,
    TextDirectionAuto = 2,
};

enum TabAlignment : int32_t {
    TabAlignmentLeft = 0,
    TabAlignmentRight = 1,
    TabAlignmentCenter = 2,
    /// The first `decimal` character after the tab (or the end of the text) sits at the stop.
    TabAlignmentDecimal = 3,
};

/// Greedy fills each line as far as it goes; total fit chooses the breaks of the whole
/// paragraph together, for even lines and fewer hyphens.
enum LineBreaking : int32_t {
    LineBreakingGreedy = 0,
    LineBreakingTotalFit = 1,
};

struct TabStop {
    /// From the start edge of the paragraph, in user-space units.
    double position = 0;
    TabAlignment alignment = TabAlignmentLeft;
    char16_t decimal = u'.';
};

/// A plain record. Lengths are user-space units.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignmentStart;
    TextDirection direction = TextDirectionAuto;
    LineBreaking breaking = LineBreakingGreedy;
    /// Indents the first line from the start edge (negative hangs it).
    double firstLineIndent = 0;
    /// Line height as a factor of the tallest ascent plus descent of the line...
    double lineHeightFactor = 1;
    /// ... or, when positive, this exact distance from one baseline to the next.
    double lineHeightExact = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    /// In ascending positions; past the last one, tabs go to multiples of `tabInterval`.
    std::vector<TabStop> tabStops;
    /// Default tab spacing; 0 means eight spaces of the paragraph's first font.
    double tabInterval = 0;
    /// A language tag such as "en-US" or "de"; empty for none. It picks the hyphenation
    /// dictionary and the language of line breaking.
    std::string language;
    bool hyphenate = false;
    /// Total fit: the cost of a hyphenated line, against a line's badness (0 to 10,000).
    double hyphenPenalty = 50;
    /// More lines than this are cut, the last one ending in `ellipsis`; 0 for no limit.
    int maxLines = 0;
    Core::String ellipsis = Core::String(u"\u2026");
};

}  // namespace Layout

#endif  // LAYOUT_PARAGRAPHSTYLE_H
