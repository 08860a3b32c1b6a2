// Symbol: what a render context receives when a symbol is drawn: one even-odd path of merged
// runs or one rectangle per run, in the caller's paint, on the pixel grid when asked, and in
// the dynamic layer of a variable-data page.
#include "barcodes/Symbol.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"

#include "barcodes/Encoder.h"
#include "tests/support/RecordingOutputContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Barcodes;
using Core::SmartPtr;

namespace {

// Keeps each path's points mapped to page space by the transform pushed before it.
class PageSpaceDevice : public RecordingOutputContext {
public:
    void setTransform(const Drawing::Matrix& transform) override {
        RecordingOutputContext::setTransform(transform);
        current = transform;
    }
    void drawPath(SmartPtr<Drawing::Path> path) override {
        RecordingOutputContext::drawPath(path);
        std::vector<Drawing::PointF> points;
        for (unsigned i = 0; i < path->getCommandCount(); ++i) {
            const Drawing::PathCommand& c = path->getCommandAt(i);
            if (c.type != Drawing::PathCommandClosePath) {
                Drawing::PointF point(c.x, c.y);
                current.transformPoint(point);
                points.push_back(point);
            }
        }
        pagePoints.push_back(points);
    }
    Drawing::Matrix current;
    std::vector<std::vector<Drawing::PointF>> pagePoints;
};

SmartPtr<Drawing::RenderContext> contextOver(const SmartPtr<RecordingOutputContext>& device) {
    return SmartPtr<Drawing::RenderContext>(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
}

int countCalls(const RecordingOutputContext& device, const std::string& operation) {
    int count = 0;
    for (const std::string& line : device.drawingCalls()) {
        count += line.compare(0, operation.size() + 1, operation + "(") == 0 ? 1 : 0;
    }
    return count;
}

SmartPtr<Drawing::Brush> spotInk() {
    return SmartPtr<Drawing::Brush>(
        new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(new Drawing::SpotColor(
            "Postal Blue", 1.0f,
            Drawing::SpotColorFunction::parseColorFunctionString("cmyk(1, 0.6, 0, 0.1)")))));
}

}  // namespace

TEST(Symbol, PathModeSendsOnePathOfMergedRunsInTheCallersInk) {
    const Symbol symbol = Encoder::encode(SymbologyQRCode, "https://example.com/r/000042");
    SmartPtr<PageSpaceDevice> device(new PageSpaceDevice());
    SmartPtr<Drawing::RenderContext> context = contextOver(device);
    const SmartPtr<Drawing::Brush> before(
        new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(new Drawing::RGBColor(1, 2, 3))));
    context->setFill(before);
    DrawOptions options;
    options.brush = spotInk();
    symbol.draw(context, 100, 200, options);

    EXPECT_EQ(countCalls(*device, "drawPath"), 1);
    EXPECT_EQ(countCalls(*device, "drawRectangle"), 0);
    ASSERT_EQ(device->paths.size(), 1u);
    // A rectangle per merged run, fewer than the dark modules, and the same points as the
    // path in points once the pushed transform maps them.
    EXPECT_EQ(device->paths[0]->getCommandCount(), 5 * symbol.getBars().size());
    int modules = 0;
    for (const SymbolBar& bar : symbol.getBars()) {
        modules += static_cast<int>(std::lround(
            bar.width * bar.height / (symbol.getModuleWidth() * symbol.getModuleWidth())));
    }
    EXPECT_LT(symbol.getBars().size() * 2, static_cast<std::size_t>(modules));
    const SmartPtr<Drawing::Path> expected = symbol.toPath(100, 200);
    std::vector<Drawing::PointF> points;
    for (unsigned i = 0; i < expected->getCommandCount(); ++i) {
        const Drawing::PathCommand& c = expected->getCommandAt(i);
        if (c.type != Drawing::PathCommandClosePath) {
            points.push_back(Drawing::PointF(c.x, c.y));
        }
    }
    ASSERT_EQ(device->pagePoints[0].size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(device->pagePoints[0][i].x, points[i].x, 1e-3) << i;
        EXPECT_NEAR(device->pagePoints[0][i].y, points[i].y, 1e-3) << i;
    }
    // The drawn coordinates are whole modules.
    const Drawing::PathCommand& first = device->paths[0]->getCommandAt(0);
    EXPECT_EQ(first.x, std::round(first.x));
    ASSERT_FALSE(device->fills.empty());
    EXPECT_EQ(device->fills.back().get(), options.brush.get());
    EXPECT_EQ(device->fills.back()->getFillMode(), Drawing::FillModeEvenOdd);
    // The caller's state is back.
    EXPECT_EQ(context->getState().fill.get(), before.get());
    EXPECT_TRUE(context->getTransform().isIdentity());
}

