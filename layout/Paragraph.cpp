// Paragraph: keeps the spans and builds the shared analysis once; each layout breaks and
// builds lines over it.
#include "layout/Paragraph.h"

#include "core/Exception.h"

#include "layout/internal/ParagraphData.h"

#include <cmath>
#include <string>
#include <vector>

namespace Layout {

namespace {

const char* const kSource = "Paragraph";

// Refuses the settings a layout cannot honour, before anything is built.
void checkStyle(const ParagraphStyle& style) {
    std::vector<double> values = {
        style.firstLineIndent, style.lineHeightFactor, style.lineHeightExact, style.spaceBefore,
        style.spaceAfter,      style.tabInterval,      style.hyphenPenalty};
    for (const TabStop& stop : style.tabStops) {
        values.push_back(stop.position);
    }
    for (double value : values) {
        if (!std::isfinite(value)) {
            CORE_THROW(Core::Exception("Paragraph::layout: the paragraph style holds a "
                                       "number that is not finite"),
                       kSource);
        }
    }
    bool known =
        style.alignment >= TextAlignmentStart && style.alignment <= TextAlignmentJustifyAll &&
        style.direction >= TextDirectionLeftToRight && style.direction <= TextDirectionAuto &&
        style.breaking >= LineBreakingGreedy && style.breaking <= LineBreakingTotalFit;
    for (const TabStop& stop : style.tabStops) {
        known =
            known && stop.alignment >= TabAlignmentLeft && stop.alignment <= TabAlignmentDecimal;
    }
    if (!known) {
        CORE_THROW(Core::Exception("Paragraph::layout: the paragraph style holds an "
                                   "alignment, direction or line breaker that does not exist"),
                   kSource);
    }
    if (style.lineHeightFactor < 0 || style.lineHeightExact < 0) {
        CORE_THROW(Core::Exception("Paragraph::layout: a line height cannot be negative"), kSource);
    }
}

}  // namespace

Paragraph::Paragraph(const ParagraphStyle& newStyle,
                     const Core::SmartPtr<Fonts::TextShaper>& newShaper)
    : style(newStyle), shaper(newShaper) {
    if (shaper.isNull()) {
        CORE_THROW(Core::NullPointerException("Paragraph: no text shaper given"), kSource);
    }
}

void Paragraph::append(const Core::String& newText, const TextStyle& newStyle) {
    const double size = std::fabs(static_cast<double>(newStyle.font.getFontSize()));
    if (!(size >= Fonts::TextShaper::kMinimumFontSize &&
          size <= Fonts::TextShaper::kMaximumFontSize)) {
        CORE_THROW(Core::Exception("Paragraph::append: font size " + std::to_string(size) +
                                   " is not usable: it must be a finite number from 0.00001 "
                                   "to 100000"),
                   kSource);
    }
    if (!std::isfinite(newStyle.baselineShift) || !std::isfinite(newStyle.letterSpacing)) {
        CORE_THROW(Core::Exception("Paragraph::append: the baseline shift and letter spacing "
                                   "must be finite"),
                   kSource);
    }
    const std::size_t length = newText.units16().size();
    if (text.units16().size() + length > kMaxLength) {
        CORE_THROW(Core::Exception("Paragraph::append: a paragraph holds at most " +
                                   std::to_string(kMaxLength) + " UTF-16 units"),
                   kSource);
    }
    if (length == 0) {
        return;
    }
    const uint32_t start = static_cast<uint32_t>(text.units16().size());
    text = Core::String(text.units16() + newText.units16());
    spans.push_back(Span{start, start + static_cast<uint32_t>(length), newStyle});
    data.reset();
}

void Paragraph::setStyle(const ParagraphStyle& newStyle) {
    style = newStyle;
    data.reset();
}

void Paragraph::setCachedShaping(bool cached) {
    cachedShaping = cached;
    data.reset();
}

const Internal::ParagraphData& Paragraph::prepared() const {
    if (!data) {
        checkStyle(style);
        std::shared_ptr<Internal::ParagraphData> built =
            std::make_shared<Internal::ParagraphData>();
        built->style = style;
        built->shaper = shaper;
        built->cachedShaping = cachedShaping;
        for (const Span& span : spans) {
            Internal::SpanData d;
            d.start = span.start;
            d.end = span.end;
            d.style = span.style;
            built->spans.push_back(d);
        }
        if (built->spans.empty()) {
            // An empty paragraph still has a line height: that of the default font.
            Internal::SpanData d;
            d.style.font = Drawing::Font(Core::String(), 12);
            built->spans.push_back(d);
        }
        built->build(text.units16());
        data = built;
    }
    return *data;
}

Core::SmartPtr<ParagraphLayout> Paragraph::layout(double width) const {
    prepared();
    return Core::SmartPtr<ParagraphLayout>(new ParagraphLayout(data, width));
}

}  // namespace Layout
