// The render context: one page of about 200 static drawing calls into a device that does
// nothing, drawn directly and in variable-data mode (recorded, digested, and placed again from
// the static-layer cache on every page after the first); the heap allocations of each page,
// counted by a replaced global allocator; and pages in parallel, one render context and device
// per thread, on 1, 2, 4, 8 and all cores.
#include "core/Log.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/render/VDPFlag.h"
#include "drawing/text/Font.h"

#include "bench/BenchSupport.h"
#include "bench/NullOutputContext.h"

#if defined(DRAWING_BENCH_MODULES)
#include "cms/ColorManager.h"
#include "cms/Profile.h"
#include "layout/Paragraph.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <new>
#include <thread>
#include <utility>
#include <vector>

// Counting allocator
// ==================
// Every operator new of the program counts into its thread's counter: no shared cache line, so
// counting does not change how threads scale.

namespace {
thread_local std::size_t allocationCount = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Core::SmartPtr;
using namespace Drawing;

// What a form letter's static layer holds: rules, boxes, a logo path and lines of text under a
// few state changes, 200 drawing calls in all.
struct FormPage {
    static constexpr const char* kName = "page/200-static-calls";
    static constexpr int kCalls = 200;
    static ImageFilter filter() { return ImageFilter(); }

    SmartPtr<Brush> ink = new SolidColorBrush(new CMYKColor(0, 0, 0, 1));
    SmartPtr<Brush> tint = new SolidColorBrush(new RGBColor(230, 235, 245));
    SmartPtr<Stroke> rule = new Stroke(SmartPtr<Color>(new RGBColor(40, 40, 40)), 0.5f);
    SmartPtr<Font> body = new Font("Body Serif", 10);
    SmartPtr<Font> heading = new Font("Heading Sans", 14);
    SmartPtr<Path> logo = [] {
        SmartPtr<Path> path = new Path();
        path->add(PathCommand::moveTo(0, 0));
        for (int i = 0; i < 8; ++i) {
            path->add(PathCommand::curveTo(i * 4.0f, 10, i * 4.0f + 2, 12, i * 4.0f + 4, 0));
        }
        path->add(PathCommand::closePath());
        return path;
    }();
    Core::String line = "Thank you for your order; the items below leave our warehouse today.";
    Core::String title = "Order confirmation";

    void draw(RenderContext& context) const {
        context.setTransform(Matrix(1, 0, 0, 1, 36, 36));
        context.setFill(tint);
        context.setStroke(rule);
        for (int i = 0; i < 20; ++i) {
            context.drawRectangle(0, i * 30.0f, 520, 24, 0, 0);
            context.drawLine(0, i * 30.0f + 26, 520, i * 30.0f + 26);
        }
        context.setFill(ink);
        context.setFont(heading);
        for (int i = 0; i < 10; ++i) {
            context.drawPath(logo);
            context.drawText(title, title.length(), 40, i * 60.0f, 200, false);
        }
        context.setFont(body);
        for (int i = 0; i < 120; ++i) {
            context.drawText(line, line.length(), 10, i * 6.0f, 500, false);
        }
        for (int i = 0; i < 20; ++i) {
            context.drawEllipse(i * 20.0f, 700, i * 20.0f + 10, 710);
        }
    }
};

// A statement's table, where text dominates: a transform, a band, an 11 pt bold title, four
// small curved marks, then 30 rows of a hairline, three text runs of 12 to 35 characters with
// a target width, a tiny ellipse and a row rectangle under that stroke, and eight rules. With
// its state calls, 200 calls, 91 of them text.
struct TablePage {
    static constexpr const char* kName = "page/text-table";
    static constexpr int kCalls = 200;
    static ImageFilter filter() { return ImageFilter(); }

