// Tests of PNG reading: every colour type and depth against Pillow's decode of the same file,
// the header facts (resolution, profile, frames) and refusal of bad files.
#include "codecs/PngImage.h"

#include "core/Exception.h"
#include "drawing/raster/ImageFrameScope.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"

#include <gtest/gtest.h>

namespace {

using Codecs::ImageReader;
using Core::SmartPtr;
using namespace CodecTests;

void putU32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// rgb8.png with the IHDR size replaced and its CRC made right again.
Core::ByteArray withSize(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = readFile(fixture("rgb8.png"));
    putU32(png, 16, width);
    putU32(png, 20, height);
    putU32(png, 29, crc32(png.data() + 12, 17));
    return Core::ByteArray(png.data(), png.size());
}

TEST(PngImage, DecodesEveryColourTypeAndDepthAsPillowDoes) {
    struct Case {
        const char* name;
        Drawing::ColorSpaceType type;
        unsigned int channels;
        bool alpha;
    };
    const Case kCases[] = {
        {"gray1.png", Drawing::ColorSpaceTypeMonochrome, 1, false},
        {"gray2.png", Drawing::ColorSpaceTypeGrayScale, 1, false},
        {"gray4.png", Drawing::ColorSpaceTypeGrayScale, 1, false},
        {"gray8.png", Drawing::ColorSpaceTypeGrayScale, 1, false},
        {"gray16.png", Drawing::ColorSpaceTypeGrayScale, 1, false},
        {"gray8-trns.png", Drawing::ColorSpaceTypeGrayScale, 2, true},
        {"graya8.png", Drawing::ColorSpaceTypeGrayScale, 2, true},
        {"rgb8.png", Drawing::ColorSpaceTypeRGB, 3, false},
        {"rgb16.png", Drawing::ColorSpaceTypeRGB, 3, false},
        {"rgb8-trns.png", Drawing::ColorSpaceTypeRGB, 4, true},
        {"rgba8.png", Drawing::ColorSpaceTypeRGB, 4, true},
        {"rgba16.png", Drawing::ColorSpaceTypeRGB, 4, true},
        {"rgba-interlaced.png", Drawing::ColorSpaceTypeRGB, 4, true},
        {"palette1.png", Drawing::ColorSpaceTypeIndexed, 1, false},
        {"palette2.png", Drawing::ColorSpaceTypeIndexed, 1, false},
        {"palette4.png", Drawing::ColorSpaceTypeIndexed, 1, false},
        {"palette8.png", Drawing::ColorSpaceTypeIndexed, 1, false},
        {"palette-trns.png", Drawing::ColorSpaceTypeIndexed, 2, true},
        {"palette-interlaced.png", Drawing::ColorSpaceTypeIndexed, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Reference expected = reference(c.name);
        SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture(c.name));
        EXPECT_EQ(image->getFormat(), Drawing::ImageFormatPNG);
        EXPECT_EQ(image->getFrameCount(), 1);
        EXPECT_EQ(image->getSize().width, expected.width);
        EXPECT_EQ(image->getSize().height, expected.height);
        EXPECT_EQ(image->hasAlpha(), c.alpha);
        // The device layout; files with gAMA chunks are ICC when the colour module is built.
        EXPECT_EQ(image->getFrameBitmap()->getColorSpaceType(), c.type);
        EXPECT_EQ(image->getFrameBitmap()->getChannelCount(), c.channels);
        EXPECT_EQ(maxDifference(image->getBGRAImage(), expected.rgba), 0);
        // Image's own assembly of colour and alpha gives the decoded bitmap back.
        EXPECT_EQ(image->getBitmap(0)->getData(), image->getFrameBitmap()->getData());
    }
}

TEST(PngImage, OneBitGrayIsMonochromeWithTheDarkBitsSet) {
    SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture("gray1.png"));
    const Reference expected = reference("gray1.png");
    EXPECT_TRUE(image->getMinIsWhite());
    EXPECT_EQ(image->getColorDepth(), 1);
    SmartPtr<Drawing::Bitmap> bitmap = image->getFrameBitmap();
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const bool black =
                expected.rgba[(static_cast<std::size_t>(y) * expected.width + x) * 4] == 0;
            ASSERT_EQ(bitmap->getMonochromeBit(x, y), black) << x << ", " << y;
        }
        // Padding bits past the last pixel stay clear.
        const std::size_t rowBytes = (expected.width + 7) / 8;
        EXPECT_EQ(bitmap->getBuffer().getPtr(0)[y * rowBytes + rowBytes - 1] & 0x07, 0);
    }
}

