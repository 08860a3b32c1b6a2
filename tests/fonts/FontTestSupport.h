// Shared pieces of the font tests: the installed faces they rely on and a log sink that counts
// warnings.
#ifndef TESTS_FONTS_FONTTESTSUPPORT_H
#define TESTS_FONTS_FONTTESTSUPPORT_H

#include "core/Log.h"
#include "core/String.h"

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

}  // namespace FontTest

#endif  // TESTS_FONTS_FONTTESTSUPPORT_H