    SmartPtr<Brush> ink = new SolidColorBrush(new CMYKColor(0, 0, 0, 1));
    SmartPtr<Brush> band = new SolidColorBrush(new CMYKColor(0.1f, 0.05f, 0, 0));
    SmartPtr<Stroke> hairline = new Stroke(SmartPtr<Color>(new GrayScaleColor(120)), 0.25f);
    SmartPtr<Font> bold = new Font("Heading Sans Bold", 11);
    SmartPtr<Font> body = new Font("Body Sans", 8);
    SmartPtr<Path> mark = [] {
        SmartPtr<Path> path = new Path();
        path->add(PathCommand::moveTo(0, 0));
        path->add(PathCommand::curveTo(2, 4, 6, 4, 8, 0));
        path->add(PathCommand::curveTo(6, -4, 2, -4, 0, 0));
        path->add(PathCommand::closePath());
        return path;
    }();
    Core::String title = "Statement of account";
    std::vector<Core::String> cells = [] {
        static const char* const items[] = {"Standing order",         "Card payment, station",
                                            "Transfer from savings",  "Interest for the quarter",
                                            "Direct debit, insurance", "Cash withdrawal at the branch"};
        std::vector<Core::String> texts;
        for (int row = 0; row < 30; ++row) {
            char date[16];
            std::snprintf(date, sizeof date, "2026-%02d-%02d ref", row % 12 + 1, row % 28 + 1);
            char amount[24];
            std::snprintf(amount, sizeof amount, "%d.%02d EUR", 17 + row * 131, row * 7 % 100);
            texts.emplace_back(date);
            texts.emplace_back(Core::String(items[row % 6]) + " " + Core::String(amount));
            texts.emplace_back(amount);
        }
        return texts;
    }();

    void draw(RenderContext& context) const {
        context.setTransform(Matrix(1, 0, 0, 1, 36, 48));
        context.setFill(band);
        context.drawRectangle(0, 0, 523, 28, 0, 0);
        context.setFill(ink);
        context.setFont(bold);
        context.drawText(title, title.length(), 8, 18, 300, false);
        for (int i = 0; i < 4; ++i) {
            context.drawPath(mark);
        }
        context.setStroke(hairline);
        context.setFont(body);
        for (int row = 0; row < 30; ++row) {
            const float y = 40 + row * 14.0f;
            context.drawLine(0, y + 12, 523, y + 12);
            for (int column = 0; column < 3; ++column) {
                const Core::String& text = cells[static_cast<std::size_t>(row * 3 + column)];
                context.drawText(text, text.length(), column * 180.0f, y + 9, 170, false);
            }
            context.drawEllipse(515, y + 4, 518, y + 7);
            context.drawRectangle(0, y, 523, 12, 0, 0);
        }
        for (int i = 0; i < 8; ++i) {
            context.drawLine(0, 470 + i * 4.0f, 523, 470 + i * 4.0f);
        }
    }
};

#if defined(DRAWING_BENCH_MODULES)
// The form letter with the modules that join a real page: everything converted to CMYK through
// a press profile by the colour-management module, whose transforms are shared by every
// thread, and a paragraph laid out afresh on each page by the layout module, whose shaped runs
// come from the process's cache. Ten box colours are new colour objects on every page, as the
// layout engine builds them.
struct ModulePage {
    static ImageFilter filter() {
        static const SmartPtr<Cms::Profile> press =
            Cms::Profile::fromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
        ImageFilter converting(ImageFilter::ConvertToCMYK);
        converting.setColorManagement(new Cms::ColorManager(
            press, Cms::TransformOptions{Cms::RenderingIntentRelativeColorimetric, true}));
        return converting;
    }

    FormPage form;
    Core::String words =
        "Dear customer, thank you for the order of the twelfth; the items below leave our "
        "warehouse today and should reach you within three working days. Please keep this "
        "letter with your invoice.";

