// TextStyle: how one span of a paragraph looks: its font and fill, decorations, a baseline
// shift and letter spacing.
#ifndef LAYOUT_TEXTSTYLE_H
#define LAYOUT_TEXTSTYLE_H

#include "core/SmartPtr.h"
#include "drawing/paint/Brush.h"
#include "drawing/text/Font.h"

namespace Layout {

/// A plain record; the font and fill are shared, not copied. Lengths are user-space units.
struct TextStyle {
    Drawing::Font font;
    /// Null draws nothing but still takes its room.
    Core::SmartPtr<Drawing::Brush> fill;
    bool underline = false;
    bool strikeThrough = false;
    /// Raises the span's baseline by this much (negative lowers it).
    double baselineShift = 0;
    /// Added after every character; justification may stretch it on lines without spaces.
    double letterSpacing = 0;

    TextStyle() = default;
    TextStyle(const Drawing::Font& newFont, const Core::SmartPtr<Drawing::Brush>& newFill)
        : font(newFont), fill(newFill) {}
};

}  // namespace Layout

#endif  // LAYOUT_TEXTSTYLE_H
