// The PDF device writes each content stream's state once and then only its changes. Pages drawn
// so must look exactly like pages on which every call starts from nothing (each call on a form
// of its own), and the operators that repeat the state must be gone from the stream.
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/ImageFilter.h"

#include "LetterForm.h"
#include "PdfTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;

// Forwards to the PDF device, but draws every call on a fresh page-sized fragment that starts
// from nothing and is placed alone: the device's output as if it kept no state between calls.
class IsolatingOutputContext : public Drawing::IOutputContext {
public:
    explicit IsolatingOutputContext(const SmartPtr<PdfOutputContext>& newDevice)
        : device(newDevice) {}

    int getOutputType() override { return device->getOutputType(); }
    void startDocument() override { device->startDocument(); }
    void endDocument() override { device->endDocument(); }
    void startPage(const Drawing::SizeF& size) override {
        page = size;
        device->startPage(size);
    }
    void endPage() override { device->endPage(); }
    void setStroke(SmartPtr<Drawing::Stroke> stroke) override { state.stroke = stroke; }
    void setFill(SmartPtr<Drawing::Brush> fill) override { state.fill = fill; }
    void setClip(const Core::Vector<SmartPtr<Drawing::Path>>& clip) override { state.clip = clip; }
    void setTransform(const Drawing::Matrix& transform) override { state.transform = transform; }
    void setFont(SmartPtr<Drawing::Font> font) override { state.font = font; }
    void drawLine(float x1, float y1, float x2, float y2) override {
        isolated([&](IOutputContext& f) { f.drawLine(x1, y1, x2, y2); });
    }
    void drawRectangle(float x, float y, float width, float height, float rx, float ry) override {
        isolated([&](IOutputContext& f) { f.drawRectangle(x, y, width, height, rx, ry); });
    }
    void drawEllipse(float x1, float y1, float x2, float y2) override {
        isolated([&](IOutputContext& f) { f.drawEllipse(x1, y1, x2, y2); });
    }
    void drawPath(SmartPtr<Drawing::Path> path) override {
        isolated([&](IOutputContext& f) { f.drawPath(path); });
    }
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override {
        isolated([&](IOutputContext& f) { f.drawText(text, length, x, y, extent, flag); });
    }
    void drawImage(SmartPtr<Drawing::Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override {
        isolated([&](IOutputContext& f) { f.drawImage(image, x, y, width, height, frame); });
    }
    void draw3DObject(
        SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) override {
        isolated([&](IOutputContext& f) { f.draw3DObject(object, x, y, width, height); });
    }
    void drawMediaObject(SmartPtr<Drawing::MediaObject> object,
                         float x,
                         float y,
                         float width,
                         float height) override {
        isolated([&](IOutputContext& f) { f.drawMediaObject(object, x, y, width, height); });
    }
    SmartPtr<IOutputContext> createDocumentFragment(float width, float height) override {
        return device->createDocumentFragment(width, height);
    }
    void drawDocumentFragment(SmartPtr<IOutputContext> fragment) override {
        isolated([&](IOutputContext& f) { f.drawDocumentFragment(fragment); });
    }
    bool isFragmentOf(SmartPtr<IOutputContext> other) override {
        return device->isFragmentOf(other);
    }
    Core::String getHashKey() override { return device->getHashKey(); }
    void beginMarkedContent(const Core::String& tag) override { device->beginMarkedContent(tag); }
    void endMarkedContent() override { device->endMarkedContent(); }
    void setProperty(const Drawing::DrawingProperty& property) override {
        device->setProperty(property);
    }
    void addMetadata(SmartPtr<Drawing::Metadata> metadata) override {
        device->addMetadata(metadata);
    }

private:
    void isolated(const std::function<void(IOutputContext&)>& draw) {
        SmartPtr<IOutputContext> fragment = device->createDocumentFragment(page.width, page.height);
        fragment->setTransform(state.transform);
        fragment->setFont(state.font);
        fragment->setFill(state.fill);
        fragment->setStroke(state.stroke);
        fragment->setClip(state.clip);
        draw(*fragment);
        device->setTransform(Drawing::Matrix());
        device->setFont(SmartPtr<Drawing::Font>());
        device->setFill(SmartPtr<Drawing::Brush>());
        device->setStroke(SmartPtr<Drawing::Stroke>());
        device->setClip(Core::Vector<SmartPtr<Drawing::Path>>());
        device->drawDocumentFragment(fragment);
    }

    SmartPtr<PdfOutputContext> device;
    Drawing::GraphicsState state;
    Drawing::SizeF page;
};

void text(Drawing::RenderContext& context, const char* line, float x, float y, bool flag) {
    const Core::String run(line);
    context.drawText(run, run.length(), x, y, 0, flag);
}

SmartPtr<Drawing::Stroke> stroke(Drawing::Color* color, float width, float dash) {
    SmartPtr<Drawing::Stroke> s(new Drawing::Stroke(SmartPtr<Drawing::Color>(color), width));
    if (dash > 0) {
        Core::Vector<float> dashes;
        dashes.push_back(dash);
        dashes.push_back(2);
        s->setDashArray(dashes);
    }
    return s;
}

// State that changes, returns and changes inside groups: opacity and overprint dictionaries,
// colours of each kind, dashes, clips and transforms opened and closed, a gradient whose mask
// must end with its shape, a pattern, an image, and a form placed while the page has another
// colour, opacity and dash current than the form starts with.
void drawStateChanges(const SmartPtr<Drawing::RenderContext>& renderContext) {
    using namespace Drawing;
    RenderContext& c = *renderContext;
    c.setFont(SmartPtr<Font>(new Font("DejaVu Sans", 11)));
    c.setFill(DeviceTests::solid(new RGBColor(200, 0, 0)));
    c.drawRectangle(10, 10, 30, 20, 0, 0);
    c.drawRectangle(50, 10, 30, 20, 0, 0);
    c.setFill(DeviceTests::solid(new RGBColor(0, 0, 255), 0.5f));
    c.drawRectangle(20, 20, 30, 20, 0, 0);
    c.setFill(DeviceTests::solid(new CMYKColor(0, 1, 0, 0)));
    c.drawRectangle(40, 25, 30, 20, 0, 0);
    SmartPtr<Brush> overprint = DeviceTests::solid(new CMYKColor(1, 0, 0, 0));
    overprint->setOverprint(true);
    c.setFill(overprint);
    c.drawRectangle(60, 30, 30, 20, 0, 0);
    c.setFill(DeviceTests::solid(new GrayScaleColor(90)));
    c.setStroke(stroke(new RGBColor(0, 120, 0), 3, 4));
    text(c, "Outlined", 100, 25, true);
    c.drawEllipse(180, 10, 230, 40);
    c.setStroke(stroke(new RGBColor(0, 120, 0), 3, 0));
    c.drawLine(10, 60, 230, 60);
    c.setStroke(SmartPtr<Stroke>());
    text(c, "Filled", 100, 45, false);
    {
        RenderContextScope scope(renderContext);
        c.addTranslateTransform(30, 80);
        c.addRotateTransform(15);
        c.setFill(DeviceTests::solid(new RGBColor(0, 150, 150)));
        c.drawRectangle(0, 0, 40, 15, 0, 0);
        text(c, "Turned", 0, 30, false);
        c.setClip(PathCommand::ellipse(20, 20, 30, 12));
        c.drawRectangle(0, 10, 60, 20, 0, 0);
        c.addScaleTransform(0.5f, 0.5f);
        c.drawRectangle(0, 60, 40, 15, 0, 0);
    }
    c.drawRectangle(120, 80, 30, 20, 0, 0);
    SmartPtr<LinearGradientBrush> fade(new LinearGradientBrush(
        0, 0, 1, 0, GradientUnitsObjectBoundingBox, GradientSpreadMethodPad));
    fade->addStop(0, SmartPtr<Color>(new RGBColor(0, 0, 255)), 1);
    fade->addStop(1, SmartPtr<Color>(new RGBColor(0, 0, 255)), 0.1f);
    c.setFill(SmartPtr<Brush>(fade.get()));
    c.setStroke(stroke(new RGBColor(0, 0, 0), 1, 0));
    c.drawRectangle(160, 80, 70, 20, 0, 0);
    c.setFill(DeviceTests::solid(new RGBColor(0, 0, 255)));
    c.drawRectangle(160, 105, 70, 20, 0, 0);
    c.setStroke(SmartPtr<Stroke>());
    SmartPtr<IOutputContext> cell = c.createDocumentFragment(10, 10);
    cell->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
    cell->drawRectangle(0, 0, 5, 5, 0, 0);
    c.setFill(SmartPtr<Brush>(new PatternBrush(cell.get(), 10, 10)));
    c.drawEllipse(10, 130, 60, 180);
    c.drawImage(DeviceTests::makeQuadImage(), 70, 130, 40, 40, 0);
    SmartPtr<IOutputContext> form = c.createDocumentFragment(240, 200);
    form->setFill(DeviceTests::solid(new RGBColor(0, 0, 0)));
    form->drawRectangle(120, 130, 20, 20, 0, 0);
    form->setFill(SmartPtr<Brush>());
    form->setStroke(stroke(new RGBColor(0, 0, 0), 2, 0));
    form->drawLine(120, 160, 230, 160);
    c.setFill(DeviceTests::solid(new RGBColor(255, 0, 0), 0.4f));
    c.setStroke(stroke(new RGBColor(255, 0, 255), 3, 2));
    c.drawRectangle(150, 130, 30, 20, 0, 0);
    c.drawDocumentFragment(form);
    c.addTranslateTransform(0, 30);
    c.drawDocumentFragment(form);
}

// The demo's letter with the mailing's 25 x 25 block of 3-point squares below the text.
void drawMailingLetter(const SmartPtr<Drawing::RenderContext>& context, int index) {
    Demo::LetterForm form;
    form.drawStatic(context);
    form.drawDynamic(context, index);
    context->setStroke(SmartPtr<Drawing::Stroke>());
    context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
    uint32_t bits = 2166136261u + static_cast<uint32_t>(index);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            bits = bits * 1664525u + 1013904223u;
            if ((bits >> 16) & 1) {
                context->drawRectangle(50.0f + 3 * x, 600.0f + 3 * y, 3, 3, 0, 0);
            }
        }
    }
}

