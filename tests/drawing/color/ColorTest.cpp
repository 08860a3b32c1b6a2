// Colour values: the fixed conversion formulas, luminance, equality and shading.
#include "drawing/color/Color.h"

#include "core/Exception.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "tests/drawing/color/ThrownSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using Core::SmartPtr;
using namespace Drawing;

namespace {

// Records a non-fatal failure when the cast fails and still returns the null pointer, so a caller
// must test the result before using it.
SmartPtr<RGBColor> asRGB(const SmartPtr<Color>& color) {
    SmartPtr<RGBColor> rgb = Core::dynamicPointerCast<RGBColor>(color);
    EXPECT_FALSE(rgb.isNull());
    return rgb;
}

// Stops after a failed cast, because asRGB has already reported it and reading a channel through
// null would crash the run. Channels are compared as ints, so a mismatch prints as numbers.
void expectRGB(const SmartPtr<Color>& color, int r, int g, int b) {
    SmartPtr<RGBColor> rgb = asRGB(color);
    if (rgb.isNull()) {
        return;
    }
    EXPECT_EQ(rgb->getR(), r);
    EXPECT_EQ(rgb->getG(), g);
    EXPECT_EQ(rgb->getB(), b);
}

}  // namespace

// Pins the conversion at full and zero ink, where a single entry of the corner table decides the
// result. The product is truncated, not rounded: full cyan has green 0.6784, and 0.6784 * 255 =
// 172.99 gives 172.
TEST(Color, CMYKtoRGBGivesTheCornerBytes) {
    struct Case {
        int c, m, y, k;
        int r, g, b;
    };
    const Case kCases[] = {
        {0, 0, 0, 0, 255, 255, 255},   {0, 0, 0, 255, 35, 31, 32},
        {255, 0, 0, 0, 0, 172, 239},   {0, 255, 0, 0, 236, 0, 139},
        {0, 0, 255, 0, 255, 241, 0},   {255, 255, 255, 255, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.c) + " " + std::to_string(c.m) + " " + std::to_string(c.y) +
                     " " + std::to_string(c.k));
        // No expected channel in the table is 1, so an output that the call leaves unwritten fails
        // the comparison.
        uint8_t r = 1, g = 1, b = 1;
        Color::CMYKtoRGB(static_cast<uint8_t>(c.c), static_cast<uint8_t>(c.m),
                         static_cast<uint8_t>(c.y), static_cast<uint8_t>(c.k), r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

// Nested interpolation, axis by axis, in long double: the same multilinear function reached by
// another route, so a wrong corner, weight or axis order in the library shows up.
TEST(Color, CMYKtoRGBMatchesAnIndependentMultilinearEvaluation) {
    // The index is 8c + 4m + 2y + k with each ink either 0 or 1, so entry 8 is cyan alone and
    // entry 1 is black alone. The collapse below depends on this order, with K as the fastest
    // changing bit.
    const long double corners[16][3] = {
        {1, 1, 1},          {0.1373L, 0.1216L, 0.1255L}, {1, 0.9490L, 0},
        {0.1098L, 0.1020L, 0}, {0.9255L, 0, 0.5490L},    {0.1412L, 0, 0},
        {0.9294L, 0.1098L, 0.1412L}, {0.1333L, 0, 0},    {0, 0.6784L, 0.9373L},
        {0, 0.0588L, 0.1412L}, {0, 0.6510L, 0.3137L},    {0, 0.0745L, 0},
        {0.1804L, 0.1922L, 0.5725L}, {0, 0, 0.0078L},    {0.2118L, 0.2119L, 0.2235L},
        {0, 0, 0},
    };
    auto lerp = [](long double a, long double b, long double t) { return a + (b - a) * t; };
    // Counts channel comparisons, so that a loop that is cut short cannot pass unnoticed.
    int checked = 0;
    // Steps of 17 visit 16 values from 0 to 255 with both ends included. K moves in steps of 15
    // and visits 18, so its samples mostly differ from those of the other inks.
    for (int c = 0; c <= 255; c += 17) {
        for (int m = 0; m <= 255; m += 17) {
            for (int y = 0; y <= 255; y += 17) {
                for (int k = 0; k <= 255; k += 15) {
                    uint8_t out[3];
                    Color::CMYKtoRGB(static_cast<uint8_t>(c), static_cast<uint8_t>(m),
                                     static_cast<uint8_t>(y), static_cast<uint8_t>(k), out[0],
                                     out[1], out[2]);
                    const long double t[4] = {c / 255.0L, m / 255.0L, y / 255.0L, k / 255.0L};
                    for (int channel = 0; channel < 3; ++channel) {
                        // A working copy for one channel, since the collapse overwrites it and the
                        // corner table has to stay intact for the next channel.
                        long double level[16];
                        for (int i = 0; i < 16; ++i) {
                            level[i] = corners[i][channel];
                        }
                        // Collapse K, then Y, then M, then C.
                        for (int axis = 3, count = 16; axis >= 0; --axis, count /= 2) {
                            // Each pass halves the array in place: 16 corners become 8, 4, 2 and
                            // then 1. Writing slot i is harmless to later steps because they read
                            // from slots 2i + 2 upwards.
                            for (int i = 0; i < count / 2; ++i) {
                                // The even slot has the current ink at 0 and the odd slot has it
                                // at full, so the weight t moves from the first to the second. For
                                // K, slots 0 and 1 are white paper and pure black.
                                level[i] = lerp(level[2 * i], level[2 * i + 1], t[axis]);
                            }
                        }
                        const long double exact =
                            std::min(1.0L, std::max(0.0L, level[0])) * 255.0L;
                        const int expected = static_cast<int>(exact);
                        // Values close to zero are left out of the tolerance: there the lower
                        // neighbour would be -1, which no byte can hold, so the result has to
                        // equal the truncated value exactly.
                        const bool onBoundary =
                            std::fabs(exact - std::round(exact)) < 1e-9L && exact >= 0.5L;
                        SCOPED_TRACE(std::to_string(c) + " " + std::to_string(m) + " " +
                                     std::to_string(y) + " " + std::to_string(k) + " channel " +
                                     std::to_string(channel));
                        if (onBoundary) {
                            // Truncation right at an integer may fall either side of it.
                            const int near = static_cast<int>(std::round(exact));
                            EXPECT_TRUE(out[channel] == near || out[channel] == near - 1);
                        } else {
                            EXPECT_EQ(out[channel], expected);
                        }
                        ++checked;
                    }
                }
            }
        }
    }
    // The C, M and Y loops give 16 values each, K gives 18, and there are 3 channels, which makes
    // 221184 checks.
    EXPECT_EQ(checked, 16 * 16 * 16 * 18 * 3);
}

// Black is 1 minus the largest channel over 255, and the other inks are what remains after taking
// it away. Mid gray therefore puts all its ink in K, with C, M and Y exactly 0.
TEST(Color, RGBtoCMYKTakesTheUndercolourWithoutRescaling) {
    struct Case {
        const char* name;
        int r, g, b;
        double c, m, y, k;
    };
    const Case kCases[] = {
        {"red", 255, 0, 0, 0, 1, 1, 0},
        {"black", 0, 0, 0, 0, 0, 0, 1},
        {"white", 255, 255, 255, 0, 0, 0, 0},
        {"mid gray", 128, 128, 128, 0, 0, 0, 1 - 128 / 255.0},
        {"blue", 0, 0, 255, 1, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Results lie between 0 and 1, so a start value of -1 exposes an output that was never
        // written.
        double cc = -1, mm = -1, yy = -1, kk = -1;
        Color::RGBtoCMYK(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                         static_cast<uint8_t>(c.b), cc, mm, yy, kk);
        // The comparison is exact, so an equivalent formula that rounds differently in the last
        // bit would fail here.
        EXPECT_EQ(cc, c.c);
        EXPECT_EQ(mm, c.m);
        EXPECT_EQ(yy, c.y);
        EXPECT_EQ(kk, c.k);
    }
    // Not divided by 1 - k: (255, 128, 0) keeps c = 0, m = 1 - 128/255, y = 1.
    double c = 0, m = 0, y = 0, k = 0;
    Color::RGBtoCMYK(255, 128, 0, c, m, y, k);
    EXPECT_EQ(m, 1 - 128 / 255.0);
    EXPECT_EQ(y, 1.0);
}

TEST(Color, RGBtoGRAYUsesTheFixedWeights) {
    double gray = -1;
    Color::RGBtoGRAY(255, 255, 255, gray);
    // The three weights may miss 1 by a rounding error when added as doubles, so this check allows
    // a few units in the last place.
    EXPECT_DOUBLE_EQ(gray, 1.0);
    Color::RGBtoGRAY(10, 20, 30, gray);
    // Floating-point addition depends on order, so the expected sum is written green, red, blue to
    // match to the last bit. The value is (11.74 + 2.99 + 3.42) / 255, about 0.071.
    EXPECT_EQ(gray, (0.587 * 20 + 0.299 * 10 + 0.114 * 30) / 255);
}

// These weights, 0.7 green, 0.2 red and 0.1 blue, differ from those of RGBtoGRAY, so the two
// results are not interchangeable. Gray and CMYK colours give the luminance of their RGB form.
TEST(Color, LuminanceUsesSinglePrecisionWeightsOfTheRGBColour) {
    struct Case {
        const char* name;
        SmartPtr<Color> color;
        float expected;
    };
    const Case kCases[] = {
        {"white", new RGBColor(255, 255, 255), 1.0f},
        {"green", new RGBColor(0, 255, 0), 0.7f},
        {"black", new RGBColor(0, 0, 0), 0.0f},
        {"gray through toRGB", new GrayScaleColor(255), 1.0f},
        {"cmyk no ink", new CMYKColor(0, 0, 0, 0), 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.color->getLuminance(), c.expected);
    }
    // The exact bits of a mixed colour, from the float weights and a float sum.
    const float sum = 0.7f * 20 + 0.2f * 10 + 0.1f * 30;
    const float expected = sum / 255;
    // The sum is 14 + 2 + 3 = 19, so the result is about 0.0745. Exact equality means that
    // computing in double and narrowing at the end could break this check.
    EXPECT_EQ(RGBColor(10, 20, 30).getLuminance(), expected);
}

TEST(Color, CompareByModel) {
    // This text and the next differ only in spaces, and the table below expects colours built on
    // them to compare equal.
    SmartPtr<SpotColorFunction> redInk =
        SpotColorFunction::parseColorFunctionString("rgb(255, 0, 0)");
    SmartPtr<SpotColorFunction> sameInk =
        SpotColorFunction::parseColorFunctionString("rgb(255,0,0)");
    SmartPtr<SpotColorFunction> otherInk =
        SpotColorFunction::parseColorFunctionString("rgb(0, 255, 0)");
    // NaN is not equal to itself, so a CMYK colour holding one does not even equal a colour built
    // from the same values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        SmartPtr<Color> a, b;
        bool equal;
    };
    // Two nulls are equal and one null is not, without an exception. Black as RGB and black as
    // gray differ because the model is compared before any value. For spot colours the function
    // decides: name and tint differ in the equal pair and match in the unequal one.
    const Case kCases[] = {
        {"null null", nullptr, nullptr, true},
        {"rgb null", new RGBColor(1, 2, 3), nullptr, false},
        {"null rgb", nullptr, new RGBColor(1, 2, 3), false},
        {"equal rgb", new RGBColor(1, 2, 3), new RGBColor(1, 2, 3), true},
        {"other rgb", new RGBColor(1, 2, 3), new RGBColor(1, 2, 4), false},
        {"rgb vs gray", new RGBColor(0, 0, 0), new GrayScaleColor(0), false},
        {"equal gray", new GrayScaleColor(7), new GrayScaleColor(7), true},
        {"other gray", new GrayScaleColor(7), new GrayScaleColor(8), false},
        {"equal cmyk", new CMYKColor(0.1, 0.2, 0.3, 0.4), new CMYKColor(0.1, 0.2, 0.3, 0.4), true},
        {"other k", new CMYKColor(0.1, 0.2, 0.3, 0.4), new CMYKColor(0.1, 0.2, 0.3, 0.5), false},
        {"nan cmyk", new CMYKColor(nan, 0, 0, 0), new CMYKColor(nan, 0, 0, 0), false},
        {"spot same key", new SpotColor("Red", 1.0f, redInk), new SpotColor("Other", 0.2f, sameInk),
         true},
        {"spot other key", new SpotColor("Red", 1.0f, redInk), new SpotColor("Red", 1.0f, otherInk),
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Color::compare(c.a, c.b), c.equal);
    }
}

TEST(Color, CompareIgnoresTheOwnColourSpaceOfRGB) {
    SmartPtr<RGBColor> own(new RGBColor(1, 2, 3));
    own->setColorSpace(new RGBColorSpace());
    // One side has its own space and the other the shared one, so only the channels can make them
    // equal.
    EXPECT_TRUE(Color::compare(own, new RGBColor(1, 2, 3)));
}

TEST(Color, CompareRejectsModelsWithoutEquality) {
    // Both operands hold the same value, and the call still throws instead of answering true. Code
    // that compares colours of arbitrary models has to expect this.
    EXPECT_THROW(Color::compare(new MonochromeColor(1), new MonochromeColor(1)),
                 Core::UnreacheableCodeException);
    SmartPtr<ColorSpace> palette(new IndexedColorSpace({new RGBColor(1, 2, 3)}));
    EXPECT_THROW(Color::compare(new IndexedColor(palette, 0), new IndexedColor(palette, 0)),
                 Core::UnreacheableCodeException);
    // A spot colour without a function cannot be compared.
    EXPECT_THROW(Color::compare(new SpotColor("A", 1, nullptr), new SpotColor("A", 1, nullptr)),
                 Core::NullPointerException);
    // A space that claims another model than the colour's class is refused, not misread.
    SmartPtr<RGBColor> liar(new RGBColor(1, 2, 3));
    // The object is still an RGBColor but now reports the CMYK space. Both operands then claim the
    // same model, and only a check of the real class can tell them apart.
    liar->setColorSpace(CMYKColor().getColorSpace());
    EXPECT_THROW(Color::compare(liar, new CMYKColor()), Core::UnreacheableCodeException);
}

// The factor says how much of the source is kept: 1 returns the same channels, while 0 gives black
// for darker and white for lighter.
TEST(Color, DarkerAndLighterOfByteChannels) {
    SmartPtr<RGBColor> source(new RGBColor(200, 100, 50));
    source->setColorSpace(new RGBColorSpace());
    SmartPtr<Color> darker = Color::getDarker(source, 0.5f);
    SmartPtr<Color> lighter = Color::getLighter(source, 0.5f);
    expectRGB(darker, 100, 50, 25);
    // Lighter scales the distance to white. For 200 the distance is 55, half of it is 27.5, and
    // dropping the fraction before subtracting gives 255 - 27 = 228.
    expectRGB(lighter, 228, 178, 153);
    // The result never keeps the source's own space.
    EXPECT_EQ(darker->getColorSpace(), RGBColor().getColorSpace());
    EXPECT_EQ(lighter->getColorSpace(), RGBColor().getColorSpace());

    expectRGB(Color::getDarker(source, 1.0f), 200, 100, 50);
    expectRGB(Color::getDarker(source, 0.0f), 0, 0, 0);
    expectRGB(Color::getLighter(source, 1.0f), 200, 100, 50);
    expectRGB(Color::getLighter(source, 0.0f), 255, 255, 255);

    // Gray stays gray instead of turning into RGB. Darkening 201 by half gives 100.5, which is
    // stored as 100, and lightening gives 255 - 27 = 228.
    SmartPtr<GrayScaleColor> darkGray =
        Core::dynamicPointerCast<GrayScaleColor>(Color::getDarker(new GrayScaleColor(201), 0.5f));
    SmartPtr<GrayScaleColor> lightGray =
        Core::dynamicPointerCast<GrayScaleColor>(Color::getLighter(new GrayScaleColor(201), 0.5f));
    ASSERT_FALSE(darkGray.isNull());
    ASSERT_FALSE(lightGray.isNull());
    EXPECT_EQ(darkGray->getG(), 100);
    EXPECT_EQ(lightGray->getG(), 228);
}

// Ink runs opposite to light, so darker scales the uncovered part and lighter scales the ink. At
// 0.5 an ink of 0.2 becomes 1 - 0.8 * 0.5 = 0.6 when darkened and 0.2 * 0.5 = 0.1 when lightened.
TEST(Color, DarkerAddsInkAndLighterRemovesIt) {
    struct Case {
        const char* name;
        bool darker;
        float factor;
        double c, m, y, k;
    };
    // Source (0, 0.2, 0.5, 1).
    const Case kCases[] = {
        {"darker 1 keeps", true, 1.0f, 0, 0.2, 0.5, 1},
        {"darker 0 full ink", true, 0.0f, 1, 1, 1, 1},
        {"darker half", true, 0.5f, 0.5, 0.6, 0.75, 1},
        {"lighter 1 keeps", false, 1.0f, 0, 0.2, 0.5, 1},
        {"lighter 0 no ink", false, 0.0f, 0, 0, 0, 0},
        {"lighter half", false, 0.5f, 0, 0.1, 0.25, 0.5},
    };
    SmartPtr<Color> source(new CMYKColor(0, 0.2, 0.5, 1));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<CMYKColor> out = Core::dynamicPointerCast<CMYKColor>(
            c.darker ? Color::getDarker(source, c.factor) : Color::getLighter(source, c.factor));
        ASSERT_FALSE(out.isNull());
        // Holds for factor 1 too: the caller gets a separate object even when no component
        // changes.
        EXPECT_NE(out.get(), source.get());
        EXPECT_DOUBLE_EQ(out->getC(), c.c);
        EXPECT_DOUBLE_EQ(out->getM(), c.m);
        EXPECT_DOUBLE_EQ(out->getY(), c.y);
        EXPECT_DOUBLE_EQ(out->getK(), c.k);
    }
}

TEST(Color, ShadingOtherModelsGivesAClone) {
    SmartPtr<ColorSpace> palette(new IndexedColorSpace({new RGBColor(9, 9, 9)}));
    SmartPtr<Color> indexed(new IndexedColor(palette, 0));
    SmartPtr<Color> darker = Color::getDarker(indexed, 0.5f);
    ASSERT_FALSE(darker.isNull());
    EXPECT_NE(darker.get(), indexed.get());
    // The clone refers to the same palette object, so an indexed colour is copied without copying
    // its entries.
    EXPECT_EQ(darker->getColorSpace(), palette);
    expectRGB(darker->toRGB(), 9, 9, 9);

    SmartPtr<Color> mono(new MonochromeColor(255));
    expectRGB(Color::getLighter(mono, 0.0f)->toRGB(), 255, 255, 255);

    EXPECT_THROW(Color::getDarker(nullptr, 0.5f), Core::NullPointerException);
    // A colour that exists but has no space fails like a null colour, because shading cannot tell
    // its model.
    EXPECT_THROW(Color::getLighter(new IndexedColor(nullptr, 0), 0.5f),
                 Core::NullPointerException);
}

TEST(RGBColor, GrayTestAndIdentity) {
    // Gray means three identical channels with no tolerance. The two cases below are off by one at
    // either end, so each comparison matters.
    EXPECT_TRUE(RGBColor(10, 10, 10).isGray());
    EXPECT_FALSE(RGBColor(10, 10, 11).isGray());
    EXPECT_FALSE(RGBColor(11, 10, 10).isGray());

    SmartPtr<RGBColor> color(new RGBColor(1, 2, 3));
    SmartPtr<ColorSpace> own(new RGBColorSpace());
    color->setColorSpace(own);
    // An RGB colour converts to itself, not to a copy, so changing the result of toRGB also
    // changes the source.
    EXPECT_EQ(color->toRGB().get(), color.get());
    SmartPtr<Color> copy = color->clone();
    EXPECT_NE(copy.get(), color.get());
    EXPECT_EQ(copy->getColorSpace(), own);
    expectRGB(copy, 1, 2, 3);
    // The clone is held by one pointer only. The count belongs to the object and must not be
    // carried over from the source.
    EXPECT_EQ(copy->getRefCount(), 1);
}

TEST(RGBColor, OwnColourSpaceOrTheSharedOne) {
    SmartPtr<RGBColor> color(new RGBColor());
    // Keeps a reference to the space used when none was set, to compare with after the override is
    // removed.
    const SmartPtr<ColorSpace> shared = color->getColorSpace();
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(shared->getType(), ColorSpaceTypeRGB);
    EXPECT_EQ(RGBColor(5, 5, 5).getColorSpace(), shared);

    // The temporary array lives until the end of this statement, so its pointer is valid during
    // the constructor call only.
    SmartPtr<ColorSpace> own(new CIERGBColorSpace(1, 1, 1, 0, 0, 0, 1, 1, 1,
                                                  std::array<float, 9>{}.data()));
    color->setColorSpace(own);
    EXPECT_EQ(color->getColorSpace(), own);
    // Setting null removes the override and brings back the shared space, so getColorSpace does
    // not return null here.
    color->setColorSpace(nullptr);
    EXPECT_EQ(color->getColorSpace(), shared);
}

TEST(Color, SharedSpacesAreOneObjectPerModel) {
    struct Case {
        const char* name;
        SmartPtr<Color> a, b;
        ColorSpaceType type;
    };
    // The two colours of a pair hold different values, so the shared space cannot depend on them.
    // The spot pair has no function at all, and asking for its space still works.
    const Case kCases[] = {
        {"cmyk", new CMYKColor(), new CMYKColor(1, 1, 1, 1), ColorSpaceTypeCMYK},
        {"gray", new GrayScaleColor(), new GrayScaleColor(9), ColorSpaceTypeGrayScale},
        {"mono", new MonochromeColor(), new MonochromeColor(1), ColorSpaceTypeMonochrome},
        {"spot", new SpotColor("A", 1, nullptr), new SpotColor("B", 0, nullptr),
         ColorSpaceTypeSpot},
        {"rgb", new RGBColor(), new RGBColor(1, 1, 1), ColorSpaceTypeRGB},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<ColorSpace> first = c.a->getColorSpace();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first, c.b->getColorSpace());
        EXPECT_EQ(first->getType(), c.type);
    }
}

