// Tests of PNG writing: every bitmap layout comes back identical through the reader under every
// filter, files are readable by Pillow with the same pixels, and the one-bit convention holds.
#include "codecs/PngEncoder.h"

#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/RAWImage.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

using Codecs::EncodeOptions;
using Codecs::ImageReader;
using Codecs::PngEncoder;
using Core::SmartPtr;
using Drawing::Bitmap;
using namespace CodecTests;

// Not a multiple of 8, so a one-bit row ends inside a byte: 13 pixels take 2 bytes and leave 3
// bits unused.
const int kWidth = 13;

const int kHeight = 5;

// A bitmap of noise over a palette of five colours, with alpha as the second channel when channels
// is 2. With alphaPerIndex each index has one alpha throughout; without it the alpha stays noise,
// so pixels of the same index differ in it.
SmartPtr<Bitmap> indexed(unsigned int channels, bool alphaPerIndex) {
    Core::Vector<SmartPtr<Drawing::Color>> palette;
    for (int i = 0; i < 5; ++i) {
        palette.push_back(new Drawing::RGBColor(static_cast<uint8_t>(i * 50), 7, 200));
    }
    std::vector<uint8_t> bytes = noise(kWidth * kHeight * channels, 3);
    for (std::size_t i = 0; i < bytes.size(); i += channels) {
        // Keeps every index inside the five-entry palette.
        bytes[i] %= 5;
        if (channels == 2) {
            // Index 4 gives 240, so the product fits a byte.
            bytes[i + 1] = alphaPerIndex ? static_cast<uint8_t>(bytes[i] * 60) : bytes[i + 1];
        }
    }
    return new Bitmap(kWidth, kHeight, static_cast<int>(channels),
                      new Drawing::IndexedColorSpace(palette),
                      Core::ByteArray(bytes.data(), bytes.size()));
}

struct Layout {
    const char* name;
    SmartPtr<Bitmap> bitmap;
};

// The noise has a fixed seed, so each call builds the same bitmaps anew and tests can call it
// separately.
std::vector<Layout> everyLayout() {
    const std::size_t pixels = kWidth * kHeight;
    return {
        {"rgb", makeBitmap(kWidth, kHeight, 3, Drawing::ColorSpaceTypeRGB, noise(pixels * 3))},
        {"rgba", makeBitmap(kWidth, kHeight, 4, Drawing::ColorSpaceTypeRGB, noise(pixels * 4))},
        {"gray", makeBitmap(kWidth, kHeight, 1, Drawing::ColorSpaceTypeGrayScale, noise(pixels))},
        {"gray alpha",
         makeBitmap(kWidth, kHeight, 2, Drawing::ColorSpaceTypeGrayScale, noise(pixels * 2))},
        {"monochrome",
         Drawing::BitmapConversionAlgorithms::convertToMonochrome(
             makeBitmap(kWidth, kHeight, 1, Drawing::ColorSpaceTypeGrayScale, noise(pixels)),
             Drawing::DitheringFloydSteinberg)},
        {"indexed", indexed(1, false)},
        {"indexed alpha per index", indexed(2, true)},
    };
}

// The assertion on the palette leaves only this function; a calling test goes on with its next
// layout or filter.
void expectSameBitmap(const Bitmap& actual, const Bitmap& expected) {
    EXPECT_EQ(actual.getColorSpaceType(), expected.getColorSpaceType());
    EXPECT_EQ(actual.getChannelCount(), expected.getChannelCount());
    EXPECT_EQ(actual.getData(), expected.getData());
    // The palette read back may be longer than the one written, but not shorter, as the loop
    // indexes it by the expected size.
    ASSERT_EQ(actual.getPalette().size() >= expected.getPalette().size(), true);
    for (std::size_t i = 0; i < expected.getPalette().size(); ++i) {
        const auto a = actual.getPalette()[i]->toRGB();
        const auto e = expected.getPalette()[i]->toRGB();
        // Red alone tells the entries of indexed() apart: it runs 0, 50, 100, 150, 200, while
        // green and blue are the same in all five.
        EXPECT_EQ(static_cast<const Drawing::RGBColor&>(*a).getR(),
                  static_cast<const Drawing::RGBColor&>(*e).getR());
    }
}

TEST(PngEncoder, EveryLayoutComesBackIdenticalUnderEveryFilter) {
    for (const Layout& layout : everyLayout()) {
        // Relies on the filter enumerators being consecutive, from adaptive at 0 to Paeth at 5.
        for (int filter = Codecs::PngFilterAdaptive; filter <= Codecs::PngFilterPaeth; ++filter) {
            SCOPED_TRACE(std::string(layout.name) + ", filter " + std::to_string(filter));
            EncodeOptions options;
            options.filter = static_cast<Codecs::PngFilter>(filter);
            options.compressionLevel = filter;  // levels 0 (stored) to 5 along the way
            const Core::ByteArray png = PngEncoder::encode(*layout.bitmap, options);
            SmartPtr<Codecs::DecodedImage> image = ImageReader::read(png);
            expectSameBitmap(*image->getFrameBitmap(), *layout.bitmap);
        }
    }
}

