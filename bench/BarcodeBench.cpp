// BarcodeBench: a 10,000-page variable-data job through our PDF device with one QR Code and
// one Intelligent Mail barcode per page, against the same job without codes, in the same run
// (pages per second and file growth per page), for two letters: the demo's light one and the
// mailing's customer letter with its photo, body text and 25 x 25 block of squares; and
// encoding throughput against calling Zint directly for the same geometry.
#include "core/Log.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "LetterForm.h"
#include "barcodes/Encoder.h"
#include "barcodes/EncodingCache.h"
#include "bench/MailingForm.h"
#include "devices/pdf/PdfOutputContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <zint.h>

namespace {

using Core::SmartPtr;

struct JobResult {
    double pagesPerSecond = 0;
    double bytes = 0;
};

// By letter and codes.
std::map<std::pair<int, int>, JobResult>& jobs() {
    static std::map<std::pair<int, int>, JobResult> table;
    return table;
}

std::string qrData(int page) {
    return "https://example.com/r/" + std::to_string(100000 + page);
}

std::string imbData(int page) {
    return "00270123456" + std::to_string(100000000 + page);
}

// The two letters, each with a free place for the codes.
struct Letter {
    Letter(float newQrX, float newQrY, float newPostalX, float newPostalY)
        : qrX(newQrX), qrY(newQrY), postalX(newPostalX), postalY(newPostalY) {}
    virtual ~Letter() = default;
    virtual Drawing::SizeF pageSize() const = 0;
    virtual void draw(const SmartPtr<Drawing::RenderContext>& context, int page) = 0;
    const float qrX, qrY, postalX, postalY;
};

struct LightLetter : Letter {
    LightLetter() : Letter(480, 690, 50, 222) {}
    Drawing::SizeF pageSize() const override { return Demo::LetterForm::getPageSize(); }
    void draw(const SmartPtr<Drawing::RenderContext>& context, int page) override {
        form.drawLayers(context, page);
    }
    Demo::LetterForm form;
};

struct MailingLetter : Letter {
    MailingLetter() : Letter(330, 680, 56, 196) {}
    Drawing::SizeF pageSize() const override {
        return Drawing::SizeF(Bench::MailingForm::kPageWidth, Bench::MailingForm::kPageHeight);
    }
    void draw(const SmartPtr<Drawing::RenderContext>& context, int page) override {
        form.drawLayers(context, page);
    }
    Bench::MailingForm form;
};

// `codes`: 0 none, 1 a QR Code and an Intelligent Mail barcode, 2 the same with the QR Code's
// mask set by the caller instead of chosen.
void runJob(Letter& letter, int codes, int pages, const std::string& path) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(new Devices::PdfOutputContext(path), Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    Barcodes::EncodingCache& cache = Barcodes::EncodingCache::shared();
    Barcodes::EncodeOptions qr;
    qr.mask = codes == 2 ? 2 : -1;
    for (int page = 0; page < pages; ++page) {
        context->startPage(letter.pageSize());
        letter.draw(context, page);
        if (codes != 0) {
            cache.encode(Barcodes::SymbologyQRCode, qrData(page), qr)
                .draw(context, letter.qrX, letter.qrY);
            cache.encode(Barcodes::SymbologyIntelligentMail, imbData(page))
                .draw(context, letter.postalX, letter.postalY);
        }
        context->endPage();
    }
    context->endDocument();
}

void BM_VdpJob(benchmark::State& state) {
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
    const int kind = static_cast<int>(state.range(0));
    const int codes = static_cast<int>(state.range(1));
    const int pages = static_cast<int>(state.range(2));
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("drawingm-bench-codes-" + std::to_string(kind) + std::to_string(codes) + ".pdf"))
            .string();
    std::unique_ptr<Letter> letter;
    if (kind == 0) {
        letter = std::make_unique<LightLetter>();
    } else {
        letter = std::make_unique<MailingLetter>();
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runJob(*letter, codes, pages, path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    JobResult& result = jobs()[{kind, codes}];
    result.pagesPerSecond = pages * static_cast<double>(state.iterations()) / seconds;
    result.bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.counters["pages/s"] = result.pagesPerSecond;
    state.counters["file_KB"] = result.bytes / 1024;
    const auto plain = jobs().find({kind, 0});
    if (codes != 0 && plain != jobs().end()) {
        state.counters["x_without_codes"] = result.pagesPerSecond / plain->second.pagesPerSecond;
        state.counters["growth_B/page"] = (result.bytes - plain->second.bytes) / pages;
    }
    const std::string page = kind == 0 ? "light letter, " : "mailing letter, ";
    state.SetLabel(page + (codes == 0   ? "without codes"
                           : codes == 1 ? "QR + Intelligent Mail per page"
                                        : "QR with a set mask + Intelligent Mail per page"));
}

// The data sets of the encoding rows: a thousand distinct payloads each.
std::vector<std::string> payloads(int symbology) {
    std::vector<std::string> list;
    for (int i = 0; i < 1000; ++i) {
        list.push_back(symbology == 0 ? qrData(i) : imbData(i));
    }
    return list;
}

std::map<int, double>& directRates() {
    static std::map<int, double> table;
    return table;
}

// Zint's own call for the same shapes: encode and lay out its vector output.
void BM_EncodeDirect(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::vector<std::string> list = payloads(which);
    std::size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = which == 0 ? BARCODE_QRCODE : BARCODE_USPS_IMAIL;
        symbol->input_mode = UNICODE_MODE;
        symbol->output_options = BARCODE_QUIET_ZONES;
        const std::string& data = list[i++ % list.size()];
        const int result = ZBarcode_Encode_and_Buffer_Vector(
            symbol, reinterpret_cast<const unsigned char*>(data.data()),
            static_cast<int>(data.size()), 0);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(symbol->vector);
        ZBarcode_Delete(symbol);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    directRates()[which] = static_cast<double>(state.iterations()) / seconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel(which == 0 ? "QR, zint" : "Intelligent Mail, zint");
}

// Ours, uncached: checks, the same Zint call, and the symbol in points with merged runs.
void BM_EncodeOurs(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::vector<std::string> list = payloads(which);
    std::size_t i = 0;
    const auto symbology =
        which == 0 ? Barcodes::SymbologyQRCode : Barcodes::SymbologyIntelligentMail;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Barcodes::Symbol symbol =
            Barcodes::Encoder::encode(symbology, list[i++ % list.size()]);
        benchmark::DoNotOptimize(symbol.getBars().data());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    const auto direct = directRates().find(which);
    if (direct != directRates().end()) {
        state.counters["of_direct"] = state.iterations() / seconds / direct->second;
    }
    state.SetLabel(which == 0 ? "QR, ours" : "Intelligent Mail, ours");
}

}  // namespace

// Each letter's job without codes runs first: the rows with codes are measured against it.
BENCHMARK(BM_VdpJob)
    ->ArgNames({"letter", "codes", "pages"})
    ->Args({0, 0, 10000})
    ->Args({0, 1, 10000})
    ->Args({0, 2, 10000})
    ->Args({1, 0, 10000})
    ->Args({1, 1, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_EncodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1);

BENCHMARK_MAIN();
