#include "core/Log.h"

#include "core/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace Core {

namespace {

// Lines are written from many threads at once (a variable-data page logs each reused layer),
// while the sink changes rarely: each thread keeps its own copy of the sink and refreshes it,
// under the lock, only when the generation has moved on. Writing a line thus reads one shared
// counter and writes nothing shared.
struct LogState {
    CriticalSection lock;
    Log::Sink sink;
    std::atomic<std::uint64_t> generation{1};
    std::atomic<int> minimum{Log::LevelWarning};
};

LogState& state() {
    static LogState instance;
    return instance;
}

}  // namespace

Log::Sink Log::setSink(Sink sink) {
    LogState& s = state();
    CriticalSection::Lock hold(s.lock);
    Sink previous = std::move(s.sink);
    s.sink = std::move(sink);
    s.generation.fetch_add(1, std::memory_order_release);
    return previous;
}

void Log::setMinimumLevel(Level level) { state().minimum = level; }

Log::Level Log::getMinimumLevel() {
    return static_cast<Level>(state().minimum.load());
}

void Log::write(Level level, const String& line) {
    LogState& s = state();
    if (level < s.minimum) {
        return;
    }
    thread_local std::uint64_t seen = 0;
    thread_local Log::Sink sink;
    // A sink that logs gets its own copy again, never one replaced while it runs.
    thread_local int depth = 0;
    if (depth == 0 && s.generation.load(std::memory_order_acquire) != seen) {
        CriticalSection::Lock hold(s.lock);
        sink = s.sink;
        seen = s.generation.load(std::memory_order_relaxed);
    }
    // The sink runs outside the lock, so a sink that logs (or throws) cannot deadlock the log.
    if (sink) {
        struct Depth {
            Depth() { ++depth; }
            ~Depth() { --depth; }
        } inSink;
        sink(level, line);
        return;
    }
    static const char* const kNames[] = {"info", "warning", "error"};
    std::fprintf(stderr, "DrawingM %s: %s\n", kNames[level < 0 || level > 2 ? 2 : level],
                 line.toUTF8().c_str());
}

}  // namespace Core