TEST(PngEncoder, IndexedAlphaThatVariesWithinAnIndexIsWrittenAsRGBA) {
    // PNG keeps transparency for a palette image as one alpha per index, so noise alpha cannot be
    // stored that way and the encoder must give up the palette.
    SmartPtr<Bitmap> bitmap = indexed(2, false);
    SmartPtr<Codecs::DecodedImage> image = ImageReader::read(PngEncoder::encode(*bitmap));
    EXPECT_EQ(image->getFrameBitmap()->getColorSpaceType(), Drawing::ColorSpaceTypeRGB);
    // The layouts now differ, so the two are compared as BGRA, where palette colours and alpha are
    // expanded in both.
    SmartPtr<Drawing::Image> original(new Drawing::RAWImage(bitmap, false, true, 72, 72));
    EXPECT_EQ(image->getBGRAImage(), original->getBGRAImage());
}

TEST(PngEncoder, PillowReadsTheSamePixels) {
    // Each layout is written and Pillow's RGBA decode compared with ours, in one run of Pillow.
    const std::string folder = fixture("encoded");
    // Each path is added with a space before it, so the list can follow the script's name directly
    // in the command.
    std::string names;
    std::vector<std::pair<std::string, Core::ByteArray>> expected;
    std::system(("mkdir -p " + folder).c_str());
    int n = 0;
    for (const Layout& layout : everyLayout()) {
        EncodeOptions options;
        // PNG stores whole pixels per metre: 200 dpi is 7874.02, written as 7874 and read as
        // 199.9996, hence the script's tolerance of 0.1.
        options.resolution = 200;
        const std::string path = folder + "/layout" + std::to_string(n++) + ".png";
        Codecs::ImageWriter::save(*layout.bitmap, path, options);
        // Our own reader's decode of the saved file, not the source bitmap: this test sets two
        // readers against each other.
        expected.emplace_back(path, ImageReader::open(path)->getBGRAImage());
        names += " " + path;
    }
    const std::string script =
        "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
        "    im = Image.open(p)\n    assert abs(im.info['dpi'][0] - 200) < 0.1, im.info\n"
        "    open(p + '.rgba', 'wb').write(im.convert('RGBA').tobytes())\n";
    // The unnamed stream closes at the end of the statement, so the whole script is on disk before
    // Python starts. A failed assert in it gives a non-zero exit status, which ends the test.
    std::ofstream(folder + "/check.py") << script;
    ASSERT_EQ(
        std::system((std::string(CODECS_PYTHON) + " " + folder + "/check.py" + names).c_str()), 0);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.first);
        EXPECT_EQ(maxDifference(e.second, readFile(e.first + ".rgba")), 0);
    }
}

// The IDAT bytes of a PNG, inflated by zlib itself, which checks the stream's Adler-32.
bool inflatesWhole(const Core::ByteArray& png, std::size_t expected) {
    std::vector<uint8_t> stream;
    // Starts after the 8-byte signature. A chunk is 4 bytes of big-endian length, 4 of type, the
    // data and 4 of checksum, so even an empty one takes 12 bytes.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | png[at + 3];
        if (std::memcmp(png.ptr() + at + 4, "IDAT", 4) == 0) {
            // The data of all IDAT chunks form a single zlib stream, so they are joined before
            // inflating.
            stream.insert(stream.end(), png.ptr() + at + 8, png.ptr() + at + 8 + length);
        }
        at += 12 + length;
    }
    // The spare byte lets a stream that is one byte too long show up as a wrong size; a still
    // longer one does not fit and makes uncompress fail.
    std::vector<uint8_t> out(expected + 1);
    // Holds the buffer's capacity going in and the number of bytes written coming out.
    uLongf size = out.size();
    return uncompress(out.data(), &size, stream.data(), stream.size()) == Z_OK && size == expected;
}

