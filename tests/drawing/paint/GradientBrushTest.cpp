// Gradient brushes: stops, transforms, hash keys, clones, alpha brushes and conversions that
// replace every stop or none.
#include "drawing/paint/GradientBrush.h"

#include "core/Exception.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"

#include "tests/drawing/paint/PaintTestSupport.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;
using PaintTest::expectCMYK;
using PaintTest::expectGray;
using PaintTest::expectRGB;

namespace {

// Each call builds a separate brush with an identity matrix and no stops. Its reflect spread and
// bounding-box units both appear as 1 in the hash key, which is why the keys expected below end in
// "11".
SmartPtr<LinearGradientBrush> newLinear() {
    return new LinearGradientBrush(0, 0, 100, 50, GradientUnitsObjectBoundingBox,
                                   GradientSpreadMethodReflect);
}

// Collects the addresses of the stop colours, so comparing two results tests whether the colour
// objects are the same, not whether they look alike. The pointers hold no reference and are good
// only while something else keeps the colours.
std::vector<Color*> stopColors(const GradientBrush& brush) {
    std::vector<Color*> colors;
    for (const StopPoint& stop : brush.getStops()) {
        colors.push_back(stop.getColor().get());
    }
    return colors;
}

}  // namespace

TEST(LinearGradientBrush, HashKeyIsKindGeometryStopsMatrixSpreadAndUnits) {
    SmartPtr<LinearGradientBrush> brush = newLinear();
    brush->addStop(0, new RGBColor(255, 0, 0), 1);
    brush->addStop(1, new RGBColor(0, 0, 255), 0.5f);
    // The fields are joined without separators. The first stop, offset 0 and opacity 1 in red,
    // becomes "01rgb25500"; the second, offset 1 and opacity 0.5 in blue, becomes "10.5rgb00255".
    EXPECT_EQ(brush->getHashKey(), String("linear0010050"
                                          "01rgb25500"
                                          "10.5rgb00255"
                                          "110000"
                                          "1"
                                          "1"));
    EXPECT_EQ(brush->getBrushType(), BrushTypeLinearGradient);
}

TEST(RadialGradientBrush, HashKeyIsKindGeometryStopsMatrixSpreadAndUnits) {
    SmartPtr<RadialGradientBrush> brush(new RadialGradientBrush(
        5, 6, 0.5f, 2, GradientUnitsUserSpaceOnUse, GradientSpreadMethodRepeat));
    brush->addStop(0.5f, new CMYKColor(0, 1, 0, 0), 1);
    // Geometry 5, 6, 0.5, 2 gives "560.52", and the stop's offset 0.5 and opacity 1 give "0.51"
    // ahead of the colour's own key. Repeat is written as 2 and user space as 0.
    EXPECT_EQ(brush->getHashKey(), String("radial560.52"
                                          "0.51cmyk0100"
                                          "110000"
                                          "2"
                                          "0"));
    EXPECT_EQ(brush->getBrushType(), BrushTypeRadialGradient);
}

// The six elements are keyed as scaleX, scaleY, shearX, shearY, translateX, translateY, not in
// storage order.
TEST(GradientBrush, HashKeyListsTheMatrixInItsOwnOrder) {
    SmartPtr<LinearGradientBrush> brush = newLinear();
    // Six different values make any swapped pair visible. The key reads 2, 5, 4, 3, 6, 7, so the
    // constructor's second value is shearY and its fourth is scaleY.
    brush->SetMatrix(Matrix(2, 3, 4, 5, 6, 7));
    EXPECT_EQ(brush->getHashKey(), String("linear0010050"
                                          "254367"
                                          "11"));
}

