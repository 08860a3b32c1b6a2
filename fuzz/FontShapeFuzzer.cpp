// Shapes fuzzed UTF-16 text with fuzzed font parameters: a size the shaper accepts always
// gives a run whose glyphs, segments and clusters are consistent with the text; any other size
// is refused with the library's exception. Cached and uncached shaping must agree.
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/text/Font.h"

#include "FuzzSupport.h"
#include "fonts/TextShaper.h"

#include <algorithm>
#include <cmath>

namespace {

// Installed families, a missing one, generic names, lists and odd texts.
const char* const kFamilies[] = {
    "DejaVu Sans",
    "DejaVu Serif",
    "DejaVu Sans Mono",
    "WenQuanYi Micro Hei",
    "No Such Family",
    "",
    "monospace",
    "sans-serif",
    "x, DejaVu Serif",
    ",,,",
    "\"'\"",
    "Nimbus Roman",
};

Fonts::TextShaper& shaper() {
    // A small budget, so eviction runs too.
    static const Core::SmartPtr<Fonts::TextShaper> instance(
        new Fonts::TextShaper(Fonts::FontResolver::shared(), 64 << 10));
    return *instance;
}

void checkRun(const Fonts::ShapedRun& run, const Core::String& text, float extent) {
    const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
    FUZZ_CHECK(!run.getFaces().empty());
    FUZZ_CHECK(std::isfinite(run.getWidth()));
    std::size_t counted = 0;
    // Segments come in drawing order; their text ranges tile the text.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const Fonts::ShapedSegment& segment : run.getSegments()) {
        FUZZ_CHECK(segment.firstGlyph == counted);
        FUZZ_CHECK(segment.face < run.getFaces().size());
        counted += segment.glyphCount;
        ranges.emplace_back(segment.textStart, segment.textStart + segment.textLength);
    }
    FUZZ_CHECK(counted == glyphs.size());
    std::sort(ranges.begin(), ranges.end());
    uint32_t nextText = 0;
    for (const auto& range : ranges) {
        FUZZ_CHECK(range.first == nextText);
        nextText = range.second;
    }
    FUZZ_CHECK(nextText == static_cast<uint32_t>(text.length()));
    int clusterUnits = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        FUZZ_CHECK(glyphs[i].face < run.getFaces().size());
        FUZZ_CHECK(glyphs[i].cluster < static_cast<uint32_t>(text.length()));
        FUZZ_CHECK(std::isfinite(glyphs[i].x) && std::isfinite(glyphs[i].y));
        clusterUnits += run.getClusterText(i).length();
    }
    // Every code unit belongs to one cluster's text.
    FUZZ_CHECK(clusterUnits == text.length());
    if (extent > 0 && std::isfinite(extent) && run.getHorizontalScale() != 1) {
        FUZZ_CHECK(std::fabs(run.getWidth() - extent) <= 1e-3 * extent + 1e-3);
    }
    const Drawing::RectF ink = run.getInkBounds();
    FUZZ_CHECK(ink.width >= 0 && ink.height >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const char* family = kFamilies[input.below(sizeof kFamilies / sizeof kFamilies[0])];
    const bool bold = input.flag();
    const bool italic = input.flag();
    const float fontSize = input.f32();
    const float extent = input.f32();
    const Core::String text = input.units16(64);
    const Drawing::Font font(family, bold, italic, fontSize);

    const double magnitude = std::fabs(static_cast<double>(fontSize));
    const bool usable = magnitude >= Fonts::TextShaper::kMinimumFontSize &&
                        magnitude <= Fonts::TextShaper::kMaximumFontSize;
    const bool shaped = Fuzz::tolerateLibraryExceptions([&] {
        const Core::SmartPtr<Fonts::ShapedRun> run = shaper().shape(text, font, extent);
        checkRun(*run, text, extent);
        const Core::SmartPtr<Fonts::ShapedRun> again = shaper().shapeUncached(text, font, extent);
        FUZZ_CHECK(again->getGlyphs().size() == run->getGlyphs().size());
        FUZZ_CHECK(again->getWidth() == run->getWidth());
        const Fonts::FontMetrics metrics = shaper().getMetrics(font);
        FUZZ_CHECK(std::isfinite(metrics.getLineHeight()));
    });
    FUZZ_CHECK(shaped == usable);
    return 0;
}
