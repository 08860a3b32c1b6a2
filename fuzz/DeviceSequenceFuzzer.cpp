// Fuzzes the reference devices directly: the input picks a device (SVG, Cairo PDF or PNG, and
// the PDF device where it is built), then decodes into a sequence of the interface's calls in
// any order and with any values, extreme floats included, writing into a temporary folder.
// The library's exceptions are how a device refuses a call; crashes, sanitizer reports, leaks,
// other exceptions and calls that take seconds (fuzz/run's time limit) are findings.
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/text/Font.h"

#include "FuzzSupport.h"
#include "FuzzValues.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWING_FUZZ_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWING_FUZZ_HAVE_PDF
#include "devices/pdf/PdfOutputContext.h"
#endif

#include <sstream>
#include <string>
#include <vector>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;
using namespace Fuzz::Values;

namespace {

constexpr int kMaxCalls = 120;
constexpr std::size_t kMaxFragments = 4;

SmartPtr<IOutputContext> makeDevice(Fuzz::Input& input, std::ostringstream& pdfBytes) {
    switch (input.byte() % 4) {
#ifdef DRAWING_FUZZ_HAVE_CAIRO
        case 1:
            return new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF,
                                                   Fuzz::scratchFolder() + "/out.pdf");
        case 2:
            // A low resolution keeps ordinary pages to a few pixels; the page limits still apply.
            return new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG,
                                                   Fuzz::scratchFolder(), 4.5f);
#endif
#ifdef DRAWING_FUZZ_HAVE_PDF
        case 3: return new Devices::PdfOutputContext(pdfBytes);
#endif
        // An SVG device without a folder keeps its pages in memory.
        default: (void)pdfBytes; return new Devices::SvgOutputContext(std::string());
    }
}

class Driver {
public:
    explicit Driver(Fuzz::Input& in) : input(in) {
        root = makeDevice(input, pdfBytes);
        target = root;
    }

    void run() {
        for (int call = 0; call < kMaxCalls && input.remaining() > 0; ++call) {
            Fuzz::tolerateLibraryExceptions([&] { step(input.byte()); });
        }
        Fuzz::tolerateLibraryExceptions([&] { root->endPage(); });
        Fuzz::tolerateLibraryExceptions([&] { root->endDocument(); });
    }

private:
    void step(uint8_t op) {
        switch (op % 24) {
            case 0: target->startDocument(); break;
            case 1: target->endDocument(); break;
            case 2:
            case 3: {
                const auto c = coordinates<2>(input);
                target->startPage(SizeF(c[0], c[1]));
                break;
            }
            case 4: target->endPage(); break;
            case 5: target->setStroke(input.flag() ? stroke(input) : nullptr); break;
            case 6: target->setFill(input.flag() ? brush(input) : nullptr); break;
            case 7: {
                Core::Vector<SmartPtr<Path>> clip;
                const uint8_t count = input.byte() % 3;
                for (uint8_t i = 0; i < count; ++i) {
                    clip.push_back(input.flag() ? path(input) : nullptr);
                }
                target->setClip(clip);
                break;
            }
            case 8: target->setTransform(matrix(input)); break;
            case 9:
            case 10:
            case 11:
            case 12: drawShape(input, *target, op % 24 - 9); break;
            case 13: {
                const bool bold = input.flag();
                const bool italic = input.flag();
                const float size = coordinate(input);
                target->setFont(input.flag() ? new Font("DejaVu Sans", bold, italic, size)
                                             : nullptr);
                break;
            }
            case 14: {
                const String text(input.shortBytes());
                const int length = static_cast<int>(input.byte()) - 2;
                const auto c = coordinates<3>(input);
                target->drawText(text, length, c[0], c[1], c[2], input.flag());
                break;
            }
            case 15: {
                const SmartPtr<Image> picture = input.flag() ? image(input) : nullptr;
                const auto c = coordinates<4>(input);
                target->drawImage(picture, c[0], c[1], c[2], c[3], 0);
                break;
            }
            case 16:
                if (fragments.size() < kMaxFragments) {
                    const auto c = coordinates<2>(input);
                    fragments.push_back(root->createDocumentFragment(c[0], c[1]));
                }
                break;
            case 17:
                // Later calls draw into a fragment, or back onto the page.
                target = fragments.empty() || input.flag()
                             ? root
                             : fragments[input.byte() % fragments.size()];
                break;
            case 18:
                if (!fragments.empty()) {
                    target->drawDocumentFragment(fragments[input.byte() % fragments.size()]);
                } else {
                    target->drawDocumentFragment(nullptr);
                }
                break;
            case 19: target->beginMarkedContent(String(input.shortBytes())); break;
            case 20: target->endMarkedContent(); break;
            case 21: target->getHashKey(); break;
            case 22:
                if (!fragments.empty()) {
                    target->isFragmentOf(fragments[input.byte() % fragments.size()]);
                }
                break;
            default: target->getOutputType(); break;
        }
    }

    Fuzz::Input& input;
    std::ostringstream pdfBytes;
    SmartPtr<IOutputContext> root;
    SmartPtr<IOutputContext> target;
    std::vector<SmartPtr<IOutputContext>> fragments;
};

}  // namespace

// Fontconfig, under Cairo's text, keeps records of its configuration for the life of the
// process; the leak checker is told to ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    Driver driver(input);
    driver.run();
    return 0;
}
