// Tests of JPEG reading and writing: pixels against Pillow's decode of the same files, the
// Adobe CMYK convention, profiles over several markers, densities, the file kept for devices,
// refusal of bad files, and the encoder's output read back by both decoders.
#include "codecs/JpegImage.h"

#include "core/Exception.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Codecs::ImageReader;
using Core::SmartPtr;
using namespace CodecTests;

int maxRawDifference(const Core::ByteArray& decoded, const std::vector<uint8_t>& expected) {
    if (decoded.size() != expected.size()) {
        return 256;
    }
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        worst = std::max(worst, std::abs(decoded.ptr()[i] - expected[i]));
    }
    return worst;
}

TEST(JpegImage, DecodesAsPillowDoes) {
    struct Case {
        const char* name;
        Drawing::ColorSpaceType type;
    };
    const Case kCases[] = {
        {"gray.jpg", Drawing::ColorSpaceTypeGrayScale},   {"rgb.jpg", Drawing::ColorSpaceTypeRGB},
        {"progressive.jpg", Drawing::ColorSpaceTypeRGB},  {"cmyk.jpg", Drawing::ColorSpaceTypeCMYK},
        {"cmyk-magick.jpg", Drawing::ColorSpaceTypeCMYK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture(c.name));
        EXPECT_EQ(image->getFormat(), Drawing::ImageFormatJPEG);
        EXPECT_EQ(image->getColorSpace()->getType(), c.type);
        EXPECT_FALSE(image->hasAlpha());
        // Both use libjpeg's accurate integer transform; a level of rounding is allowed.
        EXPECT_LE(maxRawDifference(image->getFrameBitmap()->getData(),
                                   readFile(fixture(std::string(c.name) + ".raw"))),
                  1);
        EXPECT_EQ(image->getBitmap(0)->getData(), image->getFrameBitmap()->getData());
    }
}

TEST(JpegImage, ReadsProfilesAndDensities) {
    SmartPtr<Codecs::DecodedImage> icc = ImageReader::open(fixture("rgb-icc.jpg"));
    EXPECT_EQ(icc->getColorSpace()->getType(), Drawing::ColorSpaceTypeICC);
    EXPECT_EQ(icc->getEmbeddedProfile()->getData(), fileBytes(fixture("profile.icc")));
    // Split over three APP2 markers and put together again.
    EXPECT_EQ(ImageReader::open(fixture("rgb-bigicc.jpg"))->getEmbeddedProfile()->getData(),
              fileBytes(fixture("big.icc")));

    struct Case {
        const char* name;
        float x;
        float y;
    };
    const Case kCases[] = {
        {"rgb-300dpi.jpg", 300, 300},
        {"rgb-exif.jpg", 200, 100},  // EXIF, as the JFIF header gives only an aspect ratio
        {"rgb.jpg", 72, 72},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture(c.name));
        EXPECT_FLOAT_EQ(image->getHorizontalResolution(), c.x);
        EXPECT_FLOAT_EQ(image->getVerticalResolution(), c.y);
    }
}

TEST(JpegImage, KeepsTheFileForDevices) {
    const Core::ByteArray bytes = fileBytes(fixture("rgb.jpg"));
    SmartPtr<Codecs::DecodedImage> image = ImageReader::read(bytes, "photo.jpg");
    auto* jpeg = dynamic_cast<Codecs::JpegImage*>(image.get());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->getJpegBytes(), bytes);
    EXPECT_EQ(image->getBytes(), bytes);
}

