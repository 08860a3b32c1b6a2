// The SVG device's page, rasterised by an independent renderer, against the Cairo device's
// PNG of the same page: both devices must draw the same picture.
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"

#include "DeviceTestSupport.h"
#include "PngDecode.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Core::SmartPtr;

void drawPages(const SmartPtr<Drawing::IOutputContext>& device) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    context->startPage(DeviceTests::knownPageSize());
    {
        Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
        DeviceTests::drawKnownContent(context);
    }
    {
        Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
        // A rounded rectangle reaches both devices with its radii (through the replay).
        context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 128, 0)));
        context->drawRectangle(150, 10, 45, 30, 8, 8);
    }
    context->endPage();
    context->endDocument();
}

TEST(SvgCairoComparison, RasterisedSvgMatchesCairoPng) {
    if (!DeviceTests::haveTool("rsvg-convert")) {
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    }
    const std::string folder = DeviceTests::freshFolder("compare");
    SmartPtr<Devices::SvgOutputContext> svg(new Devices::SvgOutputContext(folder + "/svg"));
    drawPages(SmartPtr<Drawing::IOutputContext>(svg.get()));
    SmartPtr<Devices::CairoOutputContext> cairo(new Devices::CairoOutputContext(
        Devices::CairoOutputContext::OutputFormatPNG, folder + "/png", 144));
    drawPages(SmartPtr<Drawing::IOutputContext>(cairo.get()));
    ASSERT_EQ(svg->getWrittenFiles().size(), 1u);
    ASSERT_EQ(cairo->getWrittenFiles().size(), 1u);

    const std::string rasterised = folder + "/svg.png";
    int status = 0;
    DeviceTests::runCommand("rsvg-convert -b white -d 144 -p 144 -o '" + rasterised + "' '" +
                                svg->getWrittenFiles()[0] + "' 2>&1",
                            status);
    ASSERT_EQ(status, 0);
    DeviceTests::DecodedPng a;
    DeviceTests::DecodedPng b;
    ASSERT_TRUE(DeviceTests::decodePng(rasterised, a));
    ASSERT_TRUE(DeviceTests::decodePng(cairo->getWrittenFiles()[0], b));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);

    // Edges are antialiased differently and the 2 x 2 image may be smoothed differently, so
    // the pictures are compared by their mean difference and the share of pixels far apart.
    double total = 0;
    int far = 0;
    const int pixels = a.width * a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
                total += d;
                worst = d > worst ? d : worst;
            }
            far += worst > 48 ? 1 : 0;
        }
    }
    const double mean = total / (pixels * 3.0);
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far, pixels / 100) << far << " of " << pixels << " pixels differ by more than 48";
}

}  // namespace
