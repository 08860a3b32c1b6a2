// Progress: how far a run of the demo is, on stderr. On a terminal one line is rewritten in
// place (pages done, pages per second, time left); in a log a line now and then, so that a
// million-page job does not write a million lines.
#ifndef DRAWINGM_DEMO_PROGRESS_H
#define DRAWINGM_DEMO_PROGRESS_H

#include <chrono>
#include <cstdio>
#include <string>

namespace Demo {

class Progress {
public:
    /// Pages between two lines when the output is not a terminal.
    static constexpr int kLogInterval = 100;

    /// Reports on `out`: in place when `terminal`, a line a page when `verbose`.
    Progress(std::FILE* out, int totalPages, bool terminal, bool verbose);

    /// One more page is done, `seconds` after the start.
    void pageDone(int pagesDone, double seconds);
    /// Ends the line rewritten in place, so that what follows starts on a line of its own.
    void finish();

    /// "120/1000 pages, 35.2 pages/s, 25 s left": the text of one report.
    static std::string describe(int pagesDone, int totalPages, double seconds);

private:
    std::FILE* out;
    int total;
    bool inPlace;
    bool everyPage;
    double lastShown = -1;
    std::size_t lastWidth = 0;
};

}  // namespace Demo

#endif  // DRAWINGM_DEMO_PROGRESS_H
