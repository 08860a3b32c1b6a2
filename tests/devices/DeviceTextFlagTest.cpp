// drawText's flag through every device: a stroke set for rules and boxes leaves text filled
// only; the flag outlines it with that stroke. Pages are rasterised by poppler (PDF), Cairo
// itself (PNG) and librsvg (SVG), and the stroke's colour is counted in each line's band.
#include "drawing/render/ImageFilter.h"
#include "drawing/text/Font.h"

#include "DeviceTestSupport.h"
#include "PdfTestSupport.h"
#include "PngDecode.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Core::SmartPtr;

// A 1.5-point red stroke is current for all three lines, each 30 points high: black text
// without the flag, black text with it, and text with the flag and no fill.
void drawLines(const SmartPtr<Drawing::IOutputContext>& device) {
    using namespace Drawing;
    SmartPtr<RenderContext> context(new RenderContext(device, ImageFilter()));
    context->startDocument();
    context->startPage(SizeF(120, 90));
    context->setFont(SmartPtr<Font>(new Font("DejaVu Sans", true, false, 20)));
    context->setStroke(
        SmartPtr<Stroke>(new Stroke(SmartPtr<Color>(new RGBColor(255, 0, 0)), 1.5f)));
    context->setFill(DeviceTests::solid(new RGBColor(0, 0, 0)));
    context->drawText("Hill", -1, 10, 22, 0, false);
    context->drawText("Hill", -1, 10, 52, 0, true);
    context->setFill(SmartPtr<Brush>());
    context->drawText("Hill", -1, 10, 82, 0, true);
    context->endPage();
    context->endDocument();
}

struct Ink {
    int red = 0;
    int black = 0;
};

// Red and black pixels of each 30-point band of a page rasterised at `scale` pixels a point.
std::vector<Ink> inkByLine(const std::function<const uint8_t*(int, int)>& pixel,
                           int width,
                           int height,
                           int scale) {
    std::vector<Ink> lines(3);
    for (int y = 0; y < height && y / (30 * scale) < 3; ++y) {
        Ink& ink = lines[y / (30 * scale)];
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixel(x, y);
            ink.red += p[0] > 200 && p[1] < 80 && p[2] < 80 ? 1 : 0;
            ink.black += p[0] < 60 && p[1] < 60 && p[2] < 60 ? 1 : 0;
        }
    }
    return lines;
}

TEST(DeviceTextFlag, TextIsOutlinedOnlyWhenTheFlagAsks) {
    const std::string folder = DeviceTests::freshFolder("text-flag");
    struct Case {
        const char* name;
        std::function<std::vector<Ink>()> render;
    };
    const Case kCases[] = {
        {"pdf",
         [&] {
             const std::string path = folder + "/flag.pdf";
             drawLines(SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(path)));
             DeviceTests::Raster r;
             EXPECT_TRUE(DeviceTests::renderPage(path, 1, 144, r));
             return inkByLine([&](int x, int y) { return r.at(x, y); }, r.width, r.height, 2);
         }},
        {"cairo png",
         [&] {
             SmartPtr<Devices::CairoOutputContext> cairo(new Devices::CairoOutputContext(
                 Devices::CairoOutputContext::OutputFormatPNG, folder + "/png", 144));
             drawLines(SmartPtr<Drawing::IOutputContext>(cairo.get()));
             DeviceTests::DecodedPng png;
             EXPECT_TRUE(DeviceTests::decodePng(cairo->getWrittenFiles().at(0), png));
             return inkByLine([&](int x, int y) { return png.at(x, y); }, png.width, png.height, 2);
         }},
        {"svg",
         [&] {
             SmartPtr<Devices::SvgOutputContext> svg(new Devices::SvgOutputContext(folder));
             drawLines(SmartPtr<Drawing::IOutputContext>(svg.get()));
             const std::string png = folder + "/svg.png";
             int status = 0;
             DeviceTests::runCommand("rsvg-convert -b white -d 144 -p 144 -o '" + png + "' '" +
                                         svg->getWrittenFiles().at(0) + "' 2>&1",
                                     status);
             EXPECT_EQ(status, 0);
             DeviceTests::DecodedPng decoded;
             EXPECT_TRUE(DeviceTests::decodePng(png, decoded));
             return inkByLine([&](int x, int y) { return decoded.at(x, y); }, decoded.width,
                              decoded.height, 2);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Ink> lines = c.render();
        EXPECT_EQ(lines[0].red, 0) << "text without the flag was outlined";
        EXPECT_GT(lines[0].black, 300);
        EXPECT_GT(lines[1].red, 300) << "the flag did not outline the text";
        EXPECT_GT(lines[1].black, 100) << "the flag dropped the fill";
        EXPECT_GT(lines[2].red, 300);
        EXPECT_EQ(lines[2].black, 0) << "text without a fill was filled";
    }
}

}  // namespace
