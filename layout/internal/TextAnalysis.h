// TextAnalysis: what a paragraph's text says before any font is involved: bidi levels, line
// break opportunities (with hyphenation points) and character boundaries, per UTF-16 unit.
#ifndef LAYOUT_INTERNAL_TEXTANALYSIS_H
#define LAYOUT_INTERNAL_TEXTANALYSIS_H

#include "layout/Hyphenator.h"
#include "layout/ParagraphStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Layout {
namespace Internal {

/// What a break before a code unit is: none, a plain opportunity, forced (after a line or
/// paragraph separator), a hyphenation point (a soft hyphen or the dictionary's), or a
/// character boundary used only when a word does not fit a line on its own.
enum BreakKind : uint8_t {
    BreakNone = 0,
    BreakAllowed = 1,
    BreakMandatory = 2,
    BreakHyphen = 3,
    BreakCharacter = 4,
};

struct TextAnalysis {
    std::u16string text;
    /// Embedding level of each unit.
    std::vector<uint8_t> levels;
    /// `breaks[i]` is the break before unit i; `breaks[0]` is BreakNone and the size is n + 1.
    std::vector<uint8_t> breaks;
    /// True where a unit starts a user-perceived character; the size is n + 1.
    std::vector<uint8_t> characterStart;
    uint8_t paragraphLevel = 0;

    /// Analyses `units`. Hyphenation points come from `hyphenator` when it is not null.
    void analyse(const std::u16string& units,
                 TextDirection direction,
                 const std::string& language,
                 const Hyphenator* hyphenator);

    bool isWhitespace(std::size_t i) const;
};

/// True for the characters a line may end with beyond its width (spaces, not no-break ones).
bool isCollapsibleSpace(char16_t c);

}  // namespace Internal
}  // namespace Layout

#endif  // LAYOUT_INTERNAL_TEXTANALYSIS_H
