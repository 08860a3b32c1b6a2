// RenderContext: construction, lifecycle, the state push before every drawing call, rounded
// rectangles, text guards, polygons, pass-throughs and device failures.
#include "drawing/render/RenderContext.h"

#include "core/Exception.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::RenderContext;
using Drawing::TraceOutputContext;
using RenderTest::concat;
using RenderTest::defaultPush;
using RenderTest::Rig;

using Lines = std::vector<std::string>;

// A render context whose variable-data mode a test can force.
class ModeContext : public RenderContext {
public:
    explicit ModeContext(const SmartPtr<Drawing::IOutputContext>& device)
        : RenderContext(device, Drawing::ImageFilter()) {}
    void forceMode(int mode) { vdpMode = mode; }
};

TEST(RenderContext, FirstDrawingCallOfAPagePushesTheDefaultState) {
    Rig rig;
    rig.context->startPage(Drawing::SizeF(612, 792));
    rig.context->drawLine(1, 2, 3, 4);
    EXPECT_EQ(rig.device->calls(),
              concat(concat({"startPage(612, 792)"}, defaultPush()), {"drawLine(1, 2, 3, 4)"}));
}

TEST(RenderContext, EveryDrawingOperationPushesAllFiveStateCallsThenDrawsOnce) {
    SmartPtr<Drawing::Image> image = RenderTest::rawImage(3, 2);
    struct Case {
        const char* name;
        std::function<void(RenderContext&, RecordingOutputContext&)> draw;
        std::string expected;
    };
    const Case kCases[] = {
        {"line", [](RenderContext& c, RecordingOutputContext&) { c.drawLine(0, 0, 5, 5); },
         "drawLine(0, 0, 5, 5)"},
        {"rectangle",
         [](RenderContext& c, RecordingOutputContext&) { c.drawRectangle(1, 2, 3, 4, 0, 0); },
         "drawRectangle(1, 2, 3, 4, 0, 0)"},
        {"ellipse", [](RenderContext& c, RecordingOutputContext&) { c.drawEllipse(1, 2, 3, 4); },
         "drawEllipse(1, 2, 3, 4)"},
        {"path",
         [](RenderContext& c, RecordingOutputContext&) {
             c.drawPath(Drawing::PathCommand::rectangle(0, 0, 2, 1, 0, 0));
         },
         "drawPath(M 0 0 L 2 0 L 2 1 L 0 1 L 0 0 Z)"},
        {"image",
         [&image](RenderContext& c, RecordingOutputContext&) {
             c.drawImage(image, 1, 2, 30, 20, 0);
         },
         "drawImage(image(3x2), 1, 2, 30, 20, 0)"},
        {"3D object",
         [&image](RenderContext& c, RecordingOutputContext&) {
             c.draw3DObject(new Drawing::Object3D(Core::ByteArray(), image, "Day"), 1, 2, 3, 4);
         },
         "draw3DObject(object3d, 1, 2, 3, 4)"},
        {"fragment",
         [](RenderContext& c, RecordingOutputContext& d) {
             SmartPtr<Drawing::IOutputContext> fragment = d.createDocumentFragment(5, 5);
             d.clear();
             c.drawDocumentFragment(fragment);
         },
         "drawDocumentFragment(fragment1)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.draw(*rig.context, *rig.device);
        EXPECT_EQ(rig.device->calls(), concat(defaultPush(), {c.expected}));
    }
}

TEST(RenderContext, StateIsPushedAgainBeforeEveryCallWithoutComparison) {
    Rig rig;
    rig.context->setFont(new Drawing::Font("Serif", 9));
    rig.context->drawLine(0, 0, 1, 1);
    rig.context->drawLine(0, 0, 1, 1);
    const Lines push = {"setTransform(1, 0, 0, 1, 0, 0)", "setFont(Serif, 9)", "setFill(null)",
                        "setStroke(null)", "setClip([])"};
    EXPECT_EQ(rig.device->calls(), concat(concat(push, {"drawLine(0, 0, 1, 1)"}),
                                          concat(push, {"drawLine(0, 0, 1, 1)"})));
}

TEST(RenderContext, RoundedRectanglesReachTheDeviceAsPathsWithRadiiLimitedToHalfTheSize) {
    struct Case {
        const char* name;
        float rx, ry;
        bool asPath;
        float expectedRx, expectedRy;
    };
    const Case kCases[] = {
        {"sharp corners", 0, 0, false, 0, 0},
        {"rx beyond half the width", 80, 5, true, 50, 5},
        {"ry beyond half the height", 10, 30, true, 10, 20},
        {"one radius only", 0, 4, true, 0, 4},
        {"radii within the size", 3, 4, true, 3, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.context->drawRectangle(0, 0, 100, 40, c.rx, c.ry);
        const Lines drawn = rig.device->drawingCalls();
        ASSERT_EQ(drawn.size(), 1u);
        if (!c.asPath) {
            EXPECT_EQ(drawn[0], "drawRectangle(0, 0, 100, 40, 0, 0)");
            continue;
        }
        ASSERT_EQ(rig.device->paths.size(), 1u);
        EXPECT_TRUE(*rig.device->paths[0] ==
                    *Drawing::PathCommand::rectangle(0, 0, 100, 40, c.expectedRx, c.expectedRy));
        EXPECT_EQ(drawn[0].rfind("drawPath(", 0), 0u);
    }
}

TEST(RenderContext, TextWithoutUsableFontOrLengthSendsNothingNotEvenTheState) {
    struct Case {
        const char* name;
        SmartPtr<Drawing::Font> font;
        int length;
        bool drawn;
    };
    const Case kCases[] = {
        {"no font", nullptr, 5, false},
        {"length 0", new Drawing::Font("Sans", 12), 0, false},
        {"size 0", new Drawing::Font("Sans", 0), 5, false},
        {"size just below the tolerance", new Drawing::Font("Sans", 0.000009f), 5, false},
        {"negative size just below the tolerance", new Drawing::Font("Sans", -0.000009f), 5, false},
        {"size at the tolerance", new Drawing::Font("Sans", 0.00001f), 5, true},
        {"negative size", new Drawing::Font("Sans", -12), 5, true},
        {"negative length", new Drawing::Font("Sans", 12), -1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.context->setFont(c.font);
        rig.context->drawText("Hello", c.length, 1, 2, 30, true);
        if (!c.drawn) {
            EXPECT_TRUE(rig.device->calls().empty());
            continue;
        }
        const Lines drawn = rig.device->drawingCalls();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0],
                  "drawText(\"Hello\", " + std::to_string(c.length) + ", 1, 2, 30, true)");
        EXPECT_EQ(rig.device->calls().size(), 6u);
    }
}

// Issue 23: the initial state has no fill, so text drawn before any setFill showed nothing on a
// real device, and nothing said why. Devices outline text only when its flag asks.
TEST(RenderContext, DrawingWithNeitherFillNorStrokeIsWarnedAboutOncePerContext) {
    using Draw = std::function<void(RenderContext&)>;
    struct Case {
        const char* name;
        Draw draw;
        const char* named;
    };
    const Case kCases[] = {
        {"text", [](RenderContext& c) { c.drawText("Total due", 9, 0, 0, 0, false); },
         "drawText: the text 'Total due'"},
        {"rectangle", [](RenderContext& c) { c.drawRectangle(0, 0, 5, 5, 0, 0); },
         "drawRectangle: a rectangle"},
        {"ellipse", [](RenderContext& c) { c.drawEllipse(0, 0, 5, 5); }, "drawEllipse: an ellipse"},
        {"path",
         [](RenderContext& c) { c.drawPath(Drawing::PathCommand::rectangle(0, 0, 2, 2, 0, 0)); },
         "drawPath: a path"},
        {"text with a stroke but no outline asked for",
         [](RenderContext& c) {
             c.setStroke(new Drawing::Stroke(new Drawing::RGBColor(0, 0, 0), 1));
             c.drawText("Total due", 9, 0, 0, 0, false);
         },
         "drawText: the text 'Total due' is drawn without a fill, and a stroke outlines"},
        {"line with a fill only",
         [](RenderContext& c) {
             c.setFill(new Drawing::SolidColorBrush(new Drawing::RGBColor(0, 0, 0)));
             c.drawLine(0, 0, 5, 5);
         },
         "drawLine: a line"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Rig rig;
        rig.context->setFont(new Drawing::Font("Arial", 10));
        c.draw(*rig.context);
        c.draw(*rig.context);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_EQ(log.warnings()[0].rfind(std::string("RenderContext::") + c.named, 0), 0u)
            << log.warnings()[0];
        // It is drawn all the same: the state stays as defined.
        EXPECT_EQ(rig.device->drawingCalls().size(), 2u);
        // Another render context warns again.
        Rig other;
        other.context->setFont(new Drawing::Font("Arial", 10));
        c.draw(*other.context);
        EXPECT_EQ(log.warnings().size(), 2u);
    }
    // A fill, or a stroke, is enough.
    LogCapture log;
    Rig rig;
    rig.context->setFont(new Drawing::Font("Arial", 10));
    rig.context->setFill(new Drawing::SolidColorBrush(new Drawing::RGBColor(0, 0, 0)));
    rig.context->drawText("a", 1, 0, 0, 0, false);
    rig.context->drawRectangle(0, 0, 5, 5, 0, 0);
    rig.context->setFill(SmartPtr<Drawing::Brush>());
    rig.context->setStroke(new Drawing::Stroke(new Drawing::RGBColor(0, 0, 0), 1));
    rig.context->drawEllipse(0, 0, 5, 5);
    rig.context->drawLine(0, 0, 5, 5);
    rig.context->drawText("outlined", 8, 0, 0, 0, true);
    EXPECT_TRUE(log.warnings().empty());
}

TEST(RenderContext, ClosedPolygonIsOnePathAfterTwoStatePushes) {
    Rig rig;
    rig.context->drawPolygon({{0, 0}, {10, 0}, {10, 5}}, true);
    EXPECT_EQ(rig.device->calls(), concat(concat(defaultPush(), defaultPush()),
                                          {"drawPath(M 0 0 L 10 0 L 10 5 L 0 0 Z)"}));
}

TEST(RenderContext, OpenPolygonEndsAtItsLastPointAndAnEmptyOneDrawsNothing) {
    Rig rig;
    rig.context->drawPolygon({}, true);
    EXPECT_TRUE(rig.device->calls().empty());
    rig.context->drawPolygon({{1, 1}}, false);
    rig.context->drawPolygon({{0, 0}, {3, 4}}, false);
    EXPECT_EQ(rig.device->drawingCalls(), (Lines{"drawPath(M 1 1)", "drawPath(M 0 0 L 3 4)"}));
}

TEST(RenderContext, LifecycleIsForwardedAndPagesAreCounted) {
    Rig rig;
    rig.context->startDocument();
    rig.context->startPage(Drawing::SizeF(100, 200));
    rig.context->endPage();
    rig.context->startPage(Drawing::SizeF(300, 400));
    rig.context->endPage();
    rig.context->endDocument();
    EXPECT_EQ(rig.device->calls(), (Lines{"startDocument()", "startPage(100, 200)", "endPage()",
                                          "startPage(300, 400)", "endPage()", "endDocument()"}));
    EXPECT_EQ(rig.context->getPageCount(), 2);
    EXPECT_EQ(rig.context->getPageSize().width, 300);
    EXPECT_EQ(rig.context->getPageSize().height, 400);
}

TEST(RenderContext, StateCarriesOverFromPageToPage) {
    Rig rig;
    rig.context->startPage(Drawing::SizeF(10, 10));
    rig.context->addTranslateTransform(5, 0);
    rig.context->endPage();
    rig.context->startPage(Drawing::SizeF(10, 10));
    rig.device->clear();
    rig.context->drawLine(0, 0, 1, 1);
    EXPECT_EQ(rig.device->calls()[0], "setTransform(1, 0, 0, 1, 5, 0)");
}

TEST(RenderContext, PassThroughsReachTheDeviceAtOnceWithoutState) {
    Rig rig;
    SmartPtr<Drawing::IOutputContext> fragment = rig.context->createDocumentFragment(20, 30);
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_EQ(fragment.get(), rig.device->fragments()[0].get());
    EXPECT_TRUE(fragment->isFragmentOf(rig.device));
    EXPECT_FALSE(rig.context->isFragmentOf(fragment));
    rig.context->setProperty(Drawing::DrawingProperty("Duplex", "on"));
    SmartPtr<Drawing::Metadata> metadata = new Drawing::MetaUsageRightsWatermark("Draft");
    rig.context->addMetadata(metadata);
    EXPECT_EQ(
        rig.device->calls(),
        (Lines{"createDocumentFragment(20, 30) -> fragment1", "isFragmentOf(fragment1) -> false",
               "setProperty(\"Duplex\", \"on\")", "addMetadata(metadata)"}));
    ASSERT_EQ(rig.device->metadata.size(), 1u);
    EXPECT_EQ(rig.device->metadata[0].get(), metadata.get());
}

TEST(RenderContext, WithoutDeviceOnlyTheStatePushIsQuiet) {
    RenderContext context(nullptr, Drawing::ImageFilter());
    EXPECT_FALSE(context.isRemovingTransparency());
    context.updateOutput();
    context.setFill(new Drawing::SolidColorBrush(new Drawing::RGBColor(1, 2, 3)));
    EXPECT_THROW(context.startDocument(), Core::NullPointerException);
    EXPECT_THROW(context.startPage(Drawing::SizeF(1, 1)), Core::NullPointerException);
    EXPECT_THROW(context.drawLine(0, 0, 1, 1), Core::NullPointerException);
    EXPECT_THROW(context.drawRectangle(0, 0, 1, 1, 0.5f, 0.5f), Core::NullPointerException);
    EXPECT_THROW(context.createDocumentFragment(1, 1), Core::NullPointerException);
    EXPECT_THROW(context.setProperty(Drawing::DrawingProperty()), Core::NullPointerException);
}

TEST(RenderContext, DeviceExceptionsPassThroughAndTheContextStaysUsable) {
    Rig rig;
    rig.device->failOn("setFill");
    EXPECT_THROW(rig.context->drawLine(0, 0, 1, 1), Core::Exception);
    EXPECT_EQ(rig.device->calls(),
              (Lines{"setTransform(1, 0, 0, 1, 0, 0)", "setFont(null)", "setFill(null)"}));
    rig.device->clear();
    rig.device->failOn("drawEllipse");
    EXPECT_THROW(rig.context->drawEllipse(1, 2, 3, 4), Core::Exception);
    rig.device->clear();
    rig.context->drawEllipse(1, 2, 3, 4);
    EXPECT_EQ(rig.device->calls(), concat(defaultPush(), {"drawEllipse(1, 2, 3, 4)"}));
}

TEST(RenderContext, CopySharesDeviceAndObjectsButKeepsItsOwnState) {
    Rig rig;
    SmartPtr<Drawing::Brush> fill = new Drawing::SolidColorBrush(new Drawing::RGBColor(9, 9, 9));
    rig.context->setFill(fill);
    rig.context->startPage(Drawing::SizeF(5, 6));
    SmartPtr<RenderContext> copy = new RenderContext(*rig.context);
    EXPECT_EQ(copy->getOutput().get(), rig.device.get());
    EXPECT_EQ(copy->getState().fill.get(), fill.get());
    EXPECT_EQ(copy->getPageCount(), 1);
    EXPECT_EQ(copy->getRefCount(), 1);

    copy->setFill(nullptr);
    copy->addScaleTransform(2, 2);
    EXPECT_EQ(rig.context->getState().fill.get(), fill.get());
    EXPECT_TRUE(rig.context->getTransform().isIdentity());

    *copy = *rig.context;
    EXPECT_EQ(copy->getState().fill.get(), fill.get());
    EXPECT_EQ(copy->getRefCount(), 1);
}

TEST(RenderContext, UnknownVariableDataModeMakesDrawingThrow) {
    SmartPtr<RecordingOutputContext> device = new RecordingOutputContext();
    ModeContext context(device);
    context.forceMode(3);
    device->clear();
    EXPECT_THROW(context.drawLine(0, 0, 1, 1), Core::UnreacheableCodeException);
    EXPECT_THROW(context.drawImage(RenderTest::rawImage(1, 1), 0, 0, 1, 1, 0),
                 Core::UnreacheableCodeException);
    EXPECT_THROW(context.drawDocumentFragment(nullptr), Core::UnreacheableCodeException);
    EXPECT_TRUE(device->calls().empty());
    // The pass-throughs do not depend on the mode.
    context.setProperty(Drawing::DrawingProperty());
    EXPECT_EQ(device->calls(), (Lines{"setProperty(\"\", \"\")"}));
}

TEST(RenderContext, VariableDataSwitchesWaitForTheNextPageAndOffWins) {
    Rig rig;
    rig.context->startPage(Drawing::SizeF(1, 1));
    rig.context->enableVDP(0);
    EXPECT_FALSE(rig.context->isVDPEnabled());
    rig.context->disableVDP();
    rig.context->startPage(Drawing::SizeF(1, 1));
    EXPECT_FALSE(rig.context->isVDPEnabled());
    try {
        rig.context->getCurrentDynamicFragment();
        ADD_FAILURE() << "no exception";
    } catch (const Core::UnreacheableCodeException& e) {
        // issue 19: the message names the call and the flag it needs.
        EXPECT_NE(std::string(e.what()).find("getCurrentDynamicFragment: "), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("flag 4"), std::string::npos) << e.what();
    }
}

TEST(RenderContext, ConstructionAsksTheDeviceItsKindOnce) {
    SmartPtr<RecordingOutputContext> device = new RecordingOutputContext(4);
    RenderContext context(device, Drawing::ImageFilter());
    EXPECT_EQ(device->calls(), (Lines{"getOutputType() -> 4"}));
}

}  // namespace

// issue 19: without a device every call said only "Null pointer (SmartPtr:51)".
TEST(RenderContext, CallsWithoutADeviceNameTheOperation) {
    struct Case {
        const char* operation;
        std::function<void(RenderContext&)> call;
    };
    const Case kCases[] = {
        {"startDocument", [](RenderContext& c) { c.startDocument(); }},
        {"startPage", [](RenderContext& c) { c.startPage(Drawing::SizeF(10, 10)); }},
        {"drawLine", [](RenderContext& c) { c.drawLine(0, 0, 1, 1); }},
        {"drawEllipse", [](RenderContext& c) { c.drawEllipse(0, 0, 1, 1); }},
        {"createDocumentFragment", [](RenderContext& c) { c.createDocumentFragment(1, 1); }},
        {"addMetadata", [](RenderContext& c) { c.addMetadata(new Drawing::Metadata()); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.operation);
        SmartPtr<RenderContext> context = new RenderContext(nullptr, Drawing::ImageFilter());
        try {
            c.call(*context);
            ADD_FAILURE() << "no exception";
        } catch (const Core::NullPointerException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("RenderContext::") + c.operation +
                                                 ": no output device (RenderContext:"),
                      std::string::npos)
                << e.what();
        }
    }
}
