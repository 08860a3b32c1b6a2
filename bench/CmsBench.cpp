// Colour management: a 3000 x 2000 RGB photo to a press's CMYK through the module, on one
// thread and on every core, against the colour engine's cmsDoTransform called directly with the
// same transform; a transform looked up in the cache; and a variable-data page whose 50 colours
// are converted through the press profile against the same page unconverted.
#include "core/Log.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"

#include "cms/ColorManager.h"
#include "cms/Profile.h"
#include "cms/TransformCache.h"

#if defined(DRAWING_BENCH_PDF)
#include "devices/pdf/PdfOutputContext.h"
#endif

#include "bench/BenchSupport.h"
#include "bench/NullOutputContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <lcms2.h>
#include <map>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

using Core::SmartPtr;
using namespace Drawing;

const char* const kPress = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const int kWidth = 3000;
const int kHeight = 2000;
const Cms::TransformOptions kOptions{Cms::RenderingIntentRelativeColorimetric, true};

// Wall seconds per iteration by name: the all-cores rate is about elapsed time, not CPU time.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> table;
    return table;
}

template <class Body>
void timed(benchmark::State& state, const std::string& name, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // With --benchmark_repetitions, the median of the runs so far.
    static std::map<std::string, std::vector<double>> runs;
    std::vector<double>& all = runs[name];
    all.push_back(elapsed.count() / static_cast<double>(state.iterations()));
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    seconds()[name] = sorted[sorted.size() / 2];
}

SmartPtr<Bitmap> photo() {
    Core::ByteArray bytes(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::mt19937 random(25);
    // Smooth rows with noise, as photographs have.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes.ptr()[i] = static_cast<uint8_t>((i / 3 % kWidth) / 12 + (random() & 15));
    }
    return new Bitmap(kWidth, kHeight, 3, RGBColor().getColorSpace(), bytes);
}

