// The PDF device against the Cairo and SVG devices: the demo's letter pages, and fills with
// pattern and image brushes, look the same through each. PDF files of both PDF writers are
// rasterised by poppler, so that only what the files say can differ; SVG pages by librsvg.
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/ImageFilter.h"

#include "LetterForm.h"
#include "PdfTestSupport.h"
#include "PngDecode.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Core::SmartPtr;

using Scene = std::function<void(const SmartPtr<Drawing::RenderContext>&, int page)>;

void renderScene(const SmartPtr<Drawing::IOutputContext>& device,
                 Drawing::SizeF size,
                 int pages,
                 const Scene& scene) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(size);
        scene(context, page);
        context->endPage();
    }
    context->endDocument();
}

// The share (in percent) of 3 x 3 blocks whose mean channels differ by more than `limit`
// between two rasters. Glyph edges and the smoothing of scaled images differ a little between
// renderers; a misplaced or miscoloured shape differs in many blocks.
double differingBlocks(const DeviceTests::Raster& a, const DeviceTests::Raster& b, int limit) {
    if (a.width != b.width || a.height != b.height || a.width < 3 || a.channels < 3 ||
        b.channels < 3) {
        ADD_FAILURE() << "page sizes differ";
        return 100;
    }
    int blocks = 0;
    int differing = 0;
    for (int y = 0; y + 3 <= a.height; y += 3) {
        for (int x = 0; x + 3 <= a.width; x += 3) {
            int largest = 0;
            for (int c = 0; c < 3; ++c) {
                int sumA = 0;
                int sumB = 0;
                for (int dy = 0; dy < 3; ++dy) {
                    for (int dx = 0; dx < 3; ++dx) {
                        sumA += a.at(x + dx, y + dy)[c];
                        sumB += b.at(x + dx, y + dy)[c];
                    }
                }
                largest = std::max(largest, std::abs(sumA - sumB) / 9);
            }
            ++blocks;
            differing += largest > limit ? 1 : 0;
        }
    }
    return 100.0 * differing / blocks;
}

// `scene` through the PDF device and through Cairo's PDF, compared page by page.
double differingFromCairo(const std::string& name,
                          Drawing::SizeF size,
                          int pages,
                          const Scene& scene) {
    const std::string folder = DeviceTests::freshFolder("pdf-vs-cairo-" + name);
    const std::string ours = folder + "/ours.pdf";
    const std::string theirs = folder + "/cairo.pdf";
    renderScene(SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(ours)), size, pages,
                scene);
    renderScene(SmartPtr<Drawing::IOutputContext>(new Devices::CairoOutputContext(
                    Devices::CairoOutputContext::OutputFormatPDF, theirs)),
                size, pages, scene);
    double worst = 0;
    for (int page = 1; page <= pages; ++page) {
        DeviceTests::Raster a;
        DeviceTests::Raster b;
        EXPECT_TRUE(DeviceTests::renderPage(ours, page, 72, a));
        EXPECT_TRUE(DeviceTests::renderPage(theirs, page, 72, b));
        worst = std::max(worst, differingBlocks(a, b, 24));
    }
    return worst;
}

// 20 x 20 pixels: red, green on top; blue, white below.
SmartPtr<Drawing::Image> quadrants() {
    using namespace Drawing;
    SmartPtr<Bitmap> bitmap(new Bitmap(20, 20, 3, new RGBColorSpace()));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool right = x >= 10;
            const bool bottom = y >= 10;
            PixelRGB p{0, 0, 0};
            p.r = static_cast<uint8_t>(!bottom && !right ? 255 : (bottom && right ? 255 : 0));
            p.g = static_cast<uint8_t>(!bottom && right ? 255 : (bottom && right ? 255 : 0));
            p.b = static_cast<uint8_t>(bottom ? 255 : 0);
            bitmap->setPixel(x, y, p);
        }
    }
    return SmartPtr<Image>(new RAWImage(bitmap, false, false, 72, 72));
}