using Scene = std::function<void(const SmartPtr<Drawing::RenderContext>&)>;

void renderPage(const SmartPtr<Drawing::IOutputContext>& device,
                Drawing::SizeF size,
                const Scene& scene) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->startDocument();
    context->startPage(size);
    scene(context);
    context->endPage();
    context->endDocument();
}

TEST(PdfContentState, PagesLookAsIfEveryCallStartedAfresh) {
    struct Case {
        const char* name;
        Drawing::SizeF size;
        Scene scene;
    };
    const Case kCases[] = {
        {"state-changes", Drawing::SizeF(240, 200), drawStateChanges},
        {"mailing", Demo::LetterForm::getPageSize(),
         [](const SmartPtr<Drawing::RenderContext>& c) { drawMailingLetter(c, 7); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("pdf-lean-") + c.name);
        const std::string lean = folder + "/lean.pdf";
        const std::string isolated = folder + "/isolated.pdf";
        renderPage(SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(lean)), c.size, c.scene);
        renderPage(SmartPtr<Drawing::IOutputContext>(
                       new IsolatingOutputContext(new PdfOutputContext(isolated))),
                   c.size, c.scene);
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(lean, ok);
        EXPECT_TRUE(ok) << report;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(lean, status), "");
        DeviceTests::Raster a;
        DeviceTests::Raster b;
        ASSERT_TRUE(DeviceTests::renderPage(lean, 1, 150, a));
        ASSERT_TRUE(DeviceTests::renderPage(isolated, 1, 150, b));
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) {
            differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// The decoded content stream of the document's first page.
std::string firstPageContent(const std::string& path) {
    const std::string readable = DeviceTests::readableForm(path);
    const std::size_t page = readable.find("%% Contents for page 1");
    const std::size_t start = readable.find("stream\n", page);
    const std::size_t end = readable.find("endstream", start);
    if (page == std::string::npos || start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no page content in " << path;
        return std::string();
    }
    return readable.substr(start + 7, end - start - 7);
}

TEST(PdfContentState, RepeatedStateIsWrittenOnce) {
    using namespace Drawing;
    struct Count {
        const char* operators;
        int expected;
    };
    struct Case {
        const char* name;
        Scene scene;
        std::vector<Count> counts;
    };
    const auto red = [] { return DeviceTests::solid(new RGBColor(255, 0, 0)); };
    const Case kCases[] = {
        {"squares of one colour",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             for (int i = 0; i < 50; ++i) {
                 c->drawRectangle(3.0f * i, 10, 3, 3, 0, 0);
             }
         },
         {{" rg\n", 1}, {"q\n", 0}, {" re\nf\n", 50}}},
        {"a run under one translation",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->addTranslateTransform(10, 10);
             for (int i = 0; i < 5; ++i) {
                 c->drawRectangle(10.0f * i, 0, 5, 5, 0, 0);
             }
         },
         {{" cm\n", 2}, {"q\n", 1}, {"Q\n", 1}}},
        {"a run under one clip",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setClip(PathCommand::rectangle(0, 0, 50, 50, 0, 0));
             for (int i = 0; i < 5; ++i) {
                 c->drawRectangle(10.0f * i, 0, 5, 5, 0, 0);
             }
         },
         {{"W n\n", 1}, {"q\n", 1}}},
        // What a group set is undone by its Q, so it is set again after it.
        {"a colour set inside a group",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->addTranslateTransform(10, 10);
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             c->setTransform(Matrix());
             c->drawRectangle(0, 0, 5, 5, 0, 0);
         },
         {{" rg\n", 2}, {"Q\n", 1}}},
        {"runs of one font",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 10)));
             for (int i = 0; i < 3; ++i) {
                 text(*c, "Line", 10, 20.0f + 12 * i, false);
             }
         },
         {{" Tf\n", 1}, {" Tr\n", 1}, {"BT\n", 3}, {" rg\n", 1}}},
        {"opacity back to one",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(DeviceTests::solid(new RGBColor(255, 0, 0), 0.5f));
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             c->setFill(red());
             c->drawRectangle(10, 0, 5, 5, 0, 0);
             c->drawRectangle(20, 0, 5, 5, 0, 0);
         },
         {{" gs\n", 2}, {" rg\n", 1}}},
        {"lines of one stroke",
         [&](const SmartPtr<RenderContext>& c) {
             c->setStroke(stroke(new RGBColor(0, 0, 0), 2, 3));
             for (int i = 0; i < 5; ++i) {
                 c->drawLine(0, 10.0f * i, 100, 10.0f * i);
             }
         },
         {{" RG\n", 1}, {" w ", 1}, {" d\n", 1}, {"S\n", 5}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = DeviceTests::freshFolder("pdf-once") + "/page.pdf";
        renderPage(SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(path)),
                   Drawing::SizeF(200, 100), c.scene);
        const std::string content = firstPageContent(path);
        for (const Count& count : c.counts) {
            EXPECT_EQ(DeviceTests::countOf(content, count.operators), count.expected)
                << count.operators << " in\n"
                << content;
        }
    }
}

}  // namespace
