// Spot colours and tint functions: the text syntax, interpolation, keys and clones.
#include "drawing/color/SpotColorFunction.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"
#include "tests/drawing/color/ThrownSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;

namespace {

// The cast turns a function of another type into null as well, so a null result means either
// rejected text or an unexpected type. Callers that don't assert on it rely on text that an
// earlier case has shown to parse.
SmartPtr<ExponentialSpotColorFunction> parse(const char* text) {
    return Core::dynamicPointerCast<ExponentialSpotColorFunction>(
        SpotColorFunction::parseColorFunctionString(text));
}

void expectRGB(const SmartPtr<Color>& color, int r, int g, int b) {
    // On failure ASSERT leaves only this helper; the calling test carries on with its next check.
    SmartPtr<RGBColor> rgb = Core::dynamicPointerCast<RGBColor>(color);
    ASSERT_FALSE(rgb.isNull());
    EXPECT_EQ(rgb->getR(), r);
    EXPECT_EQ(rgb->getG(), g);
    EXPECT_EQ(rgb->getB(), b);
}

// The space is always a new RGB one, but the ends are passed on unchecked: the key test uses gray,
// ICC and null ends. The exponent comes first here and last in the constructor.
SmartPtr<ExponentialSpotColorFunction> rgbFunction(int exponent,
                                                   SmartPtr<Color> start,
                                                   SmartPtr<Color> end) {
    return new ExponentialSpotColorFunction(new RGBColorSpace(), start, end, exponent);
}

}  // namespace

TEST(SpotColorFunction, ParsesRGBAndCMYKText) {
    // Cases with rgb set read only r, g and b; the others read only c, m, y and k. The unused half
    // is filled with zeros.
    struct Case {
        const char* text;
        bool rgb;
        int r, g, b;
        double c, m, y, k;
    };
    // In rgb a percentage is multiplied by 2, so 64% gives 128 and 100% gives 200, not 255. Whole
    // numbers keep their low byte: 300 - 256 = 44, and -1 becomes 255. In cmyk the parts are
    // divided by 100, so 10 gives 0.1.
    const Case kCases[] = {
        {"rgb(255,0,0)", true, 255, 0, 0, 0, 0, 0, 0},
        {"  rgb( 255 , 0 , 0 )  ", true, 255, 0, 0, 0, 0, 0, 0},
        {"rgb(100%, 0%, 0%)", true, 200, 0, 0, 0, 0, 0, 0},  // doubled, not scaled
        {"rgb(50%, 1, 64%)", true, 100, 1, 128, 0, 0, 0, 0},
        {"rgb(300, 0, 0)", true, 44, 0, 0, 0, 0, 0, 0},      // modulo 256
        {"rgb(-1, x, 7)", true, 255, 0, 7, 0, 0, 0, 0},      // unreadable parts stay 0
        {"rgb(1,,2,3)", true, 1, 2, 3, 0, 0, 0, 0},          // empty parts are dropped
        {"cmyk(100, 10, 0, 10)", false, 0, 0, 0, 1, 0.1, 0, 0.1},
        {"cmyk(0,100,100,0)", false, 0, 0, 0, 0, 1, 1, 0},
        {"cmyk(50%, 0, 0, 0)", false, 0, 0, 0, 0, 0, 0, 0},  // no "%" in cmyk
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        SmartPtr<ExponentialSpotColorFunction> f = parse(c.text);
        ASSERT_FALSE(f.isNull());
        // The text names only the end colour. The rest is fixed: exponent 1, which makes the tint
        // linear, and a start of black for rgb or of no ink for cmyk.
        EXPECT_EQ(f->getExponent(), 1);
        ASSERT_FALSE(f->getColorSpace().isNull());
        if (c.rgb) {
            EXPECT_EQ(f->getColorSpace()->getType(), ColorSpaceTypeRGB);
            expectRGB(f->getStartColor(), 0, 0, 0);
            expectRGB(f->getEndColor(), c.r, c.g, c.b);
        } else {
            EXPECT_EQ(f->getColorSpace()->getType(), ColorSpaceTypeCMYK);
            SmartPtr<CMYKColor> start = Core::dynamicPointerCast<CMYKColor>(f->getStartColor());
            SmartPtr<CMYKColor> end = Core::dynamicPointerCast<CMYKColor>(f->getEndColor());
            ASSERT_FALSE(start.isNull());
            ASSERT_FALSE(end.isNull());
            EXPECT_TRUE(Color::compare(start, new CMYKColor(0, 0, 0, 0)));
            // Compared exactly, without a tolerance, so the parsed part must be the very double
            // that the literal in the table gives.
            EXPECT_EQ(end->getC(), c.c);
            EXPECT_EQ(end->getM(), c.m);
            EXPECT_EQ(end->getY(), c.y);
            EXPECT_EQ(end->getK(), c.k);
        }
    }
}

