// Colour spaces: types, guarded conversions, the warning conversions and the CIE key.
#include "drawing/color/ColorSpace.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/Color.h"
#include "drawing/color/ICCColorSpace.h"
#include "tests/support/CorePrinters.h"
#include "tests/support/LogCapture.h"
#include "tests/drawing/color/ThrownSource.h"

#include <gtest/gtest.h>

#include <string>

using Core::SmartPtr;
using namespace Drawing;

namespace {

// Builds the expected warning from the same message resource as the library, so the test follows
// the wording there and checks the two inserted names.
std::string warning1005(const char* className, const char* target) {
    return (Core::StringFormatStream(Core::String::loadString(1005)) << className << target)
        .getString()
        .toUTF8();
}

// On a wrong class it returns -1, which no gray level can equal, so the caller's comparison fails
// too instead of a null pointer being followed.
int grayOf(const SmartPtr<Color>& color) {
    SmartPtr<GrayScaleColor> gray = Core::dynamicPointerCast<GrayScaleColor>(color);
    EXPECT_FALSE(gray.isNull());
    return gray.isNull() ? -1 : gray->getG();
}

// Used where the matrix has no bearing on the result checked.
const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

// The table owns its spaces through SmartPtr, so those taken from temporary colours outlive the
// colours. A CIE space reports plain RGB as its type, so callers cannot tell the two apart by
// type.
TEST(ColorSpace, TypesAndComponentCounts) {
    struct Case {
        const char* name;
        SmartPtr<ColorSpace> space;
        ColorSpaceType type;
        int components;
    };
    const Case kCases[] = {
        {"none", new ColorSpaceNone(), ColorSpaceTypeNone, 0},
        {"cmyk", CMYKColor().getColorSpace(), ColorSpaceTypeCMYK, 4},
        {"rgb", new RGBColorSpace(), ColorSpaceTypeRGB, 3},
        {"cie rgb", new CIERGBColorSpace(0.95f, 1, 1.09f, 0, 0, 0, 2.2f, 2.2f, 2.2f, kIdentity),
         ColorSpaceTypeRGB, 3},
        {"gray", GrayScaleColor().getColorSpace(), ColorSpaceTypeGrayScale, 1},
        {"indexed", new IndexedColorSpace({}), ColorSpaceTypeIndexed, 1},
        {"mono", MonochromeColor().getColorSpace(), ColorSpaceTypeMonochrome, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.space->getType(), c.type);
        EXPECT_EQ(c.space->getComponentsCount(), c.components);
    }
    // Spot stays out of the table because asking for its component count throws.
    SmartPtr<ColorSpace> spot(new SpotColorSpace());
    EXPECT_EQ(spot->getType(), ColorSpaceTypeSpot);
    EXPECT_THROW(spot->getComponentsCount(), Core::UnreacheableCodeException);
    EXPECT_EQ(SmartPtr<ColorSpace>(new ICCColorSpace("x"))->getType(), ColorSpaceTypeICC);
}

// Compares addresses, not values: two separate colours must report the very same space object that
// getShared returns.
TEST(ColorSpace, SharedSpacesAreTheOnesColoursReport) {
    EXPECT_EQ(ColorSpace::getShared(ColorSpaceTypeRGB).get(), RGBColor().getColorSpace().get());
    EXPECT_EQ(ColorSpace::getShared(ColorSpaceTypeCMYK).get(), CMYKColor().getColorSpace().get());
    EXPECT_EQ(ColorSpace::getShared(ColorSpaceTypeGrayScale).get(),
              GrayScaleColor().getColorSpace().get());
    EXPECT_EQ(ColorSpace::getShared(ColorSpaceTypeMonochrome).get(),
              MonochromeColor().getColorSpace().get());
    // Types without a shared space, and 99, which is no listed type, must fail in the same way.
    for (ColorSpaceType type : {ColorSpaceTypeNone, ColorSpaceTypeIndexed, ColorSpaceTypeICC,
                                static_cast<ColorSpaceType>(99)}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Written as try and catch because the message is examined, which EXPECT_THROW does not
        // allow.
        try {
            ColorSpace::getShared(type);
            ADD_FAILURE() << "no exception";
        } catch (const Core::UnreacheableCodeException& e) {
            // The message says which call and which type, not just "Unexpected value".
            EXPECT_NE(e.getMessage().toUTF8().find(
                          "ColorSpace::getShared: there is no shared space of type " +
                          std::to_string(static_cast<int>(type))),
                      std::string::npos);
        }
    }
}

TEST(ColorSpace, NoneAndSpotHaveNoConversions) {
    const SmartPtr<ColorSpace> spaces[] = {new ColorSpaceNone(), new SpotColorSpace()};
    // An ordinary, valid colour, so the exceptions come from the space and not from a bad
    // argument.
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    for (const SmartPtr<ColorSpace>& space : spaces) {
        SCOPED_TRACE(static_cast<int>(space->getType()));
        EXPECT_THROW(space->toGray(color), Core::UnreacheableCodeException);
        EXPECT_THROW(space->toRGB(color), Core::UnreacheableCodeException);
        EXPECT_THROW(space->toCMYK(color), Core::UnreacheableCodeException);
    }
}

// Gray is 0.299 R + 0.587 G + 0.114 B, divided by 255, multiplied back and cut to an integer. Pure
// green gives 149.685 and so 149. The weights add up to 1, so 127 for all three channels would be
// 127 in exact arithmetic, but the floating-point result falls just short and is cut to 126.
// Simplifying the two steps could change such values.
TEST(RGBColorSpace, ToGrayKeepsTheTwoStepRounding) {
    struct Case {
        int r, g, b;
        int gray;
    };
    const Case kCases[] = {
        {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 76}, {127, 127, 127, 126},
        {0, 255, 0, 149},     {0, 0, 255, 29},
    };
    // The CIE space must give the same grays as the plain one, so both run through the same table.
    const SmartPtr<ColorSpace> spaces[] = {
        new RGBColorSpace(), new CIERGBColorSpace(1, 1, 1, 0, 0, 0, 1, 1, 1, kIdentity)};
    for (const SmartPtr<ColorSpace>& space : spaces) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                         std::to_string(c.b));
            SmartPtr<RGBColor> color(new RGBColor(static_cast<uint8_t>(c.r),
                                                  static_cast<uint8_t>(c.g),
                                                  static_cast<uint8_t>(c.b)));
            // The conversion examines the space the colour itself reports, so the colour is first
            // assigned to the space under test.
            color->setColorSpace(space);
            EXPECT_EQ(grayOf(space->toGray(color)), c.gray);
        }
    }
}