TEST(GradientBrush, HashKeyKeepsStopOrderAndIgnoresBrushSettings) {
    SmartPtr<LinearGradientBrush> a = newLinear();
    // Added in descending order on purpose: addStop appends and does not sort by offset, and the
    // key follows the stored sequence.
    a->addStop(0.8f, new RGBColor(0, 0, 0), 1);
    a->addStop(0.2f, new RGBColor(255, 255, 255), 1);
    ASSERT_EQ(a->getStops().size(), 2u);
    EXPECT_EQ(a->getStops()[0].getOffset(), 0.8f);
    EXPECT_EQ(a->getStops()[1].getOffset(), 0.2f);
    EXPECT_EQ(a->getHashKey(), String("linear0010050"
                                      "0.81rgb000"
                                      "0.21rgb255255255"
                                      "11000011"));

    // Opacity, overprint and fill mode are left out of the key, so two brushes with the same key
    // may still paint differently. Code that reuses something by key has to handle these three
    // itself.
    SmartPtr<LinearGradientBrush> b(new LinearGradientBrush(*a));
    b->setOpacity(0.5f);
    b->setOverprint(true);
    b->setFillMode(FillModeNonZero);
    EXPECT_EQ(a->getHashKey(), b->getHashKey());
}

TEST(GradientBrush, AddTransformsPrependAndSkewUsesTheSine) {
    SmartPtr<LinearGradientBrush> skew = newLinear();
    // The angle is in radians and ends up in shearX alone.
    skew->addSkewTransform(0.5f, 0);
    EXPECT_FLOAT_EQ(skew->getMatrix().getShearX(), 0.479425539f);  // sin 0.5, not tan 0.546
    EXPECT_EQ(skew->getMatrix().getShearY(), 0.0f);

    SmartPtr<LinearGradientBrush> brush = newLinear();
    brush->addTranslateTransform(10, 0);
    brush->addScaleTransform(2, 2);
    // The transform added last acts first: (1, 1) is scaled to (2, 2), then moved to (12, 2).
    // Combined the other way round it would be moved to (11, 1) and scaled to (22, 2).
    PointF p(1, 1);
    brush->getMatrix().transformPoint(p);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 2);

    // Six values in storage order; combined like the others, acting on points first.
    SmartPtr<LinearGradientBrush> multiplied = newLinear();
    multiplied->addTranslateTransform(10, 0);
    multiplied->addMatrixTransform(2, 0, 0, 3, 1, 1);
    // The added matrix takes (1, 1) to (2 + 1, 3 + 1) = (3, 4), and the earlier translation then
    // gives (13, 4). The opposite order would give x = 11 * 2 + 1 = 23.
    PointF q(1, 1);
    multiplied->getMatrix().transformPoint(q);
    EXPECT_FLOAT_EQ(q.x, 13);
    EXPECT_FLOAT_EQ(q.y, 4);

    SmartPtr<LinearGradientBrush> rotated = newLinear();
    rotated->addRotateTransform(90);
    Matrix expected;
    expected.rotate(90);
    EXPECT_TRUE(rotated->getMatrix() == expected);

    // SetMatrix replaces the matrix instead of combining with it; multiplying by an identity would
    // have left the rotation in place.
    rotated->SetMatrix(Matrix());
    EXPECT_TRUE(rotated->getMatrix().isIdentity());
}

TEST(GradientBrush, CloneKeepsEverySettingAndSharesStopColours) {
    struct Case {
        const char* name;
        SmartPtr<GradientBrush> brush;
    };
    const Case kCases[] = {
        {"linear", newLinear()},
        {"radial", new RadialGradientBrush(1, 2, 3, 4, GradientUnitsObjectBoundingBox,
                                           GradientSpreadMethodRepeat)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The settings are changed before cloning, so a field the clone failed to copy would show
        // up with another value.
        c.brush->addStop(0, new RGBColor(1, 2, 3), 0.5f);
        c.brush->setOpacity(0.5f);
        c.brush->setOverprint(true);
        c.brush->setFillMode(FillModeNonZero);
        c.brush->addScaleTransform(2, 3);

        // clone() returns a plain Brush pointer, so the gradient accessors need a downcast. The
        // null check after it is an ASSERT because the lines below dereference the result.
        SmartPtr<GradientBrush> copy = Core::dynamicPointerCast<GradientBrush>(c.brush->clone());
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy.get(), c.brush.get());
        EXPECT_EQ(copy->getBrushType(), c.brush->getBrushType());
        EXPECT_EQ(copy->getOpacity(), 0.5f);
        EXPECT_TRUE(copy->getOverprint());
        EXPECT_EQ(copy->getFillMode(), FillModeNonZero);
        EXPECT_EQ(copy->getSpreadMethod(), c.brush->getSpreadMethod());
        EXPECT_EQ(copy->getUnits(), c.brush->getUnits());
        // One comparison covers geometry, stops, matrix, spread and units. Opacity, overprint and
        // fill mode are checked separately above because the key omits them.
        EXPECT_EQ(copy->getHashKey(), c.brush->getHashKey());
        // Equal addresses mean the clone refers to the same colour objects and does not duplicate
        // them.
        EXPECT_EQ(stopColors(*copy), stopColors(*c.brush));

        // The stop sequences are separate.
        copy->addStop(1, new RGBColor(0, 0, 0), 1);
        EXPECT_EQ(c.brush->getStops().size(), 1u);
    }
}

