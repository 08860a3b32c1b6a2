// RenderContext transparency removal: which devices read "RemoveTransparency", which objects are
// dropped, and the opacities forced to 1 on the shared brush and stroke objects.
#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/RenderContext.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::ImageFilter;
using Drawing::RenderContext;
using RenderTest::Rig;
using RenderTest::ScopedSetting;

// The colour is the same for each brush, so the opacity alone decides whether the shape counts as
// visible. The pointer is shared: a test that keeps it sees what the context writes into the
// brush.
SmartPtr<Drawing::Brush> fillOf(float opacity) {
    return new Drawing::SolidColorBrush(new Drawing::RGBColor(200, 0, 0), opacity);
}

SmartPtr<Drawing::Stroke> strokeOf(float opacity) {
    return new Drawing::Stroke(new Drawing::RGBColor(0, 0, 0), opacity, 1.0f);
}

TEST(RenderContextTransparency, OnlyDeviceKinds2356HonourTheSetting) {
    // The setting has to be in place before the rig is built, and it lasts for the whole loop, so
    // the device kind is the one thing that varies between passes.
    ScopedSetting on("RemoveTransparency", "true");
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        const bool honoured = kind == 2 || kind == 3 || kind == 5 || kind == 6;
        Rig rig(ImageFilter(), kind);
        EXPECT_EQ(rig.context->isRemovingTransparency(), honoured);
        // With neither fill nor stroke set there is nothing visible to paint, so this rectangle is
        // dropped exactly where the setting is honoured.
        rig.context->drawRectangle(0, 0, 10, 10, 0, 0);
        // The full call list is compared, not just the drawing calls: a dropped shape must not
        // leave a state push behind either.
        EXPECT_EQ(rig.device->calls().empty(), honoured);
    }
}

TEST(RenderContextTransparency, TheSettingIsFalseByDefaultAndWhenSaidSo) {
    {
        // This rig lives in its own block and is built before the name has been given a value,
        // which covers the default.
        Rig rig(ImageFilter(), 3);
        EXPECT_FALSE(rig.context->isRemovingTransparency());
    }
    ScopedSetting off("RemoveTransparency", "false");
    Rig rig(ImageFilter(), 3);
    EXPECT_FALSE(rig.context->isRemovingTransparency());
    // A fully transparent shape still reaches the device.
    rig.context->setFill(fillOf(0));
    rig.context->drawRectangle(0, 0, 10, 10, 0, 0);
    // The drawing calls leave out the state push, so the rectangle stands alone in the list.
    EXPECT_EQ(rig.device->drawingCalls(),
              std::vector<std::string>{"drawRectangle(0, 0, 10, 10, 0, 0)"});
}

