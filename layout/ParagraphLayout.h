// ParagraphLayout: a paragraph laid out at one width: its lines with their metrics, text
// ranges and visual runs, hit testing and caret positions for editors, and drawing through a
// render context.
#ifndef LAYOUT_PARAGRAPHLAYOUT_H
#define LAYOUT_PARAGRAPHLAYOUT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/render/RenderContext.h"

#include "fonts/ShapedRun.h"
#include "layout/TextStyle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Layout {

namespace Internal {
struct ParagraphData;
}

/// A stretch of one line drawn in one go: one span style, one bidi level, at most one word.
/// Lengths are user-space units from the paragraph's left edge, y downwards.
struct LayoutRun {
    /// The paragraph text it shows.
    uint32_t textStart = 0;
    uint32_t textEnd = 0;
    /// Index of the span (in the order they were appended) whose style it has.
    uint32_t span = 0;
    uint8_t level = 0;
    /// Spaces and tabs: room, nothing drawn.
    bool blank = false;
    double x = 0;
    double width = 0;
    /// Room justification added after each character: only on letter-spaced runs of a line
    /// without spaces.
    double justification = 0;
    /// What is drawn: the text, with the hyphen of a hyphenated line or the ellipsis of a cut
    /// paragraph; empty for blanks.
    Core::String text;
    /// The glyphs of `text` as every device draws them, relative to (x, baseline).
    Core::SmartPtr<Fonts::ShapedRun> glyphs;

    bool isRightToLeft() const { return (level & 1) != 0; }
};

struct LayoutLine {
    uint32_t textStart = 0;
    uint32_t textEnd = 0;
    /// From the paragraph's top (space before included).
    double top = 0;
    double baseline = 0;
    double ascent = 0;
    double descent = 0;
    /// Baseline to baseline.
    double height = 0;
    /// The inked extent of the line's content, trailing spaces left out.
    double left = 0;
    double width = 0;
    bool hyphenated = false;
    /// The runs in visual order, left to right.
    std::vector<LayoutRun> runs;
};

/// Where a caret stands at a text offset.
struct Caret {
    double x = 0;
    double top = 0;
    double bottom = 0;
    std::size_t line = 0;
};

class ParagraphLayout : public Core::Object {
public:
    ParagraphLayout(std::shared_ptr<const Internal::ParagraphData> newData, double newWidth);

    const std::vector<LayoutLine>& getLines() const { return lines; }
    /// The width it was laid out at.
    double getWidth() const { return width; }
    /// Space before, the lines and space after: the room the paragraph takes.
    double getHeight() const { return height; }
    /// The widest line's content.
    double getContentWidth() const;
    /// True when lines were dropped for the paragraph's line limit.
    bool isTruncated() const { return truncated; }
    /// True when a line is wider than the width (a character wider than the line, or a tab
    /// past it).
    bool hasOverflow() const;

    /// The text offset nearest to a point (paragraph coordinates): lines above and below
    /// clamp to the first and last, and a point left or right of a line to its ends.
    uint32_t hitTest(double x, double y) const;
    /// The caret at a text offset (clamped to the text): before the character at `offset`,
    /// or after the last character of its line.
    Caret getCaret(uint32_t offset) const;

    /// Draws every line with its top-left corner at (x, y) of the context's user space: one
    /// drawText per run (per character with letter spacing), in text order, with each span's font
    /// and a copy of its fill, and no stroke; decorations as rectangles. The context's state
    /// is restored.
    void draw(const Core::SmartPtr<Drawing::RenderContext>& context, double x, double y) const;

private:
    std::shared_ptr<const Internal::ParagraphData> data;
    double width;
    double height = 0;
    bool truncated = false;
    std::vector<LayoutLine> lines;
};

}  // namespace Layout

#endif  // LAYOUT_PARAGRAPHLAYOUT_H
