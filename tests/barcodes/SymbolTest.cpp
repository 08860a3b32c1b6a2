// Symbol: what a render context receives when a symbol is drawn: one even-odd path of merged
// runs or one rectangle per run, in the caller's paint, on the pixel grid when asked, and in
// the dynamic layer of a variable-data page.
#include "barcodes/Symbol.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/SpotColorFunction.h"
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

using namespace Barcodes;
using Core::SmartPtr;

namespace {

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
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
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
    EXPECT_EQ(device->paths[0]->getCommandCount(), 5 * symbol.getBars().size());
    // Merged: far fewer rectangles than dark modules.
    double area = 0;
    for (const SymbolBar& bar : symbol.getBars()) {
        area += bar.width * bar.height;
    }
    const double module = symbol.getModuleWidth();
    EXPECT_LT(static_cast<double>(symbol.getBars().size()), 0.5 * area / (module * module));
    // The first rectangle starts at the symbol's first bar, moved to (100, 200).
    const Drawing::PathCommand& first = device->paths[0]->getCommandAt(0);
    EXPECT_FLOAT_EQ(first.x, 100 + symbol.getBars()[0].x);
    EXPECT_FLOAT_EQ(first.y, 200 + symbol.getBars()[0].y);
    ASSERT_FALSE(device->fills.empty());
    EXPECT_EQ(device->fills.back().get(), options.brush.get());
    EXPECT_EQ(device->fills.back()->getFillMode(), Drawing::FillModeEvenOdd);
    // The caller's state is back.
    EXPECT_EQ(context->getState().fill.get(), before.get());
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
        SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
        SmartPtr<Drawing::RenderContext> context = contextOver(device);
        context->addTranslateTransform(10.3f, 20.7f);
        context->addScaleTransform(1.5f, 1.5f);
        DrawOptions options;
        options.pixelGrid = resolution;
        symbol.draw(context, 3.1f, 4.2f, options);
        ASSERT_EQ(device->paths.size(), 1u);
        const Drawing::Matrix m = context->getTransform();
        const SmartPtr<Drawing::Path>& path = device->paths[0];
        for (unsigned i = 0; i < path->getCommandCount(); ++i) {
            const Drawing::PathCommand& c = path->getCommandAt(i);
            if (c.type == Drawing::PathCommandClosePath) {
                continue;
            }
            const double px = (c.x * m.getScaleX() + m.getTranslateX()) * resolution / 72;
            const double py = (c.y * m.getScaleY() + m.getTranslateY()) * resolution / 72;
            ASSERT_NEAR(px, std::round(px), 1e-2) << i;
            ASSERT_NEAR(py, std::round(py), 1e-2) << i;
        }
    }
    // Under a rotation the grid cannot apply; the edges stay exact.
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    SmartPtr<Drawing::RenderContext> context = contextOver(device);
    context->addRotateTransform(30);
    DrawOptions options;
    options.pixelGrid = 300;
    symbol.draw(context, 0, 0, options);
    EXPECT_TRUE(*device->paths[0] == *symbol.toPath(0, 0));
}

TEST(Symbol, BarWidthReductionNarrowsEveryBarByTheAmount) {
    EncodeOptions encode;
    encode.moduleWidth = 1;
    const Symbol symbol = Encoder::encode(SymbologyInterleaved2of5, "12345678", encode);
    SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
    DrawOptions options;
    options.mode = DrawModeRectangles;
    options.barWidthReduction = 0.25f;
    symbol.draw(contextOver(device), 0, 0, options);
    const std::string first = "drawRectangle(" + std::to_string(0);
    std::vector<std::string> rectangles;
    for (const std::string& line : device->drawingCalls()) {
        if (line.rfind("drawRectangle(", 0) == 0) {
            rectangles.push_back(line);
        }
    }
    ASSERT_EQ(rectangles.size(), symbol.getBars().size());
    // Compare through the path form: each run's edges move in by half the reduction.
    SmartPtr<RecordingOutputContext> pathDevice(new RecordingOutputContext());
    options.mode = DrawModePath;
    symbol.draw(contextOver(pathDevice), 0, 0, options);
    const SmartPtr<Drawing::Path>& path = pathDevice->paths[0];
    for (std::size_t i = 0; i < symbol.getBars().size(); ++i) {
        const SymbolBar& bar = symbol.getBars()[i];
        const Drawing::PathCommand& topLeft = path->getCommandAt(static_cast<unsigned>(5 * i));
        const Drawing::PathCommand& topRight = path->getCommandAt(static_cast<unsigned>(5 * i + 1));
        EXPECT_FLOAT_EQ(topLeft.x, bar.x + 0.125f);
        EXPECT_FLOAT_EQ(topRight.x - topLeft.x, bar.width - 0.25f);
    }
    for (const float bad : {1.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        options.barWidthReduction = bad;
        EXPECT_THROW(symbol.draw(contextOver(device), 0, 0, options), Core::Exception) << bad;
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
