// drawingm-demo: renders a variable-data letter through a render context onto the SVG or the
// Cairo device, and reports how often the static layer was built and placed.
#include "core/Exception.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Version.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "DemoOptions.h"
#include "LetterForm.h"
#include "Progress.h"
#ifdef DRAWINGM_DEMO_HAVE_BARCODES
#include "LetterCodes.h"
#endif
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWINGM_DEMO_HAVE_CMS
#include "cms/ColorManager.h"
#endif
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWINGM_DEMO_HAVE_PDF
#include "drawing/document/Metadata.h"

#include "devices/pdf/PdfOutputContext.h"
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The formats this build writes, as --format names them.
std::string deviceList() {
    std::string list = "svg";
#ifdef DRAWINGM_DEMO_HAVE_PDF
    list += ", pdf";
#endif
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
    list += ", png, cairo-pdf";
#endif
    return list;
}

// The library may warn about the same colour it cannot convert on every page; each distinct
// warning is shown once.
struct LogSummary {
    std::set<std::string> warnings;
};

// The least a page takes in each format, to refuse a job that cannot fit before it starts; the
// PNG figure grows with the square of the resolution. Pages written one file each are measured
// once the first is out.
std::uintmax_t leastBytesPerPage(const Demo::DemoOptions& options) {
    if (options.format == "svg") {
        return 64 * 1000;
    }
    if (options.format == "png") {
        const double scale = options.resolution / 96.0;
        return static_cast<std::uintmax_t>(16 * 1000 * scale * scale);
    }
    return 1000;
}

bool reportSpace(const Demo::DemoOptions& options, int pages, std::uintmax_t bytesPerPage) {
    std::error_code failure;
    const std::filesystem::space_info space = std::filesystem::space(options.out, failure);
    const std::string problem =
        failure ? std::string()
                : Demo::checkFreeSpace(options.out, pages, bytesPerPage, space.available);
    if (!problem.empty()) {
        std::fprintf(stderr, "drawingm-demo: %s\n", problem.c_str());
        return false;
    }
    return true;
}

std::uintmax_t bytesOf(const std::vector<std::string>& files) {
    std::uintmax_t total = 0;
    for (const std::string& file : files) {
        std::error_code failure;
        const std::uintmax_t size = std::filesystem::file_size(file, failure);
        total += failure ? 0 : size;
    }
    return total;
}

#ifdef DRAWINGM_DEMO_HAVE_PDF
// The standard, bleed and attachment of the PDF; the output intent and the conversion to it
// come with the colour management of --profile.
void configurePdf(Devices::PdfOutputContext& pdf, const Demo::DemoOptions& options) {
    Devices::PdfStandard standard = Devices::PdfStandardNone;
    Devices::PdfConformance::parseStandard(
        options.conformance.empty() ? "none" : options.conformance, standard);
    pdf.setConformance(standard);
    pdf.setBleed(options.bleed);
    if (!options.attach.empty()) {
        const std::string extension = std::filesystem::path(options.attach).extension().string();
        const std::string mime = extension == ".xml"   ? "text/xml"
                                 : extension == ".pdf" ? "application/pdf"
                                 : extension == ".txt" ? "text/plain"
                                                       : "application/octet-stream";
        pdf.attachFile(options.attach, mime, Core::String("Data of the letters"),
                       Devices::PdfRelationshipData);
    }
}
#endif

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
    if (options.version) {
        std::printf("drawingm-demo %s\n", Drawing::versionString());
        return 0;
    }
    LogSummary logSummary;
    Core::Log::setSink([&logSummary](Core::Log::Level level, const Core::String& line) {
        const std::string text = line.toUTF8();
        if (level == Core::Log::LevelError) {
            // Every error the library logs is also thrown, and the handler below prints it.
            return;
        } else if (logSummary.warnings.insert(text).second) {
            std::fprintf(stderr, "drawingm-demo: %s (shown once)\n", text.c_str());
        }
    });

    // Parsed once the sink is in place: the refusal is printed once, here.
    Drawing::ImageFilter filter;
    if (!Demo::parseDemoFilter(options.filter, filter, error)) {
        std::fprintf(stderr, "drawingm-demo: %s\n", error.c_str());
        return 2;
    }

    Demo::Progress progress(stderr, options.pages, isatty(fileno(stderr)) != 0, options.verbose);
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
            configurePdf(*pdf, options);
        }
        const bool records = options.conformance == "PDF/VT-1";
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

        // An archive may be written for the screen's sRGB, the built-in default; a press names
        // its own printing condition.
        const bool archive = options.conformance == "PDF/A-2b" || options.conformance == "PDF/A-3b";
        if (!options.conformance.empty() && !archive && options.profile.empty()) {
            std::fprintf(stderr, "drawingm-demo: --conformance %s needs --profile, the press's "
                                 "ICC profile\n", options.conformance.c_str());
            return 2;
        }
        if (!options.profile.empty() || archive) {
#ifdef DRAWINGM_DEMO_HAVE_CMS
            Cms::RenderingIntent intent = Cms::RenderingIntentRelativeColorimetric;
            if (!Cms::parseIntent(Core::String(options.intent.c_str()), intent)) {
                std::fprintf(stderr, "drawingm-demo: --intent '%s' is no rendering intent (see "
                                     "--help)\n", options.intent.c_str());
                return 2;
            }
            const Core::SmartPtr<Cms::Profile> profile =
                options.profile.empty()
                    ? Cms::Profile::sRGB()
                    : Cms::Profile::fromFile(Core::String(options.profile.c_str()));
            const Cms::TransformOptions transform{intent, true};
            filter.setColorManagement(new Cms::ColorManager(profile, transform));
#ifdef DRAWINGM_DEMO_HAVE_PDF
            if (pdf != nullptr) {
                pdf->setOutputIntent(profile->getBytes(), profile->getDescription());
            }
#endif
            // Screen formats show what the press will print: its CMYK back to sRGB.
            Core::SmartPtr<Cms::ColorManager> proof = new Cms::ColorManager(
                Cms::Profile::sRGB(), Cms::TransformOptions{intent, true});
            if (profile->getModel() == Drawing::ColorSpaceTypeCMYK) {
                proof->setCMYKSource(profile);
            }
            if (svg != nullptr) {
                svg->setColorManagement(proof);
            }
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
            if (cairo != nullptr) {
                cairo->setColorManagement(proof);
            }
#endif
#else
            std::fprintf(stderr, "drawingm-demo: --profile and --conformance need the colour "
                                 "module, which this build lacks (liblcms2-dev; install and "
                                 "configure again)\n");
            return 2;
#endif
        }

        if (!reportSpace(options, options.pages, leastBytesPerPage(options))) {
            return 1;
        }

        std::printf("drawingm-demo %s: devices %s; writing %d page%s as %s\n",
                    Drawing::versionString(), deviceList().c_str(), options.pages,
                    options.pages == 1 ? "" : "s", options.format.c_str());
        std::fflush(stdout);
        Demo::LetterForm form;
