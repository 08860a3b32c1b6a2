// DemoOptions: the command line of drawingm-demo, checked whole before anything is drawn, and
// the check that the output folder can hold the pages asked for.
#ifndef DRAWINGM_DEMO_DEMOOPTIONS_H
#define DRAWINGM_DEMO_DEMOOPTIONS_H

#include "drawing/render/ImageFilter.h"

#include <cstdint>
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
    /// Output ICC profile: pages convert to it, the PDF carries it as its output intent and
    /// the screen formats show the press through it. Empty: no colour management.
    std::string profile;
    /// Rendering intent for --profile: a name the colour module reads ("perceptual",
    /// "relative", "saturation", "absolute", "k-only-relative", ...) or its number.
    std::string intent = "relative";
    /// PNG pixels per inch.
    float resolution = 96;
    /// Variable-data mode: the static layer is built once and placed on every page.
    bool vdp = true;
    /// The PDF standard the PDF claims: "PDF/X-4", "PDF/VT-1", "PDF/A-2b", "PDF/A-3b", or empty
    /// for none. Implies the pdf format.
    std::string conformance;
    /// Bleed around each page, in points.
    float bleed = 0;
    /// A file to embed in a PDF/A-3b document.
    std::string attach;
    /// Only print the help text.
    bool help = false;
    /// Only print the version.
    bool version = false;
    /// A progress line for every page, even on a terminal.
    bool verbose = false;
};

/// Reads `arguments` (without the program name) into `options`. Returns false with a message
/// in `error` for an unknown option, a missing value or a value out of range.
bool parseDemoOptions(const std::vector<std::string>& arguments,
                      DemoOptions& options,
                      std::string& error);

/// The text of --help.
std::string demoUsage();

/// The highest resample() resolution the demo takes: what printers use at most.
constexpr float kMaxFilterResolution = 2400;

/// Reads the --filter text into `filter` with the library's strict parser (every piece one of
/// the conversions or "resample(DPI)"), and DPI at most `kMaxFilterResolution`; otherwise false
/// with a message in `error`.
bool parseDemoFilter(const std::string& text, Drawing::ImageFilter& filter, std::string& error);

/// Empty when `pages` more pages of about `bytesPerPage` each fit into the `available` bytes of
/// `folder`; otherwise the message saying how much is needed and how much is free.
std::string checkFreeSpace(const std::string& folder,
                           int pages,
                           std::uintmax_t bytesPerPage,
                           std::uintmax_t available);

}  // namespace Demo

#endif  // DRAWINGM_DEMO_DEMOOPTIONS_H
