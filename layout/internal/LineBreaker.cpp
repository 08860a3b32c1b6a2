// LineBreaker: greedy filling, and a total-fit breaker in the manner of Knuth and Plass:
// every opportunity is a node, a line between two nodes costs its badness (how far its spaces
// stretch, or how ragged it is) squared plus the hyphen penalty, and the cheapest chain wins.
#include "layout/internal/LineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Layout {
namespace Internal {

namespace {

// Widths are sums of float advances: a line that fits exactly may come out a hair over.
const double kTolerance = 1e-6;

struct Candidate {
    uint32_t position;
    uint8_t kind;
};

std::vector<Candidate> candidatesOf(const ParagraphData& data) {
    const std::vector<uint8_t>& breaks = data.analysis.breaks;
    const uint32_t n = static_cast<uint32_t>(data.analysis.text.size());
    std::vector<Candidate> out;
    for (uint32_t p = 1; p < n; ++p) {
        if (breaks[p] == BreakAllowed || breaks[p] == BreakMandatory || breaks[p] == BreakHyphen) {
            out.push_back(Candidate{p, breaks[p]});
        }
    }
    out.push_back(Candidate{n, BreakMandatory});
    return out;
}

double availableFor(const ParagraphData& data, double width, bool first) {
    return width - (first ? data.style.firstLineIndent : 0);
}

double lineStartX(const ParagraphData& data, bool first) {
    return first ? data.style.firstLineIndent : 0;
}

// The furthest character boundary after `start`, up to `limit`, where the line still fits;
// the first one when none does.
uint32_t characterBreak(
    const ParagraphData& data, uint32_t start, uint32_t limit, double available, double lineX) {
    const std::vector<uint8_t>& starts = data.analysis.characterStart;
    uint32_t c = start + 1;
    while (c < limit && !starts[c]) {
        ++c;
    }
    uint32_t best = c;
    for (uint32_t next = c + 1; next <= limit; ++next) {
        if (!starts[next]) {
            continue;
        }
        if (data.measure(start, next, lineX, false) > available + kTolerance) {
            break;
        }
        best = next;
    }
    // Spaces after the break stay at the end of this line, as at any other break.
    while (best < limit && isCollapsibleSpace(data.analysis.text[best])) {
        ++best;
    }
    return best;
}

std::vector<BrokenLine> greedy(const ParagraphData& data,
                               const std::vector<Candidate>& candidates,
                               double width) {
    std::vector<BrokenLine> lines;
    const uint32_t n = static_cast<uint32_t>(data.analysis.text.size());
    std::size_t next = 0;
    uint32_t start = 0;
    while (start < n) {
        const bool first = lines.empty();
        const double available = availableFor(data, width, first);
        const double lineX = lineStartX(data, first);
        while (candidates[next].position <= start) {
            ++next;
        }
        std::size_t best = candidates.size();
        for (std::size_t c = next; c < candidates.size(); ++c) {
            const Candidate& candidate = candidates[c];
            const double w =
                data.measure(start, candidate.position, lineX, candidate.kind == BreakHyphen);
            if (w > available + kTolerance) {
                break;
            }
            best = c;
            if (candidate.kind == BreakMandatory) {
                break;
            }
        }
        BrokenLine line;
        line.start = start;
        if (best == candidates.size()) {
            line.end = characterBreak(data, start, candidates[next].position, available, lineX);
            line.forced =
                line.end == candidates[next].position && candidates[next].kind == BreakMandatory;
        } else {
            line.end = candidates[best].position;
            line.hyphen = candidates[best].kind == BreakHyphen;
            line.forced = candidates[best].kind == BreakMandatory;
        }
        lines.push_back(line);
        start = line.end;
    }
    return lines;
}

// Words wider than the narrower line get their character boundaries as costly candidates.
std::vector<Candidate> withCharacterBreaks(const ParagraphData& data,
                                           const std::vector<Candidate>& candidates,
                                           double width) {
    const double available =
        std::min(availableFor(data, width, true), availableFor(data, width, false));
    std::vector<Candidate> out;
    uint32_t previous = 0;
    for (const Candidate& candidate : candidates) {
        if (data.measure(previous, candidate.position, 0, false) > available + kTolerance) {
            for (uint32_t p = previous + 1; p < candidate.position; ++p) {
                // Not before or among the word's closing spaces: they end its line.
                if (data.analysis.characterStart[p] && !isCollapsibleSpace(data.analysis.text[p]) &&
                    !isCollapsibleSpace(data.analysis.text[p - 1])) {
                    out.push_back(Candidate{p, BreakCharacter});
                }
            }
        }
        out.push_back(candidate);
        previous = candidate.position;
    }
    return out;
}

uint32_t stretchableSpaces(const ParagraphData& data, uint32_t start, uint32_t end) {
    uint32_t count = 0;
    for (uint32_t i = start; i < end; ++i) {
        count += data.analysis.text[i] == u' ' ? 1 : 0;
    }
    return count;
}

double lineBadness(const ParagraphData& data,
                   uint32_t start,
                   uint32_t end,
                   double slack,
                   double available,
                   bool justified) {
    if (!justified) {
        // Ragged lines: the unused share of the line, squared.
        const double ratio = available > 0 ? slack / available : 0;
        return std::min(10000.0, 1000 * ratio * ratio);
    }
    const uint32_t spaces = stretchableSpaces(data, start, data.trimEnd(start, end));
    const double stretch = spaces * data.spans[data.spanOf[start]].spaceWidth * 0.5;
    if (stretch <= 0) {
        return slack > kTolerance ? 10000 : 0;
    }
    const double ratio = slack / stretch;
    return std::min(10000.0, 100 * ratio * ratio * ratio);
}

struct Node {
    double demerits = std::numeric_limits<double>::infinity();
    std::size_t previous = 0;
    bool hyphen = false;
};

std::vector<BrokenLine> totalFit(const ParagraphData& data,
                                 const std::vector<Candidate>& plain,
                                 double width) {
    std::vector<Candidate> candidates = withCharacterBreaks(data, plain, width);
    candidates.insert(candidates.begin(), Candidate{0, BreakMandatory});
    const bool justified = data.style.alignment == TextAlignmentJustify ||
                           data.style.alignment == TextAlignmentJustifyAll;
    const double penalty = data.style.hyphenPenalty;
    std::vector<Node> nodes(candidates.size());
    nodes[0].demerits = 0;
    for (std::size_t j = 1; j < candidates.size(); ++j) {
        const Candidate& to = candidates[j];
        const bool last = to.kind == BreakMandatory;
        std::size_t fallback = j - 1;
        for (std::size_t i = j; i-- > 0 && j - i <= kTotalFitWindow;) {
            const Candidate& from = candidates[i];
            const bool first = i == 0;
            const double available = availableFor(data, width, first);
            const double w = data.measure(from.position, to.position, lineStartX(data, first),
                                          to.kind == BreakHyphen);
            const bool fits = w <= available + kTolerance;
            if (!fits && i != fallback) {
                break;
            }
            if (std::isfinite(nodes[i].demerits)) {
                double badness =
                    last && fits ? 0
                                 : lineBadness(data, from.position, to.position,
                                               std::max(0.0, available - w), available, justified);
                double demerits = (1 + badness) * (1 + badness);
                if (to.kind == BreakHyphen) {
                    demerits += penalty * penalty + (nodes[i].hyphen ? 3000 : 0);
                }
                if (to.kind == BreakCharacter) {
                    demerits += 1e8;
                }
                if (!fits) {
                    demerits += 1e12;
                }
                const double total = nodes[i].demerits + demerits;
                if (total < nodes[j].demerits) {
                    nodes[j].demerits = total;
                    nodes[j].previous = i;
                    nodes[j].hyphen = to.kind == BreakHyphen;
                }
            }
            if (from.kind == BreakMandatory) {
                // No line runs across a forced break.
                break;
            }
        }
    }
    std::vector<BrokenLine> lines;
    for (std::size_t j = candidates.size() - 1; j > 0; j = nodes[j].previous) {
        BrokenLine line;
        line.start = candidates[nodes[j].previous].position;
        line.end = candidates[j].position;
        line.hyphen = candidates[j].kind == BreakHyphen;
        line.forced = candidates[j].kind == BreakMandatory;
        lines.push_back(line);
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

}  // namespace

std::vector<BrokenLine> breakLines(const ParagraphData& data, double width) {
    if (!(width >= 0)) {
        width = 0;
    }
    if (data.analysis.text.empty()) {
        BrokenLine line;
        line.forced = true;
        return {line};
    }
    const std::vector<Candidate> candidates = candidatesOf(data);
    return data.style.breaking == LineBreakingTotalFit ? totalFit(data, candidates, width)
                                                       : greedy(data, candidates, width);
}

}  // namespace Internal
}  // namespace Layout