// The default ink follows the context's colour filter: K alone under CMYK conversion.
TEST(Symbol, DefaultInkConvertsWithTheFilter) {
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        device, Drawing::ImageFilter(Drawing::ImageFilter::ConvertToCMYK)));
    Encoder::encode(SymbologyDataMatrix, "000042").draw(context, 0, 0);
    ASSERT_FALSE(device->fills.empty());
    const auto* brush = dynamic_cast<const Drawing::SolidColorBrush*>(device->fills.back().get());
    ASSERT_NE(brush, nullptr);
    const auto* ink = dynamic_cast<const Drawing::CMYKColor*>(brush->getColor().get());
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->getC(), 0);
    EXPECT_EQ(ink->getM(), 0);
    EXPECT_EQ(ink->getY(), 0);
    EXPECT_EQ(ink->getK(), 1);
}

TEST(Symbol, RectangleModeSendsOneRectanglePerRun) {
    EncodeOptions encode;
    encode.moduleWidth = 1;
    const Symbol symbol = Encoder::encode(SymbologyCode128, "DM-000042", encode);
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    DrawOptions options;
    options.mode = DrawModeRectangles;
    options.background = SmartPtr<Drawing::Brush>(
        new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(new Drawing::GrayScaleColor(255))));
    symbol.draw(contextOver(device), 0, 0, options);
    // The background first, then the bars.
    EXPECT_EQ(countCalls(*device, "drawRectangle"), static_cast<int>(symbol.getBars().size()) + 1);
    EXPECT_EQ(countCalls(*device, "drawPath"), 0);
}

TEST(Symbol, PixelGridPutsEdgesOnDevicePixelsUnderScaleAndTranslation) {
    EncodeOptions encode;
    encode.moduleWidth = 0.7f;  // not a whole number of pixels at 300 dpi
    const Symbol symbol = Encoder::encode(SymbologyDataMatrix, "000042", encode);
    for (const float resolution : {300.0f, 600.0f}) {
        SCOPED_TRACE(resolution);
        SmartPtr<PageSpaceDevice> device(new PageSpaceDevice());
        SmartPtr<Drawing::RenderContext> context = contextOver(device);
        context->addTranslateTransform(10.3f, 20.7f);
        context->addScaleTransform(1.5f, 1.5f);
        DrawOptions options;
        options.pixelGrid = resolution;
        symbol.draw(context, 3.1f, 4.2f, options);
        ASSERT_EQ(device->pagePoints.size(), 1u);
        for (const Drawing::PointF& p : device->pagePoints[0]) {
            const double px = p.x * resolution / 72;
            const double py = p.y * resolution / 72;
            ASSERT_NEAR(px, std::round(px), 1e-2);
            ASSERT_NEAR(py, std::round(py), 1e-2);
        }
    }
    // Under a rotation the grid cannot apply; the edges stay on the module grid.
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    SmartPtr<Drawing::RenderContext> context = contextOver(device);
    context->addRotateTransform(30);
    DrawOptions options;
    options.pixelGrid = 300;
    symbol.draw(context, 0, 0, options);
    const SmartPtr<Drawing::Path>& path = device->paths[0];
    for (unsigned i = 0; i < path->getCommandCount(); ++i) {
        EXPECT_EQ(path->getCommandAt(i).x, std::round(path->getCommandAt(i).x)) << i;
    }
}