// A circle filled with a pattern brush and a square with an image brush in tile mode `mode`.
void drawBrushes(const SmartPtr<Drawing::RenderContext>& context, Drawing::Tilemode mode) {
    using namespace Drawing;
    // A cell with a red square in its top left quarter and a blue bar below.
    SmartPtr<IOutputContext> cell = context->createDocumentFragment(20, 20);
    cell->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
    cell->drawRectangle(0, 0, 10, 10, 0, 0);
    cell->setFill(DeviceTests::solid(new RGBColor(0, 0, 255)));
    cell->drawRectangle(0, 15, 20, 3, 0, 0);
    SmartPtr<PatternBrush> pattern(new PatternBrush(cell.get(), 20, 20));
    pattern->setMatrix(Matrix::getTranslateMatrix(5, 0));
    context->setFill(SmartPtr<Brush>(pattern.get()));
    context->drawEllipse(0, 0, 100, 100);
    SmartPtr<ImageBrush> images(new ImageBrush());
    images->setImage(quadrants());
    images->setViewBox(RectF(0, 0, 10, 20));  // the left half: red over blue
    images->setViewPort(RectF(0.1f, 0.1f, 0.25f, 0.25f));
    images->setViewPortUnits(ViewUnitsRelativeToBoundingBox);
    images->setTileMode(mode);
    context->setFill(SmartPtr<Brush>(images.get()));
    context->drawRectangle(110, 10, 80, 80, 0, 0);
}

TEST(PdfDeviceComparison, DemoLetterPagesLookAlike) {
    Demo::LetterForm form;
    const double difference =
        differingFromCairo("letter", Demo::LetterForm::getPageSize(), 2,
                           [&form](const SmartPtr<Drawing::RenderContext>& context, int page) {
                               form.drawLayers(context, page);
                           });
    EXPECT_LE(difference, 0.5);
}

TEST(PdfDeviceComparison, PatternAndImageBrushesLookAlike) {
    using namespace Drawing;
    const Tilemode kModes[] = {TilemodeNone, TilemodeTile, TilemodeFlipX, TilemodeFlipY,
                               TilemodeFlipXY};
    for (Tilemode mode : kModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        const double difference = differingFromCairo(
            "brushes-" + std::to_string(static_cast<int>(mode)), SizeF(200, 100), 1,
            [mode](const SmartPtr<RenderContext>& context, int) { drawBrushes(context, mode); });
        EXPECT_LE(difference, 2);
    }
}

TEST(PdfDeviceComparison, SvgPatternsLookAsThePdfDevicePaintsThem) {
    using namespace Drawing;
    if (!DeviceTests::haveTool("rsvg-convert")) {
        GTEST_SKIP() << "needs rsvg-convert";
    }
    for (Tilemode mode : {TilemodeNone, TilemodeTile, TilemodeFlipXY}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::string folder =
            DeviceTests::freshFolder("pdf-vs-svg-" + std::to_string(static_cast<int>(mode)));
        const Scene scene = [mode](const SmartPtr<RenderContext>& context, int) {
            drawBrushes(context, mode);
        };
        renderScene(SmartPtr<IOutputContext>(new Devices::PdfOutputContext(folder + "/ours.pdf")),
                    SizeF(200, 100), 1, scene);
        renderScene(SmartPtr<IOutputContext>(new Devices::SvgOutputContext(folder)),
                    SizeF(200, 100), 1, scene);
        int status = 0;
        const std::string log =
            DeviceTests::runCommand("rsvg-convert -f png -b white -w 200 -h 100 -o '" + folder +
                                        "/svg.png' '" + folder + "/page-0001.svg' 2>&1",
                                    status);
        ASSERT_EQ(status, 0) << log;
        DeviceTests::DecodedPng png;
        ASSERT_TRUE(DeviceTests::decodePng(folder + "/svg.png", png));
        DeviceTests::Raster svg;
        svg.width = png.width;
        svg.height = png.height;
        svg.channels = 4;
        svg.pixels = png.rgba;
        DeviceTests::Raster ours;
        ASSERT_TRUE(DeviceTests::renderPage(folder + "/ours.pdf", 1, 72, ours));
        // Poppler smooths the edge row of a scaled image that librsvg draws sharp: one row in
        // three of a block, up to 40 of the mean.
        EXPECT_LE(differingBlocks(ours, svg, 48), 1);
    }
}

}  // namespace
