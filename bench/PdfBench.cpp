// PdfBench: the demo's variable-data letter job through the PDF device and through the Cairo
// device's PDF output in the same run: pages per second and file size side by side, with the
// PDF device's ratios to Cairo, the PDF device's peak resident memory at 10,000 pages against
// 1,000, the same mailing as PDF/VT-1 against the plain PDF, and the cost of one invoice page
// through the PDF device against a device that does nothing.
#include "core/Log.h"
#include "drawing/color/Color.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/Metadata.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"

#include "LetterForm.h"
#include "bench/NullOutputContext.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "fonts/ShapedRunCache.h"
#include "fonts/TextShaper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using Core::SmartPtr;

enum Device { DeviceCairo = 0, DevicePdf = 1 };

struct JobResult {
    double pagesPerSecond = 0;
    double bytes = 0;
};

std::map<int, JobResult>& results() {
    static std::map<int, JobResult> table;
    return table;
}

std::string outputPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("drawingm-bench-") + name))
        .string();
}

// The demo's job: one static layer built once, a dynamic address block per page.
void runJob(Device device, int pages, const std::string& path) {
    SmartPtr<Drawing::IOutputContext> output;
    if (device == DevicePdf) {
        output = new Devices::PdfOutputContext(path);
    } else {
        output =
            new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF, path);
    }
    Demo::LetterForm form;
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(output, Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(Demo::LetterForm::getPageSize());
        form.drawLayers(context, page);
        context->endPage();
    }
    context->endDocument();
}

void quietLog() {
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
}