TEST(Symbol, BarWidthReductionNarrowsEveryBarByTheAmount) {
    EncodeOptions encode;
    encode.moduleWidth = 1;
    const Symbol bars = Encoder::encode(SymbologyInterleaved2of5, "12345678", encode);
    const Symbol matrix = Encoder::encode(SymbologyQRCode, "000042", encode);
    for (const Symbol* symbol : {&bars, &matrix}) {
        SCOPED_TRACE(getSymbologyName(symbol->getSymbology()));
        DrawOptions options;
        options.barWidthReduction = 0.25f;
        // Rectangles: each run 0.25 pt narrower, its centre kept.
        SmartPtr<PageSpaceDevice> device(new PageSpaceDevice());
        options.mode = DrawModeRectangles;
        symbol->draw(contextOver(device), 0, 0, options);
        EXPECT_EQ(countCalls(*device, "drawRectangle"), static_cast<int>(symbol->getBars().size()));
        // The path: every vertical edge moves 0.125 pt towards the dark side, so each run is
        // 0.25 pt narrower.
        SmartPtr<PageSpaceDevice> pathDevice(new PageSpaceDevice());
        options.mode = DrawModePath;
        symbol->draw(contextOver(pathDevice), 0, 0, options);
        const SmartPtr<Drawing::Path> exact = symbol->toPath(0, 0);
        const std::vector<Drawing::PointF>& drawn = pathDevice->pagePoints[0];
        double shifted = 0;
        std::size_t k = 0;
        for (unsigned i = 0; i < exact->getCommandCount(); ++i) {
            const Drawing::PathCommand& c = exact->getCommandAt(i);
            if (c.type == Drawing::PathCommandClosePath) {
                continue;
            }
            const double dx = drawn[k].x - c.x;
            EXPECT_NEAR(std::fabs(dx), 0.125, 1e-4) << i;
            EXPECT_NEAR(drawn[k].y, c.y, 1e-4) << i;
            shifted += std::fabs(dx);
            ++k;
        }
        EXPECT_EQ(k, drawn.size());
        EXPECT_GT(shifted, 0);
        for (const float bad : {1.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
            options.barWidthReduction = bad;
            EXPECT_THROW(symbol->draw(contextOver(device), 0, 0, options), Core::Exception) << bad;
        }
    }
}

namespace {

// The area of a path's even-odd fill, from its rectilinear contours (shoelace formula).
double outlineArea(const Drawing::Path& path) {
    double total = 0;
    double area = 0;
    Drawing::PointF start;
    Drawing::PointF previous;
    for (unsigned i = 0; i < path.getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path.getCommandAt(i);
        if (c.type == Drawing::PathCommandMoveTo) {
            start = previous = Drawing::PointF(c.x, c.y);
            area = 0;
        } else if (c.type == Drawing::PathCommandLineTo) {
            area += previous.x * c.y - c.x * previous.y;
            previous = Drawing::PointF(c.x, c.y);
        } else {
            area += previous.x * start.y - start.x * previous.y;
            total += area / 2;  // outer contours run one way, holes the other
        }
    }
    return std::fabs(total);
}

}  // namespace

// The outline covers exactly the dark modules: its area is the rectangles' area, for codes
// with holes and modules that touch at a corner alone.
TEST(Symbol, OutlineCoversTheDarkModules) {
    EncodeOptions encode;
    encode.moduleWidth = 1;
    for (const Symbology symbology : {SymbologyQRCode, SymbologyDataMatrix, SymbologyAztec,
                                      SymbologyPDF417, SymbologyIntelligentMail}) {
        SCOPED_TRACE(getSymbologyName(symbology));
        const Symbol symbol =
            Encoder::encode(symbology,
                            symbology == SymbologyIntelligentMail ? "01234567094987654321"
                                                                  : "Letter 000042, Harbour Road 8",
                            encode);
        double area = 0;
        for (const SymbolBar& bar : symbol.getBars()) {
            area += static_cast<double>(bar.width) * bar.height;
        }
        EXPECT_NEAR(outlineArea(*symbol.toPath(0, 0)), area, 1e-3 * area);
    }
}

TEST(Symbol, DrawRefusesBadArgumentsAndAnEmptySymbolDrawsNothing) {
    const Symbol symbol = Encoder::encode(SymbologyCode39, "A");
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    EXPECT_THROW(symbol.draw(SmartPtr<Drawing::RenderContext>(), 0, 0), Core::NullPointerException);
    EXPECT_THROW(symbol.draw(contextOver(device), std::nanf(""), 0), Core::Exception);
    DrawOptions options;
    options.pixelGrid = -72;
    EXPECT_THROW(symbol.draw(contextOver(device), 0, 0, options), Core::Exception);
    options.pixelGrid = 0;
    options.mode = static_cast<DrawMode>(5);
    EXPECT_THROW(symbol.draw(contextOver(device), 0, 0, options), Core::Exception);
    EXPECT_TRUE(device->drawingCalls().empty());
    Symbol().draw(contextOver(device), 0, 0);
    EXPECT_TRUE(device->drawingCalls().empty());
}

// A page with a QR and a four-state code among its static content: the codes go to the
// dynamic layer, so every page after the first places the first page's static layer.
TEST(Symbol, CodesOnAVariableDataPageLeaveTheStaticLayerReusable) {
    for (const bool dynamic : {true, false}) {
        SCOPED_TRACE(dynamic ? "dynamic layer" : "as drawn");
        SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
        SmartPtr<Drawing::RenderContext> context = contextOver(device);
        context->enableVDP(0);
        const int kPages = 5;
        for (int page = 0; page < kPages; ++page) {
            context->startPage(Drawing::SizeF(595, 842));
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
                context->setFill(SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(
                    SmartPtr<Drawing::Color>(new Drawing::RGBColor(20, 40, 60)))));
                context->drawRectangle(0, 0, 595, 20, 0, 0);
                const std::string serial = "01234567094" + std::to_string(100000000 + page);
                DrawOptions options;
                options.dynamicLayer = dynamic;
                Encoder::encode(SymbologyQRCode, "letter " + std::to_string(page))
                    .draw(context, 400, 700, options);
                Encoder::encode(SymbologyIntelligentMail, serial).draw(context, 50, 700, options);
                context->drawRectangle(0, 822, 595, 20, 0, 0);
            }
            context->endPage();
        }
        const Drawing::StaticLayerCounters& counters = context->getStaticLayerCounters();
        if (dynamic) {
            EXPECT_EQ(counters.layersBuilt, 1);
            EXPECT_EQ(counters.layersReused, kPages - 1);
            // Each page replays its two codes onto the device after the static layer.
            EXPECT_EQ(countCalls(*device, "drawPath"), 2 * kPages);
        } else {
            EXPECT_EQ(counters.layersBuilt, kPages);
        }
    }
}
