// Tests of Bitmap and BitmapBuffer: layouts, construction checks and the typed accessors.
#include "drawing/raster/Bitmap.h"

#include "core/StringFormatStream.h"
#include "drawing/raster/BitmapBuffer.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Drawing;
using namespace RasterTest;

namespace {

// Builds small bitmaps and buffers, calls one operation at a time and checks the exact bytes, the
// exception thrown and the state left behind. Expected bytes are written out by hand, so row
// padding, bit order and pixel offsets are fixed independently of the accessors under test. Colour
// spaces, bitmaps over given bytes and the check for an exception and its source name come from
// the shared raster test support. The table-driven tests name each row in a trace, so a failure
// tells which case it belongs to. Each test builds its own bitmaps, and none relies on another
// having run.
std::vector<uint8_t> dataOf(const Bitmap& bitmap) {
    return bytesOf(bitmap.getData());
}

}  // namespace

TEST(Bitmap, MonochromeRowsTakeWholeBytesMostSignificantBitFirst) {
    // Nine pixels need 9 bits, so a row takes 2 bytes and the last 7 bits are padding. The second
    // row therefore begins at byte 2, not at bit 9.
    Bitmap bitmap(9, 2, 1, monoSpace());
    ASSERT_EQ(bitmap.getData().size(), 4u);  // 2 bytes per row
    // x = 8 lies in byte 8 / 8 = 1 of its row, under the mask 0x80 >> (8 % 8) = 0x80.
    bitmap.setMonochromeBit(8, 0, 1);
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x00}));
    // Row 1 starts at byte 2. There x = 0 gives 0x80 and x = 3 gives 0x80 >> 3 = 0x10, which
    // combine to 0x90.
    bitmap.setMonochromeBit(0, 1, 1);
    bitmap.setMonochromeBit(3, 1, 1);
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0x00, 0x80, 0x90, 0x00}));
    EXPECT_TRUE(bitmap.getMonochromeBit(3, 1));
    EXPECT_FALSE(bitmap.getMonochromeBit(1, 1));

    // Only 1 sets: 2 clears, and the other bits of the byte stay.
    bitmap.setMonochromeBit(0, 1, 2);
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0x00, 0x80, 0x10, 0x00}));
    bitmap.setMonochromeBit(3, 1, 0);
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x00}));
}

TEST(Bitmap, BytePerChannelPixelsFollowRowAfterRow) {
    Bitmap bitmap(2, 2, 3, rgbSpace());
    ASSERT_EQ(bitmap.getData().size(), 12u);
    EXPECT_EQ(dataOf(bitmap), std::vector<uint8_t>(12, 0));  // zeroed
    // The later pixel is written first, so only the coordinates can put the bytes in place. Pixel
    // (1, 1) starts at (1 * 2 + 1) * 3 = byte 9 and pixel (1, 0) at byte 3.
    bitmap.setPixel(1, 1, PixelRGB{7, 8, 9});
    bitmap.setPixel(1, 0, PixelRGB{4, 5, 6});
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0, 0, 0, 4, 5, 6, 0, 0, 0, 7, 8, 9}));
    const BitmapBuffer& buffer = bitmap.getBuffer();
    // The buffer is addressed by pixel index instead of coordinates: pixel 3 is (1, 1), 3 * 3 = 9
    // bytes past the start, and its channel 2 is byte 11.
    EXPECT_EQ(buffer.getPtr(3), buffer.getPtr(0) + 9);
    EXPECT_EQ(buffer.getValue(3, 2), 9);
    PixelRGB pixel;
    bitmap.getPixel(1, 1, pixel);
    EXPECT_EQ((std::vector<uint8_t>{pixel.r, pixel.g, pixel.b}), (std::vector<uint8_t>{7, 8, 9}));
}

