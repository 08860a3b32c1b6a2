// Digests: MD5 in updates of 4, 16, 64 bytes and 64 KiB (the plain reference form, the library's
// form, OpenSSL's where it is installed, and memcpy), and the digest of recorded instructions
// with the heap allocations each costs.
#include "core/MD5MessageDigest.h"
#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/text/Font.h"

#include "bench/BenchSupport.h"
#include "tests/support/ReferenceMD5.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#if defined(DRAWING_BENCH_OPENSSL)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#endif

// Every heap allocation of the process is counted, so that a benchmark can report how many one
// operation makes.
namespace {
// Counts from process start across all threads and is never reset, so a reader takes the
// difference of two loads around the code of interest.
std::atomic<long long> gAllocations{0};
}  // namespace

// Replaces the global operator for the whole program, so allocations made inside the library and
// the standard containers count too. Relaxed order is enough, because the counter publishes no
// other data between threads.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for exhausted memory here, while operator new
    // must give a non-null pointer even for size zero. One byte is requested instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may choose this sized form when it knows the size; free does not need it, so both
// forms release alike.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Core::SmartPtr;

// 1 MiB, or 262,144 updates of 4 bytes and 16 updates of 64 KiB.
constexpr std::size_t kMessageBytes = 1 << 20;

const std::vector<uint8_t>& message() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kMessageBytes);
        // The fixed seed gives the same bytes in every run, so all forms hash identical input.
        std::mt19937 random(12);
        for (uint8_t& v : b) {
            v = static_cast<uint8_t>(random());
        }
        return b;
    }();
    return bytes;
}

// Hashes the whole message in updates of `chunk` bytes, then finishes it.
template <class Update, class Finish>
void hashInChunks(std::size_t chunk, Update&& update, Finish&& finish) {
    const uint8_t* p = message().data();
    // `chunk` must be nonzero and divide kMessageBytes: each update gets a full chunk, so a
    // remainder would make the last one read past the end of the message.
    for (std::size_t done = 0; done < kMessageBytes; done += chunk) {
        update(p + done, chunk);
    }
    finish();
}

// The baselines are registered ahead of "fast", since measure() takes ratios only from times
// already in its table. The lambdas capture by value because they run after this function has
// returned.
void registerMD5(std::size_t chunk) {
    const std::string group = "md5/update" + std::to_string(chunk);
    // Zero megapixels leaves out the MP/s counter; the rate is reported in bytes.
    const Bench::Work work{0, static_cast<int64_t>(kMessageBytes)};
    benchmark::RegisterBenchmark((group + "/memcpy").c_str(), [=](benchmark::State& state) {
        Bench::CopyBaseline copy(kMessageBytes);
        Bench::measure(state, group, "memcpy", work, [&] { copy.run(); });
    });
    benchmark::RegisterBenchmark((group + "/reference").c_str(), [=](benchmark::State& state) {
        ReferenceMD5 md5;
        uint8_t out[16];
        Bench::measure(state, group, "reference", work, [&] {
            hashInChunks(
                chunk, [&](const uint8_t* p, std::size_t n) { md5.update(p, n); },
                [&] { md5.digest(out); });
            benchmark::DoNotOptimize(out);
        });
    });
#if defined(DRAWING_BENCH_OPENSSL)
    benchmark::RegisterBenchmark((group + "/openssl").c_str(), [=](benchmark::State& state) {
        MD5_CTX md5;
        MD5_Init(&md5);
        uint8_t out[16];
        Bench::measure(state, group, "openssl", work, [&] {
            hashInChunks(
                chunk, [&](const uint8_t* p, std::size_t n) { MD5_Update(&md5, p, n); },
                [&] {
                    MD5_Final(out, &md5);
                    // MD5_Final ends the context's use for this message, so it is initialised
                    // again for the next iteration. This falls within the measured time.
                    MD5_Init(&md5);
                });
            benchmark::DoNotOptimize(out);
        });
    });
#endif
    benchmark::RegisterBenchmark((group + "/fast").c_str(), [=](benchmark::State& state) {
        Core::MD5MessageDigest md5;
        uint8_t out[16];
        Bench::measure(state, group, "fast", work, [&] {
            hashInChunks(
                chunk, [&](const uint8_t* p, std::size_t n) { md5.update(p, n); },
                [&] { md5.digest(out); });
            benchmark::DoNotOptimize(out);
        });
    });
}

