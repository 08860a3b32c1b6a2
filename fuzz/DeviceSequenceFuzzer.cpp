// Fuzzes the reference devices directly: the input picks a device (SVG, Cairo PDF or PNG, and
// the PDF device where it is built), then drives it with a sequence of the interface's calls
// (DeviceDriver), writing into a temporary folder. Crashes, sanitizer reports, leaks, other
// exceptions than the library's and calls that take seconds (fuzz/run's time limit) are
// findings.
#include "core/SmartPtr.h"
#include "drawing/render/IOutputContext.h"

#include "DeviceDriver.h"
#include "FuzzSupport.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWING_FUZZ_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWING_FUZZ_HAVE_PDF
#include "devices/pdf/PdfOutputContext.h"
#endif

#include <sstream>
#include <string>

using Core::SmartPtr;
using Drawing::IOutputContext;

namespace {

SmartPtr<IOutputContext> makeDevice(Fuzz::Input& input, std::ostringstream& pdfBytes) {
    switch (input.byte() % 4) {
#ifdef DRAWING_FUZZ_HAVE_CAIRO
        case 1:
            return new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF,
                                                   Fuzz::scratchFolder() + "/out.pdf");
        case 2: {
            // A low resolution keeps ordinary pages to a few pixels; the page limits still
            // apply, and a budget of a megapixel keeps every page fast (CairoPageFuzzer tries
            // the resolutions and the budget itself).
            SmartPtr<Devices::CairoOutputContext> png(new Devices::CairoOutputContext(
                Devices::CairoOutputContext::OutputFormatPNG, Fuzz::scratchFolder(), 4.5f));
            png->setPixelBudget(Fuzz::kPagePixelBudget);
            return png;
        }
#endif
#ifdef DRAWING_FUZZ_HAVE_PDF
        case 3: return new Devices::PdfOutputContext(pdfBytes);
#endif
        // An SVG device without a folder keeps its pages in memory.
        default: (void)pdfBytes; return new Devices::SvgOutputContext(std::string());
    }
}

}  // namespace

// Fontconfig, under Cairo's text, keeps records of its configuration for the life of the
// process; the leak checker is told to ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    std::ostringstream pdfBytes;
    Fuzz::Driver driver(input, makeDevice(input, pdfBytes));
    driver.run();
    return 0;
}
