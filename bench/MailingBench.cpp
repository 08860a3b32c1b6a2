// MailingBench: the mailing (a shared photo, logo and body text; per letter a name, an address
// and about 300 small squares) through the PDF device in variable-data mode, and the same
// letters drawn with libharu when its development files are installed, which has no reusable
// layers and draws the static content on every page. Each job runs once in a child process of
// its own, so that its peak resident memory is its own: pages per second, peak memory and file
// size side by side, and the PDF device's ratios to libharu beside their goals.
#include "core/Log.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "bench/MailingForm.h"
#include "devices/pdf/PdfOutputContext.h"

#if DRAWING_BENCH_HARU
#include <hpdf.h>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Core::SmartPtr;
using Bench::MailingForm;

enum Peer { PeerPdfDevice = 0, PeerHaru = 1 };
const char* const kPeerNames[] = {"pdf device", "libharu"};

// 20,000 letters, or DRAWING_BENCH_LETTERS.
int letterCount() {
    const char* given = std::getenv("DRAWING_BENCH_LETTERS");
    const int count = given == nullptr ? 0 : std::atoi(given);
    return count > 0 ? count : 20000;
}

std::string outputPath(Peer peer) {
    return (std::filesystem::temp_directory_path() /
            (std::string("drawingm-mailing-") + (peer == PeerHaru ? "haru.pdf" : "pdf.pdf")))
        .string();
}

void runPdfDevice(MailingForm& form, int letters, const std::string& path) {
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        new Devices::PdfOutputContext(path), Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    for (int letter = 0; letter < letters; ++letter) {
        context->startPage(Drawing::SizeF(MailingForm::kPageWidth, MailingForm::kPageHeight));
        form.drawLayers(context, letter);
        context->endPage();
    }
    context->endDocument();
}

#if DRAWING_BENCH_HARU
void haruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
    std::fprintf(stderr, "libharu error %04X (%u)\n", static_cast<unsigned>(error),
                 static_cast<unsigned>(detail));
    std::exit(1);
}

// The letter as a libharu user draws it: every page gets the static content again, the photo
// and fonts are loaded once and shared, compression is on for everything. PDF's y axis points
// up, so every y is flipped.
void runHaru(const MailingForm& form, int letters, const std::string& path) {
    const float h = MailingForm::kPageHeight;
    HPDF_Doc pdf = HPDF_New(haruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_Font body = HPDF_GetFont(
        pdf,
        HPDF_LoadTTFontFromFile(pdf, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", HPDF_TRUE),
        nullptr);
    HPDF_Font bold = HPDF_GetFont(
        pdf,
        HPDF_LoadTTFontFromFile(pdf, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                HPDF_TRUE),
        nullptr);
    const Core::ByteArray& jpeg = form.photoJpeg();
    HPDF_Image photo = HPDF_LoadJpegImageFromMem(pdf, jpeg.ptr(),
                                                 static_cast<HPDF_UINT>(jpeg.size()));
    for (int letter = 0; letter < letters; ++letter) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, MailingForm::kPageWidth);
        HPDF_Page_SetHeight(page, h);
        HPDF_Page_SetRGBFill(page, 20 / 255.0f, 60 / 255.0f, 140 / 255.0f);
        HPDF_Page_Ellipse(page, 70, h - 60, 20, 20);
        HPDF_Page_Fill(page);
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        HPDF_Page_MoveTo(page, 58, h - 68);
        HPDF_Page_LineTo(page, 70, h - 48);
        HPDF_Page_LineTo(page, 82, h - 68);
        HPDF_Page_ClosePath(page);
        HPDF_Page_Fill(page);
        HPDF_Page_SetRGBFill(page, 20 / 255.0f, 60 / 255.0f, 140 / 255.0f);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bold, 16);
        HPDF_Page_TextOut(page, 100, h - 66, MailingForm::kHeading);
        HPDF_Page_EndText(page);
        HPDF_Page_DrawImage(page, photo, 330, h - 110 - 143, 215, 143);
        HPDF_Page_SetRGBFill(page, 30 / 255.0f, 30 / 255.0f, 30 / 255.0f);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, body, 10);
        for (int line = 0; line < MailingForm::kBodyLines; ++line) {
            HPDF_Page_TextOut(page, 50, h - (300 + line * 14.0f), MailingForm::kBodyLine);
        }
        HPDF_Page_EndText(page);
        HPDF_Page_SetRGBStroke(page, 20 / 255.0f, 60 / 255.0f, 140 / 255.0f);
        HPDF_Page_SetLineWidth(page, 0.8f);
        HPDF_Page_MoveTo(page, 50, h - 780);
        HPDF_Page_LineTo(page, 545, h - 780);
        HPDF_Page_Stroke(page);
        // The letter's own content.
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, body, 11);
        for (int line = 0; line < 3; ++line) {
            HPDF_Page_TextOut(page, 56, h - (150 + line * 16.0f),
                              MailingForm::addressLine(letter, line).c_str());
        }
        HPDF_Page_EndText(page);
        MailingForm::forEachSquare(
            letter, [&](float x, float y) { HPDF_Page_Rectangle(page, x, h - y - 3, 3, 3); });
        HPDF_Page_Fill(page);
    }
    HPDF_SaveToFile(pdf, path.c_str());
    HPDF_Free(pdf);
}
#endif