TEST(GradientBrush, AssignmentCopiesFieldsButNotTheCount) {
    SmartPtr<LinearGradientBrush> source = newLinear();
    source->addStop(0, new RGBColor(1, 2, 3), 1);
    SmartPtr<LinearGradientBrush> target(
        new LinearGradientBrush(9, 9, 9, 9, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
    // A second holder brings the target's count to 2 while the source's is 1, so a copied count
    // would be noticed. It would also be harmful: releasing one holder would destroy the brush
    // under the other.
    SmartPtr<LinearGradientBrush> secondHolder = target;
    *target = *source;
    EXPECT_EQ(target->getRefCount(), 2);
    EXPECT_EQ(target->getHashKey(), source->getHashKey());
    EXPECT_EQ(stopColors(*target), stopColors(*source));
}

TEST(GradientBrush, AlphaBrushHasWhiteStopsWithLuminanceOpacities) {
    SmartPtr<LinearGradientBrush> brush = newLinear();
    brush->setOpacity(0.5f);
    brush->addStop(0, new RGBColor(255, 255, 255), 1);
    brush->addStop(0.5f, new RGBColor(0, 0, 0), 1);
    brush->addStop(1, new RGBColor(0, 255, 0), 0.5f);
    // Taken before getAlphaBrush() so that a stop colour replaced in the source would be detected
    // afterwards.
    const std::vector<Color*> before = stopColors(*brush);

    SmartPtr<LinearGradientBrush> alpha =
        Core::dynamicPointerCast<LinearGradientBrush>(brush->getAlphaBrush());
    ASSERT_FALSE(alpha.isNull());
    EXPECT_NE(alpha.get(), brush.get());
    // The brush's own opacity is carried over as it is and not multiplied into the stops; the
    // black stop still comes out at 1.
    EXPECT_EQ(alpha->getOpacity(), 0.5f);
    // The values fit 1 - luminance * stop opacity: white gives 1 - 1 = 0, black gives 1 - 0 = 1,
    // and half-opaque green, with a luminance of 0.7, gives 1 - 0.35 = 0.65. Brighter stops thus
    // become more transparent.
    const float kOpacities[] = {0.0f, 1.0f, 0.65f};
    ASSERT_EQ(alpha->getStops().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const StopPoint& stop = alpha->getStops()[i];
        EXPECT_EQ(stop.getOffset(), brush->getStops()[i].getOffset());
        EXPECT_NEAR(stop.getOpacity(), kOpacities[i], 1e-6);
        expectRGB(stop.getColor(), 255, 255, 255);
    }
    // The source keeps its stops.
    EXPECT_EQ(stopColors(*brush), before);
    // The address comparison above says nothing about opacities, so the one stop whose opacity is
    // not 1 is checked too.
    EXPECT_EQ(brush->getStops()[2].getOpacity(), 0.5f);
}

TEST(GradientBrush, ConversionsReplaceEveryStopColour) {
    SmartPtr<LinearGradientBrush> brush = newLinear();
    brush->addStop(0.25f, new RGBColor(255, 0, 0), 0.75f);
    brush->addStop(1, new RGBColor(0, 0, 255), 1);

    // Conversions change a brush in place, so each chain works on its own copy and the original
    // stays available for the last check.
    SmartPtr<LinearGradientBrush> gray(new LinearGradientBrush(*brush));
    gray->convertToGrayscale();
    // 76 and 29 agree with the usual luma weights for red and blue: 0.299 * 255 = 76.2 and 0.114 *
    // 255 = 29.07.
    expectGray(gray->getStops()[0].getColor(), 76);
    expectGray(gray->getStops()[1].getColor(), 29);

    SmartPtr<LinearGradientBrush> cmyk(new LinearGradientBrush(*brush));
    cmyk->convertToCMYK();
    // Each ink is the complement of its channel, so red (1, 0, 0) becomes (0, 1, 1) with no black.
    expectCMYK(cmyk->getStops()[0].getColor(), 0, 1, 1, 0);
    expectCMYK(cmyk->getStops()[1].getColor(), 1, 1, 0, 0);
    EXPECT_EQ(cmyk->getStops()[0].getOffset(), 0.25f);
    EXPECT_EQ(cmyk->getStops()[0].getOpacity(), 0.75f);

    // Going through CMYK loses information: the stop that began as (0, 0, 255) does not return to
    // that value.
    cmyk->convertToRGB();
    expectRGB(cmyk->getStops()[1].getColor(), 46, 49, 145);  // the (1, 1, 0, 0) corner
    // The copy's conversions never touch the brush it was copied from.
    expectRGB(brush->getStops()[0].getColor(), 255, 0, 0);
}

TEST(GradientBrush, FailedConversionKeepsAllOldStops) {
    struct Case {
        const char* name;
        SmartPtr<Color> bad;
        bool nullPointer;
    };
    // A colour space missing inside an IndexedColor fails with the same exception as a missing
    // colour, while the spot ink takes the other branch.
    const Case kCases[] = {
        {"spot colour", PaintTest::spotInk(), false},
        {"null colour", nullptr, true},
        {"colour without a colour space", new IndexedColor(nullptr, 0), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<LinearGradientBrush> brush = newLinear();
        brush->addStop(0, new RGBColor(255, 0, 0), 1);
        // The bad stop sits between two convertible ones, so a conversion that replaced stops as
        // it went would already have changed the first when it threw.
        brush->addStop(0.5f, c.bad, 1);
        brush->addStop(1, new RGBColor(0, 0, 255), 1);
        const std::vector<Color*> before = stopColors(*brush);
        if (c.nullPointer) {
            EXPECT_THROW(brush->convertToGrayscale(), Core::NullPointerException);
            EXPECT_THROW(brush->convertToRGB(), Core::NullPointerException);
            EXPECT_THROW(brush->convertToCMYK(), Core::NullPointerException);
        } else {
            EXPECT_THROW(brush->convertToGrayscale(), Core::UnreacheableCodeException);
            EXPECT_THROW(brush->convertToRGB(), Core::UnreacheableCodeException);
            EXPECT_THROW(brush->convertToCMYK(), Core::UnreacheableCodeException);
        }
        // All three conversions ran on this one brush, so a single comparison shows that none of
        // them replaced a stop before failing.
        EXPECT_EQ(stopColors(*brush), before);
    }
}

TEST(GradientBrush, WithoutStops) {
    SmartPtr<RadialGradientBrush> brush(
        new RadialGradientBrush(0, 0, 1, 1, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
    // With no stops the key goes straight from the geometry "0011" to the matrix.
    EXPECT_EQ(brush->getHashKey(), String("radial0011"
                                          "110000"
                                          "0"
                                          "0"));
    // Even with nothing to convert, the result is a new brush of the same kind, never the source
    // itself.
    SmartPtr<Brush> alpha = brush->getAlphaBrush();
    EXPECT_NE(alpha.get(), brush.get());
    EXPECT_EQ(alpha->getBrushType(), BrushTypeRadialGradient);
    brush->convertToGrayscale();
    brush->convertToRGB();
    brush->convertToCMYK();
    EXPECT_TRUE(brush->getStops().empty());
}

TEST(GradientBrush, NullStopColourThrowsWhereTheColourIsRead) {
    SmartPtr<LinearGradientBrush> brush = newLinear();
    // addStop accepts the null without complaint; the failure appears later, in whichever call
    // first needs the colour's value.
    brush->addStop(0, nullptr, 1);
    EXPECT_THROW(brush->getAlphaBrush(), Core::NullPointerException);
    EXPECT_THROW(brush->getHashKey(), Core::NullPointerException);
    // Storing and copying a null colour is fine.
    EXPECT_NO_THROW(brush->clone());
}