// Bad text is answered with null, not with an exception. The part count must be exactly three for
// rgb and four for cmyk, and both brackets must be there in the right order: "rgb)1,2,3(" has both
// and still fails.
TEST(SpotColorFunction, RejectsMalformedText) {
    const char* const kTexts[] = {"rgb()", "rgb(1,2)", "rgb(1,2,3,4)", "cmyk(1,2,3)",
                                  "hsl(1,2,3)", "rgb 1,2,3", "rgb(1,2,3", "rgb)1,2,3(",
                                  "", "   ", "(1,2,3)", "cmyk(1,2,3,4,5)"};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(SpotColorFunction::parseColorFunctionString(text).isNull());
    }
}

TEST(ExponentialSpotColorFunction, TintIsClampedToTheEndColours) {
    SmartPtr<ExponentialSpotColorFunction> f =
        rgbFunction(1, new RGBColor(10, 20, 30), new RGBColor(200, 100, 50));
    struct Case {
        const char* name;
        float tint;
        bool end;
    };
    // NaN compares false with everything, so the end it lands on depends on how the clamp's
    // comparisons are written. Rewriting them can silently flip that case from the end colour to
    // the start colour.
    const Case kCases[] = {
        {"-1", -1.0f, false},
        {"0", 0.0f, false},
        {"1", 1.0f, true},
        {"2", 2.0f, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
        {"-inf", -std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.end) {
            expectRGB(f->toRGB(c.tint), 200, 100, 50);
        } else {
            expectRGB(f->toRGB(c.tint), 10, 20, 30);
        }
    }
}

// A channel is start + (end - start) * w, where w is the tint raised to the exponent, and the
// fraction is cut off. From 0 to 255 at 0.5 that is 127.5, so 127; squared, w is 0.25 and 200
// gives 50; falling from 200 to 100 gives 200 - 50 = 150.
TEST(ExponentialSpotColorFunction, RGBInterpolation) {
    struct Case {
        const char* name;
        int exponent;
        int start, end;
        float tint;
        int expected;
    };
    const Case kCases[] = {
        {"parsed red half", 1, 0, 255, 0.5f, 127},
        {"square", 2, 0, 200, 0.5f, 50},
        {"falling channel", 1, 200, 100, 0.5f, 150},
        {"cube", 3, 0, 200, 0.5f, 25},
        {"exponent 0 is the end", 0, 0, 200, 0.25f, 200},
        {"negative exponent", -1, 0, 100, 0.5f, 200},  // w = 2
        {"wraps past 255", -1, 0, 200, 0.5f, 144},     // 400 modulo 256
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<ExponentialSpotColorFunction> f =
            rgbFunction(c.exponent, new RGBColor(static_cast<uint8_t>(c.start), 0, 0),
                        new RGBColor(static_cast<uint8_t>(c.end), 0, 0));
        SmartPtr<Color> out = f->toRGB(c.tint);
        expectRGB(out, c.expected, 0, 0);
        // The function was built with a colour space of its own, yet the result has to carry the
        // one that a plain RGBColor reports.
        EXPECT_EQ(out->getColorSpace(), RGBColor().getColorSpace());
    }
    expectRGB(parse("rgb(255, 0, 0)")->toRGB(0.0f), 0, 0, 0);
    // Tint 0 with a negative exponent is an infinite weight: defined bytes, no crash.
    EXPECT_NO_THROW(rgbFunction(-2, new RGBColor(), new RGBColor(9, 0, 0))->toRGB(0.0f));
}

TEST(ExponentialSpotColorFunction, CMYKInterpolationGoesThroughCMYKColor) {
    uint8_t r = 0, g = 0, b = 0;
    // Half of full ink is 0.5, or 127.5 as a byte, cut to 127. The expected colour comes from the
    // shared conversion, so this checks the route through CMYK and not the conversion formula
    // itself.
    Color::CMYKtoRGB(0, 127, 127, 0, r, g, b);
    expectRGB(parse("cmyk(0, 100, 100, 0)")->toRGB(0.5f), r, g, b);
    expectRGB(parse("cmyk(0, 100, 100, 0)")->toRGB(0.0f), 255, 255, 255);
    // Past 100 percent the ink is held at full.
    expectRGB(parse("cmyk(250, 0, 0, 0)")->toRGB(1.0f), 0, 172, 239);
}

// Two kinds of failure are kept apart. A missing space or end colour raises NullPointerException;
// parts that are present but don't fit together raise UnreacheableCodeException.
TEST(ExponentialSpotColorFunction, BrokenFunctionsThrow) {
    SmartPtr<Color> black(new RGBColor());
    SmartPtr<Color> red(new RGBColor(255, 0, 0));
    EXPECT_THROW(ExponentialSpotColorFunction(nullptr, black, red, 1).toRGB(0.5f),
                 Core::NullPointerException);
    EXPECT_THROW(
        ExponentialSpotColorFunction(GrayScaleColor().getColorSpace(), black, red, 1).toRGB(0.5f),
        Core::UnreacheableCodeException);
    EXPECT_THROW(ExponentialSpotColorFunction(new RGBColorSpace(), nullptr, red, 1).toRGB(0.5f),
                 Core::NullPointerException);
    EXPECT_THROW(ExponentialSpotColorFunction(new RGBColorSpace(), black, nullptr, 1).toRGB(0.5f),
                 Core::NullPointerException);
    EXPECT_THROW(
        ExponentialSpotColorFunction(new RGBColorSpace(), black, new CMYKColor(), 1).toRGB(0.5f),
        Core::UnreacheableCodeException);
    // The two ends agree with each other here, but not with the space. The space decides which
    // colour type both ends must have.
    EXPECT_THROW(ExponentialSpotColorFunction(CMYKColor().getColorSpace(), black, red, 1)
                     .toRGB(0.5f),
                 Core::UnreacheableCodeException);
    // Cloning copies the end colours too, so it needs both of them, whereas the key below accepts
    // null ends.
    EXPECT_THROW(ExponentialSpotColorFunction(new RGBColorSpace(), nullptr, red, 1).clone(),
                 Core::NullPointerException);
}

// The key is the start colour's key followed by the end colour's, with no separator. Black and red
// give "000" + "25500"; the cmyk case gives "0000" and then 1, 0.1, 0 and 0.1 run together as
// "10.100.1". Gray and null ends add nothing, so different functions can share an empty key.
TEST(ExponentialSpotColorFunction, HashKeyOfTheTwoColours) {
    struct Case {
        const char* name;
        SmartPtr<SpotColorFunction> function;
        const char* key;
    };
    const float iccValues[] = {0.5f, 0.25f};
    SmartPtr<Color> icc(new ICCColor(2, iccValues, nullptr));
    const Case kCases[] = {
        {"parsed rgb", parse("rgb(255, 0, 0)"), "00025500"},
        {"parsed cmyk", parse("cmyk(100, 10, 0, 10)"), "000010.100.1"},
        {"gray ends", rgbFunction(1, new GrayScaleColor(1), new GrayScaleColor(2)), ""},
        {"null ends", rgbFunction(1, nullptr, nullptr), ""},
        {"icc end", rgbFunction(1, new RGBColor(1, 2, 3), icc), "1230.50.25"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function->getHashKey().toUTF8(), c.key);
    }
    // Neither exponent nor space enters the key, so such inks compare equal.
    SmartPtr<SpotColorFunction> squared =
        rgbFunction(2, new RGBColor(0, 0, 0), new RGBColor(255, 0, 0));
    EXPECT_EQ(squared->getHashKey().toUTF8(), "00025500");
    // The names and tints differ as well. Comparing two spot colours therefore does not go by
    // SpotColor's own key, which begins with the name.
    EXPECT_TRUE(Color::compare(new SpotColor("A", 0.5f, parse("rgb(255,0,0)")),
                               new SpotColor("B", 1.0f, squared)));
}

TEST(SpotColor, KeyCloneAndConversion) {
    SmartPtr<ExponentialSpotColorFunction> function = parse("rgb(255, 0, 0)");
    SmartPtr<SpotColor> spot(new SpotColor("Red", 0.5f, function));
    // The name is followed by the function's key. The tint of 0.5 is not part of it, so two tints
    // of one ink have the same key.
    EXPECT_EQ(spot->getHashKey().toUTF8(), "Red00025500");
    EXPECT_EQ(spot->getColorName().toUTF8(), "Red");
    EXPECT_EQ(spot->getTint(), 0.5f);
    EXPECT_EQ(spot->getFunction().get(), function.get());
    expectRGB(spot->toRGB(), 127, 0, 0);
    // Luminance is taken from the converted bytes and not from the tint: red is 127 after the cut,
    // weighted by 0.2, which gives about 0.0996.
    EXPECT_FLOAT_EQ(spot->getLuminance(), 0.2f * 127 / 255);

    // The clone is deep down to the two end colours: function, start and end are new objects.
    // Name, tint, colour space and key must still equal the original's.
    SmartPtr<SpotColor> copy = Core::dynamicPointerCast<SpotColor>(spot->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.get(), spot.get());
    EXPECT_EQ(copy->getColorName(), spot->getColorName());
    EXPECT_EQ(copy->getTint(), 0.5f);
    SmartPtr<ExponentialSpotColorFunction> copied =
        Core::dynamicPointerCast<ExponentialSpotColorFunction>(copy->getFunction());
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied.get(), function.get());
    EXPECT_NE(copied->getStartColor().get(), function->getStartColor().get());
    EXPECT_NE(copied->getEndColor().get(), function->getEndColor().get());
    EXPECT_EQ(copied->getColorSpace(), function->getColorSpace());
    EXPECT_EQ(copied->getHashKey(), function->getHashKey());
    EXPECT_TRUE(Color::compare(copy, spot));

    // A spot colour may be built without a function. The lack shows only when conversion, cloning
    // or the key needs it.
    SpotColor empty("Empty", 1.0f, nullptr);
    EXPECT_THROW(empty.toRGB(), Core::NullPointerException);
    EXPECT_THROW(empty.clone(), Core::NullPointerException);
    EXPECT_THROW(empty.getHashKey(), Core::NullPointerException);
}