TEST(RenderContextTransparency, ShapesWithNothingVisibleAreDroppedAndOthersMadeOpaque) {
    ScopedSetting on("RemoveTransparency", "true");
    struct Case {
        const char* name;
        float fill;    // below 0: no fill
        float stroke;  // below 0: no stroke
        bool drawn;
    };
    // The middle rows show that visibility is judged for fill and stroke together. With fill 0 and
    // stroke 0.5 the shape is drawn, and both opacities end at 1. The last row rules out a
    // threshold above zero: 1e-30 is enough to count as visible.
    const Case kCases[] = {
        {"nothing set", -1, -1, false},
        {"no fill, stroke of opacity 0", -1, 0, false},
        {"fill and stroke of opacity 0", 0, 0, false},
        {"fill of 0.3, no stroke", 0.3f, -1, true},
        {"visible fill makes a stroke of opacity 0 opaque", 1, 0, true},
        {"visible stroke makes a fill of opacity 0 opaque", 0, 0.5f, true},
        {"a tiny positive opacity is visible", 1e-30f, -1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig(ImageFilter(), 2);
        // The test keeps its own pointers to the objects it hands over. The context changes the
        // shared objects themselves, so the new opacities can be read back here after the call.
        SmartPtr<Drawing::Brush> fill = c.fill < 0 ? nullptr : fillOf(c.fill);
        SmartPtr<Drawing::Stroke> stroke = c.stroke < 0 ? nullptr : strokeOf(c.stroke);
        rig.context->setFill(fill);
        rig.context->setStroke(stroke);
        rig.context->drawRectangle(0, 0, 10, 10, 0, 0);
        EXPECT_EQ(rig.device->calls().empty(), !c.drawn);
        if (c.drawn) {
            if (!fill.isNull()) {
                // For the row with 0.3 this reads 1 after the drawing call; the original value is
                // gone from the brush.
                EXPECT_EQ(fill->getOpacity(), 1.0f);
            }
            if (!stroke.isNull()) {
                EXPECT_EQ(stroke->getOpacity(), 1.0f);
            }
        } else {
            // Dropping changes nothing.
            if (!fill.isNull()) {
                EXPECT_EQ(fill->getOpacity(), c.fill);
            }
            if (!stroke.isNull()) {
                EXPECT_EQ(stroke->getOpacity(), c.stroke);
            }
        }
    }
}

TEST(RenderContextTransparency, EveryShapeOperationAsksTheTestFirst) {
    ScopedSetting on("RemoveTransparency", "true");
    // No fill or stroke is set on this rig, so each shape below has nothing visible and must be
    // dropped.
    Rig rig(ImageFilter(), 5);
    rig.context->setFont(new Drawing::Font("Sans", 10));
    rig.context->drawLine(0, 0, 1, 1);
    rig.context->drawRectangle(0, 0, 1, 1, 0.5f, 0.5f);
    rig.context->drawEllipse(0, 0, 1, 1);
    rig.context->drawPath(Drawing::PathCommand::circle(0, 0, 1));
    rig.context->drawText("x", 1, 0, 0, 1, false);
    EXPECT_TRUE(rig.device->calls().empty());
    // A polygon pushes the state on its own before its path is dropped.
    rig.context->setFont(nullptr);
    // The font was cleared first so that the state pushed here equals the default one, with its
    // null font. The list must hold that push and nothing after it.
    rig.context->drawPolygon({{0, 0}, {1, 1}}, false);
    EXPECT_EQ(rig.device->calls(), RenderTest::defaultPush());
}

TEST(RenderContextTransparency, ImagesObjectsAndFragmentsAreNeverDropped) {
    ScopedSetting on("RemoveTransparency", "true");
    Rig rig(ImageFilter(), 6);
    SmartPtr<Drawing::Image> preview = RenderTest::rawImage(2, 2);
    // Under this fill a rectangle would be dropped, which makes it the right state for showing
    // that the calls below do not ask about it.
    rig.context->setFill(fillOf(0));
    rig.context->drawImage(preview, 0, 0, 1, 1, 0);
    rig.context->draw3DObject(new Drawing::Object3D(Core::ByteArray(), preview, "Day"), 0, 0, 1, 1);
    rig.context->drawMediaObject(
        new Drawing::MediaObject(Core::ByteArray(), preview, Drawing::MediaObject::ParameterList()),
        0, 0, 1, 1);
    // The device makes the fragment itself, so the creation call appears in the expected list just
    // before the fragment is drawn.
    rig.context->drawDocumentFragment(rig.device->createDocumentFragment(1, 1));
    EXPECT_EQ(rig.device->drawingCalls(),
              (std::vector<std::string>{
                  "drawImage(image(2x2), 0, 0, 1, 1, 0)", "draw3DObject(object3d, 0, 0, 1, 1)",
                  "drawMediaObject(media, 0, 0, 1, 1)", "createDocumentFragment(1, 1) -> fragment1",
                  "drawDocumentFragment(fragment1)"}));
    // They do not force the fill opaque either.
    EXPECT_EQ(rig.context->getState().fill->getOpacity(), 0.0f);
}

}  // namespace
