// RenderContext in variable-data mode: static layers built once and reused by digest, the
// placement orders of the flags, the branch each drawing call takes, the page procedures and
// their failures, and a long run over one form.
#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::IOutputContext;
using Drawing::RenderContext;
using Drawing::SizeF;
using Drawing::VDPContextScope;
using RenderTest::concat;
using RenderTest::defaultPush;

using Lines = std::vector<std::string>;
using Content = std::function<void(RenderContext&)>;

// Shows what a test needs of the context's variable-data fields.
class VDPProbe : public RenderContext {
public:
    // The device and filter go straight to RenderContext; the filter argument defaults to an empty
    // ImageFilter so that most tests need name only the device.
    explicit VDPProbe(const SmartPtr<IOutputContext>& device,
                      Drawing::ImageFilter filter = Drawing::ImageFilter())
        : RenderContext(device, filter) {}
    // Reads the entry count from the public counters, so the tests see the same number that the
    // cache limits work on.
    std::size_t cachedLayers() const { return getStaticLayerCounters().entries; }
    // Must be called between startPage() and endPage(), while the page's instructions are still
    // recorded. at() throws for an index nothing was recorded under. The returned pointer is a
    // second holder of the instruction, which InstructionHeldElsewhereIsNotRefilledByLaterPages
    // relies on.
    SmartPtr<Drawing::OutputContextInstruction> recordedStatic(std::size_t index) const {
        return staticInstructions.at(index);
    }
    // Writes the base class field directly. The tests set 0.5 to show that recorded content gets
    // no shade even when a scale is in force.
    void setOpacityScale(float scale) { opacityScale = scale; }
};

// A device that has no fragments to give.
class NoFragmentDevice : public RecordingOutputContext {
public:
    // The override never reaches the recording base class, so a request for a fragment leaves no
    // createDocumentFragment line in the device's calls.
    SmartPtr<IOutputContext> createDocumentFragment(float, float) override { return nullptr; }
};

// A render context with variable-data mode switched on for its first page, over a recording
// device whose construction calls are forgotten.
struct VDPRig {
    // A null newDevice means a plain RecordingOutputContext. A test passes its own device to get
    // other fragments, or none.
    explicit VDPRig(int flags = 0, SmartPtr<RecordingOutputContext> newDevice = nullptr)
        : device(newDevice.isNull() ? new RecordingOutputContext() : newDevice),
          context(new VDPProbe(device)) {
        // The mode takes effect at the next startPage(), so enabling it here, before any page,
        // makes the first page a variable-data page.
        context->enableVDP(flags);
        // Without this the expected call lists would have to begin with whatever the context sent
        // while it was built and enabled.
        device->clear();
    }

    // One page: static content in the mode the page starts in, then dynamic content inside a
    // dynamic switch.
    void page(const Content& staticContent, const Content& dynamicContent = nullptr) {
        // Each page is 100 by 50, which is why the fragment lines in the tests read
        // createDocumentFragment(100, 50).
        context->startPage(SizeF(100, 50));
        if (staticContent) {
            staticContent(*context);
        }
        if (dynamicContent) {
            // The scope object must be named so that it lives to the end of the block. It ends
            // before endPage(), so the page is closed in the mode it started in.
            const VDPContextScope dynamic(context, Drawing::VDPSwitchDynamic);
            dynamicContent(*context);
        }
        // The static layer is looked up or built and placed in here, so expectations about layers
        // hold only after this call.
        context->endPage();
    }

    // The index counts from 0 in order of creation while the names in the call lists count from 1:
    // fragment(0) is "fragment1". at() throws when the fragment was never made.
    SmartPtr<RecordingOutputContext> fragment(std::size_t index) const {
        return device->fragments().at(index);
    }

    // Members are initialised in the order they are declared, and the context is built from the
    // device, so device has to stay above context.
    SmartPtr<RecordingOutputContext> device;
    SmartPtr<VDPProbe> context;
};

// Builds the expected log line from the same string resource, so the tests do not depend on its
// wording. The page is the one the layer was built on, not the one reusing it.
std::string reuseLine(int page) {
    return (Core::StringFormatStream(Core::String::loadString(1004)) << page).getString().toUTF8();
}

