// Shared pieces of the font tests: the installed faces they rely on and a log sink that counts
// warnings.
#ifndef TESTS_FONTS_FONTTESTSUPPORT_H
#define TESTS_FONTS_FONTTESTSUPPORT_H

#include "core/Log.h"
#include "core/String.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace FontTest {

// fonts-dejavu-core and fonts-wqy-microhei, which CI installs.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// Collects the warnings logged while it lives.
class Warnings {
public:
    Warnings() {
        previous = Core::Log::setSink([this](Core::Log::Level level, const Core::String& line) {
            if (level == Core::Log::LevelWarning) {
                std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line.toUTF8());
            }
        });
    }
    ~Warnings() { Core::Log::setSink(previous); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    Core::Log::Sink previous;
    std::mutex mutex;
    std::vector<std::string> lines;
};

/// The values of every `name="..."` in `text` whose name stands after a space, in order.
inline std::vector<std::string> attributeValues(const std::string& text, const std::string& name) {
    std::vector<std::string> values;
    const std::string open = " " + name + "=\"";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        const std::size_t end = text.find('"', at);
        if (end == std::string::npos) {
            break;
        }
        values.push_back(text.substr(at, end - at));
    }
    return values;
}

/// The text between `open` and the next `close` after it, from `from` on; `from` moves past
/// it. False when there is none.
inline bool nextBetween(const std::string& text,
                        const std::string& open,
                        const std::string& close,
                        std::size_t& from,
                        std::string& found) {
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos) {
        return false;
    }
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) {
        return false;
    }
    found = text.substr(start + open.size(), end - start - open.size());
    from = end + close.size();
    return true;
}

}  // namespace FontTest

#endif  // TESTS_FONTS_FONTTESTSUPPORT_H