    void draw(RenderContext& context) const {
        form.draw(context);
        Layout::Paragraph paragraph;
        paragraph.append(words, Layout::TextStyle(Font("DejaVu Sans", 10), form.ink));
        paragraph.layout(480)->draw(SmartPtr<RenderContext>(&context), 40, 620);
        for (int i = 0; i < 10; ++i) {
            context.setFill(new SolidColorBrush(
                new RGBColor(static_cast<uint8_t>(i * 20), static_cast<uint8_t>(200 - i * 9), 90)));
            context.drawRectangle(40 + i * 50.0f, 760, 40, 20, 0, 0);
        }
    }
};
#endif

// One page as the layout engine draws it: directly, or in variable-data mode with all of it
// static content.
template <class Content>
void drawPage(RenderContext& context, const Content& content, bool variableData) {
    context.startPage(SizeF(595, 842));
    if (variableData) {
        const VDPContextScope staticContent(SmartPtr<RenderContext>(&context), VDPSwitchStatic);
        content.draw(context);
    } else {
        content.draw(context);
    }
    context.endPage();
}

// A render context over its own null device, with its own page objects.
template <class Content>
struct PageRig {
    explicit PageRig(bool variableData)
        : context(new RenderContext(new Bench::NullOutputContext(), Content::filter())),
          variableData(variableData) {
        if (variableData) {
            context->enableVDP(VDPFlagNone);
        }
        context->startDocument();
        drawPage(*context, content, variableData);  // the first page builds the static layer
    }
    ~PageRig() { context->endDocument(); }
    void page() { drawPage(*context, content, variableData); }

