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

SmartPtr<Brush> solid(uint8_t r, uint8_t g, uint8_t b) {
    return SmartPtr<Brush>(new SolidColorBrush(SmartPtr<Color>(new RGBColor(r, g, b))));
}

void text(RenderContext& context, const std::string& line, float x, float y) {
    const Core::String run(line.c_str());
    context.drawText(run, run.length(), x, y, 0, false);
}

// The mailing's letter: what a mail merge of customer letters draws.
class MailingForm {
public:
    MailingForm()
        : photo(jpegPhoto()),
          logo(new Path()),
          headFont(new Font("DejaVu Sans", true, false, 16)),
          bodyFont(new Font("DejaVu Sans", 10)),
          addressFont(new Font("DejaVu Sans", 11)) {
        logo->add(PathCommand::moveTo(0, 20));
        logo->add(PathCommand::lineTo(12, 0));
        logo->add(PathCommand::lineTo(24, 20));
        logo->add(PathCommand::closePath());
    }

    std::size_t photoBytes() const { return photoFileBytes; }

    void drawStatic(const SmartPtr<RenderContext>& renderContext) {
        RenderContext& context = *renderContext;
        context.setStroke(SmartPtr<Stroke>());
        context.setFill(solid(20, 60, 140));
        context.drawEllipse(50, 40, 90, 80);
        context.setFill(solid(255, 255, 255));
        {
            RenderContextScope scope(renderContext);
            context.addTranslateTransform(58, 48);
            context.drawPath(logo);
        }
        context.setFill(solid(20, 60, 140));
        context.setFont(headFont);
        text(context, "Harbour Savings", 100, 66);
        context.drawImage(photo, 330, 110, 215, 143, 0);
        context.setFill(solid(30, 30, 30));
        context.setFont(bodyFont);
        float y = 300;
        for (int line = 0; line < 14; ++line) {
            text(context,
                 "Your statement for the quarter is enclosed; the rates below apply from the "
                 "first of next month.",
                 50, y);
            y += 14;
        }
        context.setFill(SmartPtr<Brush>());
        context.setStroke(
            SmartPtr<Stroke>(new Stroke(SmartPtr<Color>(new RGBColor(20, 60, 140)), 0.8f)));
        context.drawLine(50, 780, 545, 780);
    }

    void drawDynamic(const SmartPtr<RenderContext>& renderContext, int index) {
        RenderContext& context = *renderContext;
        context.setStroke(SmartPtr<Stroke>());
        context.setFill(solid(0, 0, 0));
        context.setFont(addressFont);
        text(context, "Customer " + std::to_string(100000 + index), 56, 150);
        text(context, std::to_string(1 + index % 97) + " Orchard Street", 56, 166);
        text(context, std::to_string(4000 + index % 5000) + " Eastbrook", 56, 182);
        // A 25 x 25 block of 3-point squares, about half of them set: a code of the letter.
        uint32_t bits = 2166136261u ^ static_cast<uint32_t>(index);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 25; ++column) {
                bits = bits * 16777619u + 12345u;
                if ((bits >> 16) & 1u) {
                    context.drawRectangle(420 + column * 4.0f, 680 + row * 4.0f, 3, 3, 0, 0);
                }
            }
        }
    }

    void drawLayers(const SmartPtr<RenderContext>& context, int index) {
        {
            VDPContextScope scope(context, VDPSwitchStatic);
            drawStatic(context);
        }
        VDPContextScope scope(context, VDPSwitchDynamic);
        drawDynamic(context, index);
    }

private:
    // The demo's landscape at 900 x 600 pixels, stored as a JPEG file of about 160 KB.
    SmartPtr<Image> jpegPhoto() {
        const SmartPtr<Image> pixels = Demo::LetterForm::makePhoto(900, 600);
        Codecs::EncodeOptions options;
        options.quality = 92;
        options.resolution = 300;
        const Core::ByteArray file = Codecs::JpegEncoder::encode(*pixels->getBitmap(0), options);
        photoFileBytes = file.size();
        return Codecs::ImageReader::read(file, "mailing-photo.jpg");
    }

    std::size_t photoFileBytes = 0;
    SmartPtr<Image> photo;
    SmartPtr<Path> logo;
    SmartPtr<Font> headFont;
    SmartPtr<Font> bodyFont;
    SmartPtr<Font> addressFont;
};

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
        static MailingForm form;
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
