// Tests of the pixel-format conversions: every dispatch table as a table of source type and
// channel count against the result or the exception, then the literal pixel rules.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Drawing;
using namespace RasterTest;

namespace {

enum Outcome { OutcomeSource, OutcomeBuilt, OutcomeUnreachable, OutcomeOutOfBounds };

struct DispatchCase {
    const char* name;
    ColorSpaceType type;
    int channels;
    Outcome outcome;
    ColorSpaceType resultType;  // for OutcomeBuilt
    int resultChannels;         // for OutcomeBuilt
    const char* throwSource;    // for the exceptions
};

DispatchCase source(const char* name, ColorSpaceType type, int channels) {
    return {name, type, channels, OutcomeSource, ColorSpaceTypeNone, 0, ""};
}
DispatchCase built(const char* name,
                   ColorSpaceType type,
                   int channels,
                   ColorSpaceType resultType,
                   int resultChannels) {
    return {name, type, channels, OutcomeBuilt, resultType, resultChannels, ""};
}
DispatchCase unreachable(const char* name,
                         ColorSpaceType type,
                         int channels,
                         const char* from = "BitmapConversionAlgorithms") {
    return {name, type, channels, OutcomeUnreachable, ColorSpaceTypeNone, 0, from};
}
DispatchCase outOfBounds(const char* name, ColorSpaceType type, int channels) {
    return {name, type, channels, OutcomeOutOfBounds, ColorSpaceTypeNone, 0, "Bitmap"};
}

SmartPtr<ColorSpace> spaceOf(ColorSpaceType type) {
    switch (type) {
        case ColorSpaceTypeCMYK: return cmykSpace();
        case ColorSpaceTypeRGB: return rgbSpace();
        case ColorSpaceTypeGrayScale: return graySpace();
        case ColorSpaceTypeIndexed: return indexedSpace({{10, 20, 30}, {40, 50, 60}});
        case ColorSpaceTypeMonochrome: return monoSpace();
        case ColorSpaceTypeICC: return iccSpace();
        case ColorSpaceTypeSpot: return spotSpace();
        default: return noneSpace();
    }
}

// A 2 x 1 source of the given layout; every byte is 1 (a valid palette index).
SmartPtr<Bitmap> sourceOf(ColorSpaceType type, int channels) {
    const std::size_t count =
        type == ColorSpaceTypeMonochrome ? 1 : static_cast<std::size_t>(2 * channels);
    return bitmapOf(2, 1, channels, spaceOf(type), std::vector<uint8_t>(count, 1));
}

void checkDispatch(const std::vector<DispatchCase>& cases,
                   const std::function<SmartPtr<Bitmap>(const SmartPtr<Bitmap>&)>& convert) {
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!hasLayout(c.type, c.channels)) {
            // No conversion ever meets such a bitmap: it is refused when it is built (issue 19).
            expectThrowFrom<Core::UnreacheableCodeException>([&] { sourceOf(c.type, c.channels); },
                                                             "Bitmap");
            continue;
        }
        const SmartPtr<Bitmap> input = sourceOf(c.type, c.channels);
        const std::vector<uint8_t> before = bytesOf(input->getData());
        switch (c.outcome) {
            case OutcomeSource: EXPECT_EQ(convert(input), input); break;
            case OutcomeBuilt: {
                const SmartPtr<Bitmap> result = convert(input);
                ASSERT_FALSE(result.isNull());
                EXPECT_NE(result, input);
                EXPECT_EQ(result->getColorSpaceType(), c.resultType);
                EXPECT_EQ(result->getChannelCount(), static_cast<unsigned int>(c.resultChannels));
                EXPECT_EQ(result->getSize().width, 2);
                EXPECT_EQ(result->getSize().height, 1);
                // The shared space of the target type.
                EXPECT_EQ(result->getColorSpace(), spaceOf(c.resultType));
                break;
            }
            case OutcomeUnreachable:
                expectThrowFrom<Core::UnreacheableCodeException>([&] { convert(input); },
                                                                 c.throwSource);
                break;
            case OutcomeOutOfBounds:
                expectThrowFrom<Core::IndexOutOfBoundsException>([&] { convert(input); },
                                                                 c.throwSource);
                break;
        }
        EXPECT_EQ(bytesOf(input->getData()), before);  // the argument is never changed
    }
}

