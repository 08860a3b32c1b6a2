// Tests of the PNG encoder: the two checksums against their published values, and images read
// back by an independent decoder, across the 65535-byte limit of stored deflate blocks.
#include "devices/svg/PngEncoder.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifdef DRAWING_TESTS_HAVE_CAIRO
#include "DeviceTestSupport.h"
#include "PngDecode.h"
#endif

namespace {

using Devices::PngEncoder;

// The empty row pins the start values: with no input the CRC stays 0 and the Adler sum stays 1.
// The last row is the checksum that closes a PNG file, since an IEND chunk has no data and its CRC
// covers just the four type letters.
TEST(PngEncoder, ChecksumsMatchPublishedValues) {
    struct Case {
        const char* text;
        uint32_t crc;
        uint32_t adler;
    };
    // The Adler value packs two sums, b in the high half and a in the low. For "IEND" (73, 69, 78,
    // 68), a runs 1, 74, 143, 221, 289 and b adds up 74 + 143 + 221 + 289 = 727, which gives
    // 0x02D7 and 0x0121.
    const Case kCases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
        {"IEND", 0xAE426082u, 0x02D70121u},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text);
        EXPECT_EQ(PngEncoder::crc32(bytes, std::strlen(c.text)), c.crc);
        EXPECT_EQ(PngEncoder::adler32(bytes, std::strlen(c.text)), c.adler);
    }
}

TEST(PngEncoder, ChecksumsContinueAcrossCalls) {
    // 100,000 bytes of 0xFF: the Adler sums must be reduced before they overflow.
    const std::vector<uint8_t> bytes(100000, 0xFF);
    // Without reduction b would reach about 1.275e12 here, far beyond 32 bits.
    const uint32_t wholeAdler = PngEncoder::adler32(bytes.data(), bytes.size());
    // The inner call sums the first 777 bytes, and its result is the start value for the other
    // 99,223.
    const uint32_t splitAdler = PngEncoder::adler32(bytes.data() + 777, bytes.size() - 777,
                                                    PngEncoder::adler32(bytes.data(), 777));
    EXPECT_EQ(wholeAdler, splitAdler);
    // A plain reference that reduces after each byte, so b stays below 2 * 65521 before its modulo
    // and cannot overflow.
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(wholeAdler, (b << 16) | a);
    // A returned CRC must be usable as the next start value as it stands, with no extra step by
    // the caller.
    EXPECT_EQ(
        PngEncoder::crc32(bytes.data(), bytes.size()),
        PngEncoder::crc32(bytes.data() + 5, bytes.size() - 5, PngEncoder::crc32(bytes.data(), 5)));
}

// A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 is one short. A 0 x 0 image needs none, which is
// why a null pointer passes there.
TEST(PngEncoder, RejectsShortPixelsAndNegativeSizes) {
    const std::vector<uint8_t> pixels(15, 0);
    EXPECT_THROW(PngEncoder::encodeBGRA(pixels.data(), pixels.size(), 2, 2), Core::Exception);
    EXPECT_THROW(PngEncoder::encodeBGRA(pixels.data(), pixels.size(), -1, 2), Core::Exception);
    EXPECT_NO_THROW(PngEncoder::encodeBGRA(nullptr, 0, 0, 0));
}

TEST(PngEncoder, ChunksCarryValidChecksums) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 128};
    const std::vector<uint8_t> png = PngEncoder::encodeBGRA(pixels.data(), pixels.size(), 2, 1);
    ASSERT_GT(png.size(), 8u);
    // Chunks start after the 8-byte PNG signature.
    std::size_t at = 8;
    std::vector<std::string> types;
    // 12 bytes is the smallest chunk: length, type and CRC with no data. Fewer left-over bytes end
    // the loop and show up in the check of the final position.
    while (at + 12 <= png.size()) {
        const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                                (uint32_t{png[at + 2]} << 8) | png[at + 3];
        // This bound must hold before the stored CRC is read, because a wrong length would index
        // past the end of the vector.
        ASSERT_LE(at + 12 + length, png.size());
        types.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const std::size_t crcAt = at + 8 + length;
        const uint32_t stored = (uint32_t{png[crcAt]} << 24) | (uint32_t{png[crcAt + 1]} << 16) |
                                (uint32_t{png[crcAt + 2]} << 8) | png[crcAt + 3];
        // The CRC covers type and data but not the length field, hence the start at offset 4 and 4
        // + length bytes.
        EXPECT_EQ(stored, PngEncoder::crc32(&png[at + 4], 4 + length)) << types.back();
        at = crcAt + 4;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

#ifdef DRAWING_TESTS_HAVE_CAIRO
TEST(PngEncoder, DecodesToTheSamePixels) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // 1 x 1; a row of odd length; 200 x 100 (80,100 bytes of scanlines: two stored blocks);
    // 300 x 300 (five blocks).
    const Case kCases[] = {
        {"single", 1, 1}, {"odd row", 7, 3}, {"two blocks", 200, 100}, {"five blocks", 300, 300}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bgra(static_cast<std::size_t>(c.width) * c.height * 4);
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            const std::size_t p = i / 4;
            // The factors differ per channel and the values wrap at 256, so swapped channels or
            // shifted rows change the picture. Pixel 0 is B 0, G 1, R 2.
            bgra[i] = static_cast<uint8_t>(p * 7);
            bgra[i + 1] = static_cast<uint8_t>(p * 13 + 1);
            bgra[i + 2] = static_cast<uint8_t>(p * 31 + 2);
            bgra[i + 3] = 255;  // opaque, so the premultiplying decoder gives bytes back exactly
        }
        const std::vector<uint8_t> png =
            PngEncoder::encodeBGRA(bgra.data(), bgra.size(), c.width, c.height);
        const std::string path =
            DeviceTests::freshFolder(std::string("png-") + std::to_string(c.width)) + "/x.png";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // decoder opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        DeviceTests::DecodedPng decoded;
        ASSERT_TRUE(DeviceTests::decodePng(path, decoded));
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        int wrong = 0;
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            const uint8_t* o = decoded.rgba.data() + i;
            // The input is BGRA and the decoder gives RGBA, so bytes 0 and 2 change places.
            // Mismatches are counted to give one failure instead of up to 90,000.
            wrong += (o[0] != bgra[i + 2] || o[1] != bgra[i + 1] || o[2] != bgra[i] ||
                      o[3] != bgra[i + 3])
                         ? 1
                         : 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}
#endif

}  // namespace
