// ParagraphBench: a 2,000-word paragraph of DejaVu Serif 11 at 400 wide, laid out by the layout
// module and by Pango (its FreeType backend at 72 dpi, unhinted, positions not rounded) in the
// same run; then laid out again at a new width by each. Forms compared take turns.
#include "layout/Paragraph.h"

#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"

#include "BenchSupport.h"

#include <cstdint>
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>
#include <string>

namespace {

const char* const kWords[] = {
    "the",    "invoice", "payment",  "within",   "thirty",     "days",      "of",      "account",
    "number", "please",  "quote",    "transfer", "questions",  "reminder",  "follows", "after",
    "and",    "our",     "customer", "service",  "department", "will",      "gladly",  "help",
    "you",    "with",    "any",      "matter",   "regarding",  "statement", "balance", "amount",
    "due",    "a",       "to",       "is",       "for"};

// 2,000 words from a fixed sequence, with commas and full stops now and then.
std::string paragraphText() {
    std::string text;
    uint32_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        text += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
        text += (state >> 8) % 17 == 0 ? ". " : (state >> 8) % 11 == 0 ? ", " : " ";
    }
    text.pop_back();
    return text;
}

void noHinting(FcPattern* pattern, gpointer) {
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
}

// Pango set up to measure as the layout module does: HarfBuzz's advances, unrounded.
class PangoParagraph {
public:
    PangoParagraph() {
        map = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
        pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(map), noHinting, nullptr,
                                                 nullptr);
        context = pango_font_map_create_context(map);
        pango_context_set_round_glyph_positions(context, FALSE);
        description = pango_font_description_from_string("DejaVu Serif");
        pango_font_description_set_absolute_size(description, 11 * PANGO_SCALE);
    }
    ~PangoParagraph() {
        pango_font_description_free(description);
        g_object_unref(context);
        g_object_unref(map);
    }
    PangoParagraph(const PangoParagraph&) = delete;
    PangoParagraph& operator=(const PangoParagraph&) = delete;

    PangoLayout* layOut(const std::string& text, double width) {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
        return layout;
    }

private:
    PangoFontMap* map;
    PangoContext* context;
    PangoFontDescription* description;
};

Core::SmartPtr<Layout::Paragraph> ourParagraph(const Core::String& text, bool cached) {
    Core::SmartPtr<Layout::Paragraph> paragraph(new Layout::Paragraph());
    paragraph->setCachedShaping(cached);
    paragraph->append(text, Layout::TextStyle(Drawing::Font("DejaVu Serif", 11),
                                              Core::SmartPtr<Drawing::Brush>()));
    return paragraph;
}

void registerAll() {
    static const std::string utf8 = paragraphText();
    static const Core::String text(utf8.c_str());
    static PangoParagraph pango;
    const Bench::Work none;

    for (bool cached : {false, true}) {
        const std::string group = cached ? "paragraph-2000-words/cached" : "paragraph-2000-words";
        benchmark::RegisterBenchmark((group + "/pango").c_str(), [group,
                                                                  none](benchmark::State& s) {
            Bench::measure(s, group, "pango", none,
                           [] { g_object_unref(pango.layOut(utf8, 400)); });
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "/fast").c_str(), [group, none,
                                                                 cached](benchmark::State& s) {
            if (cached) {
                ourParagraph(text, true)->layout(400);  // the cache warm
            }
            Bench::measure(s, group, "fast", none, [cached] {
                benchmark::DoNotOptimize(ourParagraph(text, cached)->layout(400).get());
            });
        })->Unit(benchmark::kMillisecond);
        Bench::setGoal(group, "pango", cached ? 0 : 1.5);
    }

    // Laid out again at a new width: the analysis and shaping are kept.
    const std::string again = "paragraph-2000-words/new-width";
    benchmark::RegisterBenchmark((again + "/first").c_str(), [again, none](benchmark::State& s) {
        Bench::measure(s, again, "first", none, [] {
            benchmark::DoNotOptimize(ourParagraph(text, false)->layout(400).get());
        });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((again + "/fast").c_str(), [again, none](benchmark::State& s) {
        Core::SmartPtr<Layout::Paragraph> paragraph = ourParagraph(text, false);
        paragraph->layout(400);
        double width = 380;
        Bench::measure(s, again, "fast", none, [&] {
            benchmark::DoNotOptimize(paragraph->layout(width).get());
            width = width == 380 ? 420 : 380;
        });
    })->Unit(benchmark::kMillisecond);
    Bench::setGoal(again, "first", 5);

    const std::string pangoAgain = "paragraph-2000-words/pango-new-width";
    benchmark::RegisterBenchmark((pangoAgain + "/first").c_str(), [pangoAgain,
                                                                   none](benchmark::State& s) {
        Bench::measure(s, pangoAgain, "first", none,
                       [] { g_object_unref(pango.layOut(utf8, 400)); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((pangoAgain + "/fast").c_str(), [pangoAgain,
                                                                  none](benchmark::State& s) {
        PangoLayout* layout = pango.layOut(utf8, 400);
        int width = 380;
        Bench::measure(s, pangoAgain, "fast", none, [&] {
            pango_layout_set_width(layout, width * PANGO_SCALE);
            benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
            width = width == 380 ? 420 : 380;
        });
        g_object_unref(layout);
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
