// Eight threads draw pages with one shared set of the objects callers naturally share: a font, a
// path, an image, brushes, a stroke and the colour spaces. Each thread has its own render
// context and device; under ThreadSanitizer any write to a shared object is a reported race
// (issue 19: the font's lazily filled key was one).
#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/TraceOutputContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Core::SmartPtr;
using namespace Drawing;

struct SharedSet {
    SmartPtr<Font> font = new Font("Arial", true, false, 12);
    SmartPtr<Path> path = new Path();
    SmartPtr<Image> image = RenderTest::rawImage(4, 3);
    SmartPtr<Brush> solid = new SolidColorBrush(new RGBColor(10, 20, 30));
    SmartPtr<Brush> gradient;
    SmartPtr<Stroke> stroke = new Stroke(new SolidColorBrush(new CMYKColor(0.1f, 0.2f, 0, 0)), 2);

    SharedSet() {
        path->add(PathCommand::moveTo(0, 0));
        path->add(PathCommand::curveTo(10, 0, 20, 10, 20, 20));
        path->add(PathCommand::lineTo(0, 20));
        path->add(PathCommand::closePath());
        SmartPtr<LinearGradientBrush> linear = new LinearGradientBrush(
            0, 0, 100, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad);
        linear->addStop(0, new RGBColor(255, 0, 0), 1);
        linear->addStop(1, new GrayScaleColor(128), 1);
        gradient = linear;
    }
};

// One page in variable-data mode: the static content is recorded and digested (font keys, path
// commands, brush keys), then the dynamic content is drawn straight through.
std::string drawPages(const SharedSet& shared, int pages) {
    std::ostringstream trace;
    SmartPtr<RenderContext> context =
        new RenderContext(new TraceOutputContext(trace), ImageFilter());
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(SizeF(200, 200));
        {
            VDPContextScope scope(context, VDPSwitchStatic);
            context->setFont(shared.font);
            context->setFill(shared.gradient);
            context->setStroke(shared.stroke);
            context->addClip(shared.path);
            context->drawPath(shared.path);
            context->drawText("static", -1, 10, 10, 0, false);
            context->drawImage(shared.image, 0, 0, 40, 30, 0);
        }
        {
            VDPContextScope scope(context, VDPSwitchDynamic);
            context->setFill(shared.solid);
            context->drawText("page " + std::to_string(page), -1, 10, 30, 0, false);
            context->drawEllipse(5, 5, 50, 40);
        }
        context->endPage();
    }
    context->endDocument();
    // Every thread also converts the shared image itself; the source is only read.
    ImageFilter filter(ImageFilter::ConvertToCMYK);
    filter.resolution = 144;
    filter.convertImage(shared.image);
    return trace.str();
}

TEST(RenderContextConcurrency, EightThreadsDrawWithSharedObjects) {
    const SharedSet shared;
    const std::string expected = drawPages(shared, 3);
    std::vector<std::string> traces(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        threads.emplace_back([&shared, &traces, i] { traces[i] = drawPages(shared, 3); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& trace : traces) {
        EXPECT_EQ(trace, expected);
    }
}

// A font whose key is read by many threads at once must already hold it.
TEST(RenderContextConcurrency, FreshFontKeyIsReadyBeforeFirstUse) {
    for (int round = 0; round < 20; ++round) {
        const SmartPtr<Font> font = new Font("Times", false, true, 10);
        std::vector<std::thread> threads;
        std::vector<std::string> keys(8);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            threads.emplace_back([&font, &keys, i] { keys[i] = font->getHashKey().toUTF8(); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const std::string& key : keys) {
            EXPECT_EQ(key, "-ITIMES");
        }
    }
}

}  // namespace
