// Paragraph: styled text to lay out in lines: spans appended one after the other, the
// paragraph's settings, and layouts at any width, the text analysed and shaped only once.
#ifndef LAYOUT_PARAGRAPH_H
#define LAYOUT_PARAGRAPH_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include "fonts/TextShaper.h"
#include "layout/ParagraphLayout.h"
#include "layout/ParagraphStyle.h"
#include "layout/TextStyle.h"

#include <memory>

namespace Layout {

/// Used by one thread at a time; its layouts are values that any thread may read.
///
/// Layout rules: bidi by the Unicode algorithm (UAX #9) over the whole paragraph; line break
/// opportunities by UAX #14 (Thai words from libthai's dictionary); hyphenation at the
/// dictionary's points of the paragraph's language when asked, and at soft hyphens always.
/// A word wider than a line is broken between characters, so a width of 0 (or NaN, or
/// negative) puts each character on a line of its own. Spaces at a line's end take no room.
class Paragraph : public Core::Object {
public:
    explicit Paragraph(
        const ParagraphStyle& newStyle = ParagraphStyle(),
        const Core::SmartPtr<Fonts::TextShaper>& newShaper = Fonts::TextShaper::shared());

    /// Adds `text` in `style` at the end. Throws `Core::Exception` when the style's font size
    /// is not usable (as the shaper does) or the paragraph would pass `kMaxLength` units.
    void append(const Core::String& text, const TextStyle& style);

    /// The paragraph text: every span's text, in order.
    const Core::String& getText() const { return text; }
    const ParagraphStyle& getStyle() const { return style; }
    void setStyle(const ParagraphStyle& newStyle);
    /// Shapes through the shaper's cache (the default) or not.
    void setCachedShaping(bool cached);

    /// The paragraph laid out at `width`. The first layout analyses and shapes the text; later
    /// ones, at any width, only break and build lines. Throws `Core::Exception` when the
    /// paragraph style holds a number that is not finite, a negative line height or an
    /// enumeration value that does not exist.
    Core::SmartPtr<ParagraphLayout> layout(double width) const;
    /// The height the paragraph takes at `width`, for fitting boxes and splitting pages.
    double getHeight(double width) const { return layout(width)->getHeight(); }

    static constexpr std::size_t kMaxLength = 1u << 26;

private:
    const Internal::ParagraphData& prepared() const;

    ParagraphStyle style;
    Core::SmartPtr<Fonts::TextShaper> shaper;
    bool cachedShaping = true;
    Core::String text;
    struct Span {
        uint32_t start;
        uint32_t end;
        TextStyle style;
    };
    std::vector<Span> spans;
    // Built on the first layout, dropped when the text or the style changes.
    mutable std::shared_ptr<Internal::ParagraphData> data;
};

}  // namespace Layout

#endif  // LAYOUT_PARAGRAPH_H
