// The render context: one page of about 200 static drawing calls into a device that does
// nothing, drawn directly and in variable-data mode (recorded, digested, and placed again from
// the static-layer cache on every page after the first).
#include "core/Log.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

using Core::SmartPtr;
using namespace Drawing;

// A device that accepts every call and keeps nothing; its fragments are devices of the same
// kind, so placing a cached static layer costs one call.
class NullOutputContext : public IOutputContext {
public:
    int getOutputType() override { return 1; }
    void startDocument() override {}
    void endDocument() override {}
    void startPage(const SizeF&) override {}
    void endPage() override {}
    void setStroke(SmartPtr<Stroke>) override {}
    void setFill(SmartPtr<Brush>) override {}
    void setClip(const Core::Vector<SmartPtr<Path>>&) override {}
    void setTransform(const Matrix&) override {}
    void drawLine(float, float, float, float) override {}
    void drawRectangle(float, float, float, float, float, float) override {}
    void drawEllipse(float, float, float, float) override {}
    void drawPath(SmartPtr<Path>) override {}
    void setFont(SmartPtr<Font>) override {}
    void drawText(const Core::String&, int, float, float, float, bool) override {}
    void drawImage(SmartPtr<Image>, float, float, float, float, int) override {}
    void draw3DObject(SmartPtr<Object3D>, float, float, float, float) override {}
    void drawMediaObject(SmartPtr<MediaObject>, float, float, float, float) override {}
    SmartPtr<IOutputContext> createDocumentFragment(float, float) override {
        return new NullOutputContext();
    }
    void drawDocumentFragment(SmartPtr<IOutputContext>) override {}
    bool isFragmentOf(SmartPtr<IOutputContext>) override { return true; }
    Core::String getHashKey() override { return "null"; }
    void beginMarkedContent(const Core::String&) override {}
    void endMarkedContent() override {}
    void setProperty(const DrawingProperty&) override {}
    void addMetadata(SmartPtr<Metadata>) override {}
};

// What a form letter's static layer holds: rules, boxes, a logo path and lines of text under a
// few state changes, 200 drawing calls in all.
struct PageContent {
    SmartPtr<Brush> ink = new SolidColorBrush(new CMYKColor(0, 0, 0, 1));
    SmartPtr<Brush> tint = new SolidColorBrush(new RGBColor(230, 235, 245));
    SmartPtr<Stroke> rule = new Stroke(SmartPtr<Color>(new RGBColor(40, 40, 40)), 0.5f);
    SmartPtr<Font> body = new Font("Body Serif", 10);
    SmartPtr<Font> heading = new Font("Heading Sans", 14);
    SmartPtr<Path> logo = [] {
        SmartPtr<Path> path = new Path();
        path->add(PathCommand::moveTo(0, 0));
        for (int i = 0; i < 8; ++i) {
            path->add(PathCommand::curveTo(i * 4.0f, 10, i * 4.0f + 2, 12, i * 4.0f + 4, 0));
        }
        path->add(PathCommand::closePath());
        return path;
    }();
    Core::String line = "Thank you for your order; the items below leave our warehouse today.";

    static constexpr int kCalls = 200;

    void draw(RenderContext& context) const {
        context.setTransform(Matrix(1, 0, 0, 1, 36, 36));
        context.setFill(tint);
        context.setStroke(rule);
        for (int i = 0; i < 20; ++i) {
            context.drawRectangle(0, i * 30.0f, 520, 24, 0, 0);
            context.drawLine(0, i * 30.0f + 26, 520, i * 30.0f + 26);
        }
        context.setFill(ink);
        context.setFont(heading);
        for (int i = 0; i < 10; ++i) {
            context.drawPath(logo);
            context.drawText("Order confirmation", 18, 40, i * 60.0f, 200, false);
        }
        context.setFont(body);
        for (int i = 0; i < 120; ++i) {
            context.drawText(line, line.length(), 10, i * 6.0f, 500, false);
        }
        for (int i = 0; i < 20; ++i) {
            context.drawEllipse(i * 20.0f, 700, i * 20.0f + 10, 710);
        }
    }
};

void registerPages() {
    const Bench::Work work{0, 0};
    const char* group = "page/200-static-calls";
    benchmark::RegisterBenchmark("page/200-static-calls/direct", [=](benchmark::State& state) {
        const PageContent content;
        SmartPtr<RenderContext> context = new RenderContext(new NullOutputContext(), ImageFilter());
        context->startDocument();
        Bench::measure(state, group, "direct", work, [&] {
            context->startPage(SizeF(595, 842));
            content.draw(*context);
            context->endPage();
        });
        context->endDocument();
        state.counters["calls/s"] = benchmark::Counter(
            static_cast<double>(PageContent::kCalls) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
    });
    benchmark::RegisterBenchmark("page/200-static-calls/fast", [=](benchmark::State& state) {
        const PageContent content;
        SmartPtr<RenderContext> context = new RenderContext(new NullOutputContext(), ImageFilter());
        // Each reused layer logs a line; the sink drops it, so the terminal is not the limit.
        const Core::Log::Sink previous =
            Core::Log::setSink([](Core::Log::Level, const Core::String&) {});
        context->enableVDP(0);
        context->startDocument();
        Bench::measure(state, group, "fast", work, [&] {
            context->startPage(SizeF(595, 842));
            {
                VDPContextScope staticContent(context, VDPSwitchStatic);
                content.draw(*context);
            }
            context->endPage();
        });
        context->endDocument();
        Core::Log::setSink(previous);
        state.counters["calls/s"] = benchmark::Counter(
            static_cast<double>(PageContent::kCalls) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
    });
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerPages)
