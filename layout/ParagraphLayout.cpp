// ParagraphLayout: lines are built on construction; carets come from the units' advances, so
// they agree with what the line breaker measured, and drawing hands each run to the context
// at the place the layout gave it.
#include "layout/ParagraphLayout.h"

#include "drawing/render/RenderContextScope.h"

#include "layout/internal/LineBuilder.h"
#include "layout/internal/ParagraphData.h"

#include <algorithm>
#include <cmath>

namespace Layout {

ParagraphLayout::ParagraphLayout(std::shared_ptr<const Internal::ParagraphData> newData,
                                 double newWidth)
    : data(std::move(newData)), width(newWidth) {
    Internal::BuiltLines built = Internal::buildLines(*data, width);
    lines = std::move(built.lines);
    truncated = built.truncated;
    height = built.height;
}

double ParagraphLayout::getContentWidth() const {
    double widest = 0;
    for (const LayoutLine& line : lines) {
        widest = std::max(widest, line.width);
    }
    return widest;
}

bool ParagraphLayout::hasOverflow() const {
    const double room = std::isfinite(width) && width > 0 ? width : 0;
    for (const LayoutLine& line : lines) {
        if (line.left < -1e-6 || line.left + line.width > room + 1e-6) {
            return true;
        }
    }
    return false;
}

namespace {

double caretX(const Internal::ParagraphData& data, const LayoutRun& run, uint32_t offset) {
    const double d = Internal::advanceWithin(data, run, offset);
    return run.isRightToLeft() ? run.x + run.width - d : run.x + d;
}

}  // namespace

uint32_t ParagraphLayout::hitTest(double x, double y) const {
    if (lines.empty()) {
        return 0;
    }
    std::size_t index = 0;
    while (index + 1 < lines.size() && y >= lines[index].top + lines[index].height) {
        ++index;
    }
    const LayoutLine& line = lines[index];
    uint32_t best = line.textStart;
    double distance = INFINITY;
    for (const LayoutRun& run : line.runs) {
        for (uint32_t o = run.textStart; o <= run.textEnd; ++o) {
            if (o < run.textEnd && !data->analysis.characterStart[o]) {
                continue;
            }
            const double d = std::fabs(caretX(*data, run, o) - x);
            if (d < distance) {
                distance = d;
                best = o;
            }
        }
    }
    return best;
}

Caret ParagraphLayout::getCaret(uint32_t offset) const {
    Caret caret;
    if (lines.empty()) {
        return caret;
    }
    offset = std::min<uint32_t>(offset, lines.back().textEnd);
    std::size_t index = 0;
    while (index + 1 < lines.size() && offset >= lines[index + 1].textStart &&
           lines[index + 1].textStart < lines[index + 1].textEnd) {
        ++index;
    }
    const LayoutLine& line = lines[index];
    caret.line = index;
    caret.top = line.baseline - line.ascent;
    caret.bottom = line.baseline + line.descent;
    caret.x = line.left;
    const LayoutRun* after = nullptr;
    for (const LayoutRun& run : line.runs) {
        if (offset >= run.textStart && offset < run.textEnd) {
            caret.x = caretX(*data, run, offset);
            return caret;
        }
        if (run.textEnd == offset && run.textEnd > run.textStart) {
            after = &run;
        }
    }
    if (after != nullptr) {
        caret.x = caretX(*data, *after, offset);
    } else if (!line.runs.empty() && (data->analysis.paragraphLevel & 1) != 0) {
        caret.x = line.left;
    } else if (!line.runs.empty()) {
        caret.x = line.left + line.width;
    }
    return caret;
}

namespace {

// Runs with letter spacing go character by character, each at its own place.
void drawSpaced(Drawing::RenderContext& context,
                const Internal::ParagraphData& data,
                const LayoutRun& run,
                double x,
                double y) {
    const double spacing = data.spans[run.span].style.letterSpacing + run.justification;
    const std::vector<uint8_t>& starts = data.analysis.characterStart;
    for (uint32_t c = run.textStart; c < run.textEnd;) {
        uint32_t next = c + 1;
        while (next < run.textEnd && !starts[next]) {
            ++next;
        }
        const Core::String piece(data.analysis.text.substr(c, next - c));
        const double from = Internal::advanceWithin(data, run, c);
        const double to = Internal::advanceWithin(data, run, next);
        const double left = run.isRightToLeft() ? run.x + run.width - to + spacing : run.x + from;
        context.drawText(piece, piece.length(), static_cast<float>(x + left), static_cast<float>(y),
                         0, false);
        c = next;
    }
    // A run that ends its line with a hyphen draws the source's characters and then "-": its
    // text is one unit longer, or as long when the soft hyphen it broke at was dropped.
    const std::u16string& drawn = run.text.units16();
    if (static_cast<uint32_t>(drawn.size()) > run.textEnd - run.textStart ||
        (!drawn.empty() && drawn.back() == u'-' && data.analysis.text[run.textEnd - 1] == 0xAD)) {
        const Core::String hyphen(u"-");
        const double at =
            run.isRightToLeft() ? run.x : run.x + Internal::advanceWithin(data, run, run.textEnd);
        context.drawText(hyphen, 1, static_cast<float>(x + at), static_cast<float>(y), 0, false);
    }
}

void drawDecorations(Drawing::RenderContext& context,
                     const Internal::SpanData& span,
                     const LayoutRun& run,
                     double x,
                     double baseline) {
    const double thickness = std::max(span.metrics.underlineThickness, 1e-3);
    if (span.style.underline) {
        context.drawRectangle(
            static_cast<float>(x + run.x),
            static_cast<float>(baseline + span.metrics.underlinePosition - thickness / 2),
            static_cast<float>(run.width), static_cast<float>(thickness), 0, 0);
    }
    if (span.style.strikeThrough) {
        context.drawRectangle(
            static_cast<float>(x + run.x),
            static_cast<float>(baseline - span.metrics.xHeight / 2 - thickness / 2),
            static_cast<float>(run.width), static_cast<float>(thickness), 0, 0);
    }
}

}  // namespace

void ParagraphLayout::draw(const Core::SmartPtr<Drawing::RenderContext>& context,
                           double x,
                           double y) const {
    Drawing::RenderContextScope scope(context);
    context->setStroke(Core::SmartPtr<Drawing::Stroke>());
    uint32_t current = UINT32_MAX;
    std::vector<const LayoutRun*> order;
    for (const LayoutLine& line : lines) {
        // In text order, each at its visual place: writers that keep the order of the calls
        // (a PDF's content) then hold the text in logical order.
        order.clear();
        for (const LayoutRun& run : line.runs) {
            order.push_back(&run);
        }
        std::stable_sort(order.begin(), order.end(), [](const LayoutRun* a, const LayoutRun* b) {
            return a->textStart < b->textStart;
        });
        for (const LayoutRun* ordered : order) {
            const LayoutRun& run = *ordered;
            const Internal::SpanData& span = data->spans[run.span];
            if (run.span != current) {
                current = run.span;
                context->setFont(Core::SmartPtr<Drawing::Font>(new Drawing::Font(span.style.font)));
                // A copy: the context scales and converts the brush it is given in place.
                context->setFill(span.style.fill.isNull() ? Core::SmartPtr<Drawing::Brush>()
                                                          : span.style.fill->clone());
            }
            const double baseline = y + line.baseline - span.style.baselineShift;
            if (run.width > 0) {
                drawDecorations(*context, span, run, x, baseline);
            }
            if (run.blank || run.text.empty() || span.style.fill.isNull()) {
                continue;
            }
            if ((span.style.letterSpacing != 0 || run.justification != 0) &&
                run.textEnd > run.textStart) {
                drawSpaced(*context, *data, run, x, baseline);
            } else {
                context->drawText(run.text, run.text.length(), static_cast<float>(x + run.x),
                                  static_cast<float>(baseline), 0, false);
            }
        }
    }
}

}  // namespace Layout
