// BitmapBuffer: byte counts of the layouts and the byte writers.
#include "drawing/raster/BitmapBuffer.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/internal/ColorSpaceTypeName.h"
#include "drawing/raster/kernels/BitmapBytes.h"

#include <cstdint>
#include <utility>

namespace Drawing {

namespace internal {

namespace {

// Buffer indices are 32-bit, so no buffer may hold more bytes than they reach.
constexpr std::uint64_t kMaxBufferBytes = 0xFFFFFFFFu;

// This does not return, so the size functions below go on after a failed test without an else
// branch. The long long parameters let negative values appear in the message as they were passed.
[[noreturn]] void refuseSize(const char* what, long long a, long long b, long long c) {
    CORE_THROW(
        Core::Exception(
            (Core::StringFormatStream("{0}: {1} x {2} x {3}") << what << a << b << c).getString()),
        "BitmapBuffer");
}

}  // namespace

std::size_t channelByteCount(int width, int height, int channels) {
    // Negative values have to be turned away before the casts below, where -1 would become 2^64 -
    // 1.
    if (width < 0 || height < 0 || channels < 0) {
        refuseSize("Negative bitmap size or channel count", width, height, channels);
    }
    // Each factor is below 2^31, so the first product fits in 64 bits; the second is checked.
    const std::uint64_t row =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(channels);
    // Dividing the limit instead of multiplying keeps the test itself from overflowing, and height
    // 0 is skipped because it would be the divisor. For 40000 x 30000 with 4 channels, the row is
    // 160000 bytes while 0xFFFFFFFF / 30000 is 143165, so the size is refused.
    if (height != 0 && row > kMaxBufferBytes / static_cast<std::uint64_t>(height)) {
        refuseSize("Bitmap too large to address", width, height, channels);
    }
    return static_cast<std::size_t>(row * static_cast<std::uint64_t>(height));
}

// Rows start on a whole byte: width 10 needs 1.25 bytes, rounded up to 2, so 3 rows take 6 bytes
// rather than the 4 that 30 packed bits would need.
std::size_t monochromeByteCount(int width, int height) {
    if (width < 0 || height < 0) {
        refuseSize("Negative bitmap size", width, height, 1);
    }
    const std::uint64_t rowBytes = BitmapBuffer::monochromeRowBytes(width);
    // Past 2^24 the float product can round down and rows would overlap.
    if (rowBytes * 8u < static_cast<std::uint64_t>(width)) {
        // A width of 16777217 becomes 16777216 as a float, which gives 2097152 bytes and leaves
        // the row one bit short.
        refuseSize("Monochrome bitmap too wide", width, height, 1);
    }
    if (height != 0 && rowBytes > kMaxBufferBytes / static_cast<std::uint64_t>(height)) {
        refuseSize("Bitmap too large to address", width, height, 1);
    }
    return static_cast<std::size_t>(rowBytes * static_cast<std::uint64_t>(height));
}

// The byte counts are computed for their exceptions and then dropped. A null space counts as
// `ColorSpaceTypeNone`, so it gets the plain sign test of width and height; `channels` is tested
// for CMYK, RGB and GrayScale alone.
void checkLayout(int width, int height, int channels, const ColorSpace* cs) {
    const ColorSpaceType type = cs == nullptr ? ColorSpaceTypeNone : cs->getType();
    if (type == ColorSpaceTypeCMYK || type == ColorSpaceTypeRGB ||
        type == ColorSpaceTypeGrayScale) {
        channelByteCount(width, height, channels);
    } else if (type == ColorSpaceTypeMonochrome) {
        monochromeByteCount(width, height);
    } else if (width < 0 || height < 0) {
        refuseSize("Negative bitmap size", width, height, channels);
    }
}

}  // namespace internal

BitmapBuffer::BitmapBuffer() : channelCount(0), colorSpaceType(ColorSpaceTypeNone) {}

void BitmapBuffer::initialize(int width,
                              int height,
                              int channels,
                              const Core::SmartPtr<ColorSpace>& cs) {
    // This must stay ahead of the assignments: a size refused here leaves the buffer's fields and
    // bytes as they were.
    internal::checkLayout(width, height, channels, cs.get());
    colorSpace = cs;
    channelCount = static_cast<uint32_t>(channels);
    colorSpaceType = cs->getType();
    std::size_t count = 0;
    switch (colorSpaceType) {
        case ColorSpaceTypeCMYK:
        case ColorSpaceTypeRGB:
        case ColorSpaceTypeGrayScale:
            count = internal::channelByteCount(width, height, channels);
            break;
        case ColorSpaceTypeMonochrome: count = internal::monochromeByteCount(width, height); break;
        default:
            CORE_THROW(
                Core::UnreacheableCodeException(Core::String("BitmapBuffer::initialize: a ") +
                                                internal::colorSpaceTypeName(colorSpaceType) +
                                                " space has no buffer layout to size"),
                "BitmapBuffer");
    }
    // Zeroed bytes matter to writers such as `Bitmap::setGray4Pixel`, which ORs into a nibble
    // without clearing it.
    data.resize(count, true);
}

void BitmapBuffer::initialize(Core::ByteArray bytes,
                              int channels,
                              const Core::SmartPtr<ColorSpace>& cs) {
    // The caller must have matched the byte length to the layout, because `getPtr` later offsets
    // into these bytes without a check.
    data = std::move(bytes);
    channelCount = static_cast<uint32_t>(channels);
    colorSpace = cs;
    colorSpaceType = cs->getType();
}

void BitmapBuffer::setPtr(unsigned int index, const unsigned char* source, unsigned int count) {
    // `index` counts pixels, not bytes: index 5 with 4 channels starts at byte 20. Widening before
    // the product keeps a large index from wrapping at 32 bits where `size_t` is wider.
    const std::size_t offset = static_cast<std::size_t>(index) * channelCount;
    if (count == 1) {
        data[offset] = *source;
        return;
    }
    Core::ByteArray::copy(source, data, offset, count);
}

}  // namespace Drawing
