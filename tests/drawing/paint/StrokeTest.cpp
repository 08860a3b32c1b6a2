// Strokes: defaults, the constructors, comparison by fields and brush identity, and
// conversions seen through a shared brush.
#include "drawing/paint/Stroke.h"

#include "core/Exception.h"
#include "drawing/paint/SolidColorBrush.h"

#include "tests/drawing/paint/PaintTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Core::SmartPtr;
using namespace Drawing;

namespace {

// Gives the colour of a stroke whose brush is expected to be solid. A missing brush or one of
// another type records a failure and yields a null colour, so the caller's own checks go on
// without dereferencing null. EXPECT is used because a gtest ASSERT cannot return from a function
// with a result.
SmartPtr<Color> solidColorOf(const Stroke& stroke) {
    SmartPtr<SolidColorBrush> solid = Core::dynamicPointerCast<SolidColorBrush>(stroke.getBrush());
    EXPECT_FALSE(solid.isNull());
    return solid.isNull() ? SmartPtr<Color>() : solid->getColor();
}

}  // namespace

TEST(Stroke, DefaultsComeFromInit) {
    Stroke stroke;
    EXPECT_EQ(stroke.getThickness(), 1.0f);
    EXPECT_EQ(stroke.getOpacity(), 1.0f);
    EXPECT_EQ(stroke.getMiterLimit(), 10.0f);
    EXPECT_EQ(stroke.getDashOffset(), 0.0f);
    EXPECT_TRUE(stroke.getDashArray().empty());
    EXPECT_EQ(stroke.getStartLineCap(), 0);
    EXPECT_EQ(stroke.getEndLineCap(), 0);
    EXPECT_EQ(stroke.getDashCap(), 0);
    EXPECT_EQ(stroke.getLineJoin(), 0);
    // The helper also fails on a missing brush, so this checks two things: the default stroke has
    // a solid brush, and that brush has no colour.
    EXPECT_TRUE(solidColorOf(stroke).isNull());
}

TEST(Stroke, ConstructorsSetBrushWidthAndOpacity) {
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    SmartPtr<Brush> brush(new SolidColorBrush(color));

    Stroke byColor(color, 2);
    EXPECT_EQ(byColor.getThickness(), 2.0f);
    EXPECT_EQ(byColor.getOpacity(), 1.0f);
    EXPECT_EQ(solidColorOf(byColor).get(), color.get());

    // The opacity comes before the width.
    Stroke withOpacity(color, 0.5, 3);
    EXPECT_EQ(withOpacity.getOpacity(), 0.5f);
    EXPECT_EQ(withOpacity.getThickness(), 3.0f);
    EXPECT_EQ(solidColorOf(withOpacity).get(), color.get());
    // Each constructor call that takes a colour wraps it in a new brush. Both strokes share the
    // colour object but not the brush, which is what makes them unequal for Stroke::compare.
    EXPECT_NE(withOpacity.getBrush().get(), byColor.getBrush().get());

    Stroke byBrush(brush, 4);
    // A brush passed in is kept as it is, without cloning, so a later conversion through the
    // stroke also reaches its other holders.
    EXPECT_EQ(byBrush.getBrush().get(), brush.get());
    EXPECT_EQ(byBrush.getThickness(), 4.0f);
    EXPECT_EQ(byBrush.getMiterLimit(), 10.0f);
}

// A copied stroke is only partly independent: the brush pointer is shared, while the dash array is
// the copy's own.
TEST(Stroke, CopiesShareTheBrushAndCopyTheDashArray) {
    SmartPtr<Stroke> source(new Stroke(new RGBColor(1, 2, 3), 0.5f, 2));
    source->setDashArray(Core::Vector<float>{3, 1});
    source->setLineJoin(LineJoinBevel);

    SmartPtr<Stroke> copy(new Stroke(*source));
    EXPECT_EQ(copy->getBrush().get(), source->getBrush().get());
    EXPECT_EQ(copy->getDashArray(), source->getDashArray());
    EXPECT_EQ(copy->getLineJoin(), LineJoinBevel);
    // Replacing the copy's array after the copy was made is what shows that the two arrays are
    // separate.
    copy->setDashArray(Core::Vector<float>{5});
    EXPECT_EQ(source->getDashArray(), (Core::Vector<float>{3, 1}));

    SmartPtr<Stroke> target(new Stroke());
    // With two holders, target's count differs from the 1 of source. Had the assignment copied the
    // count as well, the first holder to let go would destroy a stroke the second still uses.
    SmartPtr<Stroke> secondHolder = target;
    *target = *source;
    EXPECT_EQ(target->getRefCount(), 2);
    EXPECT_EQ(target->getBrush().get(), source->getBrush().get());
    EXPECT_EQ(target->getOpacity(), 0.5f);
}

