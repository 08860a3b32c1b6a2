// ImageBrush: defaults, copies that share the image, and conversions that only warn.
#include "drawing/paint/ImageBrush.h"

#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Core::SmartPtr;
using Drawing::ImageBrush;

// Every call makes a new image, so an address match in the tests below can only come from sharing.
SmartPtr<Drawing::Image> smallImage() {
    return new Drawing::RAWImage(new Drawing::Bitmap(2, 2, 3, Drawing::RGBColor().getColorSpace()),
                                 false, false, 72, 72);
}

TEST(ImageBrush, DefaultsAreEmptyGeometryIdentityAndFullOpacity) {
    ImageBrush brush;
    EXPECT_TRUE(brush.getMatrix().isIdentity());
    EXPECT_TRUE(brush.getImage().isNull());
    // Both rectangles go through the same checks, so neither may start with a size or an offset.
    for (const Drawing::RectF& r : {brush.getViewBox(), brush.getViewPort()}) {
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, 0);
        EXPECT_EQ(r.height, 0);
    }
    // The defaults are compared as numbers, so renumbering the tile mode or view unit enumerators
    // can break these lines.
    EXPECT_EQ(brush.getTileMode(), 0);
    EXPECT_EQ(brush.getViewBoxUnits(), 0);
    EXPECT_EQ(brush.getViewPortUnits(), 0);
    EXPECT_EQ(brush.getOpacity(), 1.0f);
    EXPECT_EQ(brush.getBrushType(), Drawing::BrushTypeImage);
}

TEST(ImageBrush, CloneAndAlphaBrushAreNewBrushesSharingTheImage) {
    SmartPtr<ImageBrush> brush = new ImageBrush();
    brush->setImage(smallImage());
    // The two rectangles have no value in common, so a copy that mixed them up would fail the
    // width and x checks below.
    brush->setViewBox(Drawing::RectF(1, 2, 3, 4));
    brush->setViewPort(Drawing::RectF(5, 6, 7, 8));
    brush->setTileMode(Drawing::TilemodeFlipXY);
    brush->setViewBoxUnits(Drawing::ViewUnitsRelativeToBoundingBox);
    brush->setMatrix(Drawing::Matrix::getScaleMatrix(2, 3));
    brush->setOpacity(0.25f);
    brush->setOverprint(true);
    // An image brush's alpha brush is expected to match a clone in each property checked here;
    // unlike a gradient's, it is not derived from luminance.
    for (const char* how : {"clone", "alpha brush"}) {
        SCOPED_TRACE(how);
        SmartPtr<Drawing::Brush> copy =
            std::string(how) == "clone" ? brush->clone() : brush->getAlphaBrush();
        SmartPtr<ImageBrush> image = Core::dynamicPointerCast<ImageBrush>(copy);
        ASSERT_FALSE(image.isNull());
        EXPECT_NE(image.get(), brush.get());
        // The same address means the copy refers to the image and does not duplicate it.
        EXPECT_EQ(image->getImage().get(), brush->getImage().get());
        EXPECT_EQ(image->getViewBox().width, 3);
        EXPECT_EQ(image->getViewPort().x, 5);
        EXPECT_EQ(image->getTileMode(), Drawing::TilemodeFlipXY);
        EXPECT_EQ(image->getViewBoxUnits(), Drawing::ViewUnitsRelativeToBoundingBox);
        // The viewport units were never set, so this catches a copy that gives them the view box's
        // relative units.
        EXPECT_EQ(image->getViewPortUnits(), Drawing::ViewUnitsAbsolute);
        EXPECT_TRUE(image->getMatrix() == Drawing::Matrix::getScaleMatrix(2, 3));
        EXPECT_EQ(image->getOpacity(), 0.25f);
        EXPECT_TRUE(image->getOverprint());
    }
}

TEST(ImageBrush, ConversionsChangeNothingAndWarnOnceEach) {
    struct Case {
        const char* target;
        std::function<void(ImageBrush&)> convert;
    };
    const Case kCases[] = {
        {"grayscale", [](ImageBrush& b) { b.convertToGrayscale(); }},
        {"rgb", [](ImageBrush& b) { b.convertToRGB(); }},
        {"cmyk", [](ImageBrush& b) { b.convertToCMYK(); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        SmartPtr<Drawing::Image> image = smallImage();
        ImageBrush brush;
        brush.setImage(image);
        // A fresh capture for each case, created just before the call, lets the count of one apply
        // to that conversion alone.
        LogCapture log;
        c.convert(brush);
        EXPECT_EQ(brush.getImage().get(), image.get());
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find("ImageBrush"), std::string::npos);
        // The warning has to name the requested target, which tells the three conversions apart in
        // a log.
        EXPECT_NE(log.warnings()[0].find(c.target), std::string::npos);
    }
}

}  // namespace
