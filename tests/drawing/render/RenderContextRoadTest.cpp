// One page element from start to end: a rounded rectangle filled with a gradient, then a
// photograph, drawn on a render context that converts to CMYK under an opacity scale of 0.5.
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::ImageFilter;

TEST(RenderContext, RoadOfOnePageElement) {
    RenderTest::Rig rig{ImageFilter(ImageFilter::ConvertToCMYK)};
    Drawing::ScaleOpacityRenderContextScope pale(rig.context, 0.5f, true);
    rig.context->startPage(Drawing::SizeF(200, 100));

    // The gradient is paled and its stops converted in place as it becomes the fill.
    SmartPtr<Drawing::LinearGradientBrush> gradient = new Drawing::LinearGradientBrush(
        0, 0, 1, 0, Drawing::GradientUnitsUserSpaceOnUse, Drawing::GradientSpreadMethodPad);
    gradient->addStop(0, new Drawing::RGBColor(255, 0, 0), 1);
    gradient->addStop(1, new Drawing::RGBColor(0, 0, 255), 1);
    rig.context->setFill(gradient);
    EXPECT_FLOAT_EQ(gradient->getOpacity(), 0.5f);
    const std::string fill =
        "setFill(linear(opacity 0.5, [0 cmyk(0, 1, 1, 0), 1 cmyk(1, 1, 0, 0)]))";

    // The rounded rectangle reaches the device as a path with its radii limited.
    rig.context->drawRectangle(10, 10, 60, 20, 15, 15);
    const std::string corners = Drawing::TraceOutputContext::formatPath(
        Drawing::PathCommand::rectangle(10, 10, 60, 20, 15, 10));

    // The photograph: 4 x 2 RGB pixels at 72 dpi, converted to CMYK, drawn, then shaded.
    SmartPtr<Drawing::Image> photo = RenderTest::rawImage(4, 2);
    rig.context->drawImage(photo, 100, 10, 80, 40, 0);
    rig.context->endPage();

    const std::vector<std::string> push = {"setTransform(1, 0, 0, 1, 0, 0)", "setFont(null)", fill,
                                           "setStroke(null)", "setClip([])"};
    std::vector<std::string> expected = {"startPage(200, 100)"};
    expected = RenderTest::concat(expected, push);
    expected.push_back("drawPath(" + corners + ")");
    expected = RenderTest::concat(expected, push);
    expected.push_back("drawImage(image(4x2), 100, 10, 80, 40, 0)");
    expected.push_back("setFill(solid(opacity 0.5, rgb(255, 255, 255)))");
    expected.push_back("drawRectangle(100, 10, 4, 2, 0, 0)");
    expected.push_back("endPage()");
    EXPECT_EQ(rig.device->calls(), expected);

    ASSERT_EQ(rig.device->images.size(), 1u);
    SmartPtr<Drawing::Image> drawn = rig.device->images[0];
    EXPECT_NE(drawn.get(), photo.get());
    EXPECT_EQ(drawn->getColorSpace()->getType(), Drawing::ColorSpaceTypeCMYK);
    EXPECT_EQ(photo->getColorSpace()->getType(), Drawing::ColorSpaceTypeRGB);
}

}  // namespace