TEST(ColorConcurrency, SharedSpacesAreOneObjectForEveryThread) {
    // Eight threads ask for the shared spaces at once; each model must come back as one object
    // and the reference counts must stay exact (checked by the sanitizers on release).
    constexpr int kThreads = 8;
    // Sized before the threads start and not resized later. Each thread writes only its own
    // element, so no lock is needed.
    std::vector<std::vector<ColorSpace*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 200; ++i) {
                const SmartPtr<Color> colours[] = {new CMYKColor(), new GrayScaleColor(),
                                                   new MonochromeColor(), new RGBColor(),
                                                   new SpotColor("A", 1, nullptr)};
                std::vector<ColorSpace*> spaces;
                for (const SmartPtr<Color>& c : colours) {
                    // The temporary smart pointer is gone after this statement. The raw address is
                    // kept for comparison only and is never dereferenced.
                    spaces.push_back(c->getColorSpace().get());
                }
                if (i == 0) {
                    seen[t] = spaces;
                } else if (spaces != seen[t]) {
                    // An empty list is the failure signal: the worker makes no assertion itself,
                    // and the size check after the join reports it.
                    seen[t].clear();
                    return;
                }
            }
        });
    }
    // Joining first makes the writes of the workers visible here and keeps the captured vector
    // alive until they finish.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        // Fails if a thread saw an address change between its rounds. Thread 0 is checked first,
        // so the list the others are compared with is known to be complete.
        ASSERT_EQ(seen[t].size(), 5u);
        EXPECT_EQ(seen[t], seen[0]);
    }
}

