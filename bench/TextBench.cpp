// Text: shaping a paragraph uncached against HarfBuzz called directly on the same lines and
// font, the shaped-run cache against shaping, and the share of a 1,000-page letter job that its
// text costs, through the Cairo device's PDF output and through the PDF device (each job with its
// text and without). Forms compared for a ratio take turns within every iteration.
#include "core/Log.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/text/Font.h"

#include "bench/BenchSupport.h"
#include "fonts/TextShaper.h"

#if DRAWING_BENCH_LETTERS
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "examples/demo/LetterForm.h"

#include <filesystem>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <hb.h>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;

// A paragraph set in lines of about 60 characters, as a layout engine measures it.
std::vector<Core::String> paragraph() {
    // The words are split on spaces below, so the text needs a space in each stretch of 61
    // characters. Without one, the search would land at or before the line's start and the loop
    // would not move on.
    const std::string text =
        "Thank you for your order of 14 March. The items below leave our warehouse today and "
        "should reach you within three working days; the invoice for the office furniture "
        "follows by separate post. AVATAR Logistics will deliver between 8:00 and 17:00, and "
        "the driver calls ahead. Should anything be missing or damaged, write to us within "
        "fourteen days quoting the order number, and we replace it free of charge. We look "
        "forward to serving you again and wish you a pleasant week.";
    std::vector<Core::String> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + 60);
        if (end < text.size()) {
            // Breaks after the last space at or before `end` and leaves that space on the line.
            // For the first line `end` is 60, the space found is at 59, and the line is the 60
            // characters up to and including "leave ". A space at index 60 itself would give 61.
            end = text.rfind(' ', end) + 1;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The font is built on the first call and lives until the program ends, so the benchmarks can keep
// using the reference. Its size of 10 is repeated in the scale of the direct form below; change
// both together.
const Drawing::Font& bodyFont() {
    static const Drawing::Font font("DejaVu Serif", 10);
    return font;
}

// Runs `direct` and `fast` in turns within every iteration and records both under `group`, so
// that the speed of a shared machine, which drifts by a third within a run, weighs on both
// forms alike. Sets the fast form's ratio to the direct one.
template <class Direct, class Fast>
void measureInTurns(benchmark::State& state,
                    const std::string& group,
                    const Bench::Work& work,
                    Direct&& direct,
                    Fast&& fast) {
    double directSeconds = 0;
    double fastSeconds = 0;
    for (auto _ : state) {
        const double start = Bench::threadSeconds();
        direct();
        // One reading ends the direct form's time and starts the fast form's, so nothing between
        // the two goes uncounted.
        const double middle = Bench::threadSeconds();
        fast();
        directSeconds += middle - start;
        fastSeconds += Bench::threadSeconds() - middle;
    }
    const double iterations = static_cast<double>(state.iterations());
    // The benchmark library may call the function several times while it looks for an iteration
    // count. Each call overwrites these means, so the last one stands.
    Bench::timings()[group + "/direct"] = directSeconds / iterations;
    Bench::timings()[group + "/fast"] = fastSeconds / iterations;
    std::vector<std::string>& order = Bench::groupOrder();
    // For the same reason the group is added only when it is not listed yet; otherwise repeated
    // calls would list it twice.
    if (std::find(order.begin(), order.end(), group) == order.end()) {
        order.push_back(group);
    }
    state.SetBytesProcessed(work.bytes * state.iterations());
    // Above 1 the fast form is the quicker one: 3 seconds direct against 2 seconds fast gives 1.5.
    state.counters["of_direct"] = directSeconds / fastSeconds;
}

// Registers the shaping cases without running them. The benchmark lambdas capture by value because
// they run after this function has returned and its locals are gone; the inner lambdas may capture
// by reference, since they are used only while their benchmark runs.
void registerShaping() {
    const std::vector<Core::String> lines = paragraph();
    std::size_t characters = 0;
    for (const Core::String& line : lines) {
        characters += static_cast<std::size_t>(line.length());
    }
    // Two bytes for each UTF-16 unit, the form in which HarfBuzz is handed the text.
    const Bench::Work work{0, static_cast<int64_t>(characters * 2)};

    const std::string uncached = "shape/paragraph-uncached";
    Bench::setGoal(uncached, "direct", 0.9);
    benchmark::RegisterBenchmark(
        "shape/paragraph-uncached/direct-and-fast", [=](benchmark::State& state) {
            // What a caller of HarfBuzz does for each line: fill a buffer, shape, read the
            // positions out in user units.
            Fonts::TextShaper& shaper = *Fonts::TextShaper::shared();
            // Resolved once and outside the timed part, through the shaper's own resolver, so that
            // the direct form pays only for shaping.
            const SmartPtr<Fonts::FontFace> face = shaper.getResolver().resolve(bodyFont());
            // Turns font units into user units at size 10. In a face of 2048 units per em, an
            // advance of 1024 becomes 5.
            const double scale = 10.0 / face->getUnitsPerEm();
            hb_buffer_t* buffer = hb_buffer_create();
            std::vector<float> positions;
            const auto direct = [&] {
                for (const Core::String& line : lines) {
                    // Clearing also drops the script, direction and language of the previous line,
                    // so they have to be guessed again once the new text is in and before shaping,
                    // which needs a direction.
                    hb_buffer_clear_contents(buffer);
                    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.data()),
                                        line.length(), 0, line.length());
                    hb_buffer_guess_segment_properties(buffer);
                    hb_shape(face->getHarfBuzzFont(), buffer, nullptr, 0);
                    unsigned int count = 0;
                    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
                    positions.assign(count, 0);
                    // The pen is summed as a double and narrowed only when stored, so rounding
                    // does not build up along the line. An offset moves its own glyph and not the
                    // pen: advances of 5 and 3 without offsets give positions 0 and 5.
                    double pen = 0;
                    for (unsigned int i = 0; i < count; ++i) {
                        positions[i] = static_cast<float>(pen + pos[i].x_offset * scale);
                        pen += pos[i].x_advance * scale;
                    }
                    // Uses the result in the compiler's eyes, so that the work is not optimised
                    // away.
                    benchmark::DoNotOptimize(positions.data());
                }
            };
            const auto fast = [&] {
                for (const Core::String& line : lines) {
                    benchmark::DoNotOptimize(shaper.shapeUncached(line, bodyFont()).get());
                }
            };
            measureInTurns(state, uncached, work, direct, fast);
            // One buffer serves every line and iteration, so it is released only after the
            // measurement, whose direct form refers to it.
            hb_buffer_destroy(buffer);
        });

    const char* cached = "shape/paragraph-cached";
    Bench::setGoal(cached, "reference", 10);
    benchmark::RegisterBenchmark("shape/paragraph-cached/reference", [=](benchmark::State& state) {
        Fonts::TextShaper& shaper = *Fonts::TextShaper::shared();
        Bench::measure(state, cached, "reference", work, [&] {
            for (const Core::String& line : lines) {
                benchmark::DoNotOptimize(shaper.shapeUncached(line, bodyFont()).get());
            }
        });
    });
    // Every iteration asks for the same lines in the same font, so after the first pass the cache
    // has met them all and the mean is mostly that of lookups.
    benchmark::RegisterBenchmark("shape/paragraph-cached/fast", [=](benchmark::State& state) {
        Fonts::TextShaper& shaper = *Fonts::TextShaper::shared();
        Bench::measure(state, cached, "fast", work, [&] {
            for (const Core::String& line : lines) {
                benchmark::DoNotOptimize(shaper.shape(line, bodyFont()).get());
            }
        });
    });
}