const ColorSpaceType CMYK = ColorSpaceTypeCMYK;
const ColorSpaceType RGB = ColorSpaceTypeRGB;
const ColorSpaceType Gray = ColorSpaceTypeGrayScale;
const ColorSpaceType Indexed = ColorSpaceTypeIndexed;
const ColorSpaceType Mono = ColorSpaceTypeMonochrome;
const ColorSpaceType ICC = ColorSpaceTypeICC;
const ColorSpaceType Spot = ColorSpaceTypeSpot;
const ColorSpaceType None = ColorSpaceTypeNone;

std::vector<uint8_t> convertedPixels(const SmartPtr<Bitmap>& result) {
    return bytesOf(result->getData());
}

}  // namespace

TEST(BitmapConversionAlgorithms, ConvertToRGBADispatch) {
    checkDispatch(
        {
            built("cmyk 4", CMYK, 4, RGB, 4),
            built("cmyk 5", CMYK, 5, RGB, 4),
            unreachable("cmyk 3", CMYK, 3),
            source("rgb 4", RGB, 4),
            built("rgb 3", RGB, 3, RGB, 4),
            unreachable("rgb 1", RGB, 1),
            built("gray 1", Gray, 1, RGB, 4),
            built("gray 2", Gray, 2, RGB, 4),
            built("indexed 1", Indexed, 1, RGB, 4),
            built("indexed 2", Indexed, 2, RGB, 4),
            built("monochrome", Mono, 1, RGB, 4),
            unreachable("icc", ICC, 3),
            unreachable("spot", Spot, 1),
            unreachable("none", None, 3),
        },
        [](const SmartPtr<Bitmap>& s) { return BitmapConversionAlgorithms::convertToRGBA(s); });
}

TEST(BitmapConversionAlgorithms, ConvertToRGBDispatch) {
    checkDispatch(
        {
            built("cmyk 4", CMYK, 4, RGB, 3),
            unreachable("cmyk 5", CMYK, 5),
            built("rgb 4", RGB, 4, RGB, 3),
            source("rgb 3", RGB, 3),
            unreachable("rgb 2", RGB, 2),
            built("gray 1", Gray, 1, RGB, 3),
            outOfBounds("gray 2 (reader needs 1)", Gray, 2),
            built("indexed 1", Indexed, 1, RGB, 3),
            built("indexed 2", Indexed, 2, RGB, 3),
            built("monochrome", Mono, 1, RGB, 3),
            unreachable("icc", ICC, 3),
            unreachable("spot", Spot, 1),
            unreachable("none", None, 3),
        },
        [](const SmartPtr<Bitmap>& s) {
            return BitmapConversionAlgorithms::convertToRGB(s, false);
        });
}

TEST(BitmapConversionAlgorithms, ConvertToCMYKDispatch) {
    checkDispatch(
        {
            source("cmyk 4", CMYK, 4),
            unreachable("cmyk 5", CMYK, 5),
            built("rgb 4", RGB, 4, CMYK, 4),
            built("rgb 3", RGB, 3, CMYK, 4),
            unreachable("rgb 5", RGB, 5),
            built("gray 1", Gray, 1, CMYK, 4),
            outOfBounds("gray 2 (reader needs 1)", Gray, 2),
            built("indexed 1", Indexed, 1, CMYK, 4),
            built("indexed 2", Indexed, 2, CMYK, 4),
            built("monochrome", Mono, 1, CMYK, 4),
            unreachable("icc", ICC, 3),
            unreachable("spot", Spot, 1),
            unreachable("none", None, 3),
        },
        [](const SmartPtr<Bitmap>& s) { return BitmapConversionAlgorithms::convertToCMYK(s); });
}

