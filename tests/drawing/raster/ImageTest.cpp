// Tests of the image model: format recognition, image sources and their keys, the bitmap of an
// image and the frame scope.
#include "drawing/raster/Image.h"

#include "core/Application.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/ImageFrameScope.h"
#include "drawing/raster/ImageSourceData.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Drawing;
using namespace RasterTest;
using Core::String;

namespace {

// Builds a buffer of spaces with the text written at the offset, so the filler cannot complete a
// signature. Writes are unchecked, so offset plus text length must not exceed length. For example,
// bytesAt(5, 0, "%PDF") gives the four characters and one trailing space.
std::vector<uint8_t> bytesAt(std::size_t length, std::size_t offset, const std::string& text) {
    std::vector<uint8_t> bytes(length, 0x20);
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[offset + i] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

// Fills the buffer with 0x33 and copies the parts in the order given, so a later part wins where
// two overlap. The caller must keep the parts inside length. withWords(18, {{0, {1, 0, 9, 0}},
// {16, {0, 0}}}) holds 1, 0, 9, 0 at offsets 0 to 3, filler at 4 to 15 and zeros at 16 and 17.
std::vector<uint8_t> withWords(
    std::size_t length, std::initializer_list<std::pair<std::size_t, std::vector<uint8_t>>> parts) {
    std::vector<uint8_t> bytes(length, 0x33);
    for (const auto& part : parts) {
        for (std::size_t i = 0; i < part.second.size(); ++i) {
            bytes[part.first + i] = part.second[i];
        }
    }
    return bytes;
}

// Sets "HashMemoryImages" for the life of the guard.
class HashMemoryImagesSetting {
public:
    explicit HashMemoryImagesSetting(bool value) {
        Core::Application::setConfigValue("HashMemoryImages", value ? "true" : "false");
    }
    // Removes the value rather than restoring an earlier one, so guards must not be nested: the
    // inner one would end the setting of the outer one too.
    ~HashMemoryImagesSetting() { Core::Application::removeConfigValue("HashMemoryImages"); }
};

// An image whose answers a test sets, counting the frame calls.
class FakeImage : public Image {
public:
    FakeImage() : Image(ImageFormatTIFF, ImageSourceData(String("a/b.tif"))) {}

    using Image::getBGRAImage;

    int getFrameCount() override { return 3; }
    // Overriding this overload hides the base class's other overloads of the same name. The using
    // declaration above makes them visible again for the test that calls the bool form.
    Core::ByteArray getBGRAImage() override { return Core::ByteArray(); }
    Core::ByteArray getColorBitmap() override { return color; }
    Core::ByteArray getAlphaBitmap() override { return alpha; }
    Size getSize() override { return size; }
    float getHorizontalResolution() override { return 72.0f; }
    float getVerticalResolution() override { return 72.0f; }
    int getColorDepth() override { return 8; }
    SmartPtr<ColorSpace> getColorSpace() override { return colorSpace; }
    bool getMinIsWhite() override { return false; }
    bool hasAlpha() override { return withAlpha; }
    bool getAlphaMinIsTransparent() override { return true; }

    Core::ByteArray color;
    Core::ByteArray alpha;
    Size size;
    SmartPtr<ColorSpace> colorSpace;
    bool withAlpha = false;
    std::vector<int> frameCalls;  // frame selected, or -1 for a reset

protected:
    // Both hooks append to one list, so a test can check the order of selecting and resetting as
    // well as their number: one scope on frame 2 leaves {2, -1}.
    void setCurrentFrame(int frame) override { frameCalls.push_back(frame); }
    void resetCurrentFrame() override { frameCalls.push_back(-1); }
};

}  // namespace

TEST(Image, GetFormatRecognisesLeadingBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageFormat format;
    };
    // Length limits are tested from both sides: 24 against 23 bytes, 88 against 87 and 18 against
    // 17. A "%PDF" mark needs at least one byte after it, so a buffer of 4 fails and one of 5
    // passes, and it may start no later than offset 1023.
    const Case kCases[] = {
        {"empty", {}, ImageFormatUnknown},
        {"length 1", {'I'}, ImageFormatUnknown},
        {"length 1 jpeg start", {0xFF}, ImageFormatUnknown},
        {"II whatever follows", {'I', 'I', '%', 'P', 'D', 'F', '-', '1'}, ImageFormatTIFF},
        {"MM", {'M', 'M'}, ImageFormatTIFF},
        {"8BPS", {'8', 'B', 'P', 'S'}, ImageFormatPSD},
        {"8BP short", {'8', 'B', 'P'}, ImageFormatUnknown},
        {"jpeg", {0xFF, 0xD8}, ImageFormatJPEG},
        {"png whatever byte 0", {0x00, 'P', 'N', 'G'}, ImageFormatPNG},
        {"png signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, ImageFormatPNG},
        {"PNG without byte 0", {'P', 'N', 'G'}, ImageFormatUnknown},
        {"gif", {'G', 'I', 'F'}, ImageFormatGIF},
        {"bmp", {'B', 'M'}, ImageFormatBMP},
        {"placeable metafile", withWords(24, {{0, {0xD7, 0xCD, 0xC6, 0x9A}}}), ImageFormatMetafile},
        {"placeable metafile short", withWords(23, {{0, {0xD7, 0xCD, 0xC6, 0x9A}}}),
         ImageFormatUnknown},
        {"enhanced metafile", withWords(88, {{40, {' ', 'E', 'M', 'F'}}}), ImageFormatMetafile},
        {"enhanced metafile short", withWords(87, {{40, {' ', 'E', 'M', 'F'}}}),
         ImageFormatUnknown},
        {"metafile type 1", withWords(18, {{0, {1, 0, 9, 0}}, {16, {0, 0}}}), ImageFormatMetafile},
        {"metafile type 2", withWords(18, {{0, {2, 0, 9, 0}}, {16, {0, 0}}}), ImageFormatMetafile},
        {"metafile type 3", withWords(18, {{0, {3, 0, 9, 0}}, {16, {0, 0}}}), ImageFormatUnknown},
        {"metafile header size 10", withWords(18, {{0, {1, 0, 10, 0}}, {16, {0, 0}}}),
         ImageFormatUnknown},
        {"metafile short", withWords(17, {{0, {1, 0, 9, 0}}, {16, {0}}}), ImageFormatUnknown},
        {"eps text", {'%', '!', 'P', 'S', '-'}, ImageFormatEPS},
        {"eps binary", {0xC5, 0xD0, 0xD3, 0xC6}, ImageFormatEPS},
        {"%PDF-1.4", bytesAt(8, 0, "%PDF-1.4"), ImageFormatPDF},
        {"%PDF alone", bytesAt(4, 0, "%PDF"), ImageFormatUnknown},
        {"%PDF then one byte", bytesAt(5, 0, "%PDF"), ImageFormatPDF},
        {"%PDF at 1023 of 1100", bytesAt(1100, 1023, "%PDF"), ImageFormatPDF},
        {"%PDF at 1024 of 1100", bytesAt(1100, 1024, "%PDF"), ImageFormatUnknown},
        {"%PDF ending the buffer", bytesAt(20, 16, "%PDF"), ImageFormatUnknown},
        {"gzip", {0x1F, 0x8B, 0x08, 0x00}, ImageFormatGzip},
        {"gzip other method", {0x1F, 0x8B, 0x07, 0x00}, ImageFormatUnknown},
        {"text", bytesAt(40, 0, "hello"), ImageFormatUnknown},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // An empty vector may return a null data pointer, so the first case also requires that
        // nothing is read when the length is 0.
        EXPECT_EQ(Image::getFormat(c.bytes.data(), static_cast<unsigned int>(c.bytes.size())),
                  c.format);
    }
}

// A mark at the last accepted offset, 1023, covers bytes 1023 to 1026 and needs one more byte
// behind it. That makes 1028 bytes the least a reader must fetch to give the same answer as on the
// whole buffer.
TEST(Image, GetFileFormatReadsTheFirst1028Bytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageFormat format;
    };
    const Case kCases[] = {
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormatPNG},
        {"empty file", {}, ImageFormatUnknown},
        {"%PDF at 1023", bytesAt(1100, 1023, "%PDF"), ImageFormatPDF},
        {"%PDF at 1024", bytesAt(1100, 1024, "%PDF"), ImageFormatUnknown},
    };
    const std::string path = ::testing::TempDir() + "raster_image_format.bin";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, and "wb" truncates the file, so no bytes of a longer earlier
        // case remain. Binary mode also keeps the 0x0D 0x0A of the PNG signature as written on
        // platforms that translate line ends.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // An empty case still leaves a file of length 0 behind, since opening it has already
        // created it.
        if (!c.bytes.empty()) {
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        }
        // Closing flushes the buffered bytes. The format is read through the path, so the file
        // must be complete before that call.
        std::fclose(file);
        EXPECT_EQ(Image::getFileFormat(String(path)), c.format);
    }
    std::remove(path.c_str());

    const std::string missing = ::testing::TempDir() + "raster_no_such_image.png";
    try {
        Image::getFileFormat(String(missing));
        ADD_FAILURE() << "a missing file was read";
    } catch (const Core::Exception& e) {
        // The message has to contain the path, so that a user can tell which image could not be
        // read.
        EXPECT_NE(e.getMessage().toUTF8().find(missing), std::string::npos) << e.what();
    }
}