TEST(JpegImage, RefusesBadFilesWithTheReason) {
    const std::vector<uint8_t> good = readFile(fixture("rgb.jpg"));
    const std::vector<uint8_t> manyScans = readFile(fixture("many-scans.jpg"));
    std::vector<uint8_t> huge = good;
    // The SOF0 frame header's height and width, as 65,000 x 65,000.
    for (std::size_t i = 2; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    }
    struct Case {
        const char* name;
        Core::ByteArray bytes;
        bool atOpen;
        const char* message;
    };
    const Case kCases[] = {
        {"header cut", Core::ByteArray(good.data(), 100), true,
         "truncated JPEG file after 100 bytes (in.jpg)"},
        {"scan cut", Core::ByteArray(good.data(), good.size() - 300), false,
         "truncated JPEG file after "},
        {"65000 x 65000", Core::ByteArray(huge.data(), huge.size()), true,
         "JPEG image of 65000 x 65000 pixels exceeds the pixel budget"},
        {"not a marker", Core::ByteArray({0xFF, 0xD8, 0x00, 0x01, 0x02}), true,
         "not a JPEG file: bad start of image (in.jpg)"},
        // issue 24: a progressive file of 3,010 scans decoded for 42 s.
        {"150 scans", Core::ByteArray(manyScans.data(), manyScans.size()), false,
         "corrupt JPEG file: more than 100 scans (in.jpg)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string message = messageOf([&] {
            SmartPtr<Codecs::DecodedImage> image = ImageReader::read(c.bytes, "in.jpg");
            EXPECT_FALSE(c.atOpen) << "opened";
            image->getBGRAImage();
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(JpegEncoder, WritesWhatBothDecodersReadBack) {
    const int width = 40;
    const int height = 24;
    struct Case {
        const char* name;
        int channels;
        Drawing::ColorSpaceType type;
        bool subsampleCmyk;
    };
    const Case kCases[] = {
        {"gray", 1, Drawing::ColorSpaceTypeGrayScale, false},
        {"rgb", 3, Drawing::ColorSpaceTypeRGB, false},
        {"cmyk", 4, Drawing::ColorSpaceTypeCMYK, false},
        // YCCK with halved chroma: the gradient runs along x only, so halving keeps it.
        {"cmyk-subsampled", 4, Drawing::ColorSpaceTypeCMYK, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Smooth content, so that quality 95 keeps every sample close.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height * c.channels);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t pixel = i / c.channels;
            bytes[i] = static_cast<uint8_t>((pixel % width) * 4 + (i % c.channels) * 30);
        }
        SmartPtr<Drawing::Bitmap> bitmap = makeBitmap(width, height, c.channels, c.type, bytes);
        Codecs::EncodeOptions options;
        options.quality = 95;
        options.resolution = 150;
        options.subsampleCmyk = c.subsampleCmyk;
        const std::string path = fixture(std::string("encoded-") + c.name + ".jpg");
        const Core::ByteArray jpeg = Codecs::JpegEncoder::encode(*bitmap, options);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.ptr()),
                   static_cast<std::streamsize>(jpeg.size()));
        SmartPtr<Codecs::DecodedImage> image = ImageReader::read(jpeg);
        EXPECT_EQ(image->getColorSpace()->getType(), c.type);
        EXPECT_FLOAT_EQ(image->getHorizontalResolution(), 150);
        EXPECT_LE(maxRawDifference(image->getFrameBitmap()->getData(), bytes), 12);
        // Pillow sees the same samples, so the CMYK convention matches other programs'.
        const std::string command =
            std::string(CODECS_PYTHON) +
            " -c \"import sys; from PIL import Image; "
            "open(sys.argv[1] + '.raw', 'wb').write(Image.open(sys.argv[1]).tobytes())\" " +
            path;
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_LE(maxRawDifference(image->getFrameBitmap()->getData(), readFile(path + ".raw")), 1);
    }
}

TEST(JpegEncoder, RefusesWhatJpegCannotHold) {
    const std::vector<uint8_t> bytes(8 * 8 * 4, 100);
    Codecs::EncodeOptions badQuality;
    badQuality.quality = 0;
    EXPECT_THROW(
        Codecs::JpegEncoder::encode(*makeBitmap(8, 8, 4, Drawing::ColorSpaceTypeRGB, bytes)),
        Core::Exception);
    EXPECT_THROW(Codecs::JpegEncoder::encode(*makeBitmap(8, 8, 1, Drawing::ColorSpaceTypeMonochrome,
                                                         std::vector<uint8_t>(8))),
                 Core::Exception);
    EXPECT_THROW(Codecs::JpegEncoder::encode(
                     *makeBitmap(8, 8, 3, Drawing::ColorSpaceTypeRGB, bytes), badQuality),
                 Core::Exception);
}

}  // namespace