TEST(BitmapConversionAlgorithms, ConvertToCMYKADispatch) {
    checkDispatch(
        {
            built("cmyk 4", CMYK, 4, CMYK, 5),
            source("cmyk 5", CMYK, 5),
            source("cmyk 3", CMYK, 3),
            built("rgb 4", RGB, 4, CMYK, 5),
            built("rgb 3", RGB, 3, CMYK, 5),
            unreachable("rgb 1", RGB, 1),
            built("gray 2", Gray, 2, CMYK, 5),
            built("gray 1", Gray, 1, CMYK, 5),
            outOfBounds("gray 3 (reader needs 1)", Gray, 3),
            built("indexed 2", Indexed, 2, CMYK, 5),
            built("indexed 1", Indexed, 1, CMYK, 5),
            unreachable("monochrome", Mono, 1),
            unreachable("icc", ICC, 3),
            unreachable("spot", Spot, 1),
            unreachable("none", None, 3),
        },
        [](const SmartPtr<Bitmap>& s) { return BitmapConversionAlgorithms::convertToCMYKA(s); });
}

TEST(BitmapConversionAlgorithms, ConvertToGrayscaleADispatch) {
    checkDispatch(
        {
            built("cmyk 4", CMYK, 4, Gray, 2),
            built("cmyk 5", CMYK, 5, Gray, 2),
            outOfBounds("cmyk 3 (reader needs 5)", CMYK, 3),
            built("rgb 4", RGB, 4, Gray, 2),
            built("rgb 3", RGB, 3, Gray, 2),
            unreachable("rgb 2", RGB, 2),
            source("gray 2", Gray, 2),
            built("gray 1", Gray, 1, Gray, 2),
            outOfBounds("gray 3 (reader needs 1)", Gray, 3),
            built("indexed 2", Indexed, 2, Gray, 2),
            built("indexed 1", Indexed, 1, Gray, 2),
            unreachable("monochrome", Mono, 1),
            unreachable("icc", ICC, 3),
            unreachable("spot", Spot, 1),
            unreachable("none", None, 3),
        },
        [](const SmartPtr<Bitmap>& s) {
            return BitmapConversionAlgorithms::convertToGrayscaleA(s);
        });
}

TEST(BitmapConversionAlgorithms, ConvertToGrayscaleDispatch) {
    struct DepthTable {
        const char* name;
        BPPDepth depth;
        std::vector<DispatchCase> cases;
    };
    const DepthTable kTables[] = {
        {"4 bits",
         BPPDepth4,
         {
             built("rgb 3", RGB, 3, Gray, 1),
             unreachable("rgb 4", RGB, 4),
             unreachable("cmyk 4", CMYK, 4),
             unreachable("gray 1", Gray, 1),
             unreachable("indexed 1", Indexed, 1),
             unreachable("monochrome", Mono, 1),
         }},
        {"8 bits",
         BPPDepth8,
         {
             built("cmyk 4", CMYK, 4, Gray, 1),
             unreachable("cmyk 5", CMYK, 5),
             built("rgb 3", RGB, 3, Gray, 1),
             unreachable("rgb 4", RGB, 4),
             source("gray 1", Gray, 1),
             source("gray 2", Gray, 2),
             built("indexed 1", Indexed, 1, Gray, 1),
             built("indexed 2", Indexed, 2, Gray, 1),
             unreachable("monochrome", Mono, 1),
             unreachable("icc", ICC, 3),
             unreachable("spot", Spot, 1),
             unreachable("none", None, 3),
         }},
        {"24 bits",
         BPPDepth24,
         {
             built("cmyk 4", CMYK, 4, RGB, 3),
             unreachable("cmyk 5 (through the RGB conversion)", CMYK, 5),
             built("rgb 3", RGB, 3, RGB, 3),
             unreachable("rgb 4", RGB, 4),
             built("gray 1", Gray, 1, RGB, 3),
             outOfBounds("gray 2 (reader needs 1)", Gray, 2),
             built("indexed 1", Indexed, 1, RGB, 3),
             outOfBounds("monochrome (RGB reader needs 3)", Mono, 1),
             unreachable("icc", ICC, 3),
             unreachable("spot", Spot, 1),
             unreachable("none", None, 3),
         }},
        {"other depth", static_cast<BPPDepth>(3), {unreachable("rgb 3", RGB, 3)}},
    };
    for (const DepthTable& table : kTables) {
        SCOPED_TRACE(table.name);
        checkDispatch(table.cases, [&](const SmartPtr<Bitmap>& s) {
            return BitmapConversionAlgorithms::convertToGrayscale(s, table.depth);
        });
    }
}

