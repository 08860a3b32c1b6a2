// Tests of RAWImage and PremultipliedAlphaImage: alpha by type and channels, the byte forms and
// alpha scaling.
#include "drawing/raster/RAWImage.h"

#include "core/Application.h"
#include "drawing/raster/PremultipliedAlphaImage.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Drawing;
using namespace RasterTest;

namespace {

// Wraps a bitmap with fixed settings: minimum is not white, minimum alpha is transparent, and 96
// by 72 for the horizontal and vertical resolution. Tests that depend on other values call the
// constructor directly.
SmartPtr<RAWImage> rawOf(const SmartPtr<Bitmap>& bitmap) {
    return new RAWImage(bitmap, false, true, 96.0f, 72.0f);
}

}  // namespace

// A bitmap has alpha when it carries one channel more than its colour space uses: 5 for CMYK, 4
// for RGB, and 2 for gray or indexed.
TEST(RAWImage, HasAlphaByTypeAndChannels) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        bool alpha;
    };
    const SmartPtr<ColorSpace> indexed = indexedSpace({{1, 2, 3}});
    const Case kCases[] = {
        {"cmyk 4", bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}), false},
        {"cmyk 5", bitmapOf(1, 1, 5, cmykSpace(), {0, 0, 0, 0, 0}), true},
        {"rgb 3", bitmapOf(1, 1, 3, rgbSpace(), {0, 0, 0}), false},
        {"rgb 4", bitmapOf(1, 1, 4, rgbSpace(), {0, 0, 0, 0}), true},
        {"gray 1", bitmapOf(1, 1, 1, graySpace(), {0}), false},
        {"gray 2", bitmapOf(1, 1, 2, graySpace(), {0, 0}), true},
        {"indexed 1", bitmapOf(1, 1, 1, indexed, {0}), false},
        {"indexed 2", bitmapOf(1, 1, 2, indexed, {0, 0}), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawOf(c.bitmap)->hasAlpha(), c.alpha);
    }
    // Colour spaces for which RAWImage has no channel rule. The monochrome bitmap is given a
    // single byte for its width of 8.
    const SmartPtr<Bitmap> kOthers[] = {
        bitmapOf(8, 1, 1, monoSpace(), {0}),
        bitmapOf(1, 1, 1, noneSpace(), {0}),
        bitmapOf(1, 1, 1, spotSpace(), {0}),
    };
    for (const SmartPtr<Bitmap>& bitmap : kOthers) {
        SmartPtr<RAWImage> image = rawOf(bitmap);
        // hasAlpha and the three byte readers must refuse these types, rather than return bytes in
        // a layout the caller would misread.
        expectThrowFrom<Core::UnreacheableCodeException>([&] { image->hasAlpha(); }, "RAWImage");
        expectThrowFrom<Core::UnreacheableCodeException>([&] { image->getBGRAImage(); },
                                                         "RAWImage");
        expectThrowFrom<Core::UnreacheableCodeException>([&] { image->getColorBitmap(); },
                                                         "RAWImage");
        expectThrowFrom<Core::UnreacheableCodeException>([&] { image->getAlphaBitmap(); },
                                                         "RAWImage");
    }
}

