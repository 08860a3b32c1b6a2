// ParagraphData: analysis, pieces and advances. Pieces end at every break opportunity, so a
// line break never cuts one except at a hyphenation point or inside a word too long for a
// line; spans of one font share a piece, so kerning and ligatures survive a colour change.
#include "layout/internal/ParagraphData.h"

#include "layout/Hyphenator.h"

#include <algorithm>
#include <cmath>
#include <fribidi.h>

namespace Layout {
namespace Internal {

namespace {

bool isControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

uint8_t kindOf(char16_t c) {
    if (c == u'\t') {
        return PieceTab;
    }
    if (isControl(c)) {
        return PieceControl;
    }
    return isCollapsibleSpace(c) ? PieceSpace : PieceText;
}

// Spans that shape together: the same font, drawn the same way glyph by glyph.
bool shapesWith(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.letterSpacing == b.letterSpacing &&
           a.baselineShift == b.baselineShift;
}

// The text a piece is shaped and drawn from. A lone bracket or other mirrored character
// between right-to-left words has no strong character to make a device shape it right to
// left, so it is drawn as its mirror image: "(" as ")".
Core::String drawnText(const std::u16string& text, const Piece& piece) {
    FriBidiChar mirror = 0;
    if ((piece.level & 1) != 0 && piece.end - piece.start == 1 &&
        fribidi_get_mirror_char(text[piece.start], &mirror) && mirror < 0x10000) {
        return Core::String(std::u16string(1, static_cast<char16_t>(mirror)));
    }
    return Core::String(text.substr(piece.start, piece.end - piece.start));
}

bool isPlainSpaces(const std::u16string& text, const Piece& piece) {
    for (uint32_t i = piece.start; i < piece.end; ++i) {
        if (text[i] != u' ') {
            return false;
        }
    }
    return true;
}

}  // namespace

Core::SmartPtr<Fonts::ShapedRun> ParagraphData::shape(const Core::String& text,
                                                      uint32_t span) const {
    const Drawing::Font& font = spans[span].style.font;
    return cachedShaping ? shaper->shape(text, font) : shaper->shapeUncached(text, font);
}

void ParagraphData::distribute(const Piece& piece,
                               std::vector<double>& advance,
                               std::vector<uint8_t>& clusterStart) const {
    // Each cluster's advance goes to its characters in equal parts, so that a hyphenation
    // point or a caret inside a ligature has a width on each side.
    for (const Fonts::ShapedGlyph& g : piece.run->getGlyphs()) {
        advance[piece.start + g.cluster] += g.xAdvance;
        clusterStart[piece.start + g.cluster] = 1;
    }
    const double spacing = spans[piece.span].style.letterSpacing;
    for (uint32_t i = piece.start; i < piece.end;) {
        uint32_t next = i + 1;
        while (next < piece.end && clusterStart[next] == 0) {
            ++next;
        }
        uint32_t characters = 0;
        for (uint32_t k = i; k < next; ++k) {
            characters += analysis.characterStart[k] || k == i ? 1 : 0;
        }
        const double share = advance[i] / characters;
        for (uint32_t k = i; k < next; ++k) {
            advance[k] = analysis.characterStart[k] || k == i ? share + spacing : 0;
        }
        i = next;
    }
}

void ParagraphData::build(const std::u16string& text) {
    Core::SmartPtr<Hyphenator> hyphenator;
    if (style.hyphenate && !style.language.empty()) {
        hyphenator = Hyphenator::forLanguage(style.language);
    }
    analysis.analyse(text, style.direction, style.language, hyphenator.get());
    const std::size_t n = text.size();
    spanOf.assign(n, 0);
    for (uint32_t s = 0; s < spans.size(); ++s) {
        SpanData& span = spans[s];
        std::fill(spanOf.begin() + span.start, spanOf.begin() + span.end, s);
        span.metrics = shaper->getMetrics(span.style.font);
        span.hyphenWidth = shape(Core::String(u"-"), s)->getWidth();
        span.spaceWidth = shape(Core::String(u" "), s)->getWidth();
    }
    tabInterval = style.tabInterval > 0 && std::isfinite(style.tabInterval)
                      ? style.tabInterval
                      : (spans.empty() ? 36 : 8 * spans[0].spaceWidth);
    if (!(tabInterval > 0)) {
        tabInterval = 36;
    }

    pieces.clear();
    pieces.reserve(n / 3 + 1);
    pieceOf.assign(n, 0);
    hasTabs = false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t kind = kindOf(text[i]);
        hasTabs = hasTabs || kind == PieceTab;
        const uint8_t b = analysis.breaks[i];
        const bool split = pieces.empty() || b == BreakAllowed || b == BreakMandatory ||
                           kind == PieceTab || kind == PieceControl || pieces.back().kind != kind ||
                           pieces.back().level != analysis.levels[i] ||
                           (spanOf[i] != pieces.back().span &&
                            !shapesWith(spans[pieces.back().span].style, spans[spanOf[i]].style));
        if (split) {
            Piece piece;
            piece.start = i;
            piece.span = spanOf[i];
            piece.level = analysis.levels[i];
            piece.kind = kind;
            pieces.push_back(piece);
        }
        pieces.back().end = i + 1;
        pieceOf[i] = static_cast<uint32_t>(pieces.size() - 1);
    }