struct JobResult {
    double seconds = 0;
    double peakKiB = 0;
    double bytes = 0;
};

// Every run of each peer, so that the ratios are of medians when the runs are repeated.
std::map<int, std::vector<JobResult>>& results() {
    static std::map<int, std::vector<JobResult>> table;
    return table;
}

JobResult median(std::vector<JobResult> runs) {
    JobResult out;
    const std::size_t middle = runs.size() / 2;
    const auto at = [&](double JobResult::*field) {
        std::nth_element(
            runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(middle), runs.end(),
            [field](const JobResult& a, const JobResult& b) { return a.*field < b.*field; });
        return runs[middle].*field;
    };
    out.seconds = at(&JobResult::seconds);
    out.peakKiB = at(&JobResult::peakKiB);
    out.bytes = at(&JobResult::bytes);
    return out;
}

// The job in a child process: its wall time, its peak resident set from the start of the job
// and the size of its file.
JobResult runInChild(Peer peer, MailingForm& form, int letters) {
    int channel[2];
    JobResult result;
    if (pipe(channel) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        {
            // Writing 5 resets the process's peak resident set to its current size.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const std::string path = outputPath(peer);
        const auto start = std::chrono::steady_clock::now();
        if (peer == PeerPdfDevice) {
            runPdfDevice(form, letters, path);
        }
#if DRAWING_BENCH_HARU
        if (peer == PeerHaru) {
            runHaru(form, letters, path);
        }
#endif
        JobResult own;
        own.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        own.bytes = static_cast<double>(std::filesystem::file_size(path));
        if (std::getenv("DRAWING_BENCH_KEEP") == nullptr) {
            std::filesystem::remove(path);
        }
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                own.peakKiB = std::atof(line.c_str() + 6);
            }
        }
        const ssize_t written = write(channel[1], &own, sizeof own);
        _exit(written == sizeof own ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0 || read(channel[0], &result, sizeof result) != sizeof result) {
        result = JobResult();
    }
    close(channel[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return result;
}

MailingForm& sharedForm() {
    static MailingForm form;
    return form;
}

void BM_Mailing(benchmark::State& state) {
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
    const auto peer = static_cast<Peer>(state.range(0));
    const int letters = letterCount();
    JobResult result;
    for (auto _ : state) {
        result = runInChild(peer, sharedForm(), letters);
    }
    if (result.seconds <= 0) {
        state.SkipWithError("the job failed");
        return;
    }
    results()[peer].push_back(result);
    state.counters["pages/s"] = letters / result.seconds;
    state.counters["peak_MB"] = result.peakKiB / 1024;
    state.counters["file_MB"] = result.bytes / (1024 * 1024);
    state.SetLabel(std::to_string(letters) + " letters, " + kPeerNames[peer]);
}

// The PDF device against libharu, each ratio beside its goal.
void printGoals() {
    if (results().count(PeerPdfDevice) == 0 || results().count(PeerHaru) == 0) {
        return;
    }
    const JobResult ours = median(results()[PeerPdfDevice]);
    const JobResult haru = median(results()[PeerHaru]);
    struct Row {
        const char* what;
        double ratio;
        double goal;
        bool atLeast;
    };
    const Row rows[] = {
        {"pages per second, x libharu", haru.seconds / ours.seconds, 1.2, true},
        {"peak memory, of libharu", ours.peakKiB / haru.peakKiB, 0.1, false},
        {"file size, of libharu", ours.bytes / haru.bytes, 0.7, false},
    };
    std::printf("\n%-32s %10s %14s  %s   (medians of %zu runs)\n", "PDF device", "ratio", "goal",
                "met", results()[PeerPdfDevice].size());
    for (const Row& row : rows) {
        const bool met = row.atLeast ? row.ratio >= row.goal : row.ratio < row.goal;
        std::printf("%-32s %10.3f %8s %5.2f  %s\n", row.what, row.ratio,
                    row.atLeast ? "at least" : "under", row.goal, met ? "yes" : "NO");
    }
}

}  // namespace

BENCHMARK(BM_Mailing)
    ->ArgName("peer")
    ->Arg(PeerPdfDevice)
#if DRAWING_BENCH_HARU
    ->Arg(PeerHaru)
#endif
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printGoals();
    benchmark::Shutdown();
    return 0;
}