TEST(SampledSpotColorFunction, KeyedAndSharedButNotEvaluated) {
    // The key text is the component count followed by every sample value: 3, then 0.5 and 1, then
    // 0.25, joined as "30.510.25". It is hashed, so the key's length does not grow with the table.
    Core::RefVector<SampledSpotColorFunction::Sample> samples;
    samples.push_back({Core::Vector<float>{0.5f, 1.0f}});
    samples.push_back({Core::Vector<float>{0.25f}});
    SmartPtr<SampledSpotColorFunction> f(
        new SampledSpotColorFunction(new RGBColorSpace(), 3, samples, 2));
    // Base64 of the MD5 of "30.510.25".
    EXPECT_EQ(f->getHashKey().toUTF8(), "8CxIQX41PIKPHkWmTnleHA==");
    // A null space and a size of 99 leave the key unchanged, so neither takes part in it.
    SmartPtr<SampledSpotColorFunction> otherSize(
        new SampledSpotColorFunction(nullptr, 3, samples, 99));
    EXPECT_EQ(otherSize->getHashKey(), f->getHashKey());

    SmartPtr<SampledSpotColorFunction> copy =
        Core::dynamicPointerCast<SampledSpotColorFunction>(f->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.get(), f.get());
    // The clone is a new object over the same sample storage; the samples themselves are not
    // duplicated.
    EXPECT_TRUE(copy->getSamples().sharesWith(samples));
    EXPECT_EQ(copy->getComponentsPerSample(), 3);
    EXPECT_EQ(copy->getSize(), 2);

    EXPECT_THROW(f->toRGB(0.5f), Core::NotImplementedException);
    // The spot colour adds no handling of its own: the function's exception reaches the caller
    // with its type unchanged.
    EXPECT_THROW(SpotColor("S", 1.0f, f).toRGB(), Core::NotImplementedException);
    SmartPtr<SampledSpotColorFunction> noSamples(new SampledSpotColorFunction(
        nullptr, 4, Core::RefVector<SampledSpotColorFunction::Sample>(), 0));
    // With no samples the component count alone is still hashed, so this key is not empty, unlike
    // that of an exponential function with null ends.
    EXPECT_FALSE(noSamples->getHashKey().empty());
}

TEST(SpotColorFunction, FailuresNameSpotColorFunction) {
    // The calls go through base pointers, and the failures name the base class, not the
    // exponential or sampled class that threw. Space and ends are all gray and present, so this is
    // the unsupported-space failure and not a null one.
    SmartPtr<SpotColorFunction> overGray(new ExponentialSpotColorFunction(
        GrayScaleColor().getColorSpace(), new GrayScaleColor(0), new GrayScaleColor(255), 1));
    EXPECT_EQ(ColorTesting::thrownSource<Core::UnreacheableCodeException>(
                  [&] { overGray->toRGB(0.5f); }),
              "SpotColorFunction");
    SmartPtr<SpotColorFunction> sampled(new SampledSpotColorFunction(
        new RGBColorSpace(), 3, Core::RefVector<SampledSpotColorFunction::Sample>(), 0));
    EXPECT_EQ(ColorTesting::thrownSource<Core::NotImplementedException>(
                  [&] { sampled->toRGB(0.5f); }),
              "SpotColorFunction");
}