void registerPhoto() {
    static const SmartPtr<Bitmap> source = photo();
    static const SmartPtr<Cms::Profile> press = Cms::Profile::fromFile(kPress);
    benchmark::RegisterBenchmark(
        "rgb-to-cmyk/cmsDoTransform",
        [](benchmark::State& state) {
            const SmartPtr<Cms::Transform> transform =
                Cms::TransformCache::shared().get({Cms::Profile::sRGB(), press}, kOptions,
                                                  Cms::PixelLayoutRGB8, Cms::PixelLayoutCMYK8);
            std::vector<uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 4);
            timed(state, "direct", [&] {
                cmsDoTransform(static_cast<cmsHTRANSFORM>(transform->getHandle()),
                               source->getBuffer().getPtr(0), out.data(),
                               static_cast<cmsUInt32Number>(kWidth * kHeight));
                benchmark::DoNotOptimize(out.data());
            });
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Four threads as well: on a machine shared with other work, all cores are seldom free.
    for (const unsigned threads : {1u, 4u, 0u}) {
        const std::string name =
            threads == 0 ? "module-all-cores" : "module-" + std::to_string(threads) + "-thread";
        benchmark::RegisterBenchmark(
            ("rgb-to-cmyk/" + name).c_str(),
            [=](benchmark::State& state) {
                Cms::ColorManager manager(press, kOptions);
                manager.setThreadCount(threads);
                timed(state, name, [&] {
                    benchmark::DoNotOptimize(manager.convertBitmap(source, true, false));
                });
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void registerLookup() {
    benchmark::RegisterBenchmark("cache/lookup", [](benchmark::State& state) {
        const SmartPtr<Cms::Profile> press = Cms::Profile::fromFile(kPress);
        Cms::TransformCache cache;
        cache.get({Cms::Profile::sRGB(), press}, kOptions, Cms::PixelLayoutRGB8,
                  Cms::PixelLayoutCMYK8);
        timed(state, "lookup", [&] {
            benchmark::DoNotOptimize(cache.get({Cms::Profile::sRGB(), press}, kOptions,
                                               Cms::PixelLayoutRGB8, Cms::PixelLayoutCMYK8));
        });
    })->Unit(benchmark::kNanosecond);
}

// A variable-data letter: a static form of rules and boxes, then 50 boxes whose colours the
// layout engine gives per page (new colour objects every page, as it builds them).
void drawPage(RenderContext& context) {
    context.startPage(SizeF(595, 842));
    {
        const VDPContextScope form(SmartPtr<RenderContext>(&context), VDPSwitchStatic);
        context.setFill(new SolidColorBrush(new RGBColor(230, 235, 245)));
        for (int i = 0; i < 40; ++i) {
            context.drawRectangle(36, 36 + i * 18.0f, 520, 14, 0, 0);
        }
    }
    for (int i = 0; i < 50; ++i) {
        context.setFill(new SolidColorBrush(
            new RGBColor(static_cast<uint8_t>(i * 5), static_cast<uint8_t>(200 - i * 3), 90)));
        context.drawRectangle(36 + (i % 10) * 50.0f, 600 + (i / 10) * 40.0f, 40, 30, 0, 0);
    }
    context.endPage();
}

// Throws away what the PDF device writes.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// On the device that keeps nothing, the conversions' own cost; on the PDF device, what a job
// pays per page.
void registerPage() {
    for (const bool pdf : {false, true}) {
#if !defined(DRAWING_BENCH_PDF)
        if (pdf) {
            continue;
        }
#endif
        for (const char* kind : {"plain", "formula", "managed"}) {
            const bool managed = std::string(kind) == "managed";
            const bool formula = std::string(kind) == "formula";
            const std::string name = std::string(pdf ? "pdf-" : "null-") + kind;
            benchmark::RegisterBenchmark(
                ("vdp-page-50-colours/" + name).c_str(),
                [=](benchmark::State& state) {
                    ImageFilter filter;
                    if (formula) {
                        filter = ImageFilter(ImageFilter::ConvertToCMYK);
                    }
                    if (managed) {
                        filter = ImageFilter(ImageFilter::ConvertToCMYK);
                        filter.setColorManagement(
                            new Cms::ColorManager(Cms::Profile::fromFile(kPress), kOptions));
                    }
                    NullBuffer discard;
                    std::ostream out(&discard);
                    SmartPtr<IOutputContext> device = new Bench::NullOutputContext();
#if defined(DRAWING_BENCH_PDF)
                    if (pdf) {
                        device = new Devices::PdfOutputContext(out);
                    }
#endif
                    SmartPtr<RenderContext> context = new RenderContext(device, filter);
                    context->enableVDP(VDPFlagNone);
                    context->startDocument();
                    drawPage(*context);
                    timed(state, name, [&] { drawPage(*context); });
                    context->endDocument();
                })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

void printGoals() {
    const std::map<std::string, double>& t = seconds();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto ratio = [&](const char* a, const char* b) {
        const auto x = t.find(a);
        const auto y = t.find(b);
        return x == t.end() || y == t.end() ? 0.0 : x->second / y->second;
    };
    std::printf("\ngoal                                          measured   goal\n");
    std::printf("module 1 thread / cmsDoTransform (rate)       %8.3f   >= 0.97\n",
                ratio("direct", "module-1-thread"));
    std::printf("module %2u cores / module 1 thread (rate)      %8.2f   >= %.2f (0.75 x %u)\n",
                cores, ratio("module-1-thread", "module-all-cores"), 0.75 * cores, cores);
    std::printf("module 4 threads / module 1 thread (rate)     %8.2f   (3.00 is 0.75 x 4)\n",
                ratio("module-1-thread", "module-4-thread"));
    const auto lookup = t.find("lookup");
    std::printf("cache lookup (us)                             %8.3f   <  1\n",
                lookup == t.end() ? 0.0 : lookup->second * 1e6);
    std::printf("PDF page, 50 colours converted / unconverted  %8.3f   <= 1.10\n",
                ratio("pdf-managed", "pdf-plain"));
    std::printf("PDF page, the library's CMYK formula instead  %8.3f\n",
                ratio("pdf-formula", "pdf-plain"));
    std::printf("null-device page, managed / unconverted       %8.3f   (the conversions alone)\n",
                ratio("null-managed", "null-plain"));
    std::printf("null-device page, formula / unconverted       %8.3f\n",
                ratio("null-formula", "null-plain"));
}

void registerAll() {
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
    registerPhoto();
    registerLookup();
    registerPage();
    // Made before the handler is registered, so that it is destroyed after the handler runs.
    seconds();
    std::atexit(printGoals);
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