#if DRAWING_BENCH_LETTERS

// Text and font are held by value, so a recorded call can be shaped after the context and the page
// that made it are gone.
struct TextCall {
    Core::String text;
    Drawing::Font font;
    float extent;
};

// The letter job with its text calls dropped (the job's time without text), or kept and
// written down, so that shaping them alone can be timed.
class TextContext : public Drawing::RenderContext {
public:
    // `record` may be null, which means nothing is written down. It is not owned and must outlive
    // the context.
    TextContext(const SmartPtr<Drawing::IOutputContext>& device,
                bool withText,
                std::vector<TextCall>* record)
        : Drawing::RenderContext(device, Drawing::ImageFilter()), draws(withText), calls(record) {}
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override {
        // Leaves before recording, so a context without text also records nothing.
        if (!draws) {
            return;
        }
        const SmartPtr<Drawing::Font> font = getFont();
        // A call made with no font set is not recorded, as there would be nothing to shape it
        // with, but it still goes on to the base class.
        if (calls != nullptr && !font.isNull()) {
            calls->push_back(TextCall{text, *font, extent});
        }
        Drawing::RenderContext::drawText(text, length, x, y, extent, flag);
    }

private:
    bool draws;
    std::vector<TextCall>* calls;
};

enum LetterDevice : int32_t { LetterDeviceCairoPdf = 0, LetterDevicePdf = 1 };