void BM_LetterJob(benchmark::State& state) {
    quietLog();
    const auto device = static_cast<Device>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    const std::string path = outputPath(device == DevicePdf ? "pdf.pdf" : "cairo.pdf");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runJob(device, pages, path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    JobResult& result = results()[device];
    result.pagesPerSecond = pages * static_cast<double>(state.iterations()) / seconds;
    result.bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.counters["pages/s"] = result.pagesPerSecond;
    state.counters["file_KB"] = result.bytes / 1024;
    // The Cairo job runs first, so the PDF device's ratios come from this same run.
    const auto cairo = results().find(DeviceCairo);
    if (device == DevicePdf && cairo != results().end()) {
        state.counters["x_cairo_speed"] = result.pagesPerSecond / cairo->second.pagesPerSecond;
        state.counters["of_cairo_size"] = result.bytes / cairo->second.bytes;
    }
    state.SetLabel(device == DevicePdf ? "pdf device" : "cairo device");
}

// Peak resident memory of a job, in KiB, measured in a child process, so that every job starts
// from the same memory and none inherits the heap another one grew.
double peakResidentKiB(Device device, int pages) {
    int channel[2];
    if (pipe(channel) != 0) {
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        {
            // Writing 5 resets the process's peak resident set to its current size.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const std::string path = outputPath(("memory-" + std::to_string(pages) + ".pdf").c_str());
        runJob(device, pages, path);
        std::filesystem::remove(path);
        std::ifstream status("/proc/self/status");
        std::string line;
        double peak = 0;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                peak = std::atof(line.c_str() + 6);
            }
        }
        const ssize_t written = write(channel[1], &peak, sizeof peak);
        _exit(written == sizeof peak ? 0 : 1);
    }
    close(channel[1]);
    double peak = 0;
    if (child < 0 || read(channel[0], &peak, sizeof peak) != sizeof peak) {
        peak = 0;
    }
    close(channel[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return peak;
}

// With the shaper's cache at its default budget (1 MiB of shaped runs) and at 8 MiB, which the
// pages' distinct address lines keep filling well past the 1,000th page.
void BM_PdfMemory(benchmark::State& state) {
    quietLog();
    Fonts::ShapedRunCache& cache = Fonts::TextShaper::shared()->getCache();
    const std::size_t budget = cache.getBudget();
    if (state.range(0) > 0) {
        cache.setBudget(static_cast<std::size_t>(state.range(0)) << 20);
    }
    double small = 0;
    double large = 0;
    for (auto _ : state) {
        small = peakResidentKiB(DevicePdf, 1000);
        large = peakResidentKiB(DevicePdf, 10000);
    }
    state.counters["rss_1000_MB"] = small / 1024;
    state.counters["rss_10000_MB"] = large / 1024;
    state.counters["x_rss"] = small > 0 ? large / small : 0;
    cache.setBudget(budget);
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The mailing with colours converted to CMYK, as a plain PDF or as PDF/VT-1: a CMYK output
// intent and each letter one record with its recipient and postcode.
void runMailing(bool standard, int pages, const std::string& path) {
    SmartPtr<Devices::PdfOutputContext> pdf(new Devices::PdfOutputContext(path));
    if (standard) {
        pdf->setConformance(Devices::PdfStandardVT1);
        pdf->setOutputIntentFile("/usr/share/color/icc/ghostscript/ps_cmyk.icc",
                                 Core::String("ps_cmyk"));
    }
    Demo::LetterForm form;
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(SmartPtr<Drawing::IOutputContext>(pdf.get()),
                                   Drawing::ImageFilter(Drawing::ImageFilter::ConvertToCMYK)));
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        if (standard) {
            SmartPtr<Drawing::MetaDocumentPart> record(new Drawing::MetaDocumentPart(
                Core::String(Demo::LetterForm::getRecipientId(page).c_str())));
            record->addValue(Core::String("PostalCode"),
                             Core::String(Demo::LetterForm::getPostcode(page).c_str()));
            context->addMetadata(record);
        }
        context->startPage(Demo::LetterForm::getPageSize());
        form.drawLayers(context, page);
        context->endPage();
        if (standard) {
            context->addMetadata(SmartPtr<Drawing::Metadata>(new Drawing::MetaDocumentPart()));
        }
    }
    context->endDocument();
}

// Both jobs in every iteration, one after the other, so that the machine's load weighs on
// them alike; the ratios are of their summed times.
void BM_StandardMailing(benchmark::State& state) {
    quietLog();
    const int pages = static_cast<int>(state.range(0));
    const std::string plainPath = outputPath("plain.pdf");
    const std::string standardPath = outputPath("vt.pdf");
    // The first job of the process opens the fonts and fills the shaper's cache; neither side
    // pays for that here. Timed in the thread's CPU time, as the other ratios are.
    runMailing(false, 20, plainPath);
    double plainSeconds = 0;
    double standardSeconds = 0;
    bool standardFirst = false;
    for (auto _ : state) {
        for (int run = 0; run < 2; ++run) {
            const bool standard = (run == 0) == standardFirst;
            const double start = threadSeconds();
            runMailing(standard, pages, standard ? standardPath : plainPath);
            (standard ? standardSeconds : plainSeconds) += threadSeconds() - start;
        }
        standardFirst = !standardFirst;
    }
    const double plainBytes = static_cast<double>(std::filesystem::file_size(plainPath));
    const double standardBytes = static_cast<double>(std::filesystem::file_size(standardPath));
    std::filesystem::remove(plainPath);
    std::filesystem::remove(standardPath);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["plain_pages/s"] = pages * iterations / plainSeconds;
    state.counters["vt_pages/s"] = pages * iterations / standardSeconds;
    state.counters["plain_KB"] = plainBytes / 1024;
    state.counters["vt_KB"] = standardBytes / 1024;
    state.counters["x_plain_time"] = standardSeconds / plainSeconds;
    state.counters["of_plain_size"] = standardBytes / plainBytes;
    state.SetLabel("PDF/VT-1 against no standard");
}

// The invoice of the Python benchmark, as a C++ program draws it: a band in a spot colour, a
// logo, a title in a bold font and a ruled table of 20 items of four cells in the regular
// font, all static, then per page the customer, the invoice number, the items and the total.
class InvoiceForm {
public:
    static constexpr int kItems = 20;

    InvoiceForm()
        : logo(makeLogo()),
          regular(new Drawing::Font("DejaVu Sans", 9)),
          bold(new Drawing::Font("DejaVu Sans", true, false, 16)),
          black(new Drawing::SolidColorBrush(
              SmartPtr<Drawing::Color>(new Drawing::CMYKColor(0, 0, 0, 1)))),
          band(new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(
              new Drawing::SpotColor(Core::String("Corporate Blue"),
                                     1,
                                     Drawing::SpotColorFunction::parseColorFunctionString(
                                         Core::String("cmyk(100, 60, 0, 10)")))))),
          rule(new Drawing::Stroke(SmartPtr<Drawing::Color>(new Drawing::CMYKColor(0, 0, 0, 0.6)),
                                   0.5f)) {}

    void draw(const SmartPtr<Drawing::RenderContext>& renderContext, int number) {
        Drawing::RenderContext& c = *renderContext;
        {
            Drawing::VDPContextScope scope(renderContext, Drawing::VDPSwitchStatic);
            c.setStroke(SmartPtr<Drawing::Stroke>());
            c.setFill(band);
            c.drawRectangle(40, 40, 515, 70, 0, 0);
            c.drawImage(logo, 50, 47, 84, 56, 0);
            c.setFont(bold);
            c.setFill(black);
            text(c, "INVOICE", 420, 84);
            c.setStroke(rule);
            for (int row = 0; row < kItems + 2; ++row) {
                c.drawLine(40, 220 + row * 18.0f, 555, 220 + row * 18.0f);
            }
            c.setStroke(SmartPtr<Drawing::Stroke>());
            c.setFont(regular);
            text(c, "Description", 44, 232);
            text(c, "Qty", 330, 232);
            text(c, "Price", 410, 232);
            text(c, "Amount", 500, 232);
        }
        Drawing::VDPContextScope scope(renderContext, Drawing::VDPSwitchDynamic);
        c.setFont(regular);
        c.setFill(black);
        text(c, "Customer " + std::to_string(10000 + number), 40, 150);
        text(c, std::to_string(number % 900 + 1) + " Harbour Street", 40, 162);
        text(c, "Invoice " + std::to_string(number), 420, 150);
        double total = 0;
        for (int row = 0; row < kItems; ++row) {
            const float y = 250 + row * 18.0f;
            const int quantity = 1 + (number + row) % 5;
            const double price = 5.0 + ((number * 13 + row * 7) % 400) / 4.0;
            total += quantity * price;
            text(c, "Item " + std::to_string((number * 7 + row) % 97) + " service", 44, y);
            text(c, std::to_string(quantity), 330, y);
            text(c, money(price), 410, y);
            text(c, money(quantity * price), 500, y);
        }
        c.setFont(bold);
        text(c, money(total), 490, 250 + kItems * 18.0f + 20);
    }

private:
    static void text(Drawing::RenderContext& c, const std::string& line, float x, float y) {
        const Core::String run(line.c_str());
        c.drawText(run, run.length(), x, y, 0, false);
    }

    static std::string money(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }

    // 96 x 64 pixels of two gradients, the Python benchmark's logo.
    static SmartPtr<Drawing::Image> makeLogo() {
        SmartPtr<Drawing::Bitmap> bitmap(new Drawing::Bitmap(
            96, 64, 3, SmartPtr<Drawing::ColorSpace>(new Drawing::RGBColorSpace())));
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                bitmap->setSingleChannel(x, y, 0, static_cast<unsigned char>(x * 255 / 95));
                bitmap->setSingleChannel(x, y, 1, 80);
                bitmap->setSingleChannel(x, y, 2, static_cast<unsigned char>(y * 255 / 63));
            }
        }
        return SmartPtr<Drawing::Image>(new Drawing::RAWImage(bitmap, false, false, 144, 144));
    }

    SmartPtr<Drawing::Image> logo;
    SmartPtr<Drawing::Font> regular;
    SmartPtr<Drawing::Font> bold;
    SmartPtr<Drawing::Brush> black;
    SmartPtr<Drawing::Brush> band;
    SmartPtr<Drawing::Stroke> rule;
};

