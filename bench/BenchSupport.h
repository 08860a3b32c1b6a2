// Shared pieces of the benchmark programs: each kernel is measured in the same run as its plain
// reference form and as a memcpy of as many bytes, and reports its ratios to both.
#ifndef BENCH_BENCHSUPPORT_H
#define BENCH_BENCHSUPPORT_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

/// Seconds per iteration of each benchmark, keyed "group/form": the median of its repetitions.
/// Forms registered after a baseline read its time from here, so every ratio comes from one run.
inline std::map<std::string, double>& timings() {
    static std::map<std::string, double> table;
    return table;
}

/// The groups in the order they were first measured, for the closing summary.
inline std::vector<std::string>& groupOrder() {
    static std::vector<std::string> order;
    return order;
}

/// What one iteration of a benchmark processes: megapixels (0 when pixels do not apply) and the
/// bytes the memcpy baseline copies.
struct Work {
    double megapixels = 0;
    int64_t bytes = 0;
};

/// The forms whose time every other form is compared with, and the counter each ratio gets:
/// "x_ref" is the speed-up over the reference; "of_memcpy", "of_openssl" and "of_direct" are
/// the fraction of the baseline's throughput (1 / of_direct is the cost relative to drawing
/// directly; of_simple compares with a simpler formula's conversion, the bound of a kernel).
struct Baseline {
    const char* form;
    const char* counter;
};
inline const std::vector<Baseline>& baselines() {
    static const std::vector<Baseline> list = {{"reference", "x_ref"},
                                               {"plain", "x_plain"},
                                               {"memcpy", "of_memcpy"},
                                               {"openssl", "of_openssl"},
                                               {"direct", "of_direct"},
                                               {"simple", "of_simple"}};
    return list;
}