    x.assign(n + 1, 0);
    std::vector<double> advance(n, 0);
    std::vector<uint8_t> clusterStart(n + 1, 0);
    for (Piece& piece : pieces) {
        if (piece.kind == PieceSpace && isPlainSpaces(text, piece)) {
            // Plain spaces need no shaping: each is the span's space, plus its letter spacing.
            const SpanData& span = spans[piece.span];
            for (uint32_t k = piece.start; k < piece.end; ++k) {
                advance[k] = span.spaceWidth + span.style.letterSpacing;
            }
        } else if (piece.kind == PieceText || piece.kind == PieceSpace) {
            piece.run = shape(drawnText(text, piece), piece.span);
            distribute(piece, advance, clusterStart);
        }
        double width = 0;
        for (uint32_t i = piece.start; i < piece.end; ++i) {
            width += advance[i];
        }
        piece.width = width;
    }
    for (std::size_t i = 0; i < n; ++i) {
        x[i + 1] = x[i] + advance[i];
    }
}

uint32_t ParagraphData::trimEnd(uint32_t start, uint32_t end) const {
    const std::u16string& text = analysis.text;
    while (end > start && (isCollapsibleSpace(text[end - 1]) || isControl(text[end - 1]))) {
        --end;
    }
    return end;
}

double ParagraphData::tabAdvance(double at, uint32_t tab, uint32_t lineEnd) const {
    TabStop stop;
    bool found = false;
    for (const TabStop& candidate : style.tabStops) {
        if (candidate.position > at + 1e-9) {
            stop = candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        stop.position = (std::floor(at / tabInterval + 1e-9) + 1) * tabInterval;
    }
    if (stop.alignment == TabAlignmentLeft) {
        return stop.position - at;
    }
    const std::u16string& text = analysis.text;
    uint32_t end = tab + 1;
    while (end < lineEnd && text[end] != u'\t') {
        ++end;
    }
    end = trimEnd(tab + 1, end);
    uint32_t decimal = tab + 1;
    while (decimal < end && text[decimal] != stop.decimal) {
        ++decimal;
    }
    const double follow = x[end] - x[tab + 1];
    const double before = stop.alignment == TabAlignmentRight    ? follow
                          : stop.alignment == TabAlignmentCenter ? follow / 2
                                                                 : x[decimal] - x[tab + 1];
    return std::max(0.0, stop.position - at - before);
}

double ParagraphData::measure(uint32_t start, uint32_t end, double lineX, bool hyphen) const {
    const uint32_t last = trimEnd(start, end);
    double width = 0;
    if (!hasTabs) {
        width = x[last] - x[start];
    } else {
        double pen = lineX;
        for (uint32_t i = start; i < last;) {
            const Piece& piece = pieces[pieceOf[i]];
            const uint32_t stop = std::min(piece.end, last);
            pen += piece.kind == PieceTab ? tabAdvance(pen, i, end) : x[stop] - x[i];
            i = stop;
        }
        width = pen - lineX;
    }
    if (hyphen && last > start) {
        width += spans[spanOf[last - 1]].hyphenWidth;
    }
    return width;
}

}  // namespace Internal
}  // namespace Layout