TEST(BitmapConversionAlgorithms, ConvertMonocromeToRGBANeedsOneChannel) {
    // A monochrome bitmap of three channels can no longer be built to reach the conversion.
    expectThrowFrom<Core::UnreacheableCodeException>([] { bitmapOf(8, 1, 3, monoSpace(), {0}); },
                                                     "Bitmap");
    EXPECT_THROW(BitmapConversionAlgorithms::convertMonocromeToRGBA(nullptr, true),
                 Core::NullPointerException);
}

TEST(BitmapConversionAlgorithms, NullSourcesAndSpacesThrow) {
    const SmartPtr<Bitmap> none;
    const std::function<void()> kCalls[] = {
        [&] { BitmapConversionAlgorithms::convertToRGBA(none); },
        [&] { BitmapConversionAlgorithms::convertToRGB(none, false); },
        [&] { BitmapConversionAlgorithms::convertToCMYK(none); },
        [&] { BitmapConversionAlgorithms::convertToCMYKA(none); },
        [&] { BitmapConversionAlgorithms::convertToGrayscale(none, BPPDepth8); },
        [&] { BitmapConversionAlgorithms::convertToGrayscaleA(none); },
        [&] { BitmapConversionAlgorithms::convertToMonochrome(none, DitheringThreshold); },
        [&] { BitmapConversionAlgorithms::resample(none, 2, 2, ResamplingBSpline); },
        // A default bitmap has no colour space.
        [&] { BitmapConversionAlgorithms::convertToRGBA(new Bitmap()); },
    };
    for (const std::function<void()>& call : kCalls) {
        EXPECT_THROW(call(), Core::NullPointerException);
    }
}

TEST(BitmapConversionAlgorithms, GrayUsesTheWeightsDividedAndScaledBack) {
    struct Case {
        std::vector<uint8_t> rgb;
        uint8_t gray;
    };
    const Case kCases[] = {
        {{255, 0, 0}, 76},      {{0, 255, 0}, 149},     {{0, 0, 255}, 29},
        {{255, 255, 255}, 255}, {{254, 254, 254}, 253},  // one lower: / 255 x 255
        {{0, 0, 0}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.gray));
        const SmartPtr<Bitmap> rgb = bitmapOf(1, 1, 3, rgbSpace(), c.rgb);
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToGrayscale(rgb, BPPDepth8)),
                  std::vector<uint8_t>{c.gray});
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToGrayscale(rgb, BPPDepth24)),
                  (std::vector<uint8_t>{c.gray, c.gray, c.gray}));
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToGrayscaleA(rgb)),
                  (std::vector<uint8_t>{c.gray, 255}));
    }
}

TEST(BitmapConversionAlgorithms, FourBitGrayPacksTwoPixelsAByte) {
    // White, black, white: rows of 2 bytes, pixel 0 low nibble, pixel 1 high nibble, pixel 2
    // low nibble of byte 1; the byte behind the packed row stays zero.
    const SmartPtr<Bitmap> rgb =
        bitmapOf(3, 1, 3, rgbSpace(), {255, 255, 255, 0, 0, 0, 255, 255, 255});
    const SmartPtr<Bitmap> gray = BitmapConversionAlgorithms::convertToGrayscale(rgb, BPPDepth4);
    EXPECT_EQ(convertedPixels(gray), (std::vector<uint8_t>{0x0F, 0x0F, 0x00}));

    // Levels are whole fifteenths of the gray, at most 15; 2 rows of 1 byte each.
    const SmartPtr<Bitmap> levels =
        bitmapOf(2, 2, 3, rgbSpace(), {0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 128, 128});
    // Grays 149, 76, 29, 128: levels 9, 5, 1, 8.
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToGrayscale(levels, BPPDepth4)),
              (std::vector<uint8_t>{0x59, 0x81, 0x00, 0x00}));
}

