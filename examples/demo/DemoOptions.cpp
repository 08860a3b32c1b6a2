// DemoOptions: "--name value" and "--name=value" forms; numbers must be whole and in range.
#include "DemoOptions.h"

#include "core/Exception.h"
#include "core/String.h"
#include "core/Vector.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Demo {

namespace {

bool parseWhole(const std::string& text, long minimum, long maximum, long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

// The standard names as the PDF device spells them, whatever case the user typed.
bool parseStandardName(const std::string& text, std::string& standard) {
    const char* const kNames[] = {"PDF/X-4", "PDF/VT-1", "PDF/A-2b", "PDF/A-3b"};
    for (const char* known : kNames) {
        const std::string name = known;
        bool same = name.size() == text.size();
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(text[i]));
        }
        if (same) {
            standard = name;
            return true;
        }
    }
    return false;
}

// The options that only a standard's PDF takes, once every option is read.
bool checkStandardOptions(const std::vector<std::string>& arguments,
                          DemoOptions& options,
                          std::string& error) {
    bool formatGiven = false;
    for (const std::string& argument : arguments) {
        formatGiven = formatGiven || argument.rfind("--format", 0) == 0;
    }
    if (!options.conformance.empty()) {
        if (formatGiven && options.format != "pdf") {
            error = "--conformance writes a PDF; it does not go with --format " + options.format;
            return false;
        }
        options.format = "pdf";
    }
    if (!options.attach.empty() && options.conformance != "PDF/A-3b") {
        error = "--attach embeds a file in a PDF/A-3b document; add --conformance PDF/A-3b";
        return false;
    }
    if (options.bleed > 0 && options.format != "pdf") {
        error = "--bleed needs --format pdf";
        return false;
    }
    return true;
}

}  // namespace