TEST(RAWImage, StoresWhatItWasGiven) {
    SmartPtr<Bitmap> bitmap = bitmapOf(2, 1, 3, rgbSpace(), {1, 2, 3, 4, 5, 6});
    // The flags are the reverse of those in rawOf, and the two resolutions differ, so swapped
    // constructor arguments would show up in the checks below.
    SmartPtr<RAWImage> image = new RAWImage(bitmap, true, false, 150.0f, 300.0f);
    EXPECT_EQ(image->getFormat(), ImageFormatRAW);
    EXPECT_EQ(image->getFrameCount(), 1);
    EXPECT_EQ(image->getColorDepth(), 8);
    EXPECT_EQ(image->getSize().width, 2);
    EXPECT_EQ(image->getColorSpace(), bitmap->getColorSpace());
    EXPECT_TRUE(image->getMinIsWhite());
    EXPECT_FALSE(image->getAlphaMinIsTransparent());
    EXPECT_EQ(image->getHorizontalResolution(), 150.0f);
    EXPECT_EQ(image->getVerticalResolution(), 300.0f);
    EXPECT_EQ(bitmap->getRefCount(), 2);  // shared, not copied
    // The key identifies the pixel bytes.
    EXPECT_EQ(image->getHashKey(), ImageSourceData(bitmap->getData()).getHashKey());
    // The same six bytes as 1 x 2 instead of 2 x 1 give the same key. The key holds no dimensions,
    // so images that differ in shape alone cannot be told apart by it.
    EXPECT_EQ(image->getHashKey(),
              rawOf(bitmapOf(1, 2, 3, rgbSpace(), {1, 2, 3, 4, 5, 6}))->getHashKey());

    // The copy shares the bitmap, which raises the bitmap's count to 3. Its own reference count
    // starts at 0 instead of being copied, because no SmartPtr holds this stack object.
    RAWImage copy(*image);
    EXPECT_EQ(bitmap->getRefCount(), 3);
    EXPECT_EQ(copy.getRefCount(), 0);
    EXPECT_EQ(copy.getHashKey(), image->getHashKey());

    expectThrowFrom<Core::NullPointerException>([] { RAWImage(nullptr, false, false, 1.0f, 1.0f); },
                                                "RAWImage");
}

TEST(RAWImage, BGRAOfEveryLayout) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::vector<uint8_t> bgra;
    };
    const SmartPtr<ColorSpace> palette = indexedSpace({{1, 2, 3}, {40, 50, 60}});
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    // The expected CMYK values come from the library's own conversion, so those cases check
    // channel order and alpha, not the formula. The case without ink is the exception: it states
    // white as plain numbers.
    Color::CMYKtoRGB(10, 200, 30, 40, r, g, b);
    // Colour is written as blue, green, red, and alpha is 255 where the bitmap has none. Indexed
    // pixels are looked up first: index 1 finds {40, 50, 60} and becomes 60, 50, 40. A second
    // channel of 99 is passed on as alpha and not taken for an index.
    const Case kCases[] = {
        {"rgb", bitmapOf(1, 1, 3, rgbSpace(), {10, 20, 30}), {30, 20, 10, 255}},
        {"rgba",
         bitmapOf(2, 1, 4, rgbSpace(), {10, 20, 30, 40, 1, 2, 3, 4}),
         {30, 20, 10, 40, 3, 2, 1, 4}},
        {"gray", bitmapOf(2, 1, 1, graySpace(), {7, 200}), {7, 7, 7, 255, 200, 200, 200, 255}},
        {"gray alpha", bitmapOf(1, 1, 2, graySpace(), {7, 9}), {7, 7, 7, 9}},
        {"cmyk no ink", bitmapOf(1, 1, 4, cmykSpace(), {0, 0, 0, 0}), {255, 255, 255, 255}},
        {"cmyk", bitmapOf(1, 1, 4, cmykSpace(), {10, 200, 30, 40}), {b, g, r, 255}},
        {"cmyk with alpha", bitmapOf(1, 1, 5, cmykSpace(), {10, 200, 30, 40, 17}), {b, g, r, 17}},
        {"indexed", bitmapOf(2, 1, 1, palette, {1, 0}), {60, 50, 40, 255, 3, 2, 1, 255}},
        {"indexed alpha", bitmapOf(1, 1, 2, palette, {1, 99}), {60, 50, 40, 99}},
        {"rows top to bottom",
         bitmapOf(1, 2, 1, graySpace(), {1, 2}),
         {1, 1, 1, 255, 2, 2, 2, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(rawOf(c.bitmap)->getBGRAImage()), c.bgra);
    }
}

