// TextFitter: the largest font size at which a text fits a box, for address blocks, labels
// and other fixed frames.
#ifndef LAYOUT_TEXTFITTER_H
#define LAYOUT_TEXTFITTER_H

#include "core/SmartPtr.h"
#include "core/String.h"

#include "fonts/TextShaper.h"
#include "layout/ParagraphStyle.h"
#include "layout/TextStyle.h"

namespace Layout {

class TextFitter {
public:
    /// The largest size from `minSize` to `maxSize` (to within 0.01) at which `text` in
    /// `style`'s font at that size, laid out with `paragraphStyle` at `width`, is no taller than
    /// `height`, no line wider than `width` and no line dropped. `minSize` when even that does
    /// not fit. Throws `Core::Exception` for sizes outside the shaper's bounds or a minimum
    /// above the maximum.
    static double fitFontSize(
        const Core::String& text,
        const TextStyle& style,
        const ParagraphStyle& paragraphStyle,
        double width,
        double height,
        double minSize,
        double maxSize,
        const Core::SmartPtr<Fonts::TextShaper>& shaper = Fonts::TextShaper::shared());
};

}  // namespace Layout

#endif  // LAYOUT_TEXTFITTER_H
