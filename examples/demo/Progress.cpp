#include "Progress.h"

#include <cmath>

namespace Demo {

Progress::Progress(std::FILE* output, int totalPages, bool terminal, bool verbose)
    : out(output), total(totalPages), inPlace(terminal && !verbose), everyPage(verbose) {}

std::string Progress::describe(int pagesDone, int totalPages, double seconds) {
    const double rate = seconds > 0 ? pagesDone / seconds : 0;
    char text[128];
    if (rate <= 0 || pagesDone >= totalPages) {
        std::snprintf(text, sizeof text, "%d/%d pages, %.1f pages/s", pagesDone, totalPages, rate);
        return text;
    }
    const double left = (totalPages - pagesDone) / rate;
    if (left < 120) {
        std::snprintf(text, sizeof text, "%d/%d pages, %.1f pages/s, %.0f s left", pagesDone,
                      totalPages, rate, std::ceil(left));
    } else {
        const long minutes = static_cast<long>(std::ceil(left / 60));
        std::snprintf(text, sizeof text, "%d/%d pages, %.1f pages/s, %ld:%02ld h left", pagesDone,
                      totalPages, rate, minutes / 60, minutes % 60);
    }
    return text;
}

void Progress::pageDone(int pagesDone, double seconds) {
    const bool last = pagesDone >= total;
    if (inPlace) {
        // Ten updates a second are as many as anyone reads; more only cost terminal time.
        if (!last && lastShown >= 0 && seconds - lastShown < 0.1) {
            return;
        }
        const std::string text = describe(pagesDone, total, seconds);
        // Blanks over what is left of a longer previous line.
        const std::size_t pad = lastWidth > text.size() ? lastWidth - text.size() : 0;
        std::fprintf(out, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
        std::fflush(out);
        lastWidth = text.size();
        lastShown = seconds;
        return;
    }
    if (everyPage || last || pagesDone % kLogInterval == 0) {
        std::fprintf(out, "%s\n", describe(pagesDone, total, seconds).c_str());
    }
}

void Progress::finish() {
    if (inPlace && lastWidth > 0) {
        std::fputc('\n', out);
        lastWidth = 0;
    }
}

}  // namespace Demo
