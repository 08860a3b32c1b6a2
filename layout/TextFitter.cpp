// TextFitter: bisection on the size; a paragraph is laid out once per step, about a dozen.
#include "layout/TextFitter.h"

#include "core/Exception.h"

#include "layout/Paragraph.h"

#include <string>

namespace Layout {

namespace {

bool fitsAt(const Core::String& text,
            TextStyle style,
            const ParagraphStyle& paragraphStyle,
            double width,
            double height,
            double size,
            const Core::SmartPtr<Fonts::TextShaper>& shaper) {
    style.font.setFontSize(static_cast<float>(size));
    Core::SmartPtr<Paragraph> paragraph(new Paragraph(paragraphStyle, shaper));
    paragraph->append(text, style);
    const Core::SmartPtr<ParagraphLayout> laid = paragraph->layout(width);
    return laid->getHeight() <= height + 1e-9 && !laid->hasOverflow() && !laid->isTruncated();
}

}  // namespace

double TextFitter::fitFontSize(const Core::String& text,
                               const TextStyle& style,
                               const ParagraphStyle& paragraphStyle,
                               double width,
                               double height,
                               double minSize,
                               double maxSize,
                               const Core::SmartPtr<Fonts::TextShaper>& shaper) {
    if (!(minSize >= Fonts::TextShaper::kMinimumFontSize &&
          maxSize <= Fonts::TextShaper::kMaximumFontSize && minSize <= maxSize)) {
        CORE_THROW(Core::Exception("TextFitter::fitFontSize: sizes from " +
                                   std::to_string(minSize) + " to " + std::to_string(maxSize) +
                                   " are not a usable range (0.00001 to 100000, smallest first)"),
                   "TextFitter");
    }
    if (fitsAt(text, style, paragraphStyle, width, height, maxSize, shaper)) {
        return maxSize;
    }
    double low = minSize;
    double high = maxSize;
    while (high - low > 0.01) {
        const double middle = (low + high) / 2;
        if (fitsAt(text, style, paragraphStyle, width, height, middle, shaper)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace Layout
