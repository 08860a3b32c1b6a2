// CodecTestSupport: the fixtures that make_fixtures.py writes at test time (files made by
// Pillow and ImageMagick, with those tools' own decode beside them) and small bitmap helpers.
#ifndef DRAWING_TESTS_CODECTESTSUPPORT_H
#define DRAWING_TESTS_CODECTESTSUPPORT_H

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"

#include "codecs/DecodedImage.h"
#include "codecs/ImageReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace CodecTests {

inline std::string fixture(const std::string& name) {
    return std::string(CODECS_FIXTURE_DIR) + "/" + name;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline Core::ByteArray fileBytes(const std::string& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    return Core::ByteArray(bytes.data(), bytes.size());
}

/// The reference tool's decode of fixture `name`: RGBA bytes and the size.
struct Reference {
    int width = 0;
    int height = 0;
    int frames = 0;
    std::vector<uint8_t> rgba;
};

inline Reference reference(const std::string& name) {
    Reference r;
    std::istringstream text(std::string([&] {
        const std::vector<uint8_t> t = readFile(fixture(name + ".txt"));
        return std::string(t.begin(), t.end());
    }()));
    text >> r.width >> r.height >> r.frames;
    r.rgba = readFile(fixture(name + ".rgba"));
    return r;
}

/// The largest difference of any channel between BGRA bytes and the reference RGBA bytes;
/// 256 when the sizes differ. Colour under alpha 0 does not count.
inline int maxDifference(const Core::ByteArray& bgra, const std::vector<uint8_t>& rgba) {
    if (bgra.size() != rgba.size()) {
        return 256;
    }
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const int alpha = std::abs(bgra.ptr()[i + 3] - rgba[i + 3]);
        worst = std::max(worst, alpha);
        if (rgba[i + 3] == 0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(bgra.ptr()[i + 2 - c] - rgba[i + c]));
        }
    }
    return worst;
}

/// A bitmap over `bytes` of the shared space of `type`.
inline Core::SmartPtr<Drawing::Bitmap> makeBitmap(int width,
                                                  int height,
                                                  int channels,
                                                  Drawing::ColorSpaceType type,
                                                  const std::vector<uint8_t>& bytes) {
    Core::SmartPtr<Drawing::ColorSpace> space;
    switch (type) {
        case Drawing::ColorSpaceTypeRGB: space = Drawing::RGBColor().getColorSpace(); break;
        case Drawing::ColorSpaceTypeCMYK: space = Drawing::CMYKColor().getColorSpace(); break;
        case Drawing::ColorSpaceTypeGrayScale:
            space = Drawing::GrayScaleColor().getColorSpace();
            break;
        default: space = Drawing::MonochromeColor().getColorSpace(); break;
    }
    return new Drawing::Bitmap(width, height, channels, space,
                               Core::ByteArray(bytes.data(), bytes.size()));
}

/// `count` bytes of a fixed pseudo-random sequence.
inline std::vector<uint8_t> noise(std::size_t count, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

/// The message of the `Core::Exception` that `action` throws; "no exception" when none.
inline std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Core::Exception& e) {
        return e.getMessage().toUTF8();
    }
    return "no exception";
}

/// The CRC-32 of PNG chunks, written out here so the tests do not check zlib with zlib.
inline uint32_t crc32(const uint8_t* bytes, std::size_t count) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return ~c;
}

}  // namespace CodecTests

#endif  // DRAWING_TESTS_CODECTESTSUPPORT_H
