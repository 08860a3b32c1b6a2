// Log: the library's log lines, sent to a sink the host may replace.
#ifndef CORE_LOG_H
#define CORE_LOG_H

#include "core/Export.h"
#include "core/String.h"

#include <functional>

namespace Core {

class CORE_API Log {
public:
    enum Level : int { LevelInfo = 0, LevelWarning = 1, LevelError = 2 };
    using Sink = std::function<void(Level, const String&)>;

    static void info(const String& line) { write(LevelInfo, line); }
    static void warning(const String& line) { write(LevelWarning, line); }
    static void error(const String& line) { write(LevelError, line); }

    /// Replaces the sink; an empty sink restores the default, which writes to stderr.
    /// Returns the previous sink.
    static Sink setSink(Sink sink);
    /// Lines below `level` are dropped. The default is `LevelWarning`: informational lines
    /// (a reused variable-data layer, one per page) appear only when asked for with `LevelInfo`.
    static void setMinimumLevel(Level level);
    static Level getMinimumLevel();

private:
    static void write(Level level, const String& line);
};

}  // namespace Core

#endif  // CORE_LOG_H