    Content content;
    SmartPtr<RenderContext> context;
    bool variableData;
};

// Pages per second of each mode and thread count, from the thread-scaling runs.
std::map<std::pair<std::string, int>, double>& pagesPerSecond() {
    static std::map<std::pair<std::string, int>, double> table;
    return table;
}

// The processor time each thread of those runs spent, and its pages: what a page costs a
// thread with the others running, whether or not the machine had a core for every thread.
struct ThreadWork {
    double seconds = 0;
    double pages = 0;
};
std::map<std::pair<std::string, int>, std::vector<ThreadWork>>& threadWork() {
    static std::map<std::pair<std::string, int>, std::vector<ThreadWork>> table;
    return table;
}
std::mutex& threadWorkLock() {
    static std::mutex lock;
    return lock;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time per page, over every thread of the run; 0 when the run did not take place.
double secondsPerPage(const std::pair<std::string, int>& run) {
    const auto found = threadWork().find(run);
    double seconds = 0;
    double pages = 0;
    if (found != threadWork().end()) {
        for (const ThreadWork& work : found->second) {
            seconds += work.seconds;
            pages += work.pages;
        }
    }
    return pages > 0 ? seconds / pages : 0;
}

std::vector<int> threadCounts() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> counts;
    for (int n : {1, 2, 4, 8}) {
        if (n < cores) {
            counts.push_back(n);
        }
    }
    counts.push_back(cores);
    return counts;
}

template <class Content>
void registerPage() {
    const Bench::Work work{0, 0};
    const char* group = Content::kName;
    for (const bool variableData : {false, true}) {
        const char* form = variableData ? "fast" : "direct";
        benchmark::RegisterBenchmark(
            (std::string(group) + "/" + form).c_str(), [=](benchmark::State& state) {
                PageRig<Content> rig(variableData);
                rig.page();
                const std::size_t before = allocationCount;
                Bench::measure(state, group, form, work, [&] { rig.page(); });
                state.counters["allocs/page"] = static_cast<double>(allocationCount - before) /
                                                static_cast<double>(state.iterations());
                if (variableData) {
                    // Every page after the first places the one cached layer.
                    const StaticLayerCounters& layers = rig.context->getStaticLayerCounters();
                    state.counters["layers built"] = static_cast<double>(layers.layersBuilt);
                    state.counters["layers reused"] = static_cast<double>(layers.layersReused);
                }
                state.counters["calls/s"] = benchmark::Counter(
                    static_cast<double>(Content::kCalls) * static_cast<double>(state.iterations()),
                    benchmark::Counter::kIsRate);
            });
    }
    Bench::setGoal(group, "direct", 1.0 / 1.5);
}

// Pages in parallel: every thread has its render context, device and page objects; the
// colour spaces, settings and log are the process's, and with the modules their caches too.
template <class Content>
void registerParallel(const std::string& label) {
    for (const bool variableData : {false, true}) {
        const std::string row = label + (variableData ? "variable-data" : "direct");
        std::string name = "pages-in-parallel/" + row;
        std::replace(name.begin(), name.end(), ' ', '-');
        benchmark::RegisterBenchmark(name.c_str(),
                                     [=](benchmark::State& state) {
                                         PageRig<Content> rig(variableData);
                                         const auto start = std::chrono::steady_clock::now();
                                         const double startSeconds = threadSeconds();
                                         for (auto _ : state) {
                                             rig.page();
                                         }
                                         const double busy = threadSeconds() - startSeconds;
                                         const std::chrono::duration<double> elapsed =
                                             std::chrono::steady_clock::now() - start;
                                         {
                                             // The last run of each count stands, as below.
                                             const std::lock_guard<std::mutex> hold(
                                                 threadWorkLock());
                                             std::vector<ThreadWork>& work =
                                                 threadWork()[{row, state.threads()}];
                                             work.resize(static_cast<std::size_t>(state.threads()));
                                             work[static_cast<std::size_t>(state.thread_index())] =
                                                 ThreadWork{busy,
                                                            static_cast<double>(state.iterations())};
                                         }
                                         if (state.thread_index() == 0) {
                                             pagesPerSecond()[{row, state.threads()}] =
                                                 static_cast<double>(state.iterations()) *
                                                 state.threads() / elapsed.count();
                                         }
                                         state.counters["pages/s"] = benchmark::Counter(
                                             static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
                                     })
            ->ThreadRange(1, 1)
            ->Apply([](benchmark::internal::Benchmark* b) {
                for (int n : threadCounts()) {
                    if (n > 1) {
                        b->Threads(n);
                    }
                }
            })
            ->UseRealTime();
    }
}

void registerPages() {
    registerPage<FormPage>();
    registerPage<TablePage>();

    registerParallel<FormPage>("");
#if defined(DRAWING_BENCH_MODULES)
    registerParallel<ModulePage>("modules ");
#endif
}

// Pages per second by thread count, and the efficiency against N times one thread, with the
// system's load average, which says how much of the machine the runs had. Beside it, one
// thread's processor time per page over the N threads' (cpu): below 1 by what the threads cost
// each other (shared counts, locks, cache lines); what "eff." lacks beyond it, the threads
// waited for cores the machine's other work held.
void printScaling() {
    const std::map<std::pair<std::string, int>, double>& table = pagesPerSecond();
    std::vector<std::string> rows;
    for (const auto& entry : table) {
        if (std::find(rows.begin(), rows.end(), entry.first.first) == rows.end()) {
            rows.push_back(entry.first.first);
        }
    }
    std::printf("\n%-8s", "threads");
    for (const std::string& row : rows) {
        std::printf(" %24s %6s %5s", (row + " p/s").c_str(), "eff.", "cpu");
    }
    std::printf("\n");
    for (int n : threadCounts()) {
        std::printf("%-8d", n);
        for (const std::string& row : rows) {
            const auto one = table.find({row, 1});
            const auto many = table.find({row, n});
            if (one == table.end() || many == table.end()) {
                std::printf(" %24s %6s %5s", "-", "-", "-");
                continue;
            }
            const double oneCost = secondsPerPage({row, 1});
            const double manyCost = secondsPerPage({row, n});
            std::printf(" %24.0f %6.2f %5.2f", many->second, many->second / (one->second * n),
                        manyCost > 0 ? oneCost / manyCost : 0.0);
        }
        std::printf("\n");
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average at the end: %.1f %.1f %.1f on %u cores\n", load[0], load[1],
                    load[2], std::thread::hardware_concurrency());
    }
}

void registerAll() {
    // With informational lines asked for, each reused layer logs one; the sink drops it, so
    // the terminal is not the limit.
    Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
    if (std::getenv("DRAWING_BENCH_INFO") != nullptr) {
        Core::Log::setMinimumLevel(Core::Log::LevelInfo);
    }
    registerPages();
    // Made before the handler is registered, so that they are destroyed after the handler runs.
    pagesPerSecond();
    threadWork();
    std::atexit(printScaling);
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
