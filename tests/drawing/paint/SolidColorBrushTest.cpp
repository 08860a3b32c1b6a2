// Solid colour brushes: clones that keep only the colour, alpha brushes from luminance, and
// conversions through the colour's own colour space.
#include "drawing/paint/SolidColorBrush.h"

#include "core/Exception.h"

#include "tests/drawing/paint/PaintTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using Core::SmartPtr;
using namespace Drawing;
using PaintTest::expectCMYK;
using PaintTest::expectGray;
using PaintTest::expectRGB;

// A brush without a colour can be built and read, but clone() and getAlphaBrush() both work from
// the colour, so they throw instead of handing back another colourless brush.
TEST(SolidColorBrush, DefaultHasBrushDefaultsAndNoColour) {
    SolidColorBrush brush;
    EXPECT_EQ(brush.getOpacity(), 1.0f);
    EXPECT_FALSE(brush.getOverprint());
    EXPECT_EQ(brush.getFillMode(), 0);
    EXPECT_TRUE(brush.getColor().isNull());
    EXPECT_EQ(brush.getBrushType(), BrushTypeSolidColor);
    EXPECT_THROW(brush.clone(), Core::NullPointerException);
    EXPECT_THROW(brush.getAlphaBrush(), Core::NullPointerException);
}

// Opacity, overprint and fill mode are all moved away from the values expected of the clone, so a
// clone that carried any of them over would fail here.
TEST(SolidColorBrush, CloneCarriesOnlyACloneOfTheColour) {
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    SolidColorBrush brush(color, 0.5f);
    brush.setOverprint(true);
    brush.setFillMode(FillModeNonZero);

    SmartPtr<SolidColorBrush> copy = Core::dynamicPointerCast<SolidColorBrush>(brush.clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.get(), &brush);
    EXPECT_EQ(copy->getOpacity(), 1.0f);
    EXPECT_FALSE(copy->getOverprint());
    EXPECT_EQ(copy->getFillMode(), FillModeEvenOdd);
    // The components match but the object is new, so the clone and the source brush do not share a
    // colour.
    EXPECT_NE(copy->getColor().get(), color.get());
    expectRGB(copy->getColor(), 1, 2, 3);
}

// Unlike clone(), assignment and the copy constructor keep the opacity and hold the very same
// colour object.
TEST(SolidColorBrush, CopiesShareTheColour) {
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    SmartPtr<SolidColorBrush> source(new SolidColorBrush(color, 0.25f));
    SmartPtr<SolidColorBrush> target(new SolidColorBrush());
    *target = *source;
    EXPECT_EQ(target->getColor().get(), color.get());
    EXPECT_EQ(target->getOpacity(), 0.25f);
    // The reference count belongs to each object and is not copied: target still has its one
    // SmartPtr, while the brush on the stack below has no holder and stays at 0.
    EXPECT_EQ(target->getRefCount(), 1);
    SolidColorBrush copy(*source);
    EXPECT_EQ(copy.getColor().get(), color.get());
    EXPECT_EQ(copy.getRefCount(), 0);
}

