// Tests of TIFF reading and writing: every compression and photometric interpretation against
// Pillow's decode, pages as frames, resolution units, bad files, and every bitmap layout back
// identical through the encoder under each compression.
#include "codecs/TiffImage.h"

#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ImageFrameScope.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"
#include "codecs/TiffEncoder.h"

#include <gtest/gtest.h>

namespace {

using Codecs::ImageReader;
using Core::SmartPtr;
using namespace CodecTests;

TEST(TiffImage, DecodesEveryCompressionAndInterpretationAsPillowDoes) {
    // The tolerance is the largest difference allowed in any one sample against the reference.
    struct Case {
        const char* name;
        Drawing::ColorSpaceType type;
        int tolerance;
    };
    // JPEG is lossy and decoders may round differently, so that file may be off by 1; the others
    // must match exactly. The miniswhite files are held to this too, so their reversed sample
    // order has to be taken into account when they are converted to BGRA.
    const Case kCases[] = {
        {"rgb-none.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb-lzw.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb-deflate.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb-packbits.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb-jpeg.tif", Drawing::ColorSpaceTypeRGB, 1},
        {"rgba-lzw.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb16.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"rgb-tiled.tif", Drawing::ColorSpaceTypeRGB, 0},
        {"gray-lzw.tif", Drawing::ColorSpaceTypeGrayScale, 0},
        {"gray-miniswhite.tif", Drawing::ColorSpaceTypeGrayScale, 0},
        {"palette.tif", Drawing::ColorSpaceTypeIndexed, 0},
        {"bilevel-g3.tif", Drawing::ColorSpaceTypeMonochrome, 0},
        {"bilevel-g4.tif", Drawing::ColorSpaceTypeMonochrome, 0},
        {"bilevel-miniswhite.tif", Drawing::ColorSpaceTypeMonochrome, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture(c.name));
        EXPECT_EQ(image->getFormat(), Drawing::ImageFormatTIFF);
        EXPECT_EQ(image->getColorSpace()->getType(), c.type);
        EXPECT_LE(maxDifference(image->getBGRAImage(), reference(c.name).rgba), c.tolerance);
        EXPECT_EQ(image->getBitmap(0)->getData(), image->getFrameBitmap()->getData());
    }
    // CMYK samples as they are stored, 255 full ink.
    SmartPtr<Codecs::DecodedImage> cmyk = ImageReader::open(fixture("cmyk-lzw.tif"));
    // CMYK is compared with raw stored samples and not through BGRA, so that no conversion between
    // ink and light enters into the check.
    EXPECT_EQ(cmyk->getColorSpace()->getType(), Drawing::ColorSpaceTypeCMYK);
    EXPECT_EQ(cmyk->getFrameBitmap()->getData(), fileBytes(fixture("cmyk-lzw.tif.raw")));
}

TEST(TiffImage, EveryPageIsAFrame) {
    SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture("pages.tif"));
    // The loop below selects frames 0 to 2, so a different count ends the test here.
    ASSERT_EQ(image->getFrameCount(), 3);
    const Drawing::ColorSpaceType kTypes[] = {
        Drawing::ColorSpaceTypeRGB, Drawing::ColorSpaceTypeGrayScale, Drawing::ColorSpaceTypeCMYK};
    // A second pointer to the same object: the scope selects frames through asImage, and the
    // checks see the change through image.
    SmartPtr<Drawing::Image> asImage(image.get());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const Reference expected = reference("pages.tif." + std::to_string(frame));
        // The selection lasts for one turn of the loop. The scope ends with the turn and puts the
        // frame back to 0, so size, colour space and pixels must be read while it is alive.
        Drawing::ImageFrameScope scope(asImage, frame);
        EXPECT_EQ(image->getSize().width, expected.width);
        EXPECT_EQ(image->getSize().height, expected.height);
        EXPECT_EQ(image->getColorSpace()->getType(), kTypes[frame]);
        // The third page is CMYK, so only its size and colour space are compared; the RGB and gray
        // pages must also match pixel for pixel.
        if (frame < 2) {
            EXPECT_EQ(maxDifference(image->getBGRAImage(), expected.rgba), 0);
        }
    }
    EXPECT_EQ(image->getCurrentFrame(), 0);
    // Three pages have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(Drawing::ImageFrameScope(asImage, 3), Core::IndexOutOfBoundsException);
}

TEST(TiffImage, ResolutionTagsWithTheirUnit) {
    struct Case {
        const char* name;
        float x;
        float y;
    };
    // Values per centimetre have to be turned into values per inch: 40 x 2.54 = 101.6. The 300 x
    // 200 file would show the two axes being swapped.
    const Case kCases[] = {
        {"rgb-300dpi.tif", 300, 200},
        {"rgb-40dpcm.tif", 101.6f, 101.6f},
        {"rgb-none.tif", 72, 72},  // Pillow writes 1 x 1 without a unit
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture(c.name));
        EXPECT_NEAR(image->getHorizontalResolution(), c.x, 0.01);
        EXPECT_NEAR(image->getVerticalResolution(), c.y, 0.01);
    }
}

