// DemoOptions: the command line of drawingm-demo, parsed without any library beyond the
// standard one so that a bad option is reported before anything is drawn.
#ifndef DRAWINGM_DEMO_DEMOOPTIONS_H
#define DRAWINGM_DEMO_DEMOOPTIONS_H

#include <string>
#include <vector>

namespace Demo {

struct DemoOptions {
    /// Pages to render, at least 1.
    int pages = 20;
    /// "svg", "pdf" (the PDF device), "cairo-pdf" (PDF through Cairo) or "png".
    std::string format = "svg";
    /// Output folder; the PDF is written there as letters.pdf.
    std::string out = "out";
    /// Image filter text, as the render context reads it ("convert-to-cmyk();resample(150)").
    std::string filter;
    /// PNG pixels per inch.
    float resolution = 96;
    /// Variable-data mode: the static layer is built once and placed on every page.
    bool vdp = true;
    /// Only print the help text.
    bool help = false;
};

/// Reads `arguments` (without the program name) into `options`. Returns false with a message
/// in `error` for an unknown option, a missing value or a value out of range.
bool parseDemoOptions(const std::vector<std::string>& arguments,
                      DemoOptions& options,
                      std::string& error);

/// The text of --help.
std::string demoUsage();

}  // namespace Demo

#endif  // DRAWINGM_DEMO_DEMOOPTIONS_H
