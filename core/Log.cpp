#include "core/Log.h"

#include "core/CriticalSection.h"

#include <atomic>
#include <cstdio>

namespace Core {

namespace {

struct LogState {
    CriticalSection lock;
    Log::Sink sink;
    std::atomic<int> minimum{Log::LevelInfo};
};

LogState& state() {
    static LogState instance;
    return instance;
}

}  // namespace

Log::Sink Log::setSink(Sink sink) {
    CriticalSection::Lock hold(state().lock);
    Sink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

void Log::setMinimumLevel(Level level) { state().minimum = level; }

void Log::write(Level level, const String& line) {
    LogState& s = state();
    if (level < s.minimum) {
        return;
    }
    // The sink runs outside the lock, so a sink that logs (or throws) cannot deadlock the log.
    Log::Sink sink;
    {
        CriticalSection::Lock hold(s.lock);
        sink = s.sink;
    }
    if (sink) {
        sink(level, line);
        return;
    }
    static const char* const kNames[] = {"info", "warning", "error"};
    std::fprintf(stderr, "DrawingM %s: %s\n", kNames[level < 0 || level > 2 ? 2 : level],
                 line.toUTF8().c_str());
}

}  // namespace Core
