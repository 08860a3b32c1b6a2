// The PDF device against the Cairo device: the demo's letter pages, and fills with pattern and
// image brushes, look the same through both. PDF files of both devices are rasterised by
// poppler, so that only what the files say can differ.
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"

#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"

#include "LetterForm.h"
#include "PdfTestSupport.h"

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
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(size);
        scene(context, page);
        context->endPage();
    }
    context->endDocument();
}

// Both devices' files of `scene`, rasterised page by page and compared in 3 x 3 blocks: the
// share (in percent) of block means whose channels differ by more than 24. Glyph edges and the
// smoothing of scaled images differ a little between the files; a misplaced or miscoloured
// shape differs in many blocks.
double differingBlocks(const std::string& name,
                       Drawing::SizeF size,
                       int pages,
                       const Scene& scene) {
    const std::string folder = DeviceTests::freshFolder("pdf-vs-cairo-" + name);
    const std::string ours = folder + "/ours.pdf";
    const std::string theirs = folder + "/cairo.pdf";
    renderScene(SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(ours)), size,
                pages, scene);
    renderScene(SmartPtr<Drawing::IOutputContext>(new Devices::CairoOutputContext(
                    Devices::CairoOutputContext::OutputFormatPDF, theirs)),
                size, pages, scene);
    int blocks = 0;
    int differing = 0;
    for (int page = 1; page <= pages; ++page) {
        DeviceTests::Raster a;
        DeviceTests::Raster b;
        EXPECT_TRUE(DeviceTests::renderPage(ours, page, 72, a));
        EXPECT_TRUE(DeviceTests::renderPage(theirs, page, 72, b));
        if (a.width != b.width || a.height != b.height || a.width < 3) {
            ADD_FAILURE() << "page sizes differ";
            return 100;
        }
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
                differing += largest > 24 ? 1 : 0;
            }
        }
    }
    return 100.0 * differing / blocks;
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

TEST(PdfCairoComparison, DemoLetterPagesLookAlike) {
    Demo::LetterForm form;
    const double difference = differingBlocks(
        "letter", Demo::LetterForm::getPageSize(), 2,
        [&form](const SmartPtr<Drawing::RenderContext>& context, int page) {
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
                form.drawStatic(context);
            }
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
            form.drawDynamic(context, page);
        });
    EXPECT_LE(difference, 0.5);
}

TEST(PdfCairoComparison, PatternAndImageBrushesLookAlike) {
    using namespace Drawing;
    const Tilemode kModes[] = {TilemodeNone, TilemodeTile, TilemodeFlipX, TilemodeFlipY,
                               TilemodeFlipXY};
    for (Tilemode mode : kModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        const double difference = differingBlocks(
            "brushes-" + std::to_string(static_cast<int>(mode)), SizeF(200, 100), 1,
            [mode](const SmartPtr<RenderContext>& context, int) {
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
            });
        EXPECT_LE(difference, 2);
    }
}

}  // namespace