TEST(TiffImage, RefusesBadFiles) {
    const std::vector<uint8_t> good = readFile(fixture("rgb-lzw.tif"));
    // Eight bytes hold just the byte order, the number 42 and the offset of the first directory,
    // with no directory behind them.
    const Core::ByteArray header(good.data(), 8);
    const Core::ByteArray cut(good.data(), good.size() / 2);
    // A valid little-endian start whose directory offset is 0x7FFFFFFF, far past the end of these
    // nine bytes.
    const Core::ByteArray noise = Core::ByteArray({'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1});
    for (const Core::ByteArray* bytes : {&header, &cut, &noise}) {
        // Opening and decoding stand in one expression because a bad file may be refused at either
        // step; the check accepts both.
        EXPECT_THROW(ImageReader::read(*bytes, "in.tif")->getBGRAImage(), Core::Exception);
    }
    // A page that claims 100000 x 100000 pixels.
    std::vector<uint8_t> huge = good;
    // Bytes 4 to 7 give the offset of the first directory, lowest byte first, so the fixture has
    // to be a little-endian file. The top byte is widened to unsigned before the shift, since
    // shifting an int by 24 could run into its sign bit.
    const uint32_t ifd = huge[4] | (huge[5] << 8) | (huge[6] << 16) | (uint32_t(huge[7]) << 24);
    const uint16_t entries = static_cast<uint16_t>(huge[ifd] | (huge[ifd + 1] << 8));
    for (uint16_t i = 0; i < entries; ++i) {
        // A directory starts with a 2-byte entry count, followed by entries of 12 bytes: tag at 0,
        // type at 2, count at 4, value at 8. Entry 0 is therefore at ifd + 2 and entry 1 at ifd +
        // 14.
        uint8_t* entry = huge.data() + ifd + 2 + i * 12;
        const uint16_t tag = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        // These two tags hold the width and the height of the page. The type is set to LONG
        // because 100000 does not fit the 16 bits of a SHORT, and as a single LONG it still fits
        // in the entry's own 4-byte value field.
        if (tag == 256 || tag == 257) {
            entry[2] = 4;  // LONG
            entry[4] = 1;
            const uint32_t value = 100000;
            std::memcpy(entry + 8, &value, 4);
        }
    }
    // Written out as try and catch because the message has to be examined as well. Opening alone
    // must refuse the page, before any pixels are asked for.
    try {
        ImageReader::read(Core::ByteArray(huge.data(), huge.size()), "huge.tif");
        ADD_FAILURE() << "opened";
    } catch (const Core::Exception& e) {
        EXPECT_NE(e.getMessage().toUTF8().find("100000 x 100000"), std::string::npos)
            << e.getMessage().toUTF8();
    }
}

TEST(TiffEncoder, EveryLayoutComesBackIdenticalUnderEachCompression) {
    // A width of 23 is not a multiple of 8, so a one-bit row takes 3 bytes and ends in a padding
    // bit, which has to come back unchanged too.
    const int width = 23;
    const int height = 7;
    const std::size_t pixels = width * height;
    Core::Vector<SmartPtr<Drawing::Color>> palette;
    for (int i = 0; i < 7; ++i) {
        palette.push_back(new Drawing::RGBColor(static_cast<uint8_t>(i * 30), 200, 9));
    }
    std::vector<uint8_t> indices = noise(pixels, 5);
    // Brings each index into 0 to 6, since the palette has only 7 colours; 200, for example,
    // becomes 4.
    for (uint8_t& v : indices) {
        v %= 7;
    }
    struct Layout {
        const char* name;
        SmartPtr<Drawing::Bitmap> bitmap;
    };
    // Each buffer has one byte per channel and pixel, alpha included: the CMYK layout with alpha
    // needs 161 x 5 = 805 bytes. The monochrome layout is the exception, made by dithering a gray
    // bitmap down to one bit.
    const std::vector<Layout> layouts = {
        {"rgb", makeBitmap(width, height, 3, Drawing::ColorSpaceTypeRGB, noise(pixels * 3))},
        {"rgba", makeBitmap(width, height, 4, Drawing::ColorSpaceTypeRGB, noise(pixels * 4))},
        {"gray", makeBitmap(width, height, 1, Drawing::ColorSpaceTypeGrayScale, noise(pixels))},
        {"gray alpha",
         makeBitmap(width, height, 2, Drawing::ColorSpaceTypeGrayScale, noise(pixels * 2))},
        {"cmyk", makeBitmap(width, height, 4, Drawing::ColorSpaceTypeCMYK, noise(pixels * 4))},
        {"cmyk alpha",
         makeBitmap(width, height, 5, Drawing::ColorSpaceTypeCMYK, noise(pixels * 5))},
        {"indexed", new Drawing::Bitmap(width, height, 1, new Drawing::IndexedColorSpace(palette),
                                        Core::ByteArray(indices.data(), indices.size()))},
        {"monochrome",
         Drawing::BitmapConversionAlgorithms::convertToMonochrome(
             makeBitmap(width, height, 1, Drawing::ColorSpaceTypeGrayScale, noise(pixels)),
             Drawing::DitheringFloydSteinberg)},
    };
    // Each compression here is used with every layout. G4 is left out because it is refused for
    // RGB, as a later test checks.
    const Codecs::TiffCompression kCompressions[] = {
        Codecs::TiffCompressionAuto, Codecs::TiffCompressionNone, Codecs::TiffCompressionLZW,
        Codecs::TiffCompressionDeflate, Codecs::TiffCompressionPackBits};
    for (const Layout& layout : layouts) {
        for (Codecs::TiffCompression compression : kCompressions) {
            SCOPED_TRACE(std::string(layout.name) + ", compression " + std::to_string(compression));
            Codecs::EncodeOptions options;
            options.tiffCompression = compression;
            options.resolution = 600;
            SmartPtr<Codecs::DecodedImage> image =
                ImageReader::read(Codecs::TiffEncoder::encode(*layout.bitmap, options));
            // Equal bytes alone would not prove the layout, as RGB with alpha and CMYK both have
            // four channels; the colour space type tells them apart.
            EXPECT_EQ(image->getFrameBitmap()->getColorSpaceType(),
                      layout.bitmap->getColorSpaceType());
            EXPECT_EQ(image->getFrameBitmap()->getData(), layout.bitmap->getData());
            EXPECT_FLOAT_EQ(image->getHorizontalResolution(), 600);
        }
    }
}

TEST(TiffEncoder, OneBitProofsAreG4AndReadTheSameElsewhere) {
    // A set bit is dark: Pillow must see black there, in both photometric interpretations.
    SmartPtr<Drawing::Bitmap> bitmap =
        makeBitmap(10, 2, 1, Drawing::ColorSpaceTypeMonochrome, {0x80, 0x00, 0x40, 0x00});
    // Ten pixels take two bytes a row, highest bit first, so the data sets just two bits: pixel
    // (0, 0) by 0x80 in the first row and pixel (1, 1) by 0x40 in the second.
    for (bool minIsWhite : {true, false}) {
        SCOPED_TRACE(minIsWhite);
        // The compression is left at its default, and the script below insists on group4, so this
        // also checks what is chosen for a one-bit bitmap.
        Codecs::EncodeOptions options;
        options.minIsWhite = minIsWhite;
        const std::string path = fixture(std::string("proof-") + (minIsWhite ? "w" : "b") + ".tif");
        Codecs::ImageWriter::save(*bitmap, path, options);
        // The script exits with an error when its assertion on the compression fails, which shows
        // up as a nonzero result. Otherwise it writes the pixels as plain RGBA next to the image.
        const std::string command =
            std::string(CODECS_PYTHON) +
            " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "assert im.info['compression'] == 'group4', im.info; "
            "open(sys.argv[1] + '.rgba', 'wb').write(im.convert('RGBA').tobytes())\" " +
            path;
        // Must stop here on failure, since the .rgba file may then be absent or left over from an
        // earlier run.
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<uint8_t> rgba = readFile(path + ".rgba");
        // 10 x 2 pixels of 4 samples make 80 bytes. The padding bits of the rows must not turn
        // into pixels, and the indexes below need this size.
        ASSERT_EQ(rgba.size(), 10u * 2 * 4);
        // With minIsWhite false the bits mean the reverse: a set bit is white.
        EXPECT_EQ(rgba[0], minIsWhite ? 0 : 255);
        // Pixel (1, 0) has a clear bit and so must be the opposite of its neighbour. Index (10 +
        // 1) * 4 is pixel (1, 1), the set bit of the second row.
        EXPECT_EQ(rgba[4], minIsWhite ? 255 : 0);
        EXPECT_EQ(rgba[(10 + 1) * 4], minIsWhite ? 0 : 255);
    }
}

TEST(TiffEncoder, RefusesWhatItCannotWrite) {
    // G4 codes one-bit images only, so an RGB bitmap must be refused and not silently written with
    // another compression.
    Codecs::EncodeOptions g4;
    g4.tiffCompression = Codecs::TiffCompressionG4;
    EXPECT_THROW(
        Codecs::TiffEncoder::encode(
            *makeBitmap(4, 4, 3, Drawing::ColorSpaceTypeRGB, std::vector<uint8_t>(48)), g4),
        Core::Exception);
    // A default-constructed bitmap has no image to write, and this must be an error too.
    EXPECT_THROW(Codecs::TiffEncoder::encode(Drawing::Bitmap()), Core::Exception);
}

}  // namespace