TEST(PngImage, ReportsResolutionProfileAndFrames) {
    SmartPtr<Codecs::DecodedImage> dpi = ImageReader::open(fixture("rgb-300dpi.png"));
    EXPECT_NEAR(dpi->getHorizontalResolution(), 300, 0.01);
    EXPECT_NEAR(dpi->getVerticalResolution(), 150, 0.02);  // whole pixels per metre
    SmartPtr<Codecs::DecodedImage> plain = ImageReader::open(fixture("rgb8.png"));
    EXPECT_EQ(plain->getHorizontalResolution(), 72);
    EXPECT_TRUE(plain->getEmbeddedProfile().isNull());

    SmartPtr<Codecs::DecodedImage> icc = ImageReader::open(fixture("rgb-icc.png"));
    ASSERT_EQ(icc->getColorSpace()->getType(), Drawing::ColorSpaceTypeICC);
    EXPECT_EQ(icc->getEmbeddedProfile()->getData(), fileBytes(fixture("profile.icc")));
    // The decoded pixels stay in device RGB, so the library's conversions accept them.
    EXPECT_EQ(icc->getFrameBitmap()->getColorSpaceType(), Drawing::ColorSpaceTypeRGB);
    EXPECT_EQ(icc->getBitmap(0)->getColorSpace()->getType(), Drawing::ColorSpaceTypeICC);
    Codecs::ReadOptions deviceOnly;
    deviceOnly.useEmbeddedProfile = false;
    EXPECT_EQ(ImageReader::open(fixture("rgb-icc.png"), deviceOnly)->getColorSpace()->getType(),
              Drawing::ColorSpaceTypeRGB);

    // One frame: selecting another is an error, and the scope's reset goes back to frame 0.
    SmartPtr<Drawing::Image> asImage(plain.get());
    EXPECT_THROW(Drawing::ImageFrameScope(asImage, 1), Core::IndexOutOfBoundsException);
    { Drawing::ImageFrameScope scope(asImage, 0); }
    EXPECT_EQ(plain->getCurrentFrame(), 0);
}

TEST(PngImage, KeysOnThePathOrOnTheBytes) {
    const Core::ByteArray bytes = fileBytes(fixture("rgb8.png"));
    EXPECT_EQ(ImageReader::read(bytes)->getHashKey(), ImageReader::read(bytes)->getHashKey());
    EXPECT_EQ(ImageReader::open(fixture("rgb8.png"))->getHashKey().toUTF8(),
              Core::String(fixture("rgb8.png")).replaceAll("/", "\\").toUTF8());
    EXPECT_EQ(ImageReader::read(bytes)->getSourceBytes(), bytes);
}

TEST(PngImage, RefusesBadFilesWithTheReason) {
    const std::vector<uint8_t> good = readFile(fixture("rgb8.png"));
    std::vector<uint8_t> badSignature = good;
    badSignature[0] = 0x88;
    struct Case {
        const char* name;
        Core::ByteArray bytes;
        const char* message;
    };
    const Case kCases[] = {
        {"signature", Core::ByteArray(badSignature.data(), badSignature.size()),
         "not a PNG file: bad signature (in.png)"},
        {"header cut", Core::ByteArray(good.data(), 20),
         "truncated PNG file after 20 bytes (in.png)"},
        {"100000 x 100000", withSize(100000, 100000),
         "PNG image of 100000 x 100000 pixels exceeds the pixel budget of 268,435,456 (in.png)"},
        {"zero width", withSize(0, 10), "corrupt PNG file"},
        // issue 24: a file of a few hundred bytes declaring 16384 x 16384 allocated 267 MB
        // before the decoder found the data missing.
        {"16384 x 16384 in a small file", withSize(16384, 16384),
         "bytes cannot hold 16384 x 16384 pixels: they need 393,224 bytes or more (in.png)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(messageOf([&] { ImageReader::read(c.bytes, "in.png"); }).find(c.message),
                  std::string::npos)
            << messageOf([&] { ImageReader::read(c.bytes, "in.png"); });
    }
}

TEST(PngImage, DecodesLazilyAndReportsCutPixelData) {
    const std::vector<uint8_t> good = readFile(fixture("rgb8.png"));
    // The header is whole; the image data stops half way.
    const Core::ByteArray cut(good.data(), good.size() / 2);
    SmartPtr<Codecs::DecodedImage> image = ImageReader::read(cut, "half.png");
    EXPECT_EQ(image->getSize().width, 37);
    EXPECT_NE(messageOf([&] { image->getBGRAImage(); }).find("half.png"), std::string::npos);
}

TEST(PngImage, PixelBudgetIsSettable) {
    const uint64_t saved = ImageReader::getPixelBudget();
    ImageReader::setPixelBudget(37 * 23 - 1);
    EXPECT_THROW(ImageReader::open(fixture("rgb8.png")), Core::Exception);
    ImageReader::setPixelBudget(37 * 23);
    EXPECT_NO_THROW(ImageReader::open(fixture("rgb8.png"))->getBGRAImage());
    ImageReader::setPixelBudget(saved);
}

}  // namespace