// Compares whole lines, so "drawDocumentFragment(fragment1)" does not also count
// "drawDocumentFragment(fragment10)".
std::size_t countOf(const Lines& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Makes a new brush and a new colour on each call. Two calls with equal numbers therefore test
// comparison by value and not by pointer.
SmartPtr<Drawing::Brush> rgbFill(int r, int g, int b) {
    return new Drawing::SolidColorBrush(new Drawing::RGBColor(r, g, b));
}

// The gradient's geometry is fixed and its single stop carries the colour, so two of these brushes
// can differ in nothing but the stop.
SmartPtr<Drawing::Brush> gradientFill(int r, int g, int b) {
    SmartPtr<Drawing::LinearGradientBrush> brush = new Drawing::LinearGradientBrush(
        0, 0, 10, 0, Drawing::GradientUnitsUserSpaceOnUse, Drawing::GradientSpreadMethodPad);
    brush->addStop(0, new Drawing::RGBColor(r, g, b), 1);
    return brush;
}

// Each call makes its own cell device, so two patterns of the same size still have different
// cells.
SmartPtr<Drawing::Brush> patternFill(float size) {
    const SmartPtr<RecordingOutputContext> cell = new RecordingOutputContext();
    return new Drawing::PatternBrush(cell.get(), size, size);
}

// The number x is all that tells one such page from another: line(1) records drawLine(1, 0, 1,
// 10). Tests use it as a cheap name for a static layer. It is captured by value because the
// function is run later, inside page().
Content line(float x) {
    return [x](RenderContext& c) { c.drawLine(x, 0, x, 10); };
}

// Reuse of static layers
// ======================

TEST(RenderContextVDP, SameStaticContentBuildsOneFragmentAndLogsReuseWithItsPage) {
    LogCapture log;
    VDPRig rig;
    // The dynamic lines differ between the two pages, which shows that dynamic content plays no
    // part in choosing the static layer.
    rig.page(line(1), [](RenderContext& c) { c.drawLine(7, 7, 7, 7); });
    rig.page(line(1), [](RenderContext& c) { c.drawLine(8, 8, 8, 8); });
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_EQ(rig.fragment(0)->drawingCalls(), (Lines{"drawLine(1, 0, 1, 10)"}));
    // One fragment but two placements: the second page places the fragment the first page built.
    EXPECT_EQ(countOf(rig.device->drawingCalls(), "drawDocumentFragment(fragment1)"), 2u);
    EXPECT_EQ(log.infos(), (Lines{reuseLine(1)}));

    // Layers of different pages stay apart and each keeps the page it was built on.
    rig.page(line(2));
    rig.page(line(1));
    rig.page(line(2));
    EXPECT_EQ(rig.device->fragments().size(), 2u);
    EXPECT_EQ(rig.context->cachedLayers(), 2u);
    // Traced by page: 1 builds x=1, 2 reuses it, 3 builds x=2, 4 reuses the layer of page 1 and 5
    // reuses the layer of page 3. The log therefore names pages 1, 1 and 3.
    EXPECT_EQ(log.infos(), (Lines{reuseLine(1), reuseLine(1), reuseLine(3)}));
}

TEST(RenderContextVDP, PagesWithoutStaticContentShareOneEmptyFragment) {
    LogCapture log;
    VDPRig rig;
    rig.page(nullptr, line(5));
    rig.page(nullptr);
    rig.page(nullptr, line(6));
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    // calls() also lists state calls, so an empty layer receives not even the default state.
    EXPECT_TRUE(rig.fragment(0)->calls().empty());
    EXPECT_EQ(countOf(rig.device->drawingCalls(), "drawDocumentFragment(fragment1)"), 3u);
    // The first page builds the empty layer and logs nothing; the two after it each log a reuse of
    // page 1.
    EXPECT_EQ(log.infos(), (Lines{reuseLine(1), reuseLine(1)}));
}

// Two pages whose static content differs only as named are told apart, or not, by the digest.
TEST(RenderContextVDP, StaticLayerIsChosenByTheContentDigest) {
    struct Case {
        const char* name;
        Content first;
        Content second;
        bool shared;
    };
    // Both pages make the same drawLine call, so only the transform in the recorded state can tell
    // them apart.
    const auto translatedLine = [](float tx) {
        return [tx](RenderContext& c) {
            c.addTranslateTransform(tx, 0);
            c.drawLine(0, 0, 1, 1);
        };
    };
    const auto filledRectangle = [](SmartPtr<Drawing::Brush> fill) {
        return [fill](RenderContext& c) {
            c.setFill(fill);
            c.drawRectangle(0, 0, 10, 10, 0, 0);
        };
    };
    // The string is "Name" in every case and the length is passed apart from it. With 4 against 2
    // a digest over the string alone would see no difference.
    const auto text = [](float size, int length) {
        return [size, length](RenderContext& c) {
            c.setFont(new Drawing::Font("Arial", size));
            c.drawText("Name", length, 1, 2, 3, false);
        };
    };
    // Made once and used by both pages of the last case, in contrast to the cases that call
    // patternFill() for each page.
    const SmartPtr<Drawing::Brush> samePattern = patternFill(10);
    const Case kCases[] = {
        {"translation", translatedLine(10), translatedLine(20), false},
        {"fill colour", filledRectangle(rgbFill(255, 0, 0)), filledRectangle(rgbFill(0, 0, 255)),
         false},
        {"font size", text(10, 4), text(12, 4), false},
        // Devices draw the first `length` characters, and a gradient shows its stops: a page
        // that shares the layer would show the other page's text or colours.
        {"text length", text(10, 4), text(10, 2), false},
        {"gradient colours", filledRectangle(gradientFill(255, 0, 0)),
         filledRectangle(gradientFill(0, 0, 255)), false},
        {"same content, new objects", filledRectangle(gradientFill(255, 0, 0)),
         filledRectangle(gradientFill(255, 0, 0)), true},
        // A pattern's cell lives in the device and cannot be compared: a pattern made anew may
        // hold another cell, so only the same pattern (or a copy) shares the layer.
        {"pattern made anew", filledRectangle(patternFill(10)), filledRectangle(patternFill(10)),
         false},
        {"pattern cell size", filledRectangle(patternFill(10)), filledRectangle(patternFill(12)),
         false},
        {"the same pattern", filledRectangle(samePattern), filledRectangle(samePattern), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case starts with an empty cache, so the fragment count speaks for
        // this pair of pages alone.
        VDPRig rig;
        rig.page(c.first);
        rig.page(c.second);
        EXPECT_EQ(rig.device->fragments().size(), c.shared ? 1u : 2u);
    }
}

// Brushes, strokes, colours and fonts change in place: a value changed between two calls
// under the same state objects is a different page, however the state's bytes are reused.
TEST(RenderContextVDP, ValuesChangedInPlaceBetweenCallsChangeTheDigest) {
    struct Case {
        const char* name;
        std::function<void(Drawing::SolidColorBrush&, Drawing::Stroke&, Drawing::Font&)> change;
    };
    // The changes either put a new object into the brush or stroke, or write into the object it
    // already holds. In the second kind every pointer stays the same, so only the values can show
    // the change.
    const Case kCases[] = {
        {"fill colour replaced",
         [](Drawing::SolidColorBrush& fill, Drawing::Stroke&, Drawing::Font&) {
             fill.setColor(new Drawing::RGBColor(0, 0, 255));
         }},
        {"fill colour assigned",
         [](Drawing::SolidColorBrush& fill, Drawing::Stroke&, Drawing::Font&) {
             // Assigns through the reference to the colour the brush already holds, so neither the
             // brush nor the colour gets a new address.
             static_cast<Drawing::RGBColor&>(*fill.getColor()) = Drawing::RGBColor(1, 2, 3);
         }},
        {"fill opacity", [](Drawing::SolidColorBrush& fill, Drawing::Stroke&,
                            Drawing::Font&) { fill.setOpacity(0.5f); }},
        {"stroke opacity", [](Drawing::SolidColorBrush&, Drawing::Stroke& stroke,
                              Drawing::Font&) { stroke.setOpacity(0.25f); }},
        {"stroke brush",
         [](Drawing::SolidColorBrush&, Drawing::Stroke& stroke, Drawing::Font&) {
             stroke.setBrush(new Drawing::SolidColorBrush(new Drawing::CMYKColor(0, 1, 0, 0)));
         }},
        {"font family of the same length",
         [](Drawing::SolidColorBrush&, Drawing::Stroke&, Drawing::Font& font) {
             // "Arimo" has five letters like "Arial", so neither the length nor the size of the
             // text can give the change away.
             font.setFontFamily("Arimo");
         }},
        {"font size", [](Drawing::SolidColorBrush&, Drawing::Stroke&,
                         Drawing::Font& font) { font.setFontSize(12); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Drawing::SolidColorBrush> fill = new Drawing::SolidColorBrush(
            new Drawing::RGBColor(255, 0, 0));
        SmartPtr<Drawing::Stroke> stroke =
            new Drawing::Stroke(SmartPtr<Drawing::Color>(new Drawing::GrayScaleColor(9)), 1);
        SmartPtr<Drawing::Font> font = new Drawing::Font("Arial", 10);
        const auto content = [&](bool changed) {
            // The flag is captured by value because it is a parameter of the outer lambda and is
            // gone once that returns. The objects are captured by reference, since the change has
            // to reach the very ones the state holds.
            return [&, changed](RenderContext& context) {
                context.setFill(fill);
                context.setStroke(stroke);
                context.setFont(font);
                context.drawText("Name", 4, 1, 2, 3, false);
                if (changed) {
                    // No setter of the context is called after the change, so the context is not
                    // told that its state now means something else.
                    c.change(*fill, *stroke, *font);
                }
                context.drawText("Name", 4, 1, 2, 3, false);
            };
        };
        VDPRig rig;
        rig.page(content(false));
        rig.page(content(true));
        // The first page draws old, old and the second draws old, new. They agree in their first
        // call, so the second call has to be digested with the changed value.
        EXPECT_EQ(rig.device->fragments().size(), 2u);
        // Changed between pages: the next page's first call is not taken for the last one's.
        rig.page(content(false));
        // The third page draws new, new, because the change is not undone. That matches neither
        // old, old nor old, new, hence a third fragment.
        EXPECT_EQ(rig.device->fragments().size(), 3u);
    }
}

// The objects a page draws with, kept from page to page as a layout engine keeps them.
struct Scene {
    // The member initialisers run for each Scene, so two scenes hold equal values in separate
    // objects.
    SmartPtr<Drawing::SolidColorBrush> fill =
        new Drawing::SolidColorBrush(new Drawing::RGBColor(200, 10, 10));
    SmartPtr<Drawing::SolidColorBrush> band =
        new Drawing::SolidColorBrush(new Drawing::CMYKColor(0.5f, 0.2f, 0, 0));
    // The lambda is called on the spot, which lets the stop be added while the member is
    // initialised.
    SmartPtr<Drawing::LinearGradientBrush> shade = [] {
        SmartPtr<Drawing::LinearGradientBrush> brush = new Drawing::LinearGradientBrush(
            0, 0, 10, 0, Drawing::GradientUnitsUserSpaceOnUse, Drawing::GradientSpreadMethodPad);
        brush->addStop(0, new Drawing::RGBColor(0, 0, 0), 1);
        return brush;
    }();
    SmartPtr<Drawing::Stroke> stroke =
        new Drawing::Stroke(SmartPtr<Drawing::Color>(new Drawing::GrayScaleColor(90)), 0.5f);
    SmartPtr<Drawing::Font> font = new Drawing::Font("Arial", 10);
    SmartPtr<Drawing::Path> mark = [] {
        SmartPtr<Drawing::Path> path = new Drawing::Path();
        path->add(Drawing::PathCommand::moveTo(0, 0));
        path->add(Drawing::PathCommand::curveTo(2, 4, 6, 4, 8, 0));
        path->add(Drawing::PathCommand::closePath());
        return path;
    }();
    SmartPtr<Drawing::Image> image = RenderTest::rawImage(2, 2);
    Core::String text = "Total due";
    // The nine characters of "Total due". It is a field apart from the text so that a case can
    // change either one alone.
    int length = 9;
    Drawing::Matrix transform = Drawing::Matrix(1, 0, 0, 1, 10, 20);
    // The distance the last text is moved down. From the transform (10, 20), 12 puts it at (10,
    // 32) and 13 at (10, 33), with all earlier calls unchanged.
    float nextLine = 12;
    // Null in a fresh scene, in which case draw() sets no clip and the page keeps its default one.
    SmartPtr<Drawing::Path> clip;

    // Sets the state before the calls that use it and covers each kind of brush, a stroke, text, a
    // path and an image. A value that draw() does not use could not make a case in the table below
    // fail or pass.
    void draw(RenderContext& c) const {
        c.setTransform(transform);
        if (!clip.isNull()) {
            c.setClip(clip);
        }
        c.setFill(band);
        c.setStroke(stroke);
        c.drawRectangle(0, 0, 80, 12, 0, 0);
        c.setFill(fill);
        c.setFont(font);
        c.drawText(text, length, 2, 10, 60, false);
        c.drawLine(0, 14, 80, 14);
        c.drawPath(mark);
        c.setFill(shade);
        c.drawEllipse(70, 2, 74, 6);
        c.drawImage(image, 60, 20, 10, 10, 0);
        // The same objects under another transform.
        c.addTranslateTransform(0, nextLine);
        c.drawText(text, length, 2, 10, 60, false);
    }
};

// What the device receives for the scene drawn with variable-data mode off: the calls a static
// layer of the same page must hold.
Lines drawnDirectly(const Scene& scene) {
    RenderTest::Rig direct;
    direct.context->startPage(SizeF(100, 50));
    // Drops the startPage line, and endPage() is not called, because a static layer holds neither.
    direct.device->clear();
    scene.draw(*direct.context);
    return direct.device->calls();
}

// Every value the output depends on, changed on the second page, keeps that page from the first
// page's layer, and the second page's layer draws what drawing directly draws.
TEST(RenderContextVDP, EveryChangeThatAltersTheOutputBuildsALayerAsDrawnDirectly) {
    using Change = std::function<void(Scene&)>;
    struct Case {
        const char* name;
        Change change;
    };
    // Many cases differ by as little as possible, such as blue 10 against 11 or grey 90 against
    // 91, so that a digest which rounds or skips a value is caught.
    const Case kCases[] = {
        {"fill colour assigned in place",
         [](Scene& s) {
             static_cast<Drawing::RGBColor&>(*s.fill->getColor()) = Drawing::RGBColor(10, 200, 10);
         }},
        {"fill colour replaced",
         [](Scene& s) { s.fill->setColor(new Drawing::RGBColor(200, 10, 11)); }},
        {"fill opacity", [](Scene& s) { s.fill->setOpacity(0.5f); }},
        {"CMYK within the same whole percent",
         [](Scene& s) {
             // 0.5 and 0.504 both come to 50 when cut to whole percent, so the digest has to take
             // in the exact component.
             static_cast<Drawing::CMYKColor&>(*s.band->getColor()) =
                 Drawing::CMYKColor(0.504f, 0.2f, 0, 0);
         }},
        {"overprint", [](Scene& s) { s.band->setOverprint(true); }},
        {"gradient stop added", [](Scene& s) { s.shade->addStop(1, new Drawing::RGBColor(), 1); }},
        {"gradient stop colour in place",
         [](Scene& s) {
             static_cast<Drawing::RGBColor&>(*s.shade->getStops()[0].getColor()) =
                 Drawing::RGBColor(0, 0, 1);
         }},
        {"gradient matrix",
         [](Scene& s) { s.shade->SetMatrix(Drawing::Matrix(1, 0, 0, 1, 0.5f, 0)); }},
        {"stroke colour",
         [](Scene& s) {
             s.stroke->setBrush(new Drawing::SolidColorBrush(new Drawing::GrayScaleColor(91)));
         }},
        {"stroke opacity", [](Scene& s) { s.stroke->setOpacity(0.25f); }},
        {"stroke width", [](Scene& s) { s.stroke->setThickness(2); }},
        {"stroke dashes",
         [](Scene& s) {
             s.stroke->setDashArray(Core::Vector<float>{2, 1});
         }},
        {"stroke join", [](Scene& s) { s.stroke->setLineJoin(Drawing::LineJoinRound); }},
        {"font size", [](Scene& s) { s.font->setFontSize(12); }},
        {"font family", [](Scene& s) { s.font->setFontFamily("Arimo"); }},
        {"font weight", [](Scene& s) { s.font->setFontWeight(Drawing::Font::FontWeightBold); }},
        {"transform", [](Scene& s) { s.transform = Drawing::Matrix(1, 0, 0, 1, 10.5f, 20); }},
        {"transform of the last call only", [](Scene& s) { s.nextLine = 13; }},
        {"clip", [](Scene& s) { s.clip = Drawing::PathCommand::rectangle(0, 0, 50, 50, 0, 0); }},
        {"image", [](Scene& s) { s.image = RenderTest::rawImage(3, 2); }},
        {"text", [](Scene& s) { s.text = "Total paid"; }},
        {"text length", [](Scene& s) { s.length = 5; }},
        {"path changed in place",
         [](Scene& s) { s.mark->add(Drawing::PathCommand::lineTo(3, 3)); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        VDPRig rig;
        rig.page([&scene](RenderContext& context) { scene.draw(context); });
        // Changes the objects that the first page drew with, after that page has ended. Its layer
        // must still count as a page with the old values, or the second page would be given it.
        c.change(scene);
        rig.page([&scene](RenderContext& context) { scene.draw(context); });
        ASSERT_EQ(rig.device->fragments().size(), 2u);
        // The expected calls are made after the change, so they show the scene's present values,
        // as the second page's layer must.
        EXPECT_EQ(rig.fragment(1)->calls(), drawnDirectly(scene));
    }

    // The same scene again, in new objects of the same values, is the same layer.
    VDPRig rig;
    // The Scene is a temporary that is gone before endPage() replays the page, so the recording
    // itself has to keep the drawn objects alive.
    rig.page([](RenderContext& context) { Scene().draw(context); });
    rig.page([](RenderContext& context) { Scene().draw(context); });
    EXPECT_EQ(rig.device->fragments().size(), 1u);
}

// A value changed after the page drew with it: the layer is replayed from the objects as they
// are at the end of the page, so the page cannot take the layer of a page that drew the value
// it had. It gets a layer of its own, which is not kept for later pages.
TEST(RenderContextVDP, ValueChangedAfterDrawingGivesThePageALayerOfItsOwn) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        std::function<void(Scene&)> undo;
    };
    const Case kCases[] = {
        {"fill colour",
         [](Scene& s) {
             static_cast<Drawing::RGBColor&>(*s.fill->getColor()) = Drawing::RGBColor(1, 2, 3);
         },
         [](Scene& s) {
             static_cast<Drawing::RGBColor&>(*s.fill->getColor()) = Drawing::RGBColor(200, 10, 10);
         }},
        {"stroke width", [](Scene& s) { s.stroke->setThickness(3); },
         [](Scene& s) { s.stroke->setThickness(0.5f); }},
        {"font size", [](Scene& s) { s.font->setFontSize(14); },
         [](Scene& s) { s.font->setFontSize(10); }},
        {"stroke brush taken away", [](Scene& s) { s.stroke->setBrush(nullptr); },
         [](Scene& s) {
             s.stroke->setBrush(new Drawing::SolidColorBrush(new Drawing::GrayScaleColor(90)));
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Scene scene;
        VDPRig rig;
        rig.page([&scene](RenderContext& context) { scene.draw(context); });
        // The change comes after the last drawing call but before page() calls endPage(), between
        // recording and replay.
        rig.page([&](RenderContext& context) {
            scene.draw(context);
            c.change(scene);
        });
        ASSERT_EQ(rig.device->fragments().size(), 2u);
        // Two fragments exist but one is cached: the second page's layer was placed and not kept.
        EXPECT_EQ(rig.context->cachedLayers(), 1u);
        // The layer shares the objects: all of it shows the value as it is now.
        EXPECT_EQ(rig.fragment(1)->calls(), drawnDirectly(scene));
        c.undo(scene);
        rig.page([&scene](RenderContext& context) { scene.draw(context); });
        // With the values back, the third page finds the first page's layer and builds nothing.
        EXPECT_EQ(rig.device->fragments().size(), 2u);
        // A single reuse, by the third page. A second line here would mean that the changed page
        // had been given the old layer.
        EXPECT_EQ(log.infos(), (Lines{reuseLine(1)}));
    }
}

// Page procedures
// ===============

TEST(RenderContextVDP, FlagsDecidePlacementOrderOfTheLayers) {
    struct Case {
        int flags;
        Lines device;
        Lines dynamicFragment;  // empty when there is none
    };
    // The flags combine two choices. With 2 the dynamic content lies under the static layer,
    // without it on top. With 4 the dynamic content is gathered in a fragment, without it the
    // calls go to the device: at the end of the page for 0, at once for 2. So 6 places the dynamic
    // fragment first and the static layer over it.
    const Case kCases[] = {
        {0,
         {"startPage(100, 50)", "createDocumentFragment(100, 50) -> fragment1",
          "drawDocumentFragment(fragment1)", "drawLine(9, 0, 9, 10)", "endPage()"},
         {}},
        {2,
         {"startPage(100, 50)", "drawLine(9, 0, 9, 10)",
          "createDocumentFragment(100, 50) -> fragment1", "drawDocumentFragment(fragment1)",
          "endPage()"},
         {}},
        {4,
         {"startPage(100, 50)", "createDocumentFragment(100, 50) -> fragment1",
          "createDocumentFragment(100, 50) -> fragment2", "drawDocumentFragment(fragment2)",
          "drawDocumentFragment(fragment1)", "endPage()"},
         {"drawLine(9, 0, 9, 10)"}},
        {6,
         {"startPage(100, 50)", "createDocumentFragment(100, 50) -> fragment1",
          "createDocumentFragment(100, 50) -> fragment2", "drawDocumentFragment(fragment1)",
          "drawDocumentFragment(fragment2)", "endPage()"},
         {"drawLine(9, 0, 9, 10)"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flags);
        VDPRig rig(c.flags);
        rig.page(line(1), line(9));
        EXPECT_EQ(rig.device->drawingCalls(), c.device);
        // The dynamic fragment is created at its first drawing call and the static layer at the
        // end of the page, so with flag 4 the static layer is the second fragment.
        const std::size_t staticIndex = c.dynamicFragment.empty() ? 0 : 1;
        ASSERT_EQ(rig.device->fragments().size(), staticIndex + 1);
        EXPECT_EQ(rig.fragment(staticIndex)->drawingCalls(), (Lines{"drawLine(1, 0, 1, 10)"}));
        if (!c.dynamicFragment.empty()) {
            EXPECT_EQ(rig.fragment(0)->drawingCalls(), c.dynamicFragment);
            // The dynamic fragment can still be fetched after endPage().
            EXPECT_EQ(rig.context->getCurrentDynamicFragment().get(), rig.fragment(0).get());
        } else {
            // Without flag 4 there is no dynamic fragment, and asking for one is an error rather
            // than a null result.
            EXPECT_THROW(rig.context->getCurrentDynamicFragment(), Core::UnreacheableCodeException);
        }
    }
}

TEST(RenderContextVDP, DynamicFragmentGetsTheStatePushAndTheCallsAsGiven) {
    VDPRig rig(4);
    rig.page(nullptr, [](RenderContext& c) {
        c.addTranslateTransform(5, 5);
        c.drawRectangle(0, 0, 10, 4, 8, 8);
    });
    // The whole state is sent ahead of the first call, unset parts as null, because a new fragment
    // has received no state yet.
    const Lines push = {"setTransform(1, 0, 0, 1, 5, 5)", "setFont(null)", "setFill(null)",
                        "setStroke(null)", "setClip([])"};
    // Radii reach the fragment unchanged: only the device's own road makes them a path.
    EXPECT_EQ(rig.fragment(0)->calls(), concat(push, {"drawRectangle(0, 0, 10, 4, 8, 8)"}));
}

TEST(RenderContextVDP, LayersArePlacedUnderTheDefaultStateWhichTheNextPageStartsFrom) {
    VDPRig rig;
    rig.page(
        [](RenderContext& c) {
            c.addTranslateTransform(5, 5);
            c.setFill(rgbFill(255, 0, 0));
            c.drawLine(1, 0, 1, 10);
        },
        line(9));
    // The dynamic line is drawn under the state the static content left behind, here the shift by
    // 5 and the red fill: switching modes does not reset the state.
    const Lines recordedPush = {"setTransform(1, 0, 0, 1, 5, 5)", "setFont(null)",
                                "setFill(solid(opacity 1, rgb(255, 0, 0)))", "setStroke(null)",
                                "setClip([])"};
    // The default state is sent before the layer is placed. The layer's own calls already carry
    // the shift by 5, so placing it under the shifted transform would move it twice.
    EXPECT_EQ(rig.device->calls(),
              concat(concat(concat(concat({"startPage(100, 50)",
                                           "createDocumentFragment(100, 50) -> fragment1"},
                                          defaultPush()),
                                   {"drawDocumentFragment(fragment1)"}),
                            recordedPush),
                     {"drawLine(9, 0, 9, 10)", "endPage()"}));
    // endPage() has put the state back to its defaults, so nothing set on this page leaks into the
    // next.
    EXPECT_TRUE(rig.context->getTransform().isIdentity());
    EXPECT_TRUE(rig.context->getState().fill.isNull());
}

TEST(RenderContextVDP, EnablingMidPageChangesNothingUntilTheNextPage) {
    VDPRig rig;
    // The rig switches the mode on, so it is switched off again and one page is run to leave the
    // context in plain mode.
    rig.context->disableVDP();
    rig.page(nullptr);  // a page with the mode off
    rig.device->clear();

    rig.context->startPage(SizeF(100, 50));
    rig.context->enableVDP(0);
    // isVDPEnabled() tells what holds for the current page, not what has been asked for.
    EXPECT_FALSE(rig.context->isVDPEnabled());
    rig.context->drawLine(1, 2, 3, 4);
    rig.context->endPage();
    EXPECT_EQ(rig.device->drawingCalls(),
              (Lines{"startPage(100, 50)", "drawLine(1, 2, 3, 4)", "endPage()"}));
    EXPECT_TRUE(rig.device->fragments().empty());

    rig.device->clear();
    rig.context->startPage(SizeF(100, 50));
    EXPECT_TRUE(rig.context->isVDPEnabled());
    rig.context->drawLine(1, 2, 3, 4);
    // The same line is now static content: it is recorded, and nothing of it reaches the device
    // before endPage(), which this test does not call.
    EXPECT_EQ(rig.device->drawingCalls(), (Lines{"startPage(100, 50)"}));
}

TEST(RenderContextVDP, CurrentStaticSegmentHoldsTheContentSoFarAndLeavesTheRecordingAlone) {
    VDPRig rig;
    rig.context->startPage(SizeF(100, 50));
    rig.context->drawLine(1, 0, 1, 10);
    // Builds a fragment from the instructions recorded so far and hands it out without placing it
    // on the device.
    const SmartPtr<IOutputContext> segment = rig.context->getCurrentStaticSegment();
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_EQ(segment.get(), rig.fragment(0).get());
    EXPECT_EQ(rig.fragment(0)->calls(), concat(defaultPush(), {"drawLine(1, 0, 1, 10)"}));
    EXPECT_EQ(rig.device->drawingCalls(),
              (Lines{"startPage(100, 50)", "createDocumentFragment(100, 50) -> fragment1"}));

    rig.context->drawLine(2, 0, 2, 10);
    rig.context->endPage();
    ASSERT_EQ(rig.device->fragments().size(), 2u);
    // The first line is present again, so building the segment took nothing out of the recording.
    EXPECT_EQ(rig.fragment(1)->drawingCalls(),
              (Lines{"drawLine(1, 0, 1, 10)", "drawLine(2, 0, 2, 10)"}));

    // The segment went into no cache: a page with the first line alone builds its own layer.
    rig.page(line(1));
    EXPECT_EQ(rig.device->fragments().size(), 3u);
}

// The branch of each drawing call
// ===============================

// Only dynamic content drawn onto the device during the page takes the direct road: rounded
// rectangles become paths and the frame is selected, but no shade follows under an opacity
// scale. Everywhere else the call keeps its arguments and the image is neither framed nor shaded.
TEST(RenderContextVDP, DirectRoadForDynamicContentDrawnFirstAndArgumentsKeptElsewhere) {
    struct Case {
        const char* name;
        int flags;
        bool dynamic;
        bool direct;
    };
    const Case kCases[] = {
        {"static", 0, false, false},
        {"dynamic, recorded", 0, true, false},
        {"dynamic, onto the device", 2, true, true},
        {"dynamic, into a fragment", 4, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        VDPRig rig(c.flags);
        rig.context->setOpacityScale(0.5f);
        // A scale below 1 is set in every case, so a shade drawn after the image would show up as
        // a third call and fail the count below.
        SmartPtr<RenderTest::FrameImage> image = new RenderTest::FrameImage(3, 2);
        const Content content = [&image](RenderContext& context) {
            context.drawRectangle(0, 0, 100, 40, 80, 5);
            context.drawImage(image, 1, 2, 30, 20, 2);
        };
        // One of the two is null, so the content runs exactly once, in the mode under test.
        rig.page(c.dynamic ? nullptr : content, c.dynamic ? content : nullptr);

        // Where the content ended up: the device, the static layer or the dynamic fragment.
        Lines drawn;
        for (const std::string& call : rig.device->drawingCalls()) {
            // rfind(text, 0) == 0 tests whether the call starts with the text. The placing of
            // layers also starts with "draw" and is left out, since it is not the content.
            if (call.rfind("draw", 0) == 0 && call.rfind("drawDocumentFragment", 0) != 0) {
                drawn.push_back(call);
            }
        }
        // An empty static layer adds nothing here, so all fragments can be joined without knowing
        // which one the content went to.
        for (const SmartPtr<RecordingOutputContext>& fragment : rig.device->fragments()) {
            const Lines calls = fragment->drawingCalls();
            drawn.insert(drawn.end(), calls.begin(), calls.end());
        }
        ASSERT_EQ(drawn.size(), 2u);
        if (c.direct) {
            EXPECT_EQ(drawn[0].rfind("drawPath(", 0), 0u) << drawn[0];
            // The frame is selected for the draw and reset after it, so the image is left as it
            // was found.
            EXPECT_EQ(image->events, (Lines{"setCurrentFrame(2)", "resetCurrentFrame()"}));
        } else {
            EXPECT_EQ(drawn[0], "drawRectangle(0, 0, 100, 40, 80, 5)");
            EXPECT_TRUE(image->events.empty());
        }
        EXPECT_EQ(drawn[1], "drawImage(image(3x2), 1, 2, 30, 20, 2)");
    }
}

TEST(RenderContextVDP, ImagesAreFilteredBeforeTheyAreRecorded) {
    SmartPtr<RecordingOutputContext> device = new RecordingOutputContext();
    SmartPtr<RenderContext> context =
        new VDPProbe(device, Drawing::ImageFilter(Drawing::ImageFilter::ConvertToGrayscale));
    context->enableVDP(0);
    SmartPtr<Drawing::Image> image = RenderTest::rawImage(3, 2);
    context->startPage(SizeF(100, 50));
    context->drawImage(image, 0, 0, 3, 2, 0);
    context->endPage();
    ASSERT_EQ(device->fragments().size(), 1u);
    ASSERT_EQ(device->fragments()[0]->images.size(), 1u);
    const SmartPtr<Drawing::Image> drawn = device->fragments()[0]->images[0];
    // The caller's image is not altered; the layer receives another one in its place.
    EXPECT_NE(drawn.get(), image.get());
    EXPECT_EQ(drawn->getBitmap(0)->getColorSpace()->getType(), Drawing::ColorSpaceTypeGrayScale);
}

// Recorded objects and pass-throughs
// ==================================

// Keeps the 3D objects that it and its fragments draw, for identity checks.
class ObjectKeepingDevice : public RecordingOutputContext {
public:
    // Pointers are kept because the traced line shows just "object3d", which cannot tell one
    // object from another.
    std::vector<SmartPtr<Drawing::Object3D>> objects;
    std::vector<SmartPtr<ObjectKeepingDevice>> made;

    // Keeps the object and then calls the base class, so the call still appears in the trace.
    void draw3DObject(
        SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) override {
        objects.push_back(object);
        RecordingOutputContext::draw3DObject(object, x, y, width, height);
    }

protected:
    // Fragments are of this same class so that they keep their objects too; the made list holds
    // them under their own type, which saves casting.
    SmartPtr<Drawing::TraceOutputContext> makeFragment(float, float, const std::string&) override {
        SmartPtr<ObjectKeepingDevice> fragment = new ObjectKeepingDevice();
        made.push_back(fragment);
        return fragment;
    }
};

TEST(RenderContextVDP, StaticObjectsReplayOntoTheStaticLayerAsTheObjectsDrawn) {
    SmartPtr<ObjectKeepingDevice> device = new ObjectKeepingDevice();
    VDPRig rig(0, device);
    SmartPtr<Drawing::Object3D> model =
        new Drawing::Object3D(Core::String("models/x.u3d"), RenderTest::rawImage(2, 2), "day");
    rig.context->setOpacityScale(0.5f);
    rig.page([&model](RenderContext& c) { c.draw3DObject(model, 1, 2, 3, 4); });
    ASSERT_EQ(device->made.size(), 1u);
    ASSERT_EQ(device->made[0]->objects.size(), 1u);
    // The same object must arrive, not a copy of it.
    EXPECT_EQ(device->made[0]->objects[0].get(), model.get());
    // Recorded content is not shaded, and the device draws only the layer.
    EXPECT_EQ(device->made[0]->drawingCalls(), (Lines{"draw3DObject(object3d, 1, 2, 3, 4)"}));
    EXPECT_TRUE(device->objects.empty());
}

TEST(RenderContextVDP, PropertiesAndMetadataReachTheDeviceAtOnceWhileContentIsRecorded) {
    VDPRig rig;
    SmartPtr<Drawing::Metadata> metadata = new Drawing::MetaUsageRightsWatermark("Draft");
    rig.context->startPage(SizeF(100, 50));
    rig.context->drawLine(1, 0, 1, 10);
    // The static line before it is still only recorded, so the property overtakes it on the way to
    // the device.
    rig.context->setProperty(Drawing::DrawingProperty("Duplex", "on"));
    {
        const VDPContextScope dynamic(rig.context, Drawing::VDPSwitchDynamic);
        rig.context->drawLine(2, 0, 2, 10);
        rig.context->addMetadata(metadata);
    }
    // The page is not ended, so neither line is there, and no state was sent ahead of the property
    // or the metadata.
    EXPECT_EQ(rig.device->calls(), (Lines{"startPage(100, 50)", "setProperty(\"Duplex\", \"on\")",
                                          "addMetadata(metadata)"}));
    ASSERT_EQ(rig.device->metadata.size(), 1u);
    EXPECT_EQ(rig.device->metadata[0].get(), metadata.get());
}

// Failures
// ========

TEST(RenderContextVDP, MissingStaticFragmentThrowsBeforeAnythingIsPlacedOrCached) {
    struct Case {
        const char* name;
        Content staticContent;
    };
    const Case kCases[] = {
        {"no static content", nullptr},
        {"a static line", line(1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Flags 0 make no dynamic fragment, so the static one is the first that the context asks
        // for.
        VDPRig rig(0, new NoFragmentDevice());
        rig.context->startPage(SizeF(100, 50));
        if (c.staticContent) {
            c.staticContent(*rig.context);
        }
        EXPECT_THROW(rig.context->endPage(), Core::NullPointerException);
        // There is no endPage line either: the exception leaves endPage() before the device's page
        // is closed.
        EXPECT_EQ(rig.device->drawingCalls(), (Lines{"startPage(100, 50)"}));
        EXPECT_EQ(rig.context->cachedLayers(), 0u);
    }
}

TEST(RenderContextVDP, MissingDynamicFragmentThrowsAtItsFirstUseAndAtTheEndOfThePage) {
    VDPRig rig(4, new NoFragmentDevice());
    rig.context->startPage(SizeF(100, 50));
    {
        const VDPContextScope dynamic(rig.context, Drawing::VDPSwitchDynamic);
        // With flag 4 the fragment is asked for by the first dynamic drawing call, so the failure
        // shows here and not when the mode is switched.
        EXPECT_THROW(rig.context->drawLine(0, 0, 1, 1), Core::NullPointerException);
    }
    // The failed call does not settle the matter: endPage() needs the fragment too and throws
    // again, with nothing placed.
    EXPECT_THROW(rig.context->endPage(), Core::NullPointerException);
    EXPECT_EQ(rig.device->drawingCalls(), (Lines{"startPage(100, 50)"}));
}

TEST(RenderContextVDP, StaticContentThatCannotBeDigestedIsNotRecorded) {
    VDPRig rig;
    rig.context->startPage(SizeF(100, 50));
    EXPECT_THROW(rig.context->drawImage(nullptr, 0, 0, 1, 1, 0), Core::NullPointerException);
    EXPECT_THROW(rig.context->drawDocumentFragment(nullptr), Core::NullPointerException);
    // A state that cannot be digested: a stroke without a brush.
    SmartPtr<Drawing::Stroke> bare = new Drawing::Stroke();
    bare->setBrush(nullptr);
    // Setting the stroke does not throw. The state is first digested by the drawing call, and that
    // is where the exception comes from.
    rig.context->setStroke(bare);
    EXPECT_THROW(rig.context->drawLine(0, 0, 1, 1), Core::NullPointerException);
    // A null stroke is a valid state, unlike a stroke whose brush is null.
    rig.context->setStroke(nullptr);
    rig.context->endPage();
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_TRUE(rig.fragment(0)->calls().empty());
    // The digest saw nothing either: the layer is the one of an empty page.
    rig.page(nullptr);
    // The empty page finds the layer just built, so the failed calls left no trace in the digest.
    EXPECT_EQ(rig.device->fragments().size(), 1u);
}

// The static-layer cache
// ======================

TEST(RenderContextVDP, CacheKeepsItsLimitDroppingTheLeastRecentlyUsedLayer) {
    LogCapture log;
    VDPRig rig;
    rig.context->setStaticLayerCacheLimit(2);
    rig.page(line(1));  // builds 1
    rig.page(line(2));  // builds 2
    rig.page(line(1));  // reuses 1, so 2 is now the oldest
    rig.page(line(3));  // builds 3, drops 2
    rig.page(line(1));  // reuses 1
    rig.page(line(2));  // builds 2 again, drops 3
    // The six pages give four builds (1, 2, 3 and 2 again), two reuses of layer 1 and two drops
    // (2, then 3), which leaves two entries.
    const Drawing::StaticLayerCounters& counters = rig.context->getStaticLayerCounters();
    EXPECT_EQ(counters.layersBuilt, 4);
    EXPECT_EQ(counters.layersReused, 2);
    EXPECT_EQ(counters.layersEvicted, 2);
    EXPECT_EQ(counters.entries, 2u);
    EXPECT_GT(counters.contentBytes, 0u);
    EXPECT_EQ(rig.device->fragments().size(), 4u);
    EXPECT_EQ(log.infos(), (Lines{reuseLine(1), reuseLine(1)}));

    // Lowering the limit drops at once; 0 lifts it.
    rig.context->setStaticLayerCacheLimit(1);
    // The limit acts when it is set, without waiting for the next page.
    EXPECT_EQ(rig.context->getStaticLayerCounters().entries, 1u);
    rig.context->setStaticLayerCacheLimit(0);
    for (int i = 10; i < 20; ++i) {
        rig.page(line(static_cast<float>(i)));
    }
    // The one layer left after the limit of 1, plus ten new ones for x from 10 to 19.
    EXPECT_EQ(rig.context->getStaticLayerCounters().entries, 11u);
}

TEST(RenderContextVDP, CacheKeepsItsByteLimitDroppingTheLeastRecentlyUsedLayer) {
    VDPRig rig;
    // Lifts the limit on the number of layers so that the bytes alone decide what is dropped.
    rig.context->setStaticLayerCacheLimit(0);
    rig.page(line(1));
    // Measured rather than written out as a number, so the test holds when the size of a digested
    // line changes. Lines that differ only in x take the same number of bytes.
    const std::size_t oneLine = rig.context->getStaticLayerCounters().contentBytes;
    ASSERT_GT(oneLine, 0u);
    rig.context->setStaticLayerCacheByteLimit(2 * oneLine);
    rig.page(line(2));
    rig.page(line(1));  // reused: 2 is now the oldest
    rig.page(line(3));  // drops 2 to stay within two lines' bytes
    const Drawing::StaticLayerCounters& counters = rig.context->getStaticLayerCounters();
    EXPECT_EQ(counters.entries, 2u);
    EXPECT_EQ(counters.contentBytes, 2 * oneLine);
    EXPECT_EQ(counters.layersEvicted, 1);
    rig.page(line(1));
    // The reuses are the third page and this one. Layer 1 outlived the drop because the third page
    // had made it more recent than layer 2.
    EXPECT_EQ(rig.context->getStaticLayerCounters().layersReused, 2);

    // A layer larger than the limit is kept, alone.
    rig.page([](RenderContext& c) {
        c.drawLine(1, 1, 2, 2);
        c.drawLine(3, 3, 4, 4);
        c.drawLine(5, 5, 6, 6);
    });
    // The three-line layer pushes out both one-line layers and stays, although it is over the
    // limit by itself.
    EXPECT_EQ(rig.context->getStaticLayerCounters().entries, 1u);
}

TEST(RenderContextVDP, StaticContentThatChangesEveryPageIsWarnedAboutOnce) {
    // Taken from the class, so the cases move with the threshold.
    const int kRun = RenderContext::kRebuildWarningPages;
    struct Case {
        const char* name;
        int pagesBeforeRepeat;  // new layers before one page repeats the first layer
        int pagesAfter;         // new layers after it
        std::size_t warnings;
    };
    // In the second case 2 * kRun - 2 new layers are built in all, but the reuse in the middle
    // starts the count again, so neither half reaches kRun. In the third, 3 * kRun new layers in a
    // row warn once and not three times.
    const Case kCases[] = {
        {"a run one short", kRun - 1, 0, 0},
        {"a reuse breaks the run", kRun - 1, kRun - 1, 0},
        {"a full run, then many more", 0, 3 * kRun, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        VDPRig rig;
        // The first layer has to be still in the cache when line(1) repeats it, so the limit on
        // entries is lifted.
        rig.context->setStaticLayerCacheLimit(0);
        float x = 0;
        for (int i = 0; i < c.pagesBeforeRepeat; ++i) {
            // x is raised before use, so the first page draws line(1), the one that is repeated
            // below.
            rig.page(line(++x));
        }
        if (c.pagesBeforeRepeat > 0) {
            rig.page(line(1));
        }
        for (int i = 0; i < c.pagesAfter; ++i) {
            rig.page(line(++x));
        }
        std::size_t rebuilt = 0;
        for (const std::string& warning : log.warnings()) {
            // Looks for part of the message because the capture holds every warning, not just this
            // one.
            rebuilt += warning.find("built a new static layer") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(rebuilt, c.warnings);
    }
}

// Recorded instructions are reused by later pages only once the render context alone holds
// them: one kept by someone else stays as it was recorded.
TEST(RenderContextVDP, InstructionHeldElsewhereIsNotRefilledByLaterPages) {
    VDPRig rig;
    rig.context->startPage(SizeF(100, 50));
    rig.context->drawLine(1, 2, 3, 4);
    // Taken before endPage(), while the instruction is still in the recording. From here on the
    // context is not its only holder.
    const SmartPtr<Drawing::OutputContextInstruction> kept = rig.context->recordedStatic(0);
    rig.context->endPage();
    // Several pages are run so that the context has the chance to refill instructions of earlier
    // pages, this one among them if it were free.
    for (int page = 0; page < 3; ++page) {
        rig.page([](RenderContext& c) {
            c.setFill(rgbFill(9, 9, 9));
            c.drawLine(5, 6, 7, 8);
        });
    }
    const auto* first = dynamic_cast<const Drawing::LineInstruction*>(kept.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x1, 1);
    EXPECT_EQ(first->y2, 4);
    // The later pages set a fill, so a refilled instruction would show it here even if its
    // coordinates happened to match.
    EXPECT_TRUE(first->state.fill.isNull());
    // The later pages recorded what they drew.
    ASSERT_EQ(rig.device->fragments().size(), 2u);
    EXPECT_EQ(rig.fragment(1)->drawingCalls(), (Lines{"drawLine(5, 6, 7, 8)"}));
}

// The pool refills the instructions of earlier pages, but lets go of what they drew: a page's
// image is not kept alive by the render context for long after the page.
TEST(RenderContextVDP, RecordedPicturesAreLetGoOfByTheNextPages) {
    VDPRig rig;
    SmartPtr<Drawing::Image> image = RenderTest::rawImage(2, 2);
    rig.page([&image](RenderContext& c) { c.drawImage(image, 0, 0, 2, 2, 0); });
    // The recording fragment holds the image it was drawn with. Clearing it leaves the context as
    // the one place besides the test that could still hold the image.
    rig.fragment(0)->clear();
    for (int page = 0; page < 2; ++page) {
        rig.page(line(static_cast<float>(page)));
    }
    // The remaining reference is the test's own; the lambda captured the image by reference and
    // adds none.
    EXPECT_EQ(image->getRefCount(), 1);
}

// Many pages
// ==========

TEST(RenderContextVDP, ThousandPagesOverOneFormBuildOneStaticFragmentPlacedOnEach) {
    const int kPages = 1000;
    LogCapture log;
    VDPRig rig;
    SmartPtr<Drawing::Font> font = new Drawing::Font("Arial", 10);
    for (int page = 1; page <= kPages; ++page) {
        rig.page(
            [&font](RenderContext& c) {
                // A new brush on each of the thousand pages, so reuse depends on equal values and
                // not on the same object.
                c.setFill(rgbFill(0, 0, 128));
                c.drawRectangle(10, 10, 80, 30, 0, 0);
                c.setFont(font);
                c.drawText("Dear customer", 13, 12, 20, 60, false);
            },
            [&font, page](RenderContext& c) {
                c.setFont(font);
                const std::string name = "Customer " + std::to_string(page);
                // The length has to follow the number: "Customer 1" is 10 characters and "Customer
                // 1000" is 13.
                c.drawText(name.c_str(), static_cast<int>(name.size()), 12, 30, 60, false);
            });
    }

    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_EQ(rig.fragment(0)->drawingCalls(),
              (Lines{"drawRectangle(10, 10, 80, 30, 0, 0)",
                     "drawText(\"Dear customer\", 13, 12, 20, 60, false)"}));
    const Lines calls = rig.device->drawingCalls();
    EXPECT_EQ(countOf(calls, "createDocumentFragment(100, 50) -> fragment1"), 1u);
    EXPECT_EQ(countOf(calls, "drawDocumentFragment(fragment1)"), static_cast<std::size_t>(kPages));
    EXPECT_EQ(countOf(calls, "drawText(\"Customer 1000\", 13, 12, 30, 60, false)"), 1u);
    // Every page but the first logs a reuse, hence 999 lines.
    EXPECT_EQ(log.infos().size(), static_cast<std::size_t>(kPages - 1));
}

}  // namespace
