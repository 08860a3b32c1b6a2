// drawingm-demo: renders a variable-data letter through a render context onto the SVG or the
// Cairo device, and reports how often the static layer was built and placed.
#include "core/Exception.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"

#include "DemoOptions.h"
#include "LetterForm.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWINGM_DEMO_HAVE_PDF
#include "devices/pdf/PdfOutputContext.h"
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The filter parser ignores pieces it does not know; on a command line that is a typing error.
bool checkFilter(const std::string& text, Drawing::ImageFilter& filter, std::string& error) {
    const Core::Vector<Core::String> pieces = Core::String(text.c_str()).split(";", true);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string piece = pieces[i].toUTF8();
        const bool known = piece == "convert-to-grayscale()" || piece == "convert-to-rgb()" ||
                           piece == "convert-to-cmyk()" ||
                           (piece.rfind("resample(", 0) == 0 && piece.back() == ')');
        if (!known) {
            error = "--filter: unknown piece '" + piece +
                    "' (convert-to-grayscale(), convert-to-rgb(), convert-to-cmyk(), "
                    "resample(DPI))";
            return false;
        }
    }
    if (!Drawing::ImageFilter::parseFilter(filter, Core::String(text.c_str())) ||
        (filter.resolution != -1 && !(filter.resolution > 0))) {
        error = "--filter: the resolution in resample() must be a positive number";
        return false;
    }
    return true;
}

// The library logs each reuse of the static layer and each colour it cannot convert, on every
// page; the summary counts the first, and each distinct warning is shown once.
struct LogSummary {
    int infoLines = 0;
    std::set<std::string> warnings;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Demo::DemoOptions options;
    std::string error;
    if (!Demo::parseDemoOptions(arguments, options, error)) {
        std::fprintf(stderr, "drawingm-demo: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Demo::demoUsage().c_str(), stdout);
        return 0;
    }
    Drawing::ImageFilter filter;
    if (!checkFilter(options.filter, filter, error)) {
        std::fprintf(stderr, "drawingm-demo: %s\n", error.c_str());
        return 2;
    }

    LogSummary logSummary;
    Core::Log::setSink([&logSummary](Core::Log::Level level, const Core::String& line) {
        const std::string text = line.toUTF8();
        if (level == Core::Log::LevelInfo) {
            ++logSummary.infoLines;
        } else if (logSummary.warnings.insert(text).second) {
            std::fprintf(stderr, "drawingm-demo: %s (shown once)\n", text.c_str());
        }
    });

    try {
        std::filesystem::create_directories(options.out);
        Core::SmartPtr<Drawing::IOutputContext> device;
        std::string where = options.out;
        Devices::SvgOutputContext* svg = nullptr;
#ifdef DRAWINGM_DEMO_HAVE_PDF
        Devices::PdfOutputContext* pdf = nullptr;
        if (options.format == "pdf") {
            where = (std::filesystem::path(options.out) / "letters.pdf").string();
            pdf = new Devices::PdfOutputContext(where);
            device = pdf;
        }
#endif
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
        Devices::CairoOutputContext* cairo = nullptr;
        if (options.format == "cairo-pdf") {
            where = (std::filesystem::path(options.out) / "letters.pdf").string();
            cairo = new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF,
                                                    where);
            device = cairo;
        } else if (options.format == "png") {
            cairo = new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG,
                                                    options.out, options.resolution);
            device = cairo;
        }
#endif
        if (device.isNull() && options.format != "svg") {
            std::fprintf(stderr,
                         "drawingm-demo: --format %s needs a device this build does not have "
                         "(pdf needs zlib1g-dev, png and cairo-pdf libcairo2-dev; install and "
                         "configure again)\n",
                         options.format.c_str());
            return 2;
        }
        if (device.isNull()) {
            svg = new Devices::SvgOutputContext(options.out);
            device = svg;
        }

        Demo::LetterForm form;
        Core::SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(device, filter));
        if (options.vdp) {
            context->enableVDP(0);
        }
        const auto started = std::chrono::steady_clock::now();
        context->startDocument();
        for (int page = 0; page < options.pages; ++page) {
            context->startPage(Demo::LetterForm::getPageSize());
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
                form.drawStatic(context);
            }
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
                form.drawDynamic(context, page);
            }
            context->endPage();
            std::printf("page %d/%d done\n", page + 1, options.pages);
        }
        context->endDocument();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        int layers = 0;
        int placements = 0;
        if (svg != nullptr) {
            layers = svg->getFragmentCount();
            placements = svg->getPlacementCount();
        }
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
        if (cairo != nullptr) {
            layers = cairo->getFragmentCount();
            placements = cairo->getPlacementCount();
        }
#endif
#ifdef DRAWINGM_DEMO_HAVE_PDF
        if (pdf != nullptr) {
            layers = pdf->getFragmentCount();
            placements = pdf->getPlacementCount();
        }
#endif
        std::printf("%d pages, %d static layer%s built, %d placement%s, %.2f s (%.1f ms a page)\n",
                    options.pages, layers, layers == 1 ? "" : "s", placements,
                    placements == 1 ? "" : "s", seconds, seconds * 1000 / options.pages);
        std::printf("static layer reused on %d pages\n", logSummary.infoLines);
        std::printf("%s written to %s\n", options.format == "pdf" || options.format == "cairo-pdf" ? "PDF" : "pages", where.c_str());
    } catch (const Core::Exception& e) {
        std::fprintf(stderr, "drawingm-demo: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drawingm-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
