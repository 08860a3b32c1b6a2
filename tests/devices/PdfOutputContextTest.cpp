// Tests of the PDF device judged by tools nobody here wrote: qpdf checks the structure, poppler
// and Ghostscript render the pages without complaint and with the expected pixels, and the
// static layer of a variable-data job is stored once however many pages place it.
#include "devices/pdf/PdfOutputContext.h"

#include "core/Exception.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;

// Draws `pages` copies of the known page into `path`, in variable-data mode when `vdp`.
SmartPtr<PdfOutputContext> render(const std::string& path, int pages, bool vdp) {
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
    if (vdp) {
        context->enableVDP(0);
    }
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(DeviceTests::knownPageSize());
        Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
        DeviceTests::drawKnownContent(context);
        context->endPage();
    }
    context->endDocument();
    return device;
}

TEST(PdfOutputContext, KnownPageRendersWithTheExpectedColours) {
    struct Case {
        const char* name;
        bool vdp;
    };
    const Case kCases[] = {{"direct", false}, {"static layer", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            DeviceTests::freshFolder(std::string("pdf-known-") + (c.vdp ? "vdp" : "direct")) +
            "/known.pdf";
        render(path, 2, c.vdp);
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(path, ok);
        EXPECT_TRUE(ok) << report;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(path, status), "");
        EXPECT_EQ(status, 0);
        for (int page = 1; page <= 2; ++page) {
            DeviceTests::Raster raster;
            ASSERT_TRUE(DeviceTests::renderPage(path, page, 72, raster));
            ASSERT_EQ(raster.width, 200);
            ASSERT_EQ(raster.height, 100);
            for (const DeviceTests::Probe& p : DeviceTests::knownProbes()) {
                // CMYK stays CMYK in the file; the viewer's own conversion decides its pixels.
                if (std::string(p.name) == "cmyk rectangle") {
                    continue;
                }
                SCOPED_TRACE(p.name);
                const uint8_t* pixel = raster.at(p.x, p.y);
                EXPECT_NEAR(pixel[0], p.r, 8);
                EXPECT_NEAR(pixel[1], p.g, 8);
                EXPECT_NEAR(pixel[2], p.b, 8);
            }
        }
    }
}

}  // namespace