TEST(CMYKColor, ToRGBThroughTheCornerTable) {
    expectRGB(CMYKColor(0, 0, 0, 0).toRGB(), 255, 255, 255);
    expectRGB(CMYKColor(1, 1, 1, 1).toRGB(), 0, 0, 0);
    // Cyan green is 0.6784 * 255 = 172.99, which truncates to 172, the same byte as in the direct
    // conversion.
    expectRGB(CMYKColor(1, 0, 0, 0).toRGB(), 0, 172, 239);
    // Out of range components are held at no ink and full ink.
    expectRGB(CMYKColor(1.5, -0.5, 0, 0).toRGB(), 0, 172, 239);
    // NaN counts as no ink, so the result is white. Converting NaN to an integer is undefined in
    // C++, so it has to be caught before the cast to a byte.
    expectRGB(CMYKColor(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0).toRGB(), 255, 255,
              255);
    // Components enter as truncated bytes: 0.5 is ink byte 127.
    uint8_t r = 0, g = 0, b = 0;
    Color::CMYKtoRGB(0, 127, 127, 0, r, g, b);
    // 0.5 * 255 is 127.5 and the fraction is dropped. Taking the expected channels from CMYKtoRGB
    // ties this check to the byte step and not to fixed colours.
    expectRGB(CMYKColor(0, 0.5, 0.5, 0).toRGB(), r, g, b);
}