// Bytes as the nearest of KB, MB or GB, for messages.
std::string sizeText(std::uintmax_t bytes) {
    const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string demoUsage() {
    return "Usage: drawingm-demo [options]\n"
           "Renders a variable-data letter: a static form (logo, rules, gradient band, photo)\n"
           "built once and a personalised address block and sequence number on every page.\n"
           "\n"
           "Options:\n"
           "  --pages N          pages to render (1 to 1000000, default 20)\n"
           "  --format F         svg, pdf or png (default svg); cairo-pdf writes the PDF through\n"
           "                     Cairo, for comparison only: its glyph widths are rounded, so\n"
           "                     text may sit up to a few hundredths of a point off (pdf is exact)\n"
           "  --out DIR          output folder (default out)\n"
           "  --filter TEXT      image filter, for example \"convert-to-cmyk();resample(150)\"\n"
           "                     (convert-to-grayscale(), convert-to-rgb(), convert-to-cmyk(),\n"
           "                     resample(DPI) with DPI up to 2400; pieces separated by ';')\n"
           "  --profile FILE     convert every page to this ICC output profile (black point\n"
           "                     compensation on); the PDF carries it as its output intent, and\n"
           "                     svg and png pages show the press's colours through it\n"
           "  --intent NAME      rendering intent for --profile: perceptual, relative (default),\n"
           "                     saturation, absolute, or the CMYK black-keeping k-only-... and\n"
           "                     k-plane-... forms of the first three\n"
           "  --resolution DPI   PNG pixels per inch (1 to 1200, default 96)\n"
           "  --no-vdp           draw every page in full instead of reusing the static layer\n"
           "  --conformance STD  write a PDF that claims PDF/X-4, PDF/VT-1 (each letter one\n"
           "                     record), PDF/A-2b or PDF/A-3b; implies --format pdf. The press\n"
           "                     standards need --profile, the archives default to sRGB\n"
           "  --bleed PT         bleed around each page, in points (0 to 144)\n"
           "  --attach FILE      embed FILE in a PDF/A-3b document (an invoice's XML data)\n"
           "  --verbose          a progress line for every page (on a terminal the progress\n"
           "                     is one line updated in place; elsewhere every 100 pages)\n"
           "  --version          the library's version\n"
           "  --help             this text\n";
}

bool parseDemoOptions(const std::vector<std::string>& arguments,
                      DemoOptions& options,
                      std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--version" || name == "--verbose" || name == "-v") {
            if (hasValue) {
                error = name + " takes no value";
                return false;
            }
            (name == "--version" ? options.version : options.verbose) = true;
            continue;
        }
        if (name == "--no-vdp") {
            if (hasValue) {
                error = "--no-vdp takes no value";
                return false;
            }
            options.vdp = false;
            continue;
        }
        if (name != "--pages" && name != "--format" && name != "--out" && name != "--filter" &&
            name != "--resolution" && name != "--profile" && name != "--intent" &&
            name != "--conformance" && name != "--bleed" && name != "--attach") {
            error = "unknown option '" + arguments[i] + "' (see --help)";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            value = arguments[++i];
        }
        if (name == "--pages") {
            long pages = 0;
            if (!parseWhole(value, 1, 1000000, pages)) {
                error = "--pages needs a whole number from 1 to 1000000, not '" + value + "'";
                return false;
            }
            options.pages = static_cast<int>(pages);
        } else if (name == "--format") {
            if (value != "svg" && value != "pdf" && value != "png" && value != "cairo-pdf") {
                error = "--format is svg, pdf or png (or cairo-pdf), not '" + value + "'";
                return false;
            }
            options.format = value;
        } else if (name == "--out") {
            if (value.empty()) {
                error = "--out needs a folder";
                return false;
            }
            options.out = value;
        } else if (name == "--filter") {
            options.filter = value;
        } else if (name == "--conformance") {
            if (!parseStandardName(value, options.conformance)) {
                error =
                    "--conformance is PDF/X-4, PDF/VT-1, PDF/A-2b or PDF/A-3b, not '" + value + "'";
                return false;
            }
        } else if (name == "--attach") {
            if (value.empty()) {
                error = "--attach needs a file";
                return false;
            }
            options.attach = value;
        } else if (name == "--bleed") {
            char* end = nullptr;
            errno = 0;
            const double bleed = std::strtod(value.c_str(), &end);
            if (value.empty() || errno != 0 || *end != '\0' || !(bleed >= 0 && bleed <= 144)) {
                error = "--bleed needs a number of points from 0 to 144, not '" + value + "'";
                return false;
            }
            options.bleed = static_cast<float>(bleed);
        } else if (name == "--profile") {
            if (value.empty()) {
                error = "--profile needs an ICC profile file";
                return false;
            }
            options.profile = value;
        } else if (name == "--intent") {
            options.intent = value;
        } else {
            long dpi = 0;
            if (!parseWhole(value, 1, 1200, dpi)) {
                error = "--resolution needs a whole number from 1 to 1200, not '" + value + "'";
                return false;
            }
            options.resolution = static_cast<float>(dpi);
        }
    }
    return checkStandardOptions(arguments, options, error);
}

bool parseDemoFilter(const std::string& text, Drawing::ImageFilter& filter, std::string& error) {
    try {
        filter = Drawing::ImageFilter::parseStrict(Core::String(text.c_str()));
    } catch (const Core::Exception& e) {
        error = std::string("--filter: ") + e.getMessage().toUTF8();
        return false;
    }
    if (filter.resolution != -1 && !(filter.resolution <= kMaxFilterResolution)) {
        error = "--filter: the resolution in resample() must be at most 2400";
        return false;
    }
    return true;
}

std::string checkFreeSpace(const std::string& folder,
                           int pages,
                           std::uintmax_t bytesPerPage,
                           std::uintmax_t available) {
    const std::uintmax_t count = pages > 0 ? static_cast<std::uintmax_t>(pages) : 0;
    const std::uintmax_t most = std::numeric_limits<std::uintmax_t>::max();
    const std::uintmax_t needed =
        count != 0 && bytesPerPage > most / count ? most : bytesPerPage * count;
    if (needed <= available) {
        return std::string();
    }
    return std::to_string(pages) + " more page" + (pages == 1 ? "" : "s") + " of about " +
           sizeText(bytesPerPage) + " need " + sizeText(needed) + " in '" + folder +
           "', which has " + sizeText(available) + " free (ask for fewer pages or another --out)";
}

}  // namespace Demo