// A state as a text run on a page has it: a transform, a solid stroke and fill, a font and one
// rectangular clip.
Drawing::GraphicsState typicalState() {
    Drawing::GraphicsState state;
    state.transform = Drawing::Matrix(1, 0, 0, 1, 72, 144);
    state.stroke =
        new Drawing::Stroke(SmartPtr<Drawing::Color>(new Drawing::RGBColor(10, 20, 30)), 0.5f);
    state.fill = new Drawing::SolidColorBrush(new Drawing::CMYKColor(0.1, 0.2, 0.3, 0.4));
    state.font = new Drawing::Font("Body Serif", 10);
    SmartPtr<Drawing::Path> clip = new Drawing::Path();
    // The corners (0,0), (500,0), (500,700) and (0,700), then closed: a rectangle 500 wide and 700
    // high.
    clip->add(Drawing::PathCommand::moveTo(0, 0));
    clip->add(Drawing::PathCommand::lineTo(500, 0));
    clip->add(Drawing::PathCommand::lineTo(500, 700));
    clip->add(Drawing::PathCommand::lineTo(0, 700));
    clip->add(Drawing::PathCommand::closePath());
    state.clip.push_back(clip);
    return state;
}

// Digests of one instruction: the time and the heap allocations of each `updateDigest`.
void registerInstruction(const char* name, SmartPtr<Drawing::OutputContextInstruction> (*make)()) {
    // Runs its own loop instead of Bench::measure, so these benchmarks get no ratios and no line
    // in the closing summary.
    benchmark::RegisterBenchmark(
        (std::string("instruction/") + name).c_str(), [make](benchmark::State& state) {
            SmartPtr<Drawing::OutputContextInstruction> instruction = make();
            Core::MD5MessageDigest md5;
            // Read after the instruction and the digest are built, so their own allocations stay
            // out of the count.
            const long long before = gAllocations.load();
            for (auto _ : state) {
                instruction->updateDigest(md5);
            }
            // An average that may be fractional: 500 allocations over 1,000 iterations give 0.5.
            state.counters["allocs/op"] = static_cast<double>(gAllocations.load() - before) /
                                          static_cast<double>(state.iterations());
            state.SetItemsProcessed(state.iterations());
            uint8_t out[16];
            // All iterations feed one digest. Finishing it here, after the counter was read, gives
            // their work a visible result.
            md5.digest(out);
            benchmark::DoNotOptimize(out);
        });
}

void registerAll() {
    // MD5 works on 64-byte blocks: 4 and 16 bytes fill only part of one, 64 is exactly one and
    // 65536 is 1,024 of them.
    for (std::size_t chunk :
         {std::size_t{4}, std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
        registerMD5(chunk);
    }
    // The factories capture nothing, which lets them convert to the plain function pointer that
    // registerInstruction takes.
    registerInstruction("rect", [] {
        return SmartPtr<Drawing::OutputContextInstruction>(
            new Drawing::RectInstruction(typicalState(), 10, 20, 300, 40, 2, 2));
    });
    registerInstruction("text", [] {
        // 46 equals the number of characters in the text, so change the two together.
        return SmartPtr<Drawing::OutputContextInstruction>(new Drawing::TextInstruction(
            typicalState(), "Invoice number 2041-17, due within thirty days", 46, 72, 700, 310,
            false));
    });
    registerInstruction("path", [] {
        SmartPtr<Drawing::Path> path = new Drawing::Path();
        path->add(Drawing::PathCommand::moveTo(0, 0));
        // Every curve has different coordinates, from 0 to 5 in the first up to 11 to 16 in the
        // last; with the move and the close the path has 14 commands.
        for (int i = 0; i < 12; ++i) {
            path->add(
                Drawing::PathCommand::curveTo(i, i + 1.0f, i + 2.0f, i + 3.0f, i + 4.0f, i + 5.0f));
        }
        path->add(Drawing::PathCommand::closePath());
        return SmartPtr<Drawing::OutputContextInstruction>(
            new Drawing::PathInstruction(typicalState(), path));
    });
}

}  // namespace

// No goals are set in this program, so the summary ends after its table of times and ratios.
DRAWING_BENCHMARK_MAIN(registerAll)
