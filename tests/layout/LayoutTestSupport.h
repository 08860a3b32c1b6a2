// Shared pieces of the layout tests: paragraphs in one style, the text of each line, and the
// visual order of a line's characters.
#ifndef TESTS_LAYOUT_LAYOUTTESTSUPPORT_H
#define TESTS_LAYOUT_LAYOUTTESTSUPPORT_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"

#include "layout/Paragraph.h"

#include <string>
#include <vector>

namespace LayoutTest {

inline Core::SmartPtr<Drawing::Brush> black() {
    return Core::SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(
        Core::SmartPtr<Drawing::Color>(new Drawing::RGBColor(0, 0, 0))));
}

inline Layout::TextStyle style(const char* family = "DejaVu Serif", float size = 11) {
    return Layout::TextStyle(Drawing::Font(family, size), black());
}

inline Core::SmartPtr<Layout::Paragraph> paragraph(
    const Core::String& text,
    const Layout::ParagraphStyle& paragraphStyle = Layout::ParagraphStyle(),
    const Layout::TextStyle& textStyle = style()) {
    Core::SmartPtr<Layout::Paragraph> p(new Layout::Paragraph(paragraphStyle));
    p->append(text, textStyle);
    return p;
}

/// The text of each line, as UTF-8.
inline std::vector<std::string> lineTexts(const Core::String& text,
                                          const Layout::ParagraphLayout& layout) {
    std::vector<std::string> out;
    for (const Layout::LayoutLine& line : layout.getLines()) {
        out.push_back(
            Core::String(text.units16().substr(line.textStart, line.textEnd - line.textStart))
                .toUTF8());
    }
    return out;
}

/// Where each line starts, in UTF-16 units.
inline std::vector<uint32_t> lineStarts(const Layout::ParagraphLayout& layout) {
    std::vector<uint32_t> out;
    for (const Layout::LayoutLine& line : layout.getLines()) {
        out.push_back(line.textStart);
    }
    return out;
}

}  // namespace LayoutTest

#endif  // TESTS_LAYOUT_LAYOUTTESTSUPPORT_H