// The cases fit an alpha opacity of 1 - opacity * luminance. White at 0.5 gives 1 - 0.5 * 1 = 0.5,
// black gives 1 - 0 = 1, and the 0.3 for green corresponds to a luminance of 0.7.
TEST(SolidColorBrush, AlphaBrushIsWhiteWithOpacityFromLuminance) {
    struct Case {
        const char* name;
        SmartPtr<Color> color;
        float opacity;
        float alphaOpacity;
    };
    const Case kCases[] = {
        {"black, opacity 1", new RGBColor(0, 0, 0), 1.0f, 1.0f},
        {"white, opacity 0.5", new RGBColor(255, 255, 255), 0.5f, 0.5f},
        {"white, opacity 1", new RGBColor(255, 255, 255), 1.0f, 0.0f},
        {"green, opacity 1", new RGBColor(0, 255, 0), 1.0f, 0.3f},
        {"gray 255 through toRGB", new GrayScaleColor(255), 1.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SolidColorBrush brush(c.color, c.opacity);
        brush.setOverprint(true);
        SmartPtr<SolidColorBrush> alpha =
            Core::dynamicPointerCast<SolidColorBrush>(brush.getAlphaBrush());
        ASSERT_FALSE(alpha.isNull());
        EXPECT_NEAR(alpha->getOpacity(), c.alphaOpacity, 1e-6);
        EXPECT_FALSE(alpha->getOverprint());
        expectRGB(alpha->getColor(), 255, 255, 255);
        // The source keeps its colour object and opacity.
        EXPECT_EQ(brush.getColor().get(), c.color.get());
        EXPECT_EQ(brush.getOpacity(), c.opacity);
    }
}

TEST(SolidColorBrush, ConvertsThroughTheColoursColourSpace) {
    SolidColorBrush red(new RGBColor(255, 0, 0));
    red.convertToGrayscale();
    // With the usual red weight, 0.299 * 255 = 76.245, kept as the byte 76.
    expectGray(red.getColor(), 76);

    SolidColorBrush blue(new RGBColor(0, 0, 255));
    blue.convertToCMYK();
    // Cyan and magenta complement the absent red and green (1 - 0 = 1) and yellow is 1 - 1 = 0,
    // which leaves no common part for black.
    expectCMYK(blue.getColor(), 1, 1, 0, 0);

    SolidColorBrush cmyk(new CMYKColor(0, 0, 0, 0));
    cmyk.convertToRGB();
    expectRGB(cmyk.getColor(), 255, 255, 255);
}

// A conversion the colour space does not offer is no error: the brush keeps the same colour
// object, and one warning names the source space and the target.
TEST(SolidColorBrush, UnsupportedConversionWarnsAndKeepsTheColour) {
    SmartPtr<Color> gray(new GrayScaleColor(10));
    SolidColorBrush brush(gray);
    LogCapture log;
    brush.convertToRGB();
    EXPECT_EQ(brush.getColor().get(), gray.get());
    // This has to be an ASSERT, because the next lines index the first warning and must not run on
    // an empty list.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("GrayScaleColorSpace"), std::string::npos);
    EXPECT_NE(log.warnings()[0].find("rgb"), std::string::npos);
}

// Where a gray colour only warns, a spot colour throws. The brush must still hold the same object
// afterwards, so the colour may be replaced only once a conversion has succeeded.
TEST(SolidColorBrush, FailedConversionLeavesTheColour) {
    SmartPtr<Color> spot = PaintTest::spotInk();
    SolidColorBrush brush(spot);
    EXPECT_THROW(brush.convertToGrayscale(), Core::UnreacheableCodeException);
    EXPECT_THROW(brush.convertToRGB(), Core::UnreacheableCodeException);
    EXPECT_THROW(brush.convertToCMYK(), Core::UnreacheableCodeException);
    EXPECT_EQ(brush.getColor().get(), spot.get());

    // A colour without a colour space (an indexed colour over none).
    SmartPtr<Color> orphan(new IndexedColor(nullptr, 0));
    SolidColorBrush orphanBrush(orphan);
    // There is no colour space to ask for the conversion, which counts as a null pointer and not
    // as an unsupported conversion.
    EXPECT_THROW(orphanBrush.convertToRGB(), Core::NullPointerException);
    EXPECT_EQ(orphanBrush.getColor().get(), orphan.get());

    SolidColorBrush empty;
    EXPECT_THROW(empty.convertToGrayscale(), Core::NullPointerException);
    EXPECT_THROW(empty.convertToRGB(), Core::NullPointerException);
    EXPECT_THROW(empty.convertToCMYK(), Core::NullPointerException);
    EXPECT_TRUE(empty.getColor().isNull());
}