TEST(Bitmap, SizedConstructorRefusesMissingAndIndexedSpaces) {
    expectThrowFrom<Core::NullPointerException>([] { Bitmap(1, 1, 3, nullptr); }, "Bitmap");
    // An indexed space is refused only where the bitmap has to size its own storage. The same kind
    // of space is accepted when the bytes are supplied, as the indexed rows of the next test show.
    expectThrowFrom<Core::UnreacheableCodeException>(
        [] {
            Bitmap(1, 1, 1, indexedSpace({{1, 2, 3}}));
        },
        "Bitmap");
    // The none and spot spaces get past the checks made under the name Bitmap and are refused by
    // the buffer, hence the other source name.
    expectThrowFrom<Core::UnreacheableCodeException>([] { Bitmap(1, 1, 1, noneSpace()); },
                                                     "BitmapBuffer");
    expectThrowFrom<Core::UnreacheableCodeException>([] { Bitmap(1, 1, 1, spotSpace()); },
                                                     "BitmapBuffer");
}

TEST(Bitmap, ConstructionOverBytesChecksTheirCount) {
    // One bitmap built over count bytes. A nonzero required is the byte count the error has to
    // name; 0 can mark acceptance because no refused row needs zero bytes.
    struct Case {
        const char* name;
        int width;
        int height;
        int channels;
        SmartPtr<ColorSpace> cs;
        std::size_t count;
        std::size_t required;  // 0: accepted
    };
    const SmartPtr<ColorSpace> indexed = indexedSpace({{1, 2, 3}});
    // The need is width * height * channels, such as 1 * 2 * 5 = 10 for the CMYK row, except for
    // monochrome, where it is (9 + 7) / 8 * 2 = 4. Surplus bytes are accepted for RGB and indexed
    // data, while a monochrome bitmap takes the exact count only.
    const Case kCases[] = {
        {"rgb exact", 2, 2, 3, rgbSpace(), 12, 0},
        {"rgb longer", 2, 2, 3, rgbSpace(), 13, 0},
        {"rgb short", 2, 2, 3, rgbSpace(), 11, 12},
        {"cmyk short", 1, 2, 5, cmykSpace(), 9, 10},
        {"monochrome exact", 9, 2, 1, monoSpace(), 4, 0},
        {"monochrome short", 9, 2, 1, monoSpace(), 3, 4},
        {"monochrome long", 9, 2, 1, monoSpace(), 5, 4},
        // Gray and indexed data are checked too, so that no pixel read can pass the end.
        {"gray exact", 3, 1, 2, graySpace(), 6, 0},
        {"gray short", 3, 1, 2, graySpace(), 5, 6},
        {"indexed longer", 2, 1, 1, indexed, 3, 0},
        {"indexed short", 2, 2, 1, indexed, 3, 4},
        {"other types unchecked", 5, 5, 3, noneSpace(), 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto build = [&] {
            return SmartPtr<Bitmap>(
                new Bitmap(c.width, c.height, c.channels, c.cs, ByteArray(c.count)));
        };
        if (c.required == 0) {
            SmartPtr<Bitmap> bitmap = build();
            // Surplus bytes are kept, not cut off: the 13 bytes given for a 12-byte RGB bitmap
            // still count as 13.
            EXPECT_EQ(bitmap->getData().size(), c.count);
            EXPECT_EQ(bitmap->getSize().width, c.width);
            EXPECT_EQ(bitmap->getSize().height, c.height);
            continue;
        }
        try {
            build();
            ADD_FAILURE() << "accepted";
        } catch (const Core::Exception& e) {
            // The handler also catches classes derived from Core::Exception, so the exact dynamic
            // type is compared to rule those out.
            EXPECT_EQ(typeid(e), typeid(Core::Thrown<Core::Exception>));
            EXPECT_EQ(e.getMessageNumber(), 1001);
            // The expected text is formatted from the same string 1001, supplied count first and
            // needed count second, so the test does not depend on its wording. For "rgb short" the
            // numbers are 11 and 12.
            const Core::String expected =
                (Core::StringFormatStream(Core::String::loadString(1001))
                 << static_cast<int>(c.count) << static_cast<int>(c.required))
                    .getString();
            EXPECT_EQ(e.getMessage().toUTF8(), expected.toUTF8());
        }
    }
    expectThrowFrom<Core::NullPointerException>([] { Bitmap(1, 1, 3, nullptr, ByteArray(3)); },
                                                "Bitmap");
}

// issue 19: a 7-channel RGB bitmap was built and failed later, in the conversion that first
// read it, as "Unexpected value (BitmapConversionAlgorithms:365)".
TEST(Bitmap, RefusesChannelCountsNoLayoutHas) {
    // message is a fragment searched for in what(), so a row can give the whole sentence or only
    // its end.
    struct Case {
        const char* name;
        SmartPtr<ColorSpace> space;
        int channels;
        const char* message;
    };
    // Zero channels needs its own rows: such a layout takes 1 * 1 * 0 = 0 bytes, so comparing byte
    // counts alone would not refuse it.
    const Case kCases[] = {
        {"rgb 0", rgbSpace(), 0, "a RGB bitmap has 3 or 4 channels, not 0"},
        {"rgb 7", rgbSpace(), 7, "a RGB bitmap has 3 or 4 channels, not 7"},
        {"rgb 100", rgbSpace(), 100, "not 100"},
        {"cmyk 3", cmykSpace(), 3, "a CMYK bitmap has 4 or 5 channels, not 3"},
        {"gray 3", graySpace(), 3, "a GrayScale bitmap has 1 or 2 channels, not 3"},
        {"monochrome 2", monoSpace(), 2, "a Monochrome bitmap has 1 channel, not 2"},
        {"icc 0", iccSpace(), 0, "has 1 channel, not 0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both ways of construction must refuse alike. The 128 bytes exceed the 1 * 1 * 100 that
        // the largest row would need, so the refusal cannot be for too few bytes. For monochrome,
        // which takes no surplus, it also shows that the channel count is judged before the byte
        // count.
        for (bool overBytes : {false, true}) {
            try {
                if (overBytes) {
                    bitmapOf(1, 1, c.channels, c.space, std::vector<uint8_t>(128, 0));
                } else {
                    Bitmap(1, 1, c.channels, c.space);
                }
                ADD_FAILURE() << "built";
            } catch (const Core::UnreacheableCodeException& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                EXPECT_EQ(e.getSourceName(), Core::String("Bitmap"));
            }
        }
    }
    // Resizing to such a layout is refused as well, and the bitmap keeps its size.
    Bitmap bitmap(2, 2, 3, rgbSpace());
    EXPECT_THROW(bitmap.resize(4, 4, 7, rgbSpace()), Core::UnreacheableCodeException);
    EXPECT_EQ(bitmap.getSize().width, 2);
}

TEST(Bitmap, RefusesNegativeAndUnaddressableSizes) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // Sides have to be checked one by one: (-2) * (-2) * 3 = 12 is positive and even matches the
    // 12 bytes supplied. 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, and 2000000000 *
    // 2000000000 * 4 is 1.6e19, beyond a signed 64-bit integer. 16777217 is 2^24 + 1, the first
    // whole number a float cannot hold exactly.
    const Case kCases[] = {
        {"negative width", [] { Bitmap(-1, 2, 3, rgbSpace()); }},
        {"negative height", [] { Bitmap(2, -1, 1, monoSpace()); }},
        {"negative channels", [] { Bitmap(2, 2, -3, rgbSpace()); }},
        {"negative over bytes", [] { Bitmap(-2, -2, 3, rgbSpace(), ByteArray(12)); }},
        {"negative other type", [] { Bitmap(-2, 2, 3, noneSpace(), ByteArray(12)); }},
        {"overflowing product", [] { Bitmap(65536, 65536, 4, rgbSpace()); }},
        {"overflowing over bytes",
         [] { Bitmap(2000000000, 2000000000, 4, cmykSpace(), ByteArray(4)); }},
        {"monochrome past float rows", [] { Bitmap(16777217, 1, 1, monoSpace()); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectThrowFrom<Core::Exception>(c.call, "BitmapBuffer");
    }

    Bitmap bitmap(1, 1, 3, rgbSpace());
    EXPECT_THROW(bitmap.resize(-1, 1, 3, rgbSpace()), Core::Exception);
    EXPECT_EQ(bitmap.getSize().width, 1);  // refused before anything changed
    EXPECT_EQ(bitmap.getData().size(), 3u);
}

TEST(Bitmap, SetSingleChannelWritesInsideOnly) {
    Bitmap bitmap(2, 2, 3, rgbSpace());
    // Channel 2 of pixel (1, 1) is byte (1 * 2 + 1) * 3 + 2 = 11, the last of the bitmap.
    bitmap.setSingleChannel(1, 1, 2, 42);
    EXPECT_EQ(bitmap.getData()[11], 42);
    struct Case {
        const char* name;
        int x;
        int y;
        unsigned int channel;
    };
    // Each row breaks one bound and keeps the other arguments valid. x = 2 on row 0 would be byte
    // 6 and channel 3 of pixel (0, 0) byte 3, both inside the 12 bytes, so checking the final
    // offset alone would let them through.
    const Case kCases[] = {
        {"x = -1", -1, 0, 0},    {"x = width", 2, 0, 0},       {"y = -1", 0, -1, 0},
        {"y = height", 0, 2, 0}, {"channel = count", 0, 0, 3},
    };
    // Taken after the valid write, so the 42 is among the bytes that a refused write must leave
    // alone.
    const std::vector<uint8_t> before = dataOf(bitmap);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectThrowFrom<Core::IndexOutOfBoundsException>(
            [&] { bitmap.setSingleChannel(c.x, c.y, c.channel, 1); }, "Bitmap");
        EXPECT_EQ(dataOf(bitmap), before);
    }
}

TEST(Bitmap, ResizeToIndexedThrowsAfterTheSizeChanged) {
    Bitmap bitmap(1, 1, 3, rgbSpace());
    const SmartPtr<ColorSpace> indexed = indexedSpace({{1, 2, 3}});
    // Size and space are stored before the buffer refuses the indexed space, so the bitmap ends up
    // 4x5 and indexed over its old 3 bytes. Refused sizes and channel counts differ: they leave
    // the bitmap as it was.
    expectThrowFrom<Core::UnreacheableCodeException>([&] { bitmap.resize(4, 5, 1, indexed); },
                                                     "BitmapBuffer");
    EXPECT_EQ(bitmap.getSize().width, 4);
    EXPECT_EQ(bitmap.getSize().height, 5);
    EXPECT_EQ(bitmap.getColorSpace(), indexed);
    EXPECT_EQ(bitmap.getColorSpaceType(), ColorSpaceTypeIndexed);
    // The old bytes stay, and the accessors refuse pixels past them.
    PixelGray pixel;
    // Pixel (3, 4) would be byte 4 * 4 + 3 = 19, while only 3 bytes are held.
    EXPECT_THROW(bitmap.getPixel(3, 4, pixel), Core::IndexOutOfBoundsException);

    // The object is still usable after the failed resize: one to a supported layout succeeds.
    bitmap.resize(3, 1, 1, graySpace());
    EXPECT_EQ(bitmap.getData().size(), 3u);
}

TEST(Bitmap, CopiesShareColourSpaceAndPaletteColours) {
    const SmartPtr<ColorSpace> indexed = indexedSpace({{1, 2, 3}, {4, 5, 6}});
    SmartPtr<Bitmap> original = bitmapOf(2, 1, 1, indexed, {0, 1});
    ASSERT_EQ(original->getPalette().size(), 2u);
    const SmartPtr<Color> colour = original->getPalette()[0];
    // The baselines are read once the original, its palette and the local handles hold their
    // references, so the checks below measure only what the copy adds.
    const int spaceCount = indexed->getRefCount();
    const int colourCount = colour->getRefCount();

    SmartPtr<Bitmap> copy = new Bitmap(*original);
    EXPECT_EQ(copy->getRefCount(), 1);  // a new object, not the original's count
    EXPECT_EQ(indexed->getRefCount(), spaceCount + 1);
    EXPECT_EQ(colour->getRefCount(), colourCount + 1);
    EXPECT_EQ(copy->getPalette()[0], colour);

    // Own size and palette sequence: changing the copy leaves the original alone.
    copy->resize(3, 3, 3, rgbSpace());
    EXPECT_EQ(original->getSize().width, 2);
    EXPECT_EQ(original->getPalette().size(), 2u);

    // This bitmap lives on the stack and no SmartPtr ever holds it, so its count has to stay 0.
    // Assignment must bring over bytes and palette but not the reference count of the original.
    Bitmap assigned;
    assigned = *original;
    EXPECT_EQ(assigned.getRefCount(), 0);
    EXPECT_EQ(dataOf(assigned), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(assigned.getPalette()[1], original->getPalette()[1]);
}

TEST(Bitmap, TypedAccessorsCheckCoordinatesAndChannelCount) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::function<void(Bitmap&)> access;
    };
    // A new bitmap is made for each row that asks for one, so a failed access in one case cannot
    // affect the next.
    auto rgb = [] { return SmartPtr<Bitmap>(new Bitmap(2, 2, 3, rgbSpace())); };
    // A 0x0 bitmap has no valid pixel, so even (0, 0) has to be refused, whatever the pixel type.
    auto empty = [] { return SmartPtr<Bitmap>(new Bitmap(0, 0, 3, rgbSpace())); };
    // These variables only select the getPixel overload; their contents are not looked at.
    PixelGray gray;
    PixelGrayAlpha grayAlpha;
    PixelRGB pixelRGB;
    PixelRGBA pixelRGBA;
    PixelCMYK cmyk;
    PixelCMYKA cmyka;
    // A gray read of pixel (0, 0) in an RGB bitmap would stay inside the data, so that row shows
    // that the channel count is matched as well as the position. In the 8x2 monochrome bitmap,
    // pixel (7, 1) read as gray would be byte 1 * 8 + 7 = 15, while only 2 bytes are held. The
    // one-channel indexed bitmap has an index byte and nothing from which to take alpha.
    const Case kCases[] = {
        {"x = width", rgb(), [&](Bitmap& b) { b.getPixel(2, 0, pixelRGB); }},
        {"x = -1", rgb(), [&](Bitmap& b) { b.getPixel(-1, 0, pixelRGB); }},
        {"y = height", rgb(),
         [&](Bitmap& b) {
             b.setPixel(0, 2, PixelRGB{1, 2, 3});
         }},
        {"gray reader on rgb", rgb(), [&](Bitmap& b) { b.getPixel(0, 0, gray); }},
        {"rgba reader on rgb", rgb(), [&](Bitmap& b) { b.getPixel(0, 0, pixelRGBA); }},
        {"cmyk writer on rgb", rgb(),
         [&](Bitmap& b) {
             b.setPixel(0, 0, PixelCMYK{1, 2, 3, 4});
         }},
        {"bit writer on rgb", rgb(), [&](Bitmap& b) { b.setMonochromeBit(0, 0, 1); }},
        {"nibble writer on rgb", rgb(), [&](Bitmap& b) { b.setGray4Pixel(0, 0, 1); }},
        {"empty gray", empty(), [&](Bitmap& b) { b.getPixel(0, 0, gray); }},
        {"empty gray-alpha", empty(), [&](Bitmap& b) { b.getPixel(0, 0, grayAlpha); }},
        {"empty rgb", empty(), [&](Bitmap& b) { b.getPixel(0, 0, pixelRGB); }},
        {"empty rgba", empty(), [&](Bitmap& b) { b.getPixel(0, 0, pixelRGBA); }},
        {"empty cmyk", empty(), [&](Bitmap& b) { b.getPixel(0, 0, cmyk); }},
        {"empty cmyka", empty(), [&](Bitmap& b) { b.getPixel(0, 0, cmyka); }},
        {"empty rgb writer", empty(),
         [&](Bitmap& b) {
             b.setPixel(0, 0, PixelRGB{1, 2, 3});
         }},
        {"empty bit", empty(), [&](Bitmap& b) { b.getMonochromeBit(0, 0); }},
        // A 1-channel monochrome bitmap is not a gray one: its rows are 8 times shorter.
        {"gray reader past monochrome bytes", new Bitmap(8, 2, 1, monoSpace()),
         [&](Bitmap& b) { b.getPixel(7, 1, gray); }},
        {"nibble writer on monochrome", new Bitmap(8, 2, 1, monoSpace()),
         [&](Bitmap& b) { b.setGray4Pixel(0, 0, 1); }},
        {"indexed rgba reader needs the alpha byte",
         bitmapOf(1, 1, 1, indexedSpace({{1, 2, 3}}), {0}),
         [&](Bitmap& b) { b.getPixel(0, 0, pixelRGBA); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Compared again after the throw, so a writer that stores part of a pixel before refusing
        // is caught too.
        const std::vector<uint8_t> before = dataOf(*c.bitmap);
        expectThrowFrom<Core::IndexOutOfBoundsException>([&] { c.access(*c.bitmap); }, "Bitmap");
        EXPECT_EQ(dataOf(*c.bitmap), before);
    }
}

TEST(Bitmap, TypedAccessorsReadAndWriteWholePixels) {
    SmartPtr<Bitmap> cmyka = bitmapOf(2, 1, 5, cmykSpace(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PixelCMYKA pixel;
    // Pixel (1, 0) starts at byte 1 * 5 = 5 and so holds the values 6 to 10.
    cmyka->getPixel(1, 0, pixel);
    EXPECT_EQ((std::vector<uint8_t>{pixel.c, pixel.m, pixel.y, pixel.k, pixel.a}),
              (std::vector<uint8_t>{6, 7, 8, 9, 10}));
    cmyka->setPixel(0, 0, PixelCMYKA{11, 12, 13, 14, 15});
    EXPECT_EQ(dataOf(*cmyka), (std::vector<uint8_t>{11, 12, 13, 14, 15, 6, 7, 8, 9, 10}));

    SmartPtr<Bitmap> grayAlpha = bitmapOf(1, 2, 2, graySpace(), {1, 2, 3, 4});
    // With a width of 1, pixel (0, 1) is the second pixel, at bytes 2 and 3.
    grayAlpha->setPixel(0, 1, PixelGrayAlpha{9, 8});
    PixelGrayAlpha ga;
    grayAlpha->getPixel(0, 1, ga);
    EXPECT_EQ(ga.gray, 9);
    EXPECT_EQ(ga.alpha, 8);
    PixelGray g;
    grayAlpha->peekPixel(0, 1, g);  // first byte of the pixel, unchecked
    EXPECT_EQ(g.gray, 9);
}

TEST(Bitmap, IndexedPixelsResolveThroughThePalette) {
    // Two channels per pixel, palette index then alpha: {1, 200} is the second colour with alpha
    // 200 and {0, 100} the first with alpha 100.
    SmartPtr<Bitmap> indexed =
        bitmapOf(2, 1, 2, indexedSpace({{10, 20, 30}, {40, 50, 60}}), {1, 200, 0, 100});
    PixelRGB rgb;
    // Reading as RGB drops the alpha byte and gives the colour at index 1.
    indexed->getPixel(0, 0, rgb);
    EXPECT_EQ((std::vector<uint8_t>{rgb.r, rgb.g, rgb.b}), (std::vector<uint8_t>{40, 50, 60}));
    PixelRGBA rgba;
    indexed->getPixel(1, 0, rgba);
    EXPECT_EQ((std::vector<uint8_t>{rgba.r, rgba.g, rgba.b, rgba.a}),
              (std::vector<uint8_t>{10, 20, 30, 100}));
    // The unchecked read resolves the palette as well: red is 40, not the raw index 1.
    indexed->peekPixel(0, 0, rgb);
    EXPECT_EQ(rgb.r, 40);

    // An index past the palette is an error, not a read past the sequence.
    SmartPtr<Bitmap> pastPalette = bitmapOf(1, 1, 1, indexedSpace({{1, 2, 3}}), {1});
    // The palette has one colour, so index 1 is the first invalid value.
    EXPECT_THROW(pastPalette->getPixel(0, 0, rgb), Core::IndexOutOfBoundsException);
}

TEST(Bitmap, Gray4PixelsOrIntoTheirNibble) {
    // At two pixels per byte a row of 3 takes 2 bytes, yet the storage is sized at one byte per
    // gray pixel, 3 * 2 = 6. The packed rows fill only the first 4 bytes.
    Bitmap bitmap(3, 2, 1, graySpace());  // rows of 2 bytes, 6 bytes held
    // Even x goes to the low nibble and odd x to the high one, so the first byte becomes 0x0F |
    // 0x03 << 4 = 0x3F. Row 1 starts at byte 2, where x = 1 gives 0xA0.
    bitmap.setGray4Pixel(0, 0, 0x0F);
    bitmap.setGray4Pixel(1, 0, 0x03);
    bitmap.setGray4Pixel(2, 0, 0x05);
    bitmap.setGray4Pixel(1, 1, 0x0A);
    EXPECT_EQ(dataOf(bitmap), (std::vector<uint8_t>{0x3F, 0x05, 0xA0, 0x00, 0x00, 0x00}));
    // 0x3F | 0x40 is 0x7F, whereas replacing the nibble would give 0x4F. A caller has to start
    // from zeroed bytes to get the value it passes.
    bitmap.setGray4Pixel(1, 0, 0x04);  // not cleared first
    EXPECT_EQ(bitmap.getData()[0], 0x7F);
}

TEST(BitmapBuffer, InitializeStoresBeforeItThrows) {
    BitmapBuffer buffer;
    EXPECT_EQ(buffer.getChannelCount(), 0u);
    EXPECT_TRUE(buffer.getColorSpace().isNull());
    EXPECT_EQ(buffer.getData().size(), 0u);

    // Bytes and channel count are taken, then the missing space throws.
    expectThrowFrom<Core::NullPointerException>(
        [&] {
            // The error carries the source name SmartPtr, so it is raised on using the null
            // handle, by which time the other two arguments have been stored.
            buffer.initialize(ByteArray{1, 2, 3}, 3, nullptr);
        },
        "SmartPtr");
    EXPECT_EQ(bytesOf(buffer.getData()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(buffer.getChannelCount(), 3u);

    const SmartPtr<ColorSpace> indexed = indexedSpace({{1, 2, 3}});
    // The form that sizes its own storage also stores before it refuses: space, type and channel
    // count are the new ones afterwards.
    expectThrowFrom<Core::UnreacheableCodeException>([&] { buffer.initialize(2, 2, 1, indexed); },
                                                     "BitmapBuffer");
    EXPECT_EQ(buffer.getColorSpace(), indexed);
    EXPECT_EQ(buffer.getColorSpaceType(), ColorSpaceTypeIndexed);
    EXPECT_EQ(buffer.getChannelCount(), 1u);
}

TEST(BitmapBuffer, WritesBytesAtPixelOffsets) {
    BitmapBuffer buffer;
    buffer.initialize(2, 2, 3, rgbSpace());
    const uint8_t source[] = {7, 8, 9};
    // Pixel 1 starts at byte 3 and takes all three source bytes. The next call puts the single
    // byte 9 at byte 9, the start of pixel 3, and setValue reaches byte 2 * 3 + 1 = 7.
    buffer.setPtr(1, source, 3);
    buffer.setPtr(3, source + 2, 1);
    buffer.setValue(2, 1, 5);
    EXPECT_EQ(bytesOf(buffer.getData()),
              (std::vector<uint8_t>{0, 0, 0, 7, 8, 9, 0, 5, 0, 9, 0, 0}));
    EXPECT_EQ(buffer.getValue(1, 2), 9);
    // Pixel 3 starts at byte 9 of 12, so a write of 4 bytes runs one past the end.
    EXPECT_THROW(buffer.setPtr(3, source, 4), Core::IndexOutOfBoundsException);
    EXPECT_THROW(buffer.getValue(4, 0), Core::IndexOutOfBoundsException);

    BitmapBuffer mono;
    // Three rows of 2 bytes each: the padding is added per row, where packing all 27 bits together
    // would take only 4 bytes.
    mono.initialize(9, 3, 1, monoSpace());
    EXPECT_EQ(mono.getData().size(), 6u);
}
