// Tests of dithering to one bit per pixel: the threshold rules by layout and Floyd-Steinberg
// diffusion with its serpentine rows, weights and whole-level error.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Drawing;
using namespace RasterTest;

namespace {

// Converts `source` to one bit per pixel and returns the packed bytes, checking on the way that
// the result is a one-channel monochrome bitmap. The tests compare only these bytes, so this is
// where colour space and channel count get covered for their successful conversions.
std::vector<uint8_t> bitsOf(const SmartPtr<Bitmap>& source, DitheringAlgorithm algorithm) {
    const SmartPtr<Bitmap> result =
        BitmapConversionAlgorithms::convertToMonochrome(source, algorithm);
    // EXPECT rather than ASSERT: a fatal assertion needs a void function, and this one returns the
    // bytes. After a mismatch the bits are still compared.
    EXPECT_EQ(result->getColorSpaceType(), ColorSpaceTypeMonochrome);
    EXPECT_EQ(result->getColorSpace(), monoSpace());
    EXPECT_EQ(result->getChannelCount(), 1u);
    return bytesOf(result->getData());
}

}  // namespace

// Pins the cut for each layout. One-channel gray sets its bit up to 126 and three-channel RGB up
// to 127, so dark pixels set; four-channel RGB works the other way round.
TEST(BitmapConversionAlgorithms, ThresholdByLayout) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        // Expected bytes, leftmost pixel in the highest bit, each row starting a new byte with its
        // spare low bits zero. Nine black pixels per row therefore give 0xFF, 0x80.
        std::vector<uint8_t> bits;
    };
    // Values sit on both sides of a cut or tell two readings apart. In the two-channel gray case
    // the first bytes are 0 and 255, giving 0x80; reading the second bytes would give 0x40.
    const Case kCases[] = {
        {"gray 126 sets", bitmapOf(1, 1, 1, graySpace(), {126}), {0x80}},
        {"gray 127 clears", bitmapOf(1, 1, 1, graySpace(), {127}), {0x00}},
        {"gray 2 reads the first byte", bitmapOf(2, 1, 2, graySpace(), {0, 255, 255, 0}), {0x80}},
        {"rgb 127 sets", bitmapOf(1, 1, 3, rgbSpace(), {127, 127, 127}), {0x80}},
        {"rgb 128 clears", bitmapOf(1, 1, 3, rgbSpace(), {128, 128, 128}), {0x00}},
        // Four channels: bytes 1 to 3, and light pixels set their bit.
        {"rgb 4 light sets",
         bitmapOf(2, 1, 4, rgbSpace(), {0, 255, 255, 255, 255, 0, 0, 0}),
         {0x80}},
        {"rgb 4 at one half", bitmapOf(1, 1, 4, rgbSpace(), {0, 128, 128, 128}), {0x80}},
        {"indexed through the palette",
         bitmapOf(3, 1, 1, indexedSpace({{0, 0, 0}, {255, 255, 255}}), {0, 1, 0}),
         {0xA0}},
        {"rows of whole bytes",
         bitmapOf(9, 2, 1, graySpace(), std::vector<uint8_t>(18, 0)),
         {0xFF, 0x80, 0xFF, 0x80}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitsOf(c.bitmap, DitheringThreshold), c.bits);
    }

    // A source that is already monochrome is expected back as the result itself: the pointers are
    // compared, not the bits.
    const SmartPtr<Bitmap> mono = bitmapOf(8, 1, 1, monoSpace(), {0x5A});
    EXPECT_EQ(BitmapConversionAlgorithms::convertToMonochrome(mono, DitheringThreshold), mono);

    // Layouts the threshold has no rule for, CMYK with four and with five channels among them.
    // Each must throw rather than return a bitmap.
    const SmartPtr<Bitmap> kRefused[] = {
        bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}),
        bitmapOf(1, 1, 5, cmykSpace(), {0, 0, 0, 0, 0}),
        bitmapOf(1, 1, 3, noneSpace(), {0, 0, 0}),
        bitmapOf(1, 1, 3, iccSpace(), {0, 0, 0}),
    };
    for (const SmartPtr<Bitmap>& bitmap : kRefused) {
        expectThrowFrom<Core::UnreacheableCodeException>(
            [&] { BitmapConversionAlgorithms::convertToMonochrome(bitmap, DitheringThreshold); },
            "BitmapConversionAlgorithms");
    }
    // issue 19: the refusal once read "Unexpected value (BitmapConversionAlgorithms:771)", a
    // line of another file.
    struct Worded {
        SmartPtr<Bitmap> bitmap;
        DitheringAlgorithm algorithm;
        const char* message;
    };
    const Worded kWorded[] = {
        {bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}), DitheringThreshold,
         "BitmapConversionAlgorithms::convertToMonochrome: CMYK bitmaps cannot be thresholded; "
         "use Floyd-Steinberg or convert first"},
        {bitmapOf(1, 1, 3, iccSpace(), {0, 0, 0}), DitheringThreshold,
         "BitmapConversionAlgorithms::convertToMonochrome: no form for a ICC bitmap of 3"},
        {bitmapOf(1, 1, 1, graySpace(), {0}), static_cast<DitheringAlgorithm>(9),
         "BitmapConversionAlgorithms::convertToMonochrome: unknown dithering algorithm 9"},
    };
    // The exception is caught by hand because its text is checked too. An exception of another
    // type escapes the handler and fails the test.
    for (const Worded& w : kWorded) {
        try {
            BitmapConversionAlgorithms::convertToMonochrome(w.bitmap, w.algorithm);
            ADD_FAILURE() << "no exception";
        } catch (const Core::UnreacheableCodeException& e) {
            // `rfind` with position 0 can match only at the start, so this is a prefix test:
            // `what()` may carry more text after the expected message.
            EXPECT_EQ(std::string(e.what()).rfind(w.message, 0), 0u) << e.what();
            EXPECT_EQ(e.getSourceName(), Core::String("BitmapConversionAlgorithms"));
        }
    }
    // A gray bitmap without channels, which had no first byte to read, is no longer built.
    EXPECT_THROW(bitmapOf(2, 2, 0, graySpace(), {}), Core::UnreacheableCodeException);
}

