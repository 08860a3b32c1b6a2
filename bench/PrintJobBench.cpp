// PrintJobBench: variable-data print jobs through the PDF device with and without the CMYK
// filter, in one run: the time and file size of each CMYK job against its RGB job, and the
// image-conversion counters that say how often the static photo was converted. Two jobs: the
// demo's 1,000 letters, and a mailing of 500 letters with a JPEG photo, a logo and body text
// in the static layer and, per letter, a name, an address and a 25 x 25 block of small
// squares.
#include "core/Log.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "LetterForm.h"
#include "bench/MailingForm.h"
#include "codecs/EncodeOptions.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"
#include "devices/pdf/PdfOutputContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using Core::SmartPtr;
using namespace Drawing;

enum Job { JobDemo = 0, JobMailing = 1 };
enum Filter { FilterNone = 0, FilterCMYK = 1 };

const char* const kJobNames[] = {"demo", "mailing"};
const int kJobPages[] = {1000, 500};

struct JobResult {
    double seconds = 0;
    double bytes = 0;
};

std::map<int, JobResult>& results() {
    static std::map<int, JobResult> table;
    return table;
}

std::string outputPath(Job job, Filter filter) {
    return (std::filesystem::temp_directory_path() /
            (std::string("drawingm-printjob-") + kJobNames[job] +
             (filter == FilterCMYK ? "-cmyk.pdf" : "-rgb.pdf")))
        .string();
}

ImageConversionCounters runJob(Job job, Filter filter, const std::string& path) {
    SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext(path);
    const ImageFilter imageFilter =
        filter == FilterCMYK ? ImageFilter(ImageFilter::ConvertToCMYK) : ImageFilter();
    SmartPtr<RenderContext> context(new RenderContext(pdf, imageFilter));
    context->enableVDP(0);
    context->startDocument();
    if (job == JobDemo) {
        Demo::LetterForm form;
        for (int page = 0; page < kJobPages[job]; ++page) {
            context->startPage(Demo::LetterForm::getPageSize());
            form.drawLayers(context, page);
            context->endPage();
        }
    } else {
        static Bench::MailingForm form;
        for (int page = 0; page < kJobPages[job]; ++page) {
            context->startPage(SizeF(595, 842));
            form.drawLayers(context, page);
            context->endPage();
        }
    }
    context->endDocument();
    return context->getImageConversionCounters();
}

void BM_PrintJob(benchmark::State& state) {
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
    const auto job = static_cast<Job>(state.range(0));
    const auto filter = static_cast<Filter>(state.range(1));
    const std::string path = outputPath(job, filter);
    double seconds = 0;
    ImageConversionCounters counters;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        counters = runJob(job, filter, path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    JobResult& result = results()[job * 2 + filter];
    result.seconds = seconds / static_cast<double>(state.iterations());
    result.bytes = static_cast<double>(std::filesystem::file_size(path));
    if (std::getenv("DRAWING_BENCH_KEEP") == nullptr) {
        std::filesystem::remove(path);
    }
    state.counters["pages/s"] = kJobPages[job] / result.seconds;
    state.counters["file_KB"] = result.bytes / 1024;
    // Per job: conversions of images and images found converted already.
    state.counters["converted"] = static_cast<double>(counters.conversions);
    state.counters["found"] = static_cast<double>(counters.hits);
    // The RGB job runs first, so the CMYK job's ratios come from this same run.
    const auto rgb = results().find(job * 2 + FilterNone);
    if (filter == FilterCMYK && rgb != results().end()) {
        state.counters["x_rgb_time"] = result.seconds / rgb->second.seconds;
        state.counters["x_rgb_size"] = result.bytes / rgb->second.bytes;
    }
    state.SetLabel(std::string(kJobNames[job]) + (filter == FilterCMYK ? " cmyk" : " rgb"));
}

// The goals beside the ratios of this run.
void printGoals() {
    std::printf("\nGoals (CMYK job against the RGB job of the same run)\n");
    for (int job : {JobDemo, JobMailing}) {
        const auto rgb = results().find(job * 2 + FilterNone);
        const auto cmyk = results().find(job * 2 + FilterCMYK);
        if (rgb == results().end() || cmyk == results().end()) {
            continue;
        }
        const double time = cmyk->second.seconds / rgb->second.seconds;
        const double size = cmyk->second.bytes / rgb->second.bytes;
        std::printf("  %-8s time x%.3f (goal at most 1.15: %s)", kJobNames[job], time,
                    time <= 1.15 ? "met" : "not met");
        if (job == JobMailing) {
            std::printf("   file size x%.3f (goal at most 1.1: %s)", size,
                        size <= 1.1 ? "met" : "not met");
        }
        std::printf("\n");
    }
}

}  // namespace

BENCHMARK(BM_PrintJob)
    ->ArgNames({"job", "cmyk"})
    ->Args({JobDemo, FilterNone})
    ->Args({JobDemo, FilterCMYK})
    ->Args({JobMailing, FilterNone})
    ->Args({JobMailing, FilterCMYK})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printGoals();
    benchmark::Shutdown();
    return 0;
}