TEST(ImageSourceData, AddressKeysUseBackslashes) {
    const ImageSourceData source(String("a/b/c.png"));
    EXPECT_EQ(source.getHashKey().toUTF8(), "a\\b\\c.png");
    EXPECT_EQ(source.getUrl().toUTF8(), "a/b/c.png");
    EXPECT_EQ(source.getSourceKind(), 0);
    EXPECT_EQ(ImageSourceData(String("http://x/y z.png")).getHashKey().toUTF8(),
              "http:\\\\x\\y z.png");
}

// Dropping leading zeros makes the key length vary: here the bytes 00, 04 and 09 become 0, 4 and
// 9, so the key has 29 characters instead of 32. Code that uses these keys must not expect a fixed
// length.
TEST(ImageSourceData, MemoryKeysAreTheDigestInHexadecimal) {
    // MD5 of no bytes is d41d8cd9 8f00b204 e9800998 ecf8427e; each byte without leading zeros.
    EXPECT_EQ(ImageSourceData(ByteArray()).getHashKey().toUTF8(), "D41D8CD98F0B24E980998ECF8427E");
    const ImageSourceData a(ByteArray{1, 2, 3});
    const ImageSourceData b(ByteArray{1, 2, 3});
    const ImageSourceData c(ByteArray{1, 2, 4});
    // Two separate sources with equal bytes share a key, while a change in the last byte gives
    // another one.
    EXPECT_EQ(a.getHashKey(), b.getHashKey());
    EXPECT_NE(a.getHashKey(), c.getHashKey());
    EXPECT_EQ(a.getSourceKind(), 1);
    EXPECT_EQ(bytesOf(a.getBytes()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ImageSourceData, MemoryKeysCountUpWithoutHashing) {
    const HashMemoryImagesSetting off(false);
    // The keys parse as decimal numbers. The counter may have been advanced by earlier tests in
    // the same process, so the test checks the lower bound and the step of one, not a fixed start.
    // The bytes are equal on purpose: without hashing, they do not make the keys equal.
    const int first = std::stoi(ImageSourceData(ByteArray{1, 2, 3}).getHashKey().toUTF8());
    const int second = std::stoi(ImageSourceData(ByteArray{1, 2, 3}).getHashKey().toUTF8());
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
}

TEST(ImageSourceData, GetBytesLoadsTheAddressAtEveryCall) {
    const std::string path = ::testing::TempDir() + "raster_image_source.bin";
    // ASSERT_NE returns from the lambda alone, not from the test. If the file cannot be opened the
    // write is skipped, and the checks after the call still run.
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    // The source is built before the file is written, so the bytes can come only from the later
    // getBytes calls.
    const ImageSourceData source{String(path)};
    write({1, 2});
    EXPECT_EQ(bytesOf(source.getBytes()), (std::vector<uint8_t>{1, 2}));
    // The shorter content replaces the file. A source that kept its first result would still
    // return {1, 2} here.
    write({3});
    EXPECT_EQ(bytesOf(source.getBytes()), (std::vector<uint8_t>{3}));
    std::remove(path.c_str());
    // With the file gone the same source must throw instead of returning the bytes it read
    // earlier.
    EXPECT_THROW(source.getBytes(), Core::Exception);
}

TEST(ImageSourceDataConcurrency, CountedKeysAreUniqueAcrossThreads) {
    // Declared before the threads, and they are joined below, so the setting stays in force for as
    // long as they create sources.
    const HashMemoryImagesSetting off(false);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    // The outer vector has its full size before the threads start and does not grow again. Each
    // thread appends to its own element, so the lists need no lock.
    std::vector<std::vector<std::string>> keys(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes t while the threads already run.
        threads.emplace_back([&keys, t] {
            for (int i = 0; i < kPerThread; ++i) {
                keys[t].push_back(ImageSourceData(ByteArray{7}).getHashKey().toUTF8());
            }
        });
    }
    // Joining makes the lists complete before they are read. Destroying a thread that is still
    // joinable would end the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> unique;
    for (const std::vector<std::string>& list : keys) {
        unique.insert(list.begin(), list.end());
    }
    // A set drops duplicates, so one repeated key among the 8 * 200 = 1600 would make the size
    // fall short.
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(Image, DefaultsOfTheInterface) {
    SmartPtr<FakeImage> image = new FakeImage();
    image->size = Size(3, 2);
    EXPECT_EQ(image->getHashKey().toUTF8(), "a\\b.tif");
    EXPECT_EQ(image->getFormat(), ImageFormatTIFF);
    // The fake does not override the alpha size or depth, so these values come from the base
    // class: the alpha size follows getSize, 3 x 2, and the depth is 8.
    EXPECT_EQ(image->getAlphaSize().width, 3);
    EXPECT_EQ(image->getAlphaSize().height, 2);
    EXPECT_EQ(image->getAlphaDepth(), 8);
    expectThrowFrom<Core::UnreacheableCodeException>([&] { image->getBGRAImage(true); }, "Image");
}

TEST(Image, GetBitmapInterleavesColourAndAlpha) {
    SmartPtr<FakeImage> image = new FakeImage();
    image->size = Size(2, 1);
    image->colorSpace = rgbSpace();
    // Two RGB pixels and two alpha bytes. Each alpha byte goes behind the three colour bytes of
    // its pixel, so 7 follows 1, 2, 3 and 8 follows 4, 5, 6.
    image->color = ByteArray{1, 2, 3, 4, 5, 6};
    image->alpha = ByteArray{7, 8};
    image->withAlpha = true;
    SmartPtr<Bitmap> bitmap = image->getBitmap(0);
    EXPECT_EQ(bitmap->getChannelCount(), 4u);
    EXPECT_EQ(bitmap->getColorSpace(), image->colorSpace);
    EXPECT_EQ(bytesOf(bitmap->getData()), (std::vector<uint8_t>{1, 2, 3, 7, 4, 5, 6, 8}));

    // The alpha bytes are still set, but hasAlpha decides: when it is false they are ignored and
    // three channels remain. The fake accepts frame 5 although it reports three frames.
    image->withAlpha = false;
    bitmap = image->getBitmap(5);
    EXPECT_EQ(bitmap->getChannelCount(), 3u);
    EXPECT_EQ(bytesOf(bitmap->getData()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // An indexed space brings its palette.
    image->colorSpace = indexedSpace({{9, 9, 9}});
    // An indexed pixel takes one byte, so two bytes cover the 2 x 1 image. Both name entry 0, the
    // one colour in the palette.
    image->color = ByteArray{0, 0};
    EXPECT_EQ(image->getBitmap(0)->getPalette().size(), 1u);
}

TEST(Image, GetBitmapRefusesShortParts) {
    SmartPtr<FakeImage> image = new FakeImage();
    image->size = Size(2, 1);
    image->colorSpace = rgbSpace();
    // Two RGB pixels need 2 * 3 = 6 bytes, so five are one short.
    image->color = ByteArray{1, 2, 3, 4, 5};
    try {
        image->getBitmap(0);
        ADD_FAILURE() << "short colour bytes accepted";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getMessageNumber(), 1001);
    }
    // With alpha, short parts are refused before they are interleaved.
    image->withAlpha = true;
    // The colour bytes are complete now, so the refusal comes from the alpha part, which has one
    // byte for two pixels.
    image->color = ByteArray{1, 2, 3, 4, 5, 6};
    image->alpha = ByteArray{7};
    try {
        image->getBitmap(0);
        ADD_FAILURE() << "short alpha bytes accepted";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getMessageNumber(), 1001);
    }
    // The alpha part is still one byte short, yet the missing colour space is what gets reported,
    // so it is noticed before the lengths are compared.
    image->colorSpace = nullptr;
    EXPECT_THROW(image->getBitmap(0), Core::NullPointerException);
}

TEST(ImageFrameScope, SelectsAndResetsTheFrame) {
    SmartPtr<FakeImage> image = new FakeImage();
    {
        // The scope selects its frame on construction and holds a reference to the image. The
        // count therefore goes from 1 to 2 and falls back when the block ends.
        const ImageFrameScope scope(image, 2);
        EXPECT_EQ(image->frameCalls, (std::vector<int>{2}));
        EXPECT_EQ(image->getRefCount(), 2);
    }
    EXPECT_EQ(image->frameCalls, (std::vector<int>{2, -1}));
    EXPECT_EQ(image->getRefCount(), 1);

    try {
        // Leaving the block by an exception still runs the scope's destructor, so the reset is
        // logged after frame 1 and the image does not stay on that frame.
        const ImageFrameScope scope(image, 1);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(image->frameCalls, (std::vector<int>{2, -1, 1, -1}));
    // The null image is refused in the constructor, so no scope exists that would later have to
    // reset it.
    EXPECT_THROW(ImageFrameScope(nullptr, 0), Core::NullPointerException);
}