// Discards what it is given and counts it: the file's bytes without the cost of a disk.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
};

// One invoice page per iteration, in one document through the PDF device (writing to a stream
// that discards) and through a device that does nothing, so that the PDF device's own share of a
// page shows. The caches are warm, as a long job has them.
void BM_InvoicePage(benchmark::State& state) {
    quietLog();
    const bool pdf = state.range(0) == 1;
    CountingBuffer buffer;
    std::ostream out(&buffer);
    SmartPtr<Drawing::IOutputContext> device;
    if (pdf) {
        device = new Devices::PdfOutputContext(out);
    } else {
        device = new Bench::NullOutputContext();
    }
    InvoiceForm form;
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    int number = 0;
    const auto page = [&]() {
        context->startPage(Drawing::SizeF(595, 842));
        form.draw(context, number++);
        context->endPage();
    };
    for (int warm = 0; warm < 50; ++warm) {
        page();
    }
    const std::size_t before = buffer.count;
    for (auto _ : state) {
        page();
    }
    state.counters["page_bytes"] =
        static_cast<double>(buffer.count - before) / static_cast<double>(state.iterations());
    context->endDocument();
    state.SetLabel(pdf ? "pdf device" : "null device");
}

}  // namespace

BENCHMARK(BM_StandardMailing)
    ->ArgName("pages")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4);
BENCHMARK(BM_LetterJob)
    ->ArgNames({"device", "pages"})
    ->Args({DeviceCairo, 1000})
    ->Args({DevicePdf, 1000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_InvoicePage)
    ->ArgName("pdf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1);
BENCHMARK(BM_PdfMemory)
    ->ArgName("cache_MiB")
    ->Arg(0)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
