// LogCapture: collects the log lines written while it lives, informational ones included, for
// tests of logged messages.
#ifndef TESTS_SUPPORT_LOGCAPTURE_H
#define TESTS_SUPPORT_LOGCAPTURE_H

#include "core/Log.h"
#include "core/String.h"

#include <mutex>
#include <string>
#include <vector>

struct LoggedLine {
    Core::Log::Level level;
    std::string text;
};

class LogCapture {
public:
    LogCapture() : previousLevel(Core::Log::getMinimumLevel()) {
        Core::Log::setMinimumLevel(Core::Log::LevelInfo);
        previous = Core::Log::setSink([this](Core::Log::Level level, const Core::String& line) {
            std::lock_guard<std::mutex> hold(mutex);
            lines.push_back({level, line.toUTF8()});
        });
    }
    ~LogCapture() {
        Core::Log::setSink(previous);
        Core::Log::setMinimumLevel(previousLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines of the given level, in order.
    std::vector<std::string> at(Core::Log::Level level) const {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> result;
        for (const LoggedLine& l : lines) {
            if (l.level == level) {
                result.push_back(l.text);
            }
        }
        return result;
    }
    std::vector<std::string> warnings() const { return at(Core::Log::LevelWarning); }
    std::vector<std::string> infos() const { return at(Core::Log::LevelInfo); }

private:
    mutable std::mutex mutex;
    std::vector<LoggedLine> lines;
    Core::Log::Sink previous;
    Core::Log::Level previousLevel;
};

#endif  // TESTS_SUPPORT_LOGCAPTURE_H