TEST(RGBColorSpace, ToRGBIsTheColourAndToCMYKUsesTheFormula) {
    SmartPtr<ColorSpace> space = RGBColor().getColorSpace();
    SmartPtr<Color> blue(new RGBColor(0, 0, 255));
    // The same object must come back, not an equal copy.
    EXPECT_EQ(space->toRGB(blue).get(), blue.get());
    SmartPtr<CMYKColor> cmyk = Core::dynamicPointerCast<CMYKColor>(space->toCMYK(blue));
    ASSERT_FALSE(cmyk.isNull());
    // Blue (0, 0, 255) gives C = 1 - 0/255 = 1, M likewise 1 and Y = 1 - 255/255 = 0. The smallest
    // of the three is 0, so no black is taken out.
    EXPECT_EQ(cmyk->getC(), 1.0);
    EXPECT_EQ(cmyk->getM(), 1.0);
    EXPECT_EQ(cmyk->getY(), 0.0);
    EXPECT_EQ(cmyk->getK(), 0.0);
}

TEST(CMYKColorSpace, ConversionsGoThroughRGB) {
    SmartPtr<ColorSpace> space = CMYKColor().getColorSpace();
    // No ink is white and full ink is black, the two ends of the range.
    EXPECT_EQ(grayOf(space->toGray(new CMYKColor(0, 0, 0, 0))), 255);
    EXPECT_EQ(grayOf(space->toGray(new CMYKColor(1, 1, 1, 1))), 0);
    // Cyan: RGB (0, 172, 239), then the gray weights.
    EXPECT_EQ(grayOf(space->toGray(new CMYKColor(1, 0, 0, 0))),
              static_cast<int>((0.587 * 172 + 0.299 * 0 + 0.114 * 239) / 255 * 255));
    SmartPtr<RGBColor> rgb =
        Core::dynamicPointerCast<RGBColor>(space->toRGB(new CMYKColor(0, 1, 0, 0)));
    ASSERT_FALSE(rgb.isNull());
    // Magenta is (236, 0, 139) and not the (255, 0, 255) of a simple complement, so replacing the
    // conversion with that formula would fail here.
    EXPECT_EQ(rgb->getR(), 236);
    EXPECT_EQ(rgb->getG(), 0);
    EXPECT_EQ(rgb->getB(), 139);
    SmartPtr<Color> same(new CMYKColor(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(space->toCMYK(same).get(), same.get());
}

// Two kinds of refusal are kept apart: a colour of another model is an unreachable case, while a
// missing colour or a colour without a space is a null pointer error.
TEST(ColorSpace, GuardedConversionsRefuseOtherColours) {
    SmartPtr<ColorSpace> rgb(new RGBColorSpace());
    SmartPtr<ColorSpace> cmyk = CMYKColor().getColorSpace();
    SmartPtr<ColorSpace> gray = GrayScaleColor().getColorSpace();
    // An indexed colour built with a null space, so the space lookup itself has nothing to
    // examine.
    SmartPtr<Color> noSpace(new IndexedColor(nullptr, 0));

    EXPECT_THROW(rgb->toGray(new CMYKColor()), Core::UnreacheableCodeException);
    EXPECT_THROW(rgb->toCMYK(new GrayScaleColor()), Core::UnreacheableCodeException);
    EXPECT_THROW(cmyk->toRGB(new RGBColor()), Core::UnreacheableCodeException);
    EXPECT_THROW(gray->toGray(new RGBColor()), Core::UnreacheableCodeException);
    // Null is refused even by a conversion that otherwise hands its argument straight back.
    EXPECT_THROW(rgb->toRGB(nullptr), Core::NullPointerException);
    EXPECT_THROW(cmyk->toGray(nullptr), Core::NullPointerException);
    EXPECT_THROW(gray->toGray(noSpace), Core::NullPointerException);
    EXPECT_THROW(rgb->toGray(noSpace), Core::NullPointerException);

    // A colour whose space claims a model its class does not have is refused, not misread.
    SmartPtr<RGBColor> liar(new RGBColor());
    // The space now says CMYK while the object is an RGBColor. A check of the space type alone
    // would let it through, so the class must be checked as well.
    liar->setColorSpace(cmyk);
    EXPECT_THROW(cmyk->toRGB(liar), Core::UnreacheableCodeException);

    SmartPtr<Color> g(new GrayScaleColor(5));
    // Gray to gray is the identity and returns the same object.
    EXPECT_EQ(gray->toGray(g).get(), g.get());
}

// Unlike the guarded conversions, these do not throw: they log one warning and hand back the
// colour unconverted. Callers therefore cannot assume that the result belongs to the model they
// asked for.
TEST(ColorSpace, UnsupportedConversionsWarnAndReturnTheColour) {
    enum Target { ToGray, ToRGB, ToCMYK };
    struct Case {
        const char* className;
        SmartPtr<ColorSpace> space;
        Target target;
        const char* targetName;
        SmartPtr<Color> color;
    };
    SmartPtr<ColorSpace> indexed(new IndexedColorSpace({new RGBColor()}));
    SmartPtr<ColorSpace> icc(new ICCColorSpace("profile"));
    SmartPtr<ColorSpace> mono = MonochromeColor().getColorSpace();
    SmartPtr<ColorSpace> gray = GrayScaleColor().getColorSpace();
    // The rows with a null colour show that these conversions do not look at their argument: null
    // goes in, the warning is logged and null comes out.
    const Case kCases[] = {
        {"GrayScaleColorSpace", gray, ToRGB, "rgb", new GrayScaleColor(9)},
        {"GrayScaleColorSpace", gray, ToCMYK, "cmyk", new GrayScaleColor(9)},
        {"MonochromeColorSpace", mono, ToGray, "grayscale", new MonochromeColor(1)},
        {"MonochromeColorSpace", mono, ToRGB, "rgb", new MonochromeColor(1)},
        {"MonochromeColorSpace", mono, ToCMYK, "cmyk", new MonochromeColor(1)},
        {"IndexedColorSpace", indexed, ToGray, "grayscale", new IndexedColor(indexed, 0)},
        {"IndexedColorSpace", indexed, ToRGB, "rgb", new IndexedColor(indexed, 0)},
        {"IndexedColorSpace", indexed, ToCMYK, "cmyk", nullptr},
        {"ICCColorSpace", icc, ToGray, "grayscale", nullptr},
        {"ICCColorSpace", icc, ToRGB, "rgb", new RGBColor()},
        {"ICCColorSpace", icc, ToCMYK, "cmyk", new CMYKColor()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.targetName);
        // Created afresh for each case and before the conversion, so it holds the warnings of this
        // case alone.
        LogCapture log;
        SmartPtr<Color> out;
        switch (c.target) {
            case ToGray: out = c.space->toGray(c.color); break;
            case ToRGB: out = c.space->toRGB(c.color); break;
            case ToCMYK: out = c.space->toCMYK(c.color); break;
        }
        // Compares addresses, which covers the null rows too.
        EXPECT_EQ(out.get(), c.color.get());
        const std::vector<std::string> warnings = log.warnings();
        // Must stop the test when the count is wrong, because the first entry is read next.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], warning1005(c.className, c.targetName));
        // Guards against an empty or missing message resource, with which the expected and the
        // actual text could be equal and still say nothing.
        EXPECT_NE(warnings[0].find(c.className), std::string::npos);
    }
}

// The key is "CIE" followed by the eighteen numbers in constructor order, with no separators and
// in their shortest form: 0.9505, 1, 1.089, then 0, 0, 0, then 2.2, 1.8, 1, then the nine matrix
// entries from 0.5 to 1.5. A change in order or number format changes the key.
TEST(CIERGBColorSpace, HashKeyOfTheEighteenValues) {
    const float matrix[9] = {0.5f, 0.25f, 0, 0, 1, 0, 0, 0, 1.5f};
    CIERGBColorSpace space(0.9505f, 1, 1.089f, 0, 0, 0, 2.2f, 1.8f, 1, matrix);
    EXPECT_EQ(space.getHashKey().toUTF8(), "CIE0.950511.0890002.21.810.50.250010001.5");

    CIERGBColorSpace same(0.9505f, 1, 1.089f, 0, 0, 0, 2.2f, 1.8f, 1, matrix);
    EXPECT_EQ(same.getHashKey(), space.getHashKey());
    // Differs from the first matrix in one entry only, 0.6 for 0.5, to show that the matrix is
    // part of the key.
    const float changed[9] = {0.6f, 0.25f, 0, 0, 1, 0, 0, 0, 1.5f};
    EXPECT_NE(CIERGBColorSpace(0.9505f, 1, 1.089f, 0, 0, 0, 2.2f, 1.8f, 1, changed).getHashKey(),
              space.getHashKey());
    // Here the ninth number changes from 1 to 2 while the matrix stays the same.
    EXPECT_NE(CIERGBColorSpace(0.9505f, 1, 1.089f, 0, 0, 0, 2.2f, 1.8f, 2, matrix).getHashKey(),
              space.getHashKey());
    CIERGBColorSpace copy(space);
    EXPECT_EQ(copy.getHashKey(), space.getHashKey());
    // A copy starts with its own count of zero, because no SmartPtr refers to it yet; the count of
    // the source must not be copied along.
    EXPECT_EQ(copy.getRefCount(), 0);
}

// Copying a palette copies the pointers and not the colours, so a change to a palette colour would
// be seen through both spaces.
TEST(IndexedColorSpace, CopiesShareThePaletteColours) {
    SmartPtr<Color> entry(new RGBColor(1, 2, 3));
    IndexedColorSpace space({entry});
    IndexedColorSpace copy(space);
    ASSERT_EQ(copy.getPalette().size(), 1u);
    EXPECT_EQ(copy.getPalette()[0], entry);
    // The three owners are entry, the palette of space and the palette of copy. The temporary list
    // passed to the constructor is gone by now.
    EXPECT_EQ(entry->getRefCount(), 3);
}

// The source recorded in the exception must be the base name "ColorSpace" whichever space failed,
// so the expected value is the same for all rows.
TEST(ColorSpace, FailuresNameColorSpace) {
    const SmartPtr<ColorSpace> none(new ColorSpaceNone());
    const SmartPtr<ColorSpace> spot(new SpotColorSpace());
    const SmartPtr<ColorSpace> rgb(new RGBColorSpace());
    const SmartPtr<ColorSpace> cmyk = CMYKColor().getColorSpace();
    const SmartPtr<ColorSpace> gray = GrayScaleColor().getColorSpace();
    // red and ink serve as the wrong model for the guarded spaces. For none and spot the choice of
    // colour does not matter, as they refuse any conversion.
    const SmartPtr<Color> red(new RGBColor(255, 0, 0));
    const SmartPtr<Color> ink(new CMYKColor(1, 0, 0, 0));
    struct Case {
        const char* name;
        // Wrapping the call delays it until thrownSource runs it; called directly, it would throw
        // while the table is being built. The lambdas capture by reference, so the spaces and
        // colours must be declared before the table and outlive it.
        std::function<void()> call;
    };
    const Case kCases[] = {
        {"none toGray", [&] { none->toGray(red); }},
        {"none toRGB", [&] { none->toRGB(red); }},
        {"none toCMYK", [&] { none->toCMYK(red); }},
        {"spot toGray", [&] { spot->toGray(red); }},
        {"spot toRGB", [&] { spot->toRGB(red); }},
        {"spot toCMYK", [&] { spot->toCMYK(red); }},
        {"spot components", [&] { spot->getComponentsCount(); }},
        {"rgb toGray of cmyk", [&] { rgb->toGray(ink); }},
        {"rgb toCMYK of cmyk", [&] { rgb->toCMYK(ink); }},
        {"cmyk toRGB of rgb", [&] { cmyk->toRGB(red); }},
        {"cmyk toGray of rgb", [&] { cmyk->toGray(red); }},
        {"gray toGray of rgb", [&] { gray->toGray(red); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorTesting::thrownSource<Core::UnreacheableCodeException>(c.call),
                  "ColorSpace");
    }
}
