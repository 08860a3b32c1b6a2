// Brush equality: kind, opacity and overprint first, then colours for solid brushes only.
#include "drawing/paint/Brush.h"

#include "core/Exception.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"

#include "tests/drawing/paint/PaintTestSupport.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using namespace Drawing;
using PaintTest::KindBrush;

namespace {

SmartPtr<Brush> solid(const SmartPtr<Color>& color,
                      float opacity = 1.0f,
                      bool overprint = false,
                      FillMode mode = FillModeEvenOdd) {
    SmartPtr<Brush> brush(new SolidColorBrush(color, opacity));
    brush->setOverprint(overprint);
    brush->setFillMode(mode);
    return brush;
}

SmartPtr<Brush> linear() {
    SmartPtr<LinearGradientBrush> brush(
        new LinearGradientBrush(0, 0, 1, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
    brush->addStop(0, new RGBColor(0, 0, 0), 1);
    return SmartPtr<Brush>(brush);
}

}  // namespace

TEST(Brush, CompareSolidBrushesByOpacityOverprintAndColour) {
    struct Case {
        const char* name;
        SmartPtr<Brush> a;
        SmartPtr<Brush> b;
        bool equal;
    };
    const Case kCases[] = {
        {"same colour, fill modes differ", solid(new RGBColor(1, 2, 3), 1, false, FillModeEvenOdd),
         solid(new RGBColor(1, 2, 3), 1, false, FillModeNonZero), true},
        {"opacities 0.5 and 0.6", solid(new RGBColor(1, 2, 3), 0.5f),
         solid(new RGBColor(1, 2, 3), 0.6f), false},
        {"overprint differs", solid(new RGBColor(1, 2, 3), 1, true),
         solid(new RGBColor(1, 2, 3), 1, false), false},
        {"colours differ", solid(new RGBColor(1, 2, 3)), solid(new RGBColor(1, 2, 4)), false},
        {"colour models differ", solid(new RGBColor(0, 0, 0)), solid(new GrayScaleColor(0)), false},
        {"equal CMYK colours", solid(new CMYKColor(0.1, 0.2, 0.3, 0.4)),
         solid(new CMYKColor(0.1, 0.2, 0.3, 0.4)), true},
        {"both colours null", solid(nullptr), solid(nullptr), true},
        {"one colour null", solid(new RGBColor(1, 2, 3)), solid(nullptr), false},
        // Opacity is compared before the colours, so colours that cannot be compared (monochrome
        // throws in Color::compare) are never reached when the opacities differ.
        {"monochrome, opacities differ", solid(new MonochromeColor(1), 0.5f),
         solid(new MonochromeColor(1), 1.0f), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Brush::compare(c.a, c.b), c.equal);
        EXPECT_EQ(Brush::compare(c.b, c.a), c.equal);
    }
}

TEST(Brush, CompareNeverFindsGradientsOrPatternsEqual) {
    SmartPtr<Brush> gradient = linear();
    SmartPtr<Brush> radial(
        new RadialGradientBrush(0, 0, 1, 1, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
    SmartPtr<Brush> pattern(new KindBrush(BrushTypePattern));
    EXPECT_FALSE(Brush::compare(gradient, gradient));
    EXPECT_FALSE(Brush::compare(gradient, gradient->clone()));
    EXPECT_FALSE(Brush::compare(radial, radial));
    EXPECT_FALSE(Brush::compare(pattern, pattern));
    // Kinds differ: false before any colour is looked at.
    EXPECT_FALSE(Brush::compare(gradient, solid(new RGBColor(0, 0, 0))));
    EXPECT_FALSE(Brush::compare(gradient, radial));
}

TEST(Brush, CompareRejectsNullArguments) {
    SmartPtr<Brush> brush = solid(new RGBColor(1, 2, 3));
    EXPECT_THROW(Brush::compare(brush, nullptr), Core::NullPointerException);
    EXPECT_THROW(Brush::compare(nullptr, brush), Core::NullPointerException);
    EXPECT_THROW(Brush::compare(nullptr, nullptr), Core::NullPointerException);
}

// Image brushes are recognised by their kind alone, so the rule holds for any class reporting
// it; a kind outside the enumeration is refused the same way.
TEST(Brush, CompareThrowsForImageBrushesAndUnknownKinds) {
    struct Case {
        const char* name;
        BrushType type;
    };
    const Case kCases[] = {
        {"image", BrushTypeImage},
        {"outside the enumeration", static_cast<BrushType>(99)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Brush> brush(new KindBrush(c.type));
        try {
            Brush::compare(brush, SmartPtr<Brush>(new KindBrush(c.type)));
            ADD_FAILURE() << "no exception";
        } catch (const Core::UnreacheableCodeException& e) {
            EXPECT_EQ(e.getSourceName(), Core::String("Brush"));
        }
        // A different kind on the other side answers false without reaching the dispatch.
        EXPECT_FALSE(Brush::compare(brush, solid(new RGBColor(1, 2, 3))));
    }
}

// A brush that claims to be a solid colour but is not a SolidColorBrush is refused rather than
// read as one.
TEST(Brush, CompareRefusesAForeignSolidColourBrush) {
    SmartPtr<Brush> foreign(new KindBrush(BrushTypeSolidColor));
    EXPECT_THROW(Brush::compare(foreign, solid(nullptr)), Core::UnreacheableCodeException);
}