// Brushes are compared by address, not by content, so equality depends on how a stroke came about
// and not only on its values.
TEST(Stroke, CompareIsTrueForACopy) {
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    SmartPtr<Stroke> a(new Stroke(color, 2));
    SmartPtr<Stroke> copy(new Stroke(*a));
    EXPECT_TRUE(Stroke::compare(a, copy));
    EXPECT_TRUE(Stroke::compare(a, a));

    // Built separately from the same colour: each has its own brush.
    SmartPtr<Stroke> separate(new Stroke(color, 2));
    // Colour and width are the same here; the brush address alone decides.
    EXPECT_FALSE(Stroke::compare(a, separate));

    // The dash array takes no part.
    copy->setDashArray(Core::Vector<float>{4, 2});
    EXPECT_TRUE(Stroke::compare(a, copy));

    // Neither has a brush.
    SmartPtr<Stroke> noBrushA(new Stroke());
    noBrushA->setBrush(nullptr);
    SmartPtr<Stroke> noBrushB(new Stroke(*noBrushA));
    EXPECT_TRUE(Stroke::compare(noBrushA, noBrushB));
}

// Every case changes one property of a copy of the base stroke. The new value has to differ from
// the base's, such as a miter limit of 4 against the default 10, or the case would prove nothing.
TEST(Stroke, CompareFindsEachFieldDifference) {
    struct Case {
        const char* name;
        std::function<void(Stroke&)> change;
    };
    const Case kCases[] = {
        {"thickness", [](Stroke& s) { s.setThickness(2); }},
        {"dash offset", [](Stroke& s) { s.setDashOffset(1); }},
        {"dash cap", [](Stroke& s) { s.setDashCap(LineCapRound); }},
        {"start cap", [](Stroke& s) { s.setStartLineCap(LineCapSquare); }},
        {"end cap", [](Stroke& s) { s.setEndLineCap(LineCapRound); }},
        {"join", [](Stroke& s) { s.setLineJoin(LineJoinRound); }},
        {"miter limit", [](Stroke& s) { s.setMiterLimit(4); }},
        {"opacity", [](Stroke& s) { s.setOpacity(0.5f); }},
        {"brush object", [](Stroke& s) { s.setBrush(new SolidColorBrush()); }},
        {"null brush", [](Stroke& s) { s.setBrush(nullptr); }},
        {"NaN width", [](Stroke& s) { s.setThickness(std::numeric_limits<float>::quiet_NaN()); }},
    };
    SmartPtr<Stroke> base(new Stroke(new RGBColor(1, 2, 3), 1));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for every case shares the base's brush and would compare equal if left
        // alone, so a false answer comes from this one change.
        SmartPtr<Stroke> changed(new Stroke(*base));
        c.change(*changed);
        EXPECT_FALSE(Stroke::compare(base, changed));
        // The swapped order shows that the result does not depend on which stroke comes first.
        EXPECT_FALSE(Stroke::compare(changed, base));
    }
    // A NaN never equals itself, not even in the same stroke.
    SmartPtr<Stroke> nan(new Stroke(*base));
    nan->setMiterLimit(std::numeric_limits<float>::quiet_NaN());
    // Compare must therefore go through the fields even when both arguments are one object; a
    // shortcut on equal pointers would answer true.
    EXPECT_FALSE(Stroke::compare(nan, nan));
}

TEST(Stroke, CompareRejectsNullArguments) {
    SmartPtr<Stroke> stroke(new Stroke());
    EXPECT_THROW(Stroke::compare(stroke, nullptr), Core::NullPointerException);
    EXPECT_THROW(Stroke::compare(nullptr, stroke), Core::NullPointerException);
}

// Converting a stroke converts its brush in place, and strokes copied from one another share that
// brush.
TEST(Stroke, ConversionOfASharedBrushIsSeenByBothStrokes) {
    SmartPtr<Stroke> original(new Stroke(new RGBColor(0, 0, 255), 1));
    SmartPtr<Stroke> copy(new Stroke(*original));
    copy->convertToCMYK();
    PaintTest::expectCMYK(solidColorOf(*original), 1, 1, 0, 0);
    PaintTest::expectCMYK(solidColorOf(*copy), 1, 1, 0, 0);
    // Both strokes still point to one brush object, so they stay equal although its colour has
    // changed.
    EXPECT_TRUE(Stroke::compare(original, copy));

    // Now from CMYK: (1, 1, 0, 0) is RGB (46, 49, 145), gray 59.
    copy->convertToGrayscale();
    // With the usual weights, 0.299 * 46 + 0.587 * 49 + 0.114 * 145 is about 59.05. Straight from
    // blue it would be 0.114 * 255, about 29, so 59 also proves that the second conversion started
    // from the CMYK colour.
    PaintTest::expectGray(solidColorOf(*original), 59);
}

// A stroke has no colour of its own to convert, so a missing brush is an error in all three
// conversions and not a silent no-op.
TEST(Stroke, ConversionNeedsABrush) {
    Stroke stroke;
    stroke.setBrush(nullptr);
    EXPECT_THROW(stroke.convertToGrayscale(), Core::NullPointerException);
    EXPECT_THROW(stroke.convertToRGB(), Core::NullPointerException);
    EXPECT_THROW(stroke.convertToCMYK(), Core::NullPointerException);
    // The default brush has no colour, which its own conversions refuse.
    Stroke empty;
    EXPECT_THROW(empty.convertToRGB(), Core::NullPointerException);
}