TEST(IndexedColor, ToRGBThroughThePaletteEntry) {
    // The entries use three different models, since each one is converted by its own rule: no ink
    // gives white and gray 40 gives three equal channels.
    SmartPtr<ColorSpace> palette(new IndexedColorSpace(
        {new RGBColor(1, 2, 3), new CMYKColor(0, 0, 0, 0), new GrayScaleColor(40)}));
    expectRGB(IndexedColor(palette, 0).toRGB(), 1, 2, 3);
    expectRGB(IndexedColor(palette, 1).toRGB(), 255, 255, 255);
    expectRGB(IndexedColor(palette, 2).toRGB(), 40, 40, 40);

    // Index 3 equals the entry count and is the first one refused. The constructor accepts any
    // index, and the check happens on conversion.
    EXPECT_THROW(IndexedColor(palette, 3).toRGB(), Core::IndexOutOfBoundsException);
    EXPECT_THROW(IndexedColor(palette, -1).toRGB(), Core::IndexOutOfBoundsException);
    SmartPtr<ColorSpace> empty(new IndexedColorSpace({}));
    EXPECT_THROW(IndexedColor(empty, 0).toRGB(), Core::IndexOutOfBoundsException);
    EXPECT_THROW(IndexedColor(nullptr, 0).toRGB(), Core::NullPointerException);
    // A space of another kind has no palette to look in, and this is reported differently from a
    // missing space.
    EXPECT_THROW(IndexedColor(new RGBColorSpace(), 0).toRGB(), Core::UnreacheableCodeException);
    // The palette accepts a null entry when it is built, and the failure appears only when that
    // entry is converted.
    SmartPtr<ColorSpace> holed(new IndexedColorSpace({nullptr}));
    EXPECT_THROW(IndexedColor(holed, 0).toRGB(), Core::NullPointerException);
}

TEST(Color, CompareFailuresNameColor) {
    SmartPtr<ColorSpace> palette(new IndexedColorSpace({new RGBColor(1, 2, 3)}));
    // One component is enough, as the ICC colours below are built with a count of 1.
    const float values[] = {0.5f};
    SmartPtr<ColorSpace> profile(new ICCColorSpace("profile"));
    struct Case {
        const char* name;
        SmartPtr<Color> a, b;
    };
    const Case kCases[] = {
        {"monochrome", new MonochromeColor(1), new MonochromeColor(1)},
        {"indexed", new IndexedColor(palette, 0), new IndexedColor(palette, 0)},
        {"icc", new ICCColor(1, values, profile), new ICCColor(1, values, profile)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The source name has to be the same for all three models, so the refusal is reported
        // under Color and not under the class of the operands.
        EXPECT_EQ(ColorTesting::thrownSource<Core::UnreacheableCodeException>(
                      [&] { Color::compare(c.a, c.b); }),
                  "Color");
    }
}