// A 4-channel RGB bitmap is red, green, blue, alpha wherever it comes from: a converted one
// that came out blue first would draw with red and blue swapped.
TEST(BitmapConversionAlgorithms, RGBAResultsKeepTheRGBALayout) {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    Color::CMYKtoRGB(10, 200, 30, 40, r, g, b);
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"rgb", bitmapOf(1, 1, 3, rgbSpace(), {10, 20, 30}), {10, 20, 30, 255}},
        // Past the width of the vector loops, with a tail.
        {"rgb row",
         bitmapOf(11, 1, 3, rgbSpace(),
                  {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                   18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}),
         {1,   2,   3,  255, 4,   5,   6,  255, 7,   8,   9,  255, 10,  11, 12,
          255, 13,  14, 15,  255, 16,  17, 18,  255, 19,  20, 21,  255, 22, 23,
          24,  255, 25, 26,  27,  255, 28, 29,  30,  255, 31, 32,  33,  255}},
        {"gray", bitmapOf(1, 1, 1, graySpace(), {77}), {77, 77, 77, 255}},
        {"cmyk", bitmapOf(1, 1, 4, cmykSpace(), {10, 200, 30, 40}), {r, g, b, 255}},
        // Alpha is kept, as the CMYK and gray conversions keep it.
        {"gray alpha",
         bitmapOf(2, 1, 2, graySpace(), {77, 9, 200, 0}),
         {77, 77, 77, 9, 200, 200, 200, 0}},
        {"cmyk alpha", bitmapOf(1, 1, 5, cmykSpace(), {10, 200, 30, 40, 9}), {r, g, b, 9}},
        {"indexed", bitmapOf(1, 1, 1, indexedSpace({{10, 20, 30}}), {0}), {10, 20, 30, 255}},
        {"indexed alpha", bitmapOf(1, 1, 2, indexedSpace({{10, 20, 30}}), {0, 9}), {10, 20, 30, 9}},
        {"monochrome set bit black",
         bitmapOf(2, 1, 1, monoSpace(), {0x80}),
         {0, 0, 0, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Bitmap> converted = BitmapConversionAlgorithms::convertToRGBA(c.bitmap);
        EXPECT_EQ(convertedPixels(converted), c.bytes);
        // The typed reader agrees: the first pixel reads back as the colour written.
        PixelRGBA first;
        converted->getPixel(0, 0, first);
        EXPECT_EQ((std::vector<uint8_t>{first.r, first.g, first.b, first.a}),
                  std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + 4));
    }
}

