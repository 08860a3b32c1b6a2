// LineBuilder: each broken line becomes runs in logical order (whole pieces keep their shaped
// glyphs; pieces cut by the line, a hyphen or a span boundary are shaped again as drawn), then
// trailing spaces drop to the paragraph level with no width (UAX #9 rule L1), tabs take their
// room, runs are reordered (rule L2), stretched and placed.
#include "layout/internal/LineBuilder.h"

#include "core/Exception.h"

#include "fonts/BidiOrder.h"
#include "layout/internal/LineBreaker.h"

#include <algorithm>
#include <cmath>

namespace Layout {
namespace Internal {

namespace {

struct Item {
    LayoutRun run;
    uint8_t kind = PieceText;
    bool trailing = false;
};

uint32_t characters(const ParagraphData& data, uint32_t start, uint32_t end) {
    uint32_t count = 0;
    for (uint32_t i = start; i < end; ++i) {
        count += data.analysis.characterStart[i];
    }
    return count;
}

Core::String textOf(const ParagraphData& data, uint32_t start, uint32_t end) {
    return Core::String(data.analysis.text.substr(start, end - start));
}

// A text run shaped as it is drawn, its width that of the glyphs with letter spacing.
void reshape(const ParagraphData& data, LayoutRun& run, uint32_t extraCharacters) {
    run.glyphs = data.shape(run.text, run.span);
    const double spacing = data.spans[run.span].style.letterSpacing;
    run.width = run.glyphs->getWidth() +
                spacing * (characters(data, run.textStart, run.textEnd) + extraCharacters);
}

void addItems(const ParagraphData& data,
              uint32_t start,
              uint32_t end,
              bool hyphen,
              std::vector<Item>& items) {
    const uint32_t trimmed = data.trimEnd(start, end);
    for (uint32_t i = start; i < end;) {
        const Piece& piece = data.pieces[data.pieceOf[i]];
        const uint32_t pieceEnd = std::min(piece.end, end);
        for (uint32_t a = i; a < pieceEnd;) {
            uint32_t e = a + 1;
            while (e < pieceEnd && data.spanOf[e] == data.spanOf[a]) {
                ++e;
            }
            Item item;
            item.kind = piece.kind;
            item.trailing = a >= trimmed;
            LayoutRun& run = item.run;
            run.textStart = a;
            run.textEnd = e;
            run.span = data.spanOf[a];
            run.level = piece.level;
            run.blank = piece.kind != PieceText;
            run.width = data.x[e] - data.x[a];
            if (piece.kind == PieceText) {
                const bool hyphenated = hyphen && e == end;
                const bool cut = (a == start && a != piece.start) || (e == end && e != piece.end);
                run.text = textOf(data, a, e);
                if (hyphenated) {
                    const std::u16string& units = run.text.units16();
                    run.text = Core::String((!units.empty() && units.back() == 0xAD
                                                 ? units.substr(0, units.size() - 1)
                                                 : units) +
                                            u"-");
                }
                if (a == piece.start && e == piece.end && !hyphenated) {
                    run.glyphs = piece.run;
                    run.text = piece.run->getText();
                } else if (cut || hyphenated) {
                    reshape(data, run, hyphenated ? 1 : 0);
                } else {
                    // Cut by a span only: placed by the shaping of the whole piece.
                    run.glyphs = data.shape(run.text, run.span);
                }
            }
            if (item.trailing) {
                run.width = 0;
                run.level = data.analysis.paragraphLevel;
            }
            items.push_back(item);
            a = e;
        }
        i = pieceEnd;
    }
}

void placeTabs(const ParagraphData& data, std::vector<Item>& items, double lineX, uint32_t end) {
    double pen = lineX;
    for (Item& item : items) {
        if (item.kind == PieceTab && !item.trailing) {
            item.run.width = data.tabAdvance(pen, item.run.textStart, end);
            item.run.level = data.analysis.paragraphLevel;
        }
        pen += item.run.width;
    }
}

// The largest end up to `end` at which the line and the ellipsis fit, at a character boundary.
uint32_t ellipsisEnd(const ParagraphData& data,
                     uint32_t start,
                     uint32_t end,
                     double available,
                     double lineX,
                     double ellipsisWidth) {
    while (end > start && data.measure(start, end, lineX, false) + ellipsisWidth > available) {
        --end;
        while (end > start && !data.analysis.characterStart[end]) {
            --end;
        }
    }
    return data.trimEnd(start, end);
}

Item ellipsisItem(const ParagraphData& data, uint32_t at) {
    Item item;
    LayoutRun& run = item.run;
    run.textStart = at;
    run.textEnd = at;
    // The style of the last character kept (the paragraph's first span when none is).
    run.span = data.spanOf.empty() ? 0 : data.spanOf[at > 0 ? at - 1 : 0];
    run.level = data.analysis.paragraphLevel;
    run.text = data.style.ellipsis;
    run.glyphs = data.shape(run.text, run.span);
    run.width = run.glyphs->getWidth();
    return item;
}

// Widens the line's spaces; a line without any widens its letter-spaced characters instead,
// and a line with neither stays as it is.
void justify(const ParagraphData& data, std::vector<Item>& items, double extra) {
    if (!(extra > 0)) {
        return;
    }
    std::size_t spaces = 0;
    uint32_t spaced = 0;
    for (const Item& item : items) {
        spaces += item.kind == PieceSpace && !item.trailing ? 1 : 0;
        if (item.kind == PieceText && data.spans[item.run.span].style.letterSpacing != 0) {
            spaced += characters(data, item.run.textStart, item.run.textEnd);
        }
    }
    for (Item& item : items) {
        if (spaces > 0 && item.kind == PieceSpace && !item.trailing) {
            item.run.width += extra / static_cast<double>(spaces);
        } else if (spaces == 0 && spaced > 0 && item.kind == PieceText &&
                   data.spans[item.run.span].style.letterSpacing != 0) {
            item.run.justification = extra / spaced;
            item.run.width +=
                item.run.justification * characters(data, item.run.textStart, item.run.textEnd);
        }
    }
}

void measureLine(const ParagraphData& data, LayoutLine& line, uint32_t at) {
    line.ascent = 0;
    line.descent = 0;
    bool any = false;
    for (const LayoutRun& run : line.runs) {
        const SpanData& span = data.spans[run.span];
        line.ascent = std::max(line.ascent, span.metrics.ascent + span.style.baselineShift);
        line.descent = std::max(line.descent, span.metrics.descent - span.style.baselineShift);
        any = true;
    }
    if (!any && !data.spans.empty()) {
        const SpanData& span =
            data.spans[data.spanOf.empty()
                           ? 0
                           : data.spanOf[std::min<std::size_t>(at, data.spanOf.size() - 1)]];
        line.ascent = span.metrics.ascent;
        line.descent = span.metrics.descent;
    }
    const double natural = line.ascent + line.descent;
    line.height = data.style.lineHeightExact > 0 ? data.style.lineHeightExact
                                                 : natural * data.style.lineHeightFactor;
}

// Where the line's content starts: the alignment within the room the indent leaves.
double alignmentOffset(const ParagraphData& data, bool first, double width, double content) {
    const bool rtl = (data.analysis.paragraphLevel & 1) != 0;
    const double indent = first ? data.style.firstLineIndent : 0;
    const double roomStart = rtl ? 0 : indent;
    const double room = width - indent;
    switch (data.style.alignment) {
        case TextAlignmentLeft: return roomStart;
        case TextAlignmentRight: return roomStart + room - content;
        case TextAlignmentCenter: return roomStart + (room - content) / 2;
        case TextAlignmentEnd: return rtl ? roomStart : roomStart + room - content;
        case TextAlignmentStart:
        case TextAlignmentJustify:
        case TextAlignmentJustifyAll: return rtl ? roomStart + room - content : roomStart;
        default: CORE_THROW(Core::UnreacheableCodeException(), "LineBuilder");
    }
}

LayoutLine buildLine(const ParagraphData& data,
                     const BrokenLine& broken,
                     bool first,
                     bool last,
                     bool cut,
                     double width) {
    const double lineX = first ? data.style.firstLineIndent : 0;
    const double available = width - lineX;
    std::vector<Item> items;
    LayoutLine line;
    line.textStart = broken.start;
    line.textEnd = broken.end;
    line.hyphenated = broken.hyphen && !cut;
    if (cut) {
        Item ellipsis = ellipsisItem(data, broken.end);
        const uint32_t end =
            ellipsisEnd(data, broken.start, broken.end, available, lineX, ellipsis.run.width);
        addItems(data, broken.start, end, false, items);
        if (end != broken.end) {
            ellipsis = ellipsisItem(data, end);
        }
        items.push_back(ellipsis);
        line.textEnd = end;
    } else {
        addItems(data, broken.start, broken.end, broken.hyphen, items);
    }
    placeTabs(data, items, lineX, line.textEnd);
    Fonts::reorderByLevels(items, [](const Item& item) { return item.run.level; });
    double content = 0;
    for (const Item& item : items) {
        content += item.run.width;
    }
    const TextAlignment alignment = data.style.alignment;
    if ((alignment == TextAlignmentJustify && !broken.forced && !last && !cut) ||
        alignment == TextAlignmentJustifyAll) {
        justify(data, items, available - content);
        content = 0;
        for (const Item& item : items) {
            content += item.run.width;
        }
    }
    double pen = alignmentOffset(data, first, width, content);
    line.left = pen;
    line.width = content;
    for (Item& item : items) {
        item.run.x = pen;
        pen += item.run.width;
        line.runs.push_back(std::move(item.run));
    }
    measureLine(data, line, broken.start);
    return line;
}

}  // namespace

BuiltLines buildLines(const ParagraphData& data, double width) {
    BuiltLines out;
    if (!(width >= 0)) {
        width = 0;
    }
    std::vector<BrokenLine> broken = breakLines(data, width);
    const int limit = data.style.maxLines;
    if (limit > 0 && broken.size() > static_cast<std::size_t>(limit)) {
        broken.resize(static_cast<std::size_t>(limit));
        out.truncated = true;
    }
    double y = data.style.spaceBefore;
    for (std::size_t i = 0; i < broken.size(); ++i) {
        const bool last = i + 1 == broken.size();
        LayoutLine line = buildLine(data, broken[i], i == 0, last, last && out.truncated, width);
        line.top = y;
        line.baseline = y + (line.height - (line.ascent + line.descent)) / 2 + line.ascent;
        y += line.height;
        out.lines.push_back(std::move(line));
    }
    out.height = y + data.style.spaceAfter;
    return out;
}

double advanceWithin(const ParagraphData& data, const LayoutRun& run, uint32_t offset) {
    const double natural = data.x[run.textEnd] - data.x[run.textStart];
    const double d =
        data.x[std::min(std::max(offset, run.textStart), run.textEnd)] - data.x[run.textStart];
    if (natural > 0 && run.blank) {
        // Stretched or tab-placed blanks spread their room over their characters.
        return d * run.width / natural;
    }
    if (run.justification != 0) {
        return d + run.justification * characters(data, run.textStart, offset);
    }
    return d;
}

}  // namespace Internal
}  // namespace Layout