// Draws the whole job, from creating the device to deleting its file, so all of that counts in the
// time measured around a call.
void runLetters(LetterDevice kind,
                bool withText,
                int pages,
                std::vector<TextCall>* calls = nullptr) {
    // Every run writes to this one path and removes it at the end, so runs must follow one another
    // and not overlap.
    const std::string path =
        (std::filesystem::temp_directory_path() / "drawingm-textbench.pdf").string();
    SmartPtr<Drawing::IOutputContext> output;
    if (kind == LetterDevicePdf) {
        output = new Devices::PdfOutputContext(path);
    } else {
        output =
            new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF, path);
    }
    SmartPtr<Drawing::RenderContext> context(new TextContext(output, withText, calls));
    Demo::LetterForm form;
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(Demo::LetterForm::getPageSize());
        form.drawLayers(context, page);
        context->endPage();
    }
    context->endDocument();
    std::filesystem::remove(path);
}

// Registers the job for one device, with the job without text as the direct form and the job with
// text as the fast one. The iteration count is fixed at three, since each iteration already draws
// 2,000 pages.
void registerLetters(LetterDevice kind) {
    const int kPages = 1000;
    const std::string group =
        kind == LetterDevicePdf ? "letters/1000-pages-pdf-device" : "letters/1000-pages-cairo-pdf";
    benchmark::RegisterBenchmark(
        (group + "/direct-and-fast").c_str(),
        [=](benchmark::State& state) {
            // Log messages are swallowed while the jobs run, so that writing them does not weigh
            // on the times. The previous sink is put back once shaping has been timed.
            const Core::Log::Sink previous =
                Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
            measureInTurns(
                state, group, Bench::Work{0, 0}, [&] { runLetters(kind, false, kPages); },
                [&] { runLetters(kind, true, kPages); });
            // Mean seconds of one job with its text, which `measureInTurns` has just stored; it
            // has to run first.
            const double job = Bench::timings()[group + "/fast"];
            // Every run the job asks for, shaped as the devices shape them, by a fresh shaper.
            std::vector<TextCall> calls;
            // A further run outside the timing, so that copying the calls into the list does not
            // count as part of the job.
            runLetters(kind, true, kPages, &calls);
            // The shared shaper may already hold these runs from earlier jobs; a new one has to
            // shape each distinct run itself.
            SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
            const double start = Bench::threadSeconds();
            for (const TextCall& call : calls) {
                benchmark::DoNotOptimize(shaper->shape(call.text, call.font, call.extent).get());
            }
            const double shaping = Bench::threadSeconds() - start;
            Core::Log::setSink(previous);
            // `of_direct` is here the time without text over the time with it. With 8 seconds
            // without and 10 with, it is 0.8 and the text's share is 0.2.
            const double share = 1 - state.counters["of_direct"];
            state.counters["text_share"] = share;
            state.counters["shaping_share"] = shaping / job;
            std::printf(
                "%s: leaving its text out saves %.1f%% of the job's time; shaping every run "
                "it asks for, with a fresh shaper, takes %.2f%% of it (goal: under 5%%)\n",
                group.c_str(), share * 100, shaping / job * 100);
        })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

#endif

// The letter jobs exist only where DRAWING_BENCH_LETTERS is set, which also guards their includes,
// so the shaping cases build without the devices.
void registerAll() {
    registerShaping();
#if DRAWING_BENCH_LETTERS
    registerLetters(LetterDeviceCairoPdf);
    registerLetters(LetterDevicePdf);
#endif
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