TEST(BitmapConversionAlgorithms, MonochromeToRGBAFollowsMinIsWhite) {
    SmartPtr<Bitmap> mono = bitmapOf(2, 1, 1, monoSpace(), {0x40});  // pixel 1 set
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertMonocromeToRGBA(mono.get(), true)),
              (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
    EXPECT_EQ(
        convertedPixels(BitmapConversionAlgorithms::convertMonocromeToRGBA(mono.get(), false)),
        (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(BitmapConversionAlgorithms, RGBPixelRules) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        bool inverted;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"rgb 4 takes bytes 1 to 3", bitmapOf(1, 1, 4, rgbSpace(), {1, 2, 3, 4}), false, {2, 3, 4}},
        {"cmyk no ink", bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}), false, {255, 255, 255}},
        // Inverted: the colour of CMYK 255, 255, 255, 255.
        {"cmyk inverted", bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}), true, {0, 0, 0}},
        {"inverted is for cmyk only", bitmapOf(1, 1, 1, graySpace(), {5}), true, {5, 5, 5}},
        {"indexed", bitmapOf(1, 1, 1, indexedSpace({{1, 2, 3}, {4, 5, 6}}), {1}), false, {4, 5, 6}},
        // A set bit is white here.
        {"monochrome", bitmapOf(2, 1, 1, monoSpace(), {0x80}), false, {255, 255, 255, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToRGB(c.bitmap, c.inverted)),
                  c.bytes);
    }
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    Color::CMYKtoRGB(255, 255, 255, 255, r, g, b);
    EXPECT_EQ((std::vector<uint8_t>{r, g, b}), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(BitmapConversionAlgorithms, CMYKPixelRules) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::vector<uint8_t> cmyk;
        std::vector<uint8_t> cmyka;
    };
    const Case kCases[] = {
        {"rgb red",
         bitmapOf(1, 1, 3, rgbSpace(), {255, 0, 0}),
         {0, 255, 255, 0},
         {0, 255, 255, 0, 255}},
        // CMYK takes bytes 1 to 3 of a 4-channel pixel, CMYKA bytes 0 to 2 and alpha 3.
        {"rgb 4",
         bitmapOf(1, 1, 4, rgbSpace(), {0, 0, 0, 255}),
         {255, 255, 0, 0},
         {0, 0, 0, 255, 255}},
        {"rgb blue alpha",
         bitmapOf(1, 1, 4, rgbSpace(), {0, 0, 255, 0}),
         {255, 0, 255, 0},
         {255, 255, 0, 0, 0}},
        {"gray black", bitmapOf(1, 1, 1, graySpace(), {0}), {0, 0, 0, 255}, {0, 0, 0, 255, 255}},
        {"gray white", bitmapOf(1, 1, 1, graySpace(), {255}), {0, 0, 0, 0}, {0, 0, 0, 0, 255}},
        {"indexed",
         bitmapOf(1, 1, 1, indexedSpace({{0, 0, 255}}), {0}),
         {255, 255, 0, 0},
         {255, 255, 0, 0, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYK(c.bitmap)), c.cmyk);
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYKA(c.bitmap)), c.cmyka);
    }
    const SmartPtr<Bitmap> grayAlpha = bitmapOf(1, 1, 2, graySpace(), {255, 9});
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYKA(grayAlpha)),
              (std::vector<uint8_t>{0, 0, 0, 0, 9}));
    const SmartPtr<Bitmap> indexedAlpha = bitmapOf(1, 1, 2, indexedSpace({{255, 0, 0}}), {0, 8});
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYKA(indexedAlpha)),
              (std::vector<uint8_t>{0, 255, 255, 0, 8}));
    const SmartPtr<Bitmap> cmyk = bitmapOf(1, 1, 4, cmykSpace(), {1, 2, 3, 4});
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYKA(cmyk)),
              (std::vector<uint8_t>{1, 2, 3, 4, 255}));
    // Monochrome goes through RGB: a set bit is white, no ink.
    const SmartPtr<Bitmap> mono = bitmapOf(2, 1, 1, monoSpace(), {0x80});
    EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToCMYK(mono)),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(BitmapConversionAlgorithms, GrayWithAlphaRules) {
    const SmartPtr<Bitmap> gray = bitmapOf(1, 1, 1, graySpace(), {100});
    const SmartPtr<Bitmap> gray2 = BitmapConversionAlgorithms::convertToGrayscaleA(gray);
    EXPECT_EQ(convertedPixels(gray2), (std::vector<uint8_t>{100, 255}));
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"gray", gray, {100, 255}},
        {"rgb alpha", bitmapOf(1, 1, 4, rgbSpace(), {255, 0, 0, 3}), {76, 3}},
        {"cmyka", bitmapOf(1, 1, 5, cmykSpace(), {0, 0, 0, 0, 4}), {255, 4}},
        {"indexed alpha", bitmapOf(1, 1, 2, indexedSpace({{0, 255, 0}}), {0, 5}), {149, 5}},
        {"indexed", bitmapOf(1, 1, 1, indexedSpace({{0, 0, 255}}), {0}), {29, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertedPixels(BitmapConversionAlgorithms::convertToGrayscaleA(c.bitmap)),
                  c.bytes);
    }
}