TEST(RAWImage, ColourAndAlphaBitmapsSplitThePixels) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        std::vector<uint8_t> color;
        std::vector<uint8_t> alpha;
    };
    // Splitting keeps the pixel order: RGBA pixels 1, 2, 3, 4 and 5, 6, 7, 8 give the colour bytes
    // 1, 2, 3, 5, 6, 7 and the alpha bytes 4, 8. An empty alpha list marks a case in which reading
    // alpha must throw.
    const Case kCases[] = {
        {"rgba",
         bitmapOf(2, 1, 4, rgbSpace(), {1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 5, 6, 7},
         {4, 8}},
        {"cmyka",
         bitmapOf(1, 2, 5, cmykSpace(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {1, 2, 3, 4, 6, 7, 8, 9},
         {5, 10}},
        {"gray alpha", bitmapOf(2, 1, 2, graySpace(), {1, 2, 3, 4}), {1, 3}, {2, 4}},
        {"rgb without alpha", bitmapOf(1, 1, 3, rgbSpace(), {1, 2, 3}), {1, 2, 3}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<RAWImage> image = rawOf(c.bitmap);
        EXPECT_EQ(bytesOf(image->getColorBitmap()), c.color);
        if (!c.alpha.empty()) {
            EXPECT_EQ(bytesOf(image->getAlphaBitmap()), c.alpha);
        } else {
            // The alpha reader needs the alpha channel.
            EXPECT_THROW(image->getAlphaBitmap(), Core::IndexOutOfBoundsException);
        }
    }
    // The pixels are index 0 with alpha 5 and index 0 with alpha 6. Alpha can be split off an
    // indexed bitmap, but its colour bytes are refused, so callers need getBGRAImage to get the
    // palette applied.
    SmartPtr<RAWImage> indexed = rawOf(bitmapOf(2, 1, 2, indexedSpace({{1, 2, 3}}), {0, 5, 0, 6}));
    EXPECT_EQ(bytesOf(indexed->getAlphaBitmap()), (std::vector<uint8_t>{5, 6}));
    expectThrowFrom<Core::UnreacheableCodeException>([&] { indexed->getColorBitmap(); },
                                                     "RAWImage");
}

TEST(RAWImage, GetBitmapRebuildsTheBitmap) {
    SmartPtr<Bitmap> bitmap = bitmapOf(2, 1, 4, rgbSpace(), {1, 2, 3, 4, 5, 6, 7, 8});
    // The alpha bytes 4 and 8 have to end up behind their own pixels again, which makes the
    // rebuilt bytes equal to the original ones.
    SmartPtr<Bitmap> rebuilt = rawOf(bitmap)->getBitmap(0);
    EXPECT_EQ(rebuilt->getChannelCount(), 4u);
    EXPECT_EQ(bytesOf(rebuilt->getData()), bytesOf(bitmap->getData()));
}

TEST(PremultipliedAlphaImage, HashKeyTellsPicturesAndFactorsApart) {
    SmartPtr<Image> first = rawOf(bitmapOf(1, 1, 4, rgbSpace(), {10, 20, 30, 255}));
    SmartPtr<Image> second = rawOf(bitmapOf(1, 1, 4, rgbSpace(), {40, 50, 60, 255}));
    // The SmartPtr owns the temporary image until the key has been turned into a string, and then
    // releases it.
    const auto keyOf = [](const SmartPtr<Image>& image, float factor) {
        return SmartPtr<Image>(new PremultipliedAlphaImage(image, factor))->getHashKey().toUTF8();
    };
    // The key is the viewed image's key followed by "*" and the factor as text. Both parts are
    // needed: the picture separates equal factors, and the factor separates views of one picture.
    EXPECT_EQ(keyOf(first, 0.5f), first->getHashKey().toUTF8() + "*0.5");
    EXPECT_NE(keyOf(first, 0.5f), keyOf(second, 0.5f));
    EXPECT_NE(keyOf(first, 0.5f), keyOf(first, 0.25f));
    // A view of a null image can be constructed, so the exception comes from asking for the key.
    EXPECT_THROW(keyOf(nullptr, 0.5f), Core::NullPointerException);
}

TEST(PremultipliedAlphaImage, ScalesAlphaByTheFactor) {
    SmartPtr<Image> rgba = rawOf(bitmapOf(2, 1, 4, rgbSpace(), {10, 20, 30, 255, 1, 2, 3, 3}));
    struct Case {
        const char* name;
        float factor;
        std::vector<uint8_t> bgra;
        std::vector<uint8_t> alpha;
    };
    // Products are cut down to whole numbers, not rounded: 255 * 0.5 = 127.5 becomes 127, and 3 *
    // 0.5 = 1.5 becomes 1. With factor 2, 510 is held at 255 while 3 becomes 6. The colour bytes
    // keep their values whatever the factor; alpha alone is scaled.
    const Case kCases[] = {
        {"half", 0.5f, {30, 20, 10, 127, 3, 2, 1, 1}, {127, 1}},
        {"zero", 0.0f, {30, 20, 10, 0, 3, 2, 1, 0}, {0, 0}},
        {"one", 1.0f, {30, 20, 10, 255, 3, 2, 1, 3}, {255, 3}},
        // Outside 0..1 the products are held to a byte rather than wrapped.
        {"two", 2.0f, {30, 20, 10, 255, 3, 2, 1, 6}, {255, 6}},
        {"negative", -1.0f, {30, 20, 10, 0, 3, 2, 1, 0}, {0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases view the same image one after another. Each expected value starts from alpha
        // 255 and 3, so a view must not write its scaled bytes back into the image.
        SmartPtr<PremultipliedAlphaImage> image = new PremultipliedAlphaImage(rgba, c.factor);
        EXPECT_EQ(bytesOf(image->getBGRAImage()), c.bgra);
        EXPECT_EQ(bytesOf(image->getAlphaBitmap()), c.alpha);
    }
}

TEST(PremultipliedAlphaImage, FillsAlphaOfAnImageWithoutOne) {
    // Without an alpha channel the pixels count as opaque: 255 * 0.5 gives 127 for each of the
    // three. A factor of 3 would give 765 and is held at 255.
    SmartPtr<Image> rgb = rawOf(bitmapOf(3, 1, 3, rgbSpace(), {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(bytesOf(PremultipliedAlphaImage(rgb, 0.5f).getAlphaBitmap()),
              (std::vector<uint8_t>{127, 127, 127}));
    EXPECT_EQ(bytesOf(PremultipliedAlphaImage(rgb, 3.0f).getAlphaBitmap()),
              (std::vector<uint8_t>{255, 255, 255}));
    // The constant alpha also replaces the 255 that the viewed image puts into its own BGRA bytes.
    EXPECT_EQ(bytesOf(PremultipliedAlphaImage(rgb, 0.5f).getBGRAImage()),
              (std::vector<uint8_t>{3, 2, 1, 127, 6, 5, 4, 127, 9, 8, 7, 127}));
}

TEST(PremultipliedAlphaImage, ForwardsToTheViewedImage) {
    SmartPtr<Bitmap> bitmap = bitmapOf(3, 1, 1, graySpace(), {1, 2, 3});
    // The viewed image has no alpha and says its minimum alpha is not transparent. The view
    // answers true to both questions, so these two values are its own, while the minimum-is-white
    // flag, the resolutions and the colour data are passed through.
    SmartPtr<Image> gray = new RAWImage(bitmap, true, false, 150.0f, 300.0f);
    SmartPtr<PremultipliedAlphaImage> image = new PremultipliedAlphaImage(gray, 0.25f);
    EXPECT_EQ(image->getFormat(), ImageFormatRAW);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_TRUE(image->getAlphaMinIsTransparent());
    EXPECT_TRUE(image->getMinIsWhite());
    EXPECT_EQ(image->getFrameCount(), 1);
    EXPECT_EQ(image->getSize().width, 3);
    EXPECT_EQ(image->getAlphaSize().width, 3);
    EXPECT_EQ(image->getAlphaDepth(), 8);
    EXPECT_EQ(image->getHorizontalResolution(), 150.0f);
    EXPECT_EQ(image->getVerticalResolution(), 300.0f);
    EXPECT_EQ(image->getColorDepth(), 8);
    EXPECT_EQ(image->getColorSpace(), bitmap->getColorSpace());
    EXPECT_EQ(bytesOf(image->getColorBitmap()), (std::vector<uint8_t>{1, 2, 3}));
    // An image of 0 x 0 pixels gives an empty result instead of an exception.
    EXPECT_EQ(
        bytesOf(
            PremultipliedAlphaImage(rawOf(bitmapOf(0, 0, 4, rgbSpace(), {})), 0.5f).getBGRAImage()),
        std::vector<uint8_t>{});

    // The constructor accepts a null image, so the failure appears at the first call that needs
    // it.
    SmartPtr<PremultipliedAlphaImage> empty = new PremultipliedAlphaImage(nullptr, 0.5f);
    EXPECT_THROW(empty->getSize(), Core::NullPointerException);
    EXPECT_THROW(empty->getBGRAImage(), Core::NullPointerException);
}

