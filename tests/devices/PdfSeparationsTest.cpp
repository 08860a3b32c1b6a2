// Separations of the PDF device's output as a press would make them: Ghostscript's tiffsep
// device writes one plate per process ink and per spot ink, and the plates are read back as
// pixels.
#include "drawing/color/SpotColorFunction.h"
#include "drawing/render/ImageFilter.h"

#include "PdfTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Core::SmartPtr;

// The plates of one separation run, read once each through ImageMagick.
class Plates {
public:
    explicit Plates(const std::string& newPrefix) : prefix(newPrefix) {}

    /// True when plate `plate` carries ink at (x, y): darker than mid gray.
    bool inked(const std::string& plate, int x, int y) {
        auto found = plates.find(plate);
        if (found == plates.end()) {
            DeviceTests::Raster raster;
            int status = 0;
            const std::string pgm = prefix + "-" + std::to_string(plates.size()) + ".pgm";
            DeviceTests::runCommand(
                "convert '" + prefix + "(" + plate + ").tif' -depth 8 '" + pgm + "' 2>&1", status);
            EXPECT_TRUE(status == 0 && DeviceTests::readNetpbm(pgm, raster) && raster.channels == 1)
                << "no plate " << plate;
            found = plates.emplace(plate, raster).first;
        }
        const DeviceTests::Raster& raster = found->second;
        if (x >= raster.width || y >= raster.height) {
            return false;
        }
        return raster.at(x, y)[0] < 128;
    }

private:
    std::string prefix;
    std::map<std::string, DeviceTests::Raster> plates;
};

// Ghostscript's plates of `path` at 72 dpi, as `prefix`(Ink).tif; what it printed.
std::string separate(const std::string& path, const std::string& prefix, int& status) {
    return DeviceTests::runCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=tiffsep -r72 -sOutputFile='" +
                                       prefix + ".tif' '" + path + "' 2>&1",
                                   status);
}

TEST(PdfSeparations, PlatesHoldExactlyTheirInks) {
    using namespace Drawing;
    if (!DeviceTests::haveTool("gs") || !DeviceTests::haveTool("convert")) {
        GTEST_SKIP() << "needs Ghostscript and ImageMagick";
    }
    for (bool overprint : {true, false}) {
        SCOPED_TRACE(overprint ? "black overprints" : "black knocks out");
        const std::string folder =
            DeviceTests::freshFolder(overprint ? "pdf-plates-op" : "pdf-plates-ko");
        const std::string path = folder + "/plates.pdf";
        {
            SmartPtr<Devices::PdfOutputContext> device(new Devices::PdfOutputContext(path));
            SmartPtr<RenderContext> context(
                new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
            context->startDocument();
            context->startPage(SizeF(200, 100));
            context->setFill(DeviceTests::solid(new CMYKColor(1, 0, 0, 0)));
            context->drawRectangle(10, 10, 80, 50, 0, 0);
            SmartPtr<Brush> black = DeviceTests::solid(new CMYKColor(0, 0, 0, 1));
            black->setOverprint(overprint);
            context->setFill(black);
            context->drawRectangle(50, 30, 80, 50, 0, 0);
            context->setFill(DeviceTests::solid(new SpotColor(
                "Brand Green", 1.0f,
                SpotColorFunction::parseColorFunctionString("cmyk(100, 0, 100, 0)"))));
            context->drawRectangle(140, 10, 50, 30, 0, 0);
            context->setFill(DeviceTests::solid(new CMYKColor(0, 1, 0, 0)));
            context->setFont(SmartPtr<Font>(new Font("DejaVu Sans", true, false, 30)));
            context->drawText("III", 3, 140, 90, 0, false);
            context->endPage();
            context->endDocument();
        }
        int status = 0;
        const std::string prefix = folder + "/sep";
        const std::string log = separate(path, prefix, status);
        ASSERT_EQ(status, 0) << log;
        EXPECT_EQ(log, "");
        Plates plates(prefix);

        // Cyan only where cyan is, and under the black only when the black overprints.
        EXPECT_TRUE(plates.inked("Cyan", 30, 20));
        EXPECT_EQ(plates.inked("Cyan", 70, 45), overprint);
        EXPECT_FALSE(plates.inked("Cyan", 110, 70));
        EXPECT_FALSE(plates.inked("Cyan", 165, 25));
        EXPECT_FALSE(plates.inked("Cyan", 5, 95));
        EXPECT_TRUE(plates.inked("Black", 70, 45));
        EXPECT_TRUE(plates.inked("Black", 110, 70));
        EXPECT_FALSE(plates.inked("Black", 30, 20));
        // The spot ink has a plate of its own and goes on no process plate.
        EXPECT_TRUE(plates.inked("Brand Green", 165, 25));
        EXPECT_FALSE(plates.inked("Brand Green", 30, 20));
        EXPECT_FALSE(plates.inked("Yellow", 165, 25));
        // The CMYK text is on the magenta plate alone.
        bool magenta = false;
        for (int x = 140; x < 190 && !magenta; ++x) {
            magenta = plates.inked("Magenta", x, 80);
        }
        EXPECT_TRUE(magenta);
        EXPECT_FALSE(plates.inked("Magenta", 30, 20));
        EXPECT_FALSE(plates.inked("Cyan", 150, 80));
    }
}

// Issue 23: under a colour filter a stroke in a spot ink keeps its plate, as a fill does.
TEST(PdfSeparations, ASpotInkRuleKeepsItsPlateUnderTheCMYKFilter) {
    using namespace Drawing;
    if (!DeviceTests::haveTool("gs") || !DeviceTests::haveTool("convert")) {
        GTEST_SKIP() << "needs Ghostscript and ImageMagick";
    }
    const std::string folder = DeviceTests::freshFolder("pdf-plates-spot-rule");
    const std::string path = folder + "/rule.pdf";
    {
        SmartPtr<Devices::PdfOutputContext> device(new Devices::PdfOutputContext(path));
        SmartPtr<RenderContext> context(new RenderContext(SmartPtr<IOutputContext>(device.get()),
                                                          ImageFilter(ImageFilter::ConvertToCMYK)));
        context->startDocument();
        context->startPage(SizeF(200, 100));
        context->setStroke(
            new Stroke(SmartPtr<Color>(new SpotColor(
                           "House Red", 1.0f,
                           SpotColorFunction::parseColorFunctionString("cmyk(0, 100, 100, 0)"))),
                       8));
        context->drawLine(20, 50, 180, 50);
        context->endPage();
        context->endDocument();
    }
    int status = 0;
    const std::string prefix = folder + "/sep";
    const std::string log = separate(path, prefix, status);
    ASSERT_EQ(status, 0) << log;
    Plates plates(prefix);
    EXPECT_TRUE(plates.inked("House Red", 100, 50));
    EXPECT_FALSE(plates.inked("House Red", 100, 20));
    EXPECT_FALSE(plates.inked("Magenta", 100, 50));
    EXPECT_FALSE(plates.inked("Yellow", 100, 50));
}

}  // namespace