// Pins the diffusion pixel by pixel: a value below 127 sets its bit and passes itself on as error,
// any other clears it and passes on value - 255.
TEST(BitmapConversionAlgorithms, FloydSteinbergDiffusesWholeLevels) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<uint8_t> gray;
        std::vector<uint8_t> bits;
    };
    // Worked through for "row ends keep their error": 126 sets and sends 39 down and 23 down-left,
    // making the lower row 123, 139. Run from the right, 139 clears with error -116, which takes
    // 123 to about 72, so it sets: 0x80. Had 7/16 of 126 leaked into that row's first pixel, it
    // would have ended at 127 or more and cleared.
    const Case kCases[] = {
        {"126 sets", 1, 1, {126}, {0x80}},
        {"127 clears", 1, 1, {127}, {0x00}},
        // (0, 0) clears with error -127; (1, 0) becomes trunc(128 - 127 x 7/16) = 72 and sets.
        {"uniform 128, 4 x 2", 4, 2, std::vector<uint8_t>(8, 128), {0x50, 0xA0}},
        {"even rows run left to right", 2, 1, {127, 127}, {0x40}},
        {"odd rows run right to left", 2, 2, {255, 255, 127, 127}, {0x00, 0x80}},
        // The last pixel of an even row passes nothing to its right (the next row's first
        // pixel) nor below-right.
        {"row ends keep their error", 2, 2, {255, 126, 100, 100}, {0x40, 0x80}},
        {"3 x 3", 3, 3, {10, 200, 90, 250, 30, 160, 60, 128, 220}, {0xA0, 0x40, 0x80}},
        {"9 x 2 ramp, rows of 2 bytes",
         9,
         2,
         {0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240, 255},
         {0xFD, 0x00, 0x40, 0x00}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Bitmap> gray = bitmapOf(c.width, c.height, 1, graySpace(), c.gray);
        EXPECT_EQ(bitsOf(gray, DitheringFloydSteinberg), c.bits);
        // The diffusion works on a private copy: the gray source is its own gray conversion.
        EXPECT_EQ(bytesOf(gray->getData()), c.gray);
    }
}

// Covers what happens before the diffusion: sources that become gray first, an empty bitmap, and
// the point at which unsuitable layouts fail.
TEST(BitmapConversionAlgorithms, FloydSteinbergConvertsToGrayFirst) {
    // CMYK is refused by the threshold but dithered through its gray.
    const SmartPtr<Bitmap> cmyk = bitmapOf(2, 1, 4, cmykSpace(), {0, 0, 0, 0, 255, 255, 255, 255});
    // The pixel without ink turns light and clears; the one with full ink turns dark and sets the
    // second bit, 0x40.
    EXPECT_EQ(bitsOf(cmyk, DitheringFloydSteinberg), (std::vector<uint8_t>{0x40}));
    const SmartPtr<Bitmap> rgb = bitmapOf(1, 1, 3, rgbSpace(), {254, 254, 254});
    EXPECT_EQ(bitsOf(rgb, DitheringFloydSteinberg), (std::vector<uint8_t>{0x00}));
    // Zero width with three rows: no bytes per row, so the result is empty and nothing is thrown.
    const SmartPtr<Bitmap> empty = bitmapOf(0, 3, 1, graySpace(), {});
    EXPECT_EQ(bitsOf(empty, DitheringFloydSteinberg), std::vector<uint8_t>{});

    struct Refusal {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        // Selects both the exception type and the source name expected below.
        bool unreachable;  // else out of bounds
    };
    const Refusal kRefusals[] = {
        {"monochrome fails the gray conversion", bitmapOf(8, 1, 1, monoSpace(), {0}), true},
        {"rgb 4 fails the gray conversion", bitmapOf(1, 1, 4, rgbSpace(), {0, 0, 0, 0}), true},
        {"gray 2 reaches the diffusion", bitmapOf(1, 1, 2, graySpace(), {0, 0}), false},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        auto call = [&] {
            BitmapConversionAlgorithms::convertToMonochrome(r.bitmap, DitheringFloydSteinberg);
        };
        if (r.unreachable) {
            expectThrowFrom<Core::UnreacheableCodeException>(call, "BitmapConversionAlgorithms");
        } else {
            // Two-channel gray gets through the gray conversion, so the failure comes from
            // `Bitmap` as an index error and not from the converter's own refusal.
            expectThrowFrom<Core::IndexOutOfBoundsException>(call, "Bitmap");
        }
    }
    // A one-channel gray bitmap suits both algorithms, so only the unknown value 2 can cause this
    // refusal.
    const SmartPtr<Bitmap> gray = bitmapOf(1, 1, 1, graySpace(), {0});
    expectThrowFrom<Core::UnreacheableCodeException>(
        [&] {
            BitmapConversionAlgorithms::convertToMonochrome(gray,
                                                            static_cast<DitheringAlgorithm>(2));
        },
        "BitmapConversionAlgorithms");
}