#ifdef DRAWINGM_DEMO_HAVE_BARCODES
        Demo::setLetterCodePixelGrid(options.format == "png" ? options.resolution : 0);
#endif
        Core::SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(device, filter));
        if (options.vdp) {
            context->enableVDP(0);
        }
        const auto started = std::chrono::steady_clock::now();
        context->startDocument();
        for (int page = 0; page < options.pages; ++page) {
#ifdef DRAWINGM_DEMO_HAVE_PDF
            // Each letter is one record of the mailing, found by its recipient and postcode.
            if (records) {
                Core::SmartPtr<Drawing::MetaDocumentPart> record(new Drawing::MetaDocumentPart(
                    Core::String(Demo::LetterForm::getRecipientId(page).c_str())));
                record->addValue(Core::String("PostalCode"),
                                 Core::String(Demo::LetterForm::getPostcode(page).c_str()));
                context->addMetadata(record);
            }
#endif
            context->startPage(Demo::LetterForm::getPageSize());
            form.drawLayers(context, page);
            context->endPage();
#ifdef DRAWINGM_DEMO_HAVE_PDF
            if (records) {
                context->addMetadata(
                    Core::SmartPtr<Drawing::Metadata>(new Drawing::MetaDocumentPart()));
            }
#endif
            progress.pageDone(
                page + 1,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            if (page == 0 && options.pages > 1) {
                std::vector<std::string> firstPage;
                if (svg != nullptr) {
                    firstPage = svg->getWrittenFiles();
                }
#ifdef DRAWINGM_DEMO_HAVE_CAIRO
                if (cairo != nullptr && options.format == "png") {
                    firstPage = cairo->getWrittenFiles();
                }
#endif
                if (!firstPage.empty() &&
                    !reportSpace(options, options.pages - 1, bytesOf(firstPage))) {
                    progress.finish();
                    std::fprintf(stderr, "drawingm-demo: stopped after page 1\n");
                    return 1;
                }
            }
        }
        context->endDocument();
        progress.finish();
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
            if (records) {
                std::printf("%d records written as document parts\n", pdf->getRecordCount());
            }
        }
#endif
        std::printf("%d pages, %d static layer%s built, %d placement%s, %.2f s (%.1f ms a page)\n",
                    options.pages, layers, layers == 1 ? "" : "s", placements,
                    placements == 1 ? "" : "s", seconds, seconds * 1000 / options.pages);
        const Drawing::ImageConversionCounters images = context->getImageConversionCounters();
        std::printf(
            "static layer reused on %lld pages; images converted %lld times, found "
            "converted %lld times\n",
            static_cast<long long>(context->getStaticLayerCounters().layersReused),
            static_cast<long long>(images.conversions), static_cast<long long>(images.hits));
        std::printf("%s written to %s\n",
                    options.format == "pdf" || options.format == "cairo-pdf" ? "PDF" : "pages",
                    where.c_str());
    } catch (const Core::Exception& e) {
        progress.finish();
        std::fprintf(stderr, "drawingm-demo: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        progress.finish();
        std::fprintf(stderr, "drawingm-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