/// CPU seconds the calling thread has used.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Runs `body` once per benchmark iteration, records the thread's CPU time per iteration under
/// `group`/`form` and sets the rate and ratio counters.
template <class Body>
void measure(benchmark::State& state,
             const std::string& group,
             const std::string& form,
             const Work& work,
             Body&& body) {
    // The thread's CPU time: on a machine shared with builds, wall time also counts the time
    // the benchmark waited for a core.
    const double start = threadSeconds();
    for (auto _ : state) {
        body();
    }
    const double seconds = (threadSeconds() - start) / static_cast<double>(state.iterations());
    std::map<std::string, double>& table = timings();
    std::vector<std::string>& order = groupOrder();
    if (std::find(order.begin(), order.end(), group) == order.end()) {
        order.push_back(group);
    }
    // With --benchmark_repetitions, the table keeps the median of the runs so far. The runs
    // the library makes to find the iteration count are shorter: only the longest count.
    struct Runs {
        benchmark::IterationCount iterations = 0;
        std::vector<double> seconds;
    };
    static std::map<std::string, Runs> runs;
    Runs& all = runs[group + "/" + form];
    if (state.iterations() > all.iterations) {
        all = Runs{state.iterations(), {}};
    }
    if (state.iterations() == all.iterations) {
        all.seconds.push_back(seconds);
    }
    std::vector<double> sorted = all.seconds;
    std::sort(sorted.begin(), sorted.end());
    table[group + "/" + form] = sorted[sorted.size() / 2];
    if (work.megapixels > 0) {
        state.counters["MP/s"] = benchmark::Counter(
            work.megapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    state.SetBytesProcessed(work.bytes * state.iterations());
    for (const Baseline& baseline : baselines()) {
        if (form == baseline.form) {
            continue;
        }
        const auto found = table.find(group + "/" + baseline.form);
        if (found != table.end()) {
            state.counters[baseline.counter] = found->second / seconds;
        }
    }
}

/// A buffer pair copied with memcpy, the physical limit of a kernel that touches `bytes`.
class CopyBaseline {
public:
    explicit CopyBaseline(std::size_t bytes) : source(bytes, 0x5A), target(bytes) {}
    void run() {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<uint8_t> source;
    std::vector<uint8_t> target;
};

/// One kernel measured three or four ways. `setUp` builds the input the first time a form runs
/// and returns the forms over it; memcpy copies `work.bytes`. `plain`, when given, is the
/// algorithm written out straightforwardly over raw bytes, without the library's accessors: the
/// yardstick of the performance goals.
struct KernelForms {
    std::function<void()> reference;
    std::function<void()> fast;
    std::function<void()> plain;
};

/// `withPlain`: the forms `setUp` returns include `plain`.
inline void registerKernel(const std::string& group,
                           const Work& work,
                           std::function<KernelForms()> setUp,
                           bool withPlain = false) {
    auto forms = std::make_shared<std::unique_ptr<KernelForms>>();
    auto prepared = [forms, setUp]() -> KernelForms& {
        if (!*forms) {
            *forms = std::make_unique<KernelForms>(setUp());
        }
        return **forms;
    };
    benchmark::RegisterBenchmark((group + "/memcpy").c_str(), [group, work](benchmark::State& s) {
        CopyBaseline copy(static_cast<std::size_t>(work.bytes));
        measure(s, group, "memcpy", work, [&] { copy.run(); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((group + "/reference").c_str(), [group, work,
                                                                  prepared](benchmark::State& s) {
        KernelForms& f = prepared();
        measure(s, group, "reference", work, f.reference);
    })->Unit(benchmark::kMillisecond);
    if (withPlain) {
        benchmark::RegisterBenchmark((group + "/plain").c_str(), [group, work,
                                                                  prepared](benchmark::State& s) {
            KernelForms& f = prepared();
            measure(s, group, "plain", work, f.plain);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((group + "/fast").c_str(), [group, work, prepared,
                                                             forms](benchmark::State& s) {
        KernelForms& f = prepared();
        measure(s, group, "fast", work, f.fast);
        forms->reset();  // the input is not needed any more
    })->Unit(benchmark::kMillisecond);
}

/// A performance goal: the fast form of a group must reach `minimum` in its ratio to the
/// `baseline` form (one of `baselines()`, or any other form of the same group).
struct Goal {
    std::string baseline;
    double minimum;
};
inline std::map<std::string, Goal>& goals() {
    static std::map<std::string, Goal> table;
    return table;
}
/// Sets the goal of `group`, printed beside its ratio in the summary.
inline void setGoal(const std::string& group, const std::string& baseline, double minimum) {
    goals()[group] = Goal{baseline, minimum};
}

/// Prints one line per group: the milliseconds of the fast form and of each baseline measured,
/// and the fast form's ratio to each; then each goal beside the ratio it is about.
inline void printSummary() {
    const std::map<std::string, double>& table = timings();
    std::printf("\n%-40s %11s", "group", "fast ms");
    for (const Baseline& baseline : baselines()) {
        std::printf(" %11.11s %10s", (std::string(baseline.form) + " ms").c_str(),
                    baseline.counter);
    }
    std::printf("\n");
    for (const std::string& group : groupOrder()) {
        const auto fast = table.find(group + "/fast");
        if (fast == table.end()) {
            continue;
        }
        std::printf("%-40s %11.3f", group.c_str(), fast->second * 1e3);
        for (const Baseline& baseline : baselines()) {
            const auto found = table.find(group + "/" + baseline.form);
            if (found == table.end()) {
                std::printf(" %11s %10s", "-", "-");
            } else {
                std::printf(" %11.3f %10.2f", found->second * 1e3, found->second / fast->second);
            }
        }
        std::printf("\n");
    }
    if (goals().empty()) {
        return;
    }
    std::printf("\n%-40s %-24s %10s %10s  %s\n", "group", "ratio of fast to", "ratio", "goal",
                "met");
    for (const std::string& group : groupOrder()) {
        const auto goal = goals().find(group);
        const auto fast = table.find(group + "/fast");
        const auto base =
            goal == goals().end() ? table.end() : table.find(group + "/" + goal->second.baseline);
        if (goal == goals().end() || fast == table.end() || base == table.end()) {
            continue;
        }
        const double ratio = base->second / fast->second;
        std::printf("%-40s %-24s %10.2f %10.2f  %s\n", group.c_str(),
                    goal->second.baseline.c_str(), ratio, goal->second.minimum,
                    ratio >= goal->second.minimum ? "yes" : "NO");
    }
}

}  // namespace Bench

/// The main of a benchmark program: the registrations of `registerAll`, the runs, the summary.
#define DRAWING_BENCHMARK_MAIN(registerAll)                       \
    int main(int argc, char** argv) {                             \
        registerAll();                                            \
        benchmark::Initialize(&argc, argv);                       \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) { \
            return 1;                                             \
        }                                                         \
        benchmark::RunSpecifiedBenchmarks();                      \
        benchmark::Shutdown();                                    \
        Bench::printSummary();                                    \
        return 0;                                                 \
    }

#endif  // BENCH_BENCHSUPPORT_H
