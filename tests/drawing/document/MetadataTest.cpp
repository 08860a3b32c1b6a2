/*
 * Checks the metadata objects at two points: when they are built from rendering parameters, and
 * when a render context passes them to its output device. The first test changes the parameters
 * after construction, so that an object still reading the caller's copy would show it. The second
 * sends one object through a full document and page sequence and compares addresses on a recording
 * device, once with variable-data mode off and once with it on.
 */
#include "drawing/document/Metadata.h"

#include "core/SmartPtr.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "tests/support/RecordingOutputContext.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Drawing::DTRenderingParams;
using Drawing::Matrix;
using Drawing::Metadata;
using Drawing::MetaDTActiveObject;
using Drawing::MetaDTNavigationObject;
using Drawing::MetaUsageRightsWatermark;
using Drawing::RectF;

TEST(Metadata, RenderingParamsStartWithIdentityAndAreCopiedIntoObjects) {
    DTRenderingParams params(RectF(1, 2, 3, 4), "field", 7);
    EXPECT_TRUE(params.transform == Matrix());
    EXPECT_TRUE(params.bounds == RectF(1, 2, 3, 4));

    SmartPtr<Metadata> navigation(new MetaDTNavigationObject(params));
    const auto active = SmartPtr<MetaDTActiveObject>(
        new MetaDTActiveObject(params, static_cast<MetaDTActiveObject::ResizeFlags>(5)));
    // Both objects exist by now, so these edits must not reach them: the name has to stay "field"
    // and the transform the identity.
    params.name = "changed";
    params.transform.translate(5, 5);

    const auto* nav = dynamic_cast<MetaDTNavigationObject*>(navigation.get());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->params.name.toUTF8(), "field");
    EXPECT_EQ(nav->params.value, 7);
    EXPECT_TRUE(nav->params.transform == Matrix());
    EXPECT_EQ(active->params.name.toUTF8(), "field");
    EXPECT_EQ(static_cast<int>(active->resizeFlags), 5);

    const MetaDTActiveObject copy(*active);
    // The reference count belongs to the object and not to its value. The source is held by one
    // smart pointer, while the copy is a plain local that nobody holds, so it must start at 0.
    EXPECT_EQ(copy.getRefCount(), 0);
    EXPECT_EQ(static_cast<int>(copy.resizeFlags), 5);
    EXPECT_TRUE(copy.params.bounds == RectF(1, 2, 3, 4));

    const SmartPtr<Metadata> watermark(new MetaUsageRightsWatermark("Do not copy"));
    EXPECT_EQ(dynamic_cast<MetaUsageRightsWatermark*>(watermark.get())->text.toUTF8(),
              "Do not copy");
}

// Devices match metadata by object, so the render context hands over the caller's object itself,
// also while variable-data mode records the page's drawing.
TEST(Metadata, ActiveObjectReachesTheDeviceAsTheSameObjectInEveryMode) {
    for (const bool vdp : {false, true}) {
        SCOPED_TRACE(vdp ? "variable-data mode" : "direct");
        SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
        Drawing::RenderContext context(device, Drawing::ImageFilter());
        if (vdp) {
            // The mode is switched on before the document starts, so the whole page runs in it.
            context.enableVDP(0);
        }
        context.startDocument();
        context.startPage(Drawing::SizeF(100, 50));
        EXPECT_EQ(context.isVDPEnabled(), vdp);
        const SmartPtr<Metadata> active(new MetaDTActiveObject(
            DTRenderingParams(RectF(1, 2, 3, 4), "field", 7),
            static_cast<MetaDTActiveObject::ResizeFlags>(1)));
        context.addMetadata(active);
        context.endPage();
        ASSERT_EQ(device->metadata.size(), 1u);
        // Compares pointers, so a copy with equal fields would fail here.
        EXPECT_EQ(device->metadata[0].get(), active.get());
    }
}