TEST(PngEncoder, SeriesReuseBandsAndWriteBlankRowsDirectly) {
    // Wide rows (runs longer than one deflate match), blank stretches and content rows.
    const int width = 300;
    const int height = 100;
    std::vector<uint8_t> page(static_cast<std::size_t>(width) * height * 3, 255);
    for (int y = 40; y < 45; ++y) {
        // Bytes 30 to 529 of a 900-byte row; the longest deflate match is 258 bytes, so a run of
        // 500 needs more than one.
        std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(y) * width * 3 + 30, 500, 7);
    }
    std::vector<uint8_t> changed = page;
    changed[static_cast<std::size_t>(90) * width * 3 + 12] = 0;  // one pixel in the last band
    // A repeat, a small change and a return to the first page: anything reused must be dropped
    // when the content changes, and the changed row must not linger in the last page.
    const std::vector<std::vector<uint8_t>> series = {page, page, changed, page};
    // One encoder serves all three filters, so whatever it keeps from a page also meets a change
    // of filter.
    Codecs::PngEncoder encoder;
    for (int filter : {Codecs::PngFilterUp, Codecs::PngFilterAdaptive, Codecs::PngFilterSub}) {
        for (std::size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE("filter " + std::to_string(filter) + ", page " + std::to_string(i));
            SmartPtr<Bitmap> bitmap =
                makeBitmap(width, height, 3, Drawing::ColorSpaceTypeRGB, series[i]);
            EncodeOptions options;
            options.filter = static_cast<Codecs::PngFilter>(filter);
            options.compressionLevel = 1;
            const Core::ByteArray png = encoder.encodeNext(*bitmap, options);
            // Each row is a filter byte and 900 sample bytes, so 100 rows inflate to 90,100 bytes.
            EXPECT_TRUE(inflatesWhole(png, static_cast<std::size_t>(width * 3 + 1) * height));
            EXPECT_EQ(ImageReader::read(png)->getFrameBitmap()->getData(), bitmap->getData());
            // The same page encoded on its own, with no earlier page to draw on, must inflate to
            // the same size.
            EXPECT_TRUE(inflatesWhole(PngEncoder::encode(*bitmap, options),
                                      static_cast<std::size_t>(width * 3 + 1) * height));
        }
    }
}

TEST(PngEncoder, EveryChunkCarriesItsChecksum) {
    EncodeOptions options;
    options.resolution = 96;
    // This layout needs both a palette and an alpha per index, so PLTE and tRNS appear; the
    // resolution brings pHYs.
    const Core::ByteArray png = PngEncoder::encode(*indexed(2, true), options);
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | png[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(png.ptr() + at + 4), 4);
        const std::size_t end = at + 8 + length;
        const uint32_t stored = (uint32_t(png[end]) << 24) | (uint32_t(png[end + 1]) << 16) |
                                (uint32_t(png[end + 2]) << 8) | png[end + 3];
        // The checksum covers the type and the data but not the length field, hence 4 + length
        // bytes from the type onwards.
        EXPECT_EQ(stored, crc32(png.ptr() + at + 4, 4 + length)) << types.back();
        at = end + 4;
    }
    // The order matters: PNG requires the palette before its transparency, and pHYs, PLTE and tRNS
    // all before the image data.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "PLTE", "tRNS", "IDAT", "IEND"}));
}

TEST(PngEncoder, MonochromeSetBitsAreDarkUnlessToldOtherwise) {
    // Pixel 0 set, pixel 1 clear.
    SmartPtr<Bitmap> bitmap = makeBitmap(2, 1, 1, Drawing::ColorSpaceTypeMonochrome, {0x80});
    struct Case {
        bool minIsWhite;
        uint8_t first;
        uint8_t second;
    };
    for (const Case& c : {Case{true, 0, 255}, Case{false, 255, 0}}) {
        SCOPED_TRACE(c.minIsWhite);
        EncodeOptions options;
        options.minIsWhite = c.minIsWhite;
        const Core::ByteArray bgra =
            ImageReader::read(PngEncoder::encode(*bitmap, options))->getBGRAImage();
        // The blue bytes of pixels 0 and 1, which lie 4 bytes apart; in black and white, blue
        // alone tells which it is.
        EXPECT_EQ(bgra[0], c.first);
        EXPECT_EQ(bgra[4], c.second);
    }
}

TEST(PngEncoder, RefusesWhatPngCannotHold) {
    const std::size_t pixels = kWidth * kHeight;
    EncodeOptions badLevel;
    // One above 9, the highest zlib level.
    badLevel.compressionLevel = 10;
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        EncodeOptions options;
    };
    // PNG has no CMYK colour type, and an image must have at least one pixel each way.
    const Case kCases[] = {
        {"cmyk", makeBitmap(kWidth, kHeight, 4, Drawing::ColorSpaceTypeCMYK, noise(pixels * 4)),
         EncodeOptions()},
        {"level 10", makeBitmap(kWidth, kHeight, 3, Drawing::ColorSpaceTypeRGB, noise(pixels * 3)),
         badLevel},
        {"no pixels", new Bitmap(), EncodeOptions()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(PngEncoder::encode(*c.bitmap, c.options), Core::Exception);
    }
}

}  // namespace
