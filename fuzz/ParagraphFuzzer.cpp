// Lays out fuzzed text in fuzzed spans and paragraph styles at fuzzed widths: an accepted
// paragraph always gives lines that tile the text, finite geometry, carets and hit tests inside
// the text, and draws through a render context; anything refused is the library's exception.
#include "layout/Paragraph.h"

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/TraceOutputContext.h"

#include "FuzzSupport.h"

#include <cmath>
#include <sstream>

namespace {

const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "WenQuanYi Micro Hei",
                                 "No Such Family"};
const char* const kLanguages[] = {"", "en-US", "de", "xx", "ja", "th"};

Layout::ParagraphStyle paragraphStyle(Fuzz::Input& input) {
    Layout::ParagraphStyle style;
    style.alignment = static_cast<Layout::TextAlignment>(input.below(8));
    style.direction = static_cast<Layout::TextDirection>(input.below(3));
    style.breaking = static_cast<Layout::LineBreaking>(input.below(2));
    style.firstLineIndent = input.flag() ? input.f32() : 0;
    style.lineHeightFactor = input.flag() ? input.f32() : 1;
    style.tabInterval = input.flag() ? input.f32() : 0;
    style.language = kLanguages[input.below(sizeof kLanguages / sizeof kLanguages[0])];
    style.hyphenate = input.flag();
    style.maxLines = static_cast<int>(input.below(4));
    for (uint32_t stops = input.below(3); stops > 0; --stops) {
        Layout::TabStop stop;
        stop.position = input.f32();
        stop.alignment = static_cast<Layout::TabAlignment>(input.below(4));
        style.tabStops.push_back(stop);
    }
    return style;
}

void checkLayout(const Layout::ParagraphLayout& laid, uint32_t length) {
    uint32_t next = 0;
    for (const Layout::LayoutLine& line : laid.getLines()) {
        FUZZ_CHECK(line.textStart == next);
        FUZZ_CHECK(line.textEnd >= line.textStart);
        FUZZ_CHECK(std::isfinite(line.baseline) && std::isfinite(line.height));
        next = line.textEnd;
        for (const Layout::LayoutRun& run : line.runs) {
            FUZZ_CHECK(run.textStart <= run.textEnd && run.textEnd <= length);
        }
    }
    FUZZ_CHECK(laid.isTruncated() ? next <= length : next == length);
    FUZZ_CHECK(laid.getLines().size() <= std::max<uint32_t>(length, 1));
    FUZZ_CHECK(std::isfinite(laid.getHeight()));
    for (uint32_t offset = 0; offset <= length; offset += 1 + length / 8) {
        const Layout::Caret caret = laid.getCaret(offset);
        FUZZ_CHECK(caret.line < laid.getLines().size());
        FUZZ_CHECK(laid.hitTest(caret.x, caret.top) <= length);
    }
}

}  // namespace

// The Hyphen library loses some bytes of every dictionary it loads (908 for German), and
// fontconfig keeps records of its configuration for the life of the process; the leak checker
// is told to ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhyphen.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const Layout::ParagraphStyle style = paragraphStyle(input);
    const float width = input.f32();
    const float otherWidth = input.f32();
    Core::SmartPtr<Layout::Paragraph> paragraph(new Layout::Paragraph(style));
    Fuzz::tolerateLibraryExceptions([&] {
        for (uint32_t spans = 1 + input.below(4); spans > 0; --spans) {
            Layout::TextStyle textStyle(
                Drawing::Font(kFamilies[input.below(4)], input.flag(), input.flag(), input.f32()),
                Core::SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(
                    Core::SmartPtr<Drawing::Color>(new Drawing::RGBColor(0, 0, 0)))));
            textStyle.letterSpacing = input.flag() ? input.f32() : 0;
            textStyle.baselineShift = input.flag() ? input.f32() : 0;
            textStyle.underline = input.flag();
            paragraph->append(input.units16(input.byte()), textStyle);
        }
    });
    const uint32_t length = static_cast<uint32_t>(paragraph->getText().length());
    Fuzz::tolerateLibraryExceptions([&] {
        const Core::SmartPtr<Layout::ParagraphLayout> laid = paragraph->layout(width);
        checkLayout(*laid, length);
        checkLayout(*paragraph->layout(otherWidth), length);
        std::ostringstream trace;
        Core::SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
            Core::SmartPtr<Drawing::IOutputContext>(new Drawing::TraceOutputContext(trace)),
            Drawing::ImageFilter()));
        context->startPage(Drawing::SizeF(600, 800));
        laid->draw(context, 10, 10);
        context->endPage();
    });
    return 0;
}
