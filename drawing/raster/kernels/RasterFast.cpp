// The fast forms pick a kernel from the source's colour-space type and channel count once per
// bitmap. Every case they do not cover (indexed palettes, channel counts a reader refuses,
// buffers shorter than their pixels, degenerate sizes) goes to the plain form, so errors and
// their order stay exactly as there.
#include "drawing/raster/kernels/RasterFast.h"

#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/kernels/BitmapBytes.h"
#include "drawing/raster/kernels/RasterKernels.h"
#include "drawing/raster/kernels/RasterReference.h"
#include "drawing/raster/BitmapBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Drawing {
namespace internal {
namespace fast {

using Core::ByteArray;

namespace {

// The source as the plain form reads it: its colour-space type (from the space itself), its
// channel count and its bytes.
struct View {
    const Bitmap* bitmap = nullptr;
    ColorSpaceType type = ColorSpaceTypeNone;
    unsigned int channels = 0;
    int width = 0;
    int height = 0;
    std::size_t pixels = 0;
    const uint8_t* bytes = nullptr;
};

// False when the plain form must run: no bitmap or no colour space, no pixels, or a
// byte-per-channel buffer that does not hold every pixel.
bool viewOf(const Bitmap* source, View& view) {
    if (source == nullptr) {
        return false;
    }
    const SmartPtr<ColorSpace> space = source->getColorSpace();
    if (space.isNull()) {
        return false;
    }
    view.bitmap = source;
    view.type = space->getType();
    view.channels = source->getChannelCount();
    view.width = source->getSize().width;
    view.height = source->getSize().height;
    if (view.width < 0 || view.height < 0) {
        return false;
    }
    view.pixels = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height);
    if (view.pixels == 0) {
        // Nothing to convert, and an empty buffer has no address to offset from.
        return false;
    }
    const BitmapBuffer& buffer = source->getBuffer();
    view.bytes = buffer.getPtr(0);
    if (view.type == ColorSpaceTypeMonochrome) {
        return buffer.getByteCount() >=
               BitmapBuffer::monochromeRowBytes(view.width) * static_cast<std::size_t>(view.height);
    }
    return view.channels != 0 && buffer.getByteCount() / view.channels >= view.pixels;
}

SmartPtr<ColorSpace> sharedRGB() {
    return RGBColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedCMYK() {
    return CMYKColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedGray() {
    return GrayScaleColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedMonochrome() {
    return MonochromeColor().getColorSpace();
}

// A result of the view's size over bytes the kernels filled, as the plain form's sized
// constructor would have made it. Its bytes start unwritten: every kernel writes each byte of
// its result, except where `zeroed` is asked for.
class Result {
public:
    Result(const View& view, unsigned int channels, SmartPtr<ColorSpace> space, bool zeroed = false)
        : width(view.width),
          height(view.height),
          channels(channels),
          space(std::move(space)),
          bytes(zeroed ? ByteArray(
                             channelByteCount(view.width, view.height, static_cast<int>(channels)))
                       : ByteArray::uninitialized(channelByteCount(
                             view.width, view.height, static_cast<int>(channels)))) {}
    uint8_t* data() { return bytes.ptr(); }
    SmartPtr<Bitmap> bitmap() {
        return new Bitmap(width, height, static_cast<int>(channels), space, std::move(bytes));
    }

private:
    int width;
    int height;
    unsigned int channels;
    SmartPtr<ColorSpace> space;
    ByteArray bytes;
};

// Runs `rows(first, count, rgb)` over chunks of pixels whose CMYK bytes were converted to
// packed red, green, blue at `rgb`, so that the double arithmetic works from a cache-hot buffer.
constexpr std::size_t kChunk = 1024;

template <class Use>
void overRGBOfCMYK(const View& view, bool inverted, Use use) {
    uint8_t rgb[kChunk * 3];
    for (std::size_t first = 0; first < view.pixels; first += kChunk) {
        const std::size_t count = std::min(kChunk, view.pixels - first);
        kernels::cmykToRGB(view.bytes + first * view.channels, view.channels, inverted, rgb, 3,
                           false, false, count);
        use(first, count, rgb);
    }
}

// The gray byte (g, g, g) of each pixel as CMYK, through the ink table of RGB to CMYK.
void cmykOfGray(const uint8_t* gray,
                unsigned int grayStep,
                uint8_t* target,
                unsigned int targetStep,
                std::size_t count) {
    uint8_t rgb[kChunk * 3];
    for (std::size_t first = 0; first < count; first += kChunk) {
        const std::size_t n = std::min(kChunk, count - first);
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t g = gray[(first + i) * grayStep];
            rgb[3 * i] = g;
            rgb[3 * i + 1] = g;
            rgb[3 * i + 2] = g;
        }
        kernels::rgbToCMYK(rgb, 3, target + first * targetStep, targetStep, n);
    }
}

// The bit of monochrome pixel (x, y), read as the plain form's bit reader does.
inline bool monochromeBit(const uint8_t* bytes, std::size_t rowBytes, int x, int y) {
    return (bytes[static_cast<std::size_t>(y) * rowBytes + (static_cast<std::size_t>(x) >> 3)] &
            (0x80u >> (x & 7))) != 0;
}

// Writes the `count`-byte pixel `set` for each set bit of a monochrome view and `clear` for each
// clear one, a whole source byte (eight pixels) at a time through a table of every byte.
void expandBits(
    const View& v, const uint8_t* set, const uint8_t* clear, unsigned int count, uint8_t* out) {
    std::vector<uint8_t> table(256 * 8 * count);
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool on = (byte & (0x80 >> bit)) != 0;
            std::memcpy(&table[(static_cast<std::size_t>(byte) * 8 + bit) * count],
                        on ? set : clear, count);
        }
    }
    const std::size_t rowBytes = BitmapBuffer::monochromeRowBytes(v.width);
    const std::size_t run = 8 * count;
    for (int y = 0; y < v.height; ++y) {
        const uint8_t* bits = v.bytes + static_cast<std::size_t>(y) * rowBytes;
        int x = 0;
        for (; x + 8 <= v.width; x += 8) {
            std::memcpy(out, &table[bits[x >> 3] * run], run);
            out += run;
        }
        for (; x < v.width; ++x) {
            std::memcpy(out, monochromeBit(v.bytes, rowBytes, x, y) ? set : clear, count);
            out += count;
        }
    }
}

}  // namespace

// Conversions
// ===========

SmartPtr<Bitmap> convertToRGBA(const SmartPtr<Bitmap>& source) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToRGBA(source);
    }
    switch (v.type) {
        case ColorSpaceTypeCMYK:
            if (v.channels == 4 || v.channels == 5) {
                Result result(v, 4, sharedRGB());
                kernels::cmykToRGB(v.bytes, v.channels, false, result.data(), 4, false,
                                   v.channels == 4, v.pixels);
                if (v.channels == 5) {
                    kernels::copyChannels(v.bytes, 5, 4, result.data(), 4, 3, 1, v.pixels);
                }
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeRGB:
            if (v.channels == 4) {
                return source;
            }
            if (v.channels == 3) {
                Result result(v, 4, sharedRGB());
                kernels::copyChannels(v.bytes, 3, 0, result.data(), 4, 0, 3, v.pixels);
                kernels::fillChannel(result.data(), 4, 3, 255, v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (v.channels == 1 || v.channels == 2) {
                // Gray is the same read either way round.
                Result result(v, 4, sharedRGB());
                kernels::grayToBGRA(v.bytes, v.channels, v.channels == 2, result.data(), v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeMonochrome: return convertMonocromeToRGBA(source.get(), true);
        default: break;
    }
    return reference::convertToRGBA(source);
}

SmartPtr<Bitmap> convertMonocromeToRGBA(Bitmap* source, bool minIsWhite) {
    // The bit reader checks only the channel count and the byte it reads, so any 1-channel
    // bitmap whose rows of bits fit its bytes is read alike, whatever its colour space.
    View v;
    if (!viewOf(source, v) || v.channels != 1 ||
        v.bitmap->getBuffer().getByteCount() <
            BitmapBuffer::monochromeRowBytes(v.width) * static_cast<std::size_t>(v.height)) {
        return reference::convertMonocromeToRGBA(source, minIsWhite);
    }
    Result result(v, 4, sharedRGB());
    // A bit that differs from `minIsWhite` is white.
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    expandBits(v, minIsWhite ? black : white, minIsWhite ? white : black, 4, result.data());
    return result.bitmap();
}

SmartPtr<Bitmap> convertToRGB(const SmartPtr<Bitmap>& source, bool inverted) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToRGB(source, inverted);
    }
    switch (v.type) {
        case ColorSpaceTypeCMYK:
            if (v.channels == 4) {
                Result result(v, 3, sharedRGB());
                kernels::cmykToRGB(v.bytes, 4, inverted, result.data(), 3, false, false, v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeRGB:
            if (v.channels == 3) {
                return source;
            }
            if (v.channels == 4) {
                Result result(v, 3, sharedRGB());
                kernels::lastThreeOfFour(v.bytes, result.data(), v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (v.channels == 1) {
                Result result(v, 3, sharedRGB());
                kernels::grayToRGB(v.bytes, result.data(), v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeMonochrome:
            if (v.channels == 1) {
                Result result(v, 3, sharedRGB());
                const uint8_t white[3] = {255, 255, 255};
                const uint8_t black[3] = {0, 0, 0};
                expandBits(v, white, black, 3, result.data());
                return result.bitmap();
            }
            break;
        default: break;
    }
    return reference::convertToRGB(source, inverted);
}

SmartPtr<Bitmap> convertToCMYK(const SmartPtr<Bitmap>& source) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToCMYK(source);
    }
    switch (v.type) {
        case ColorSpaceTypeCMYK:
            if (v.channels == 4) {
                return source;
            }
            break;
        case ColorSpaceTypeRGB:
            if (v.channels == 3 || v.channels == 4) {
                Result result(v, 4, sharedCMYK());
                // Four channels: bytes 1, 2 and 3 are taken as red, green, blue.
                const unsigned int first = v.channels == 4 ? 1 : 0;
                kernels::rgbToCMYK(v.bytes + first, v.channels, result.data(), 4, v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (v.channels == 1) {
                Result result(v, 4, sharedCMYK());
                cmykOfGray(v.bytes, 1, result.data(), 4, v.pixels);
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeMonochrome:
            if (v.channels == 1) {
                // Through the RGB form: a set bit is white, a clear one black.
                Result result(v, 4, sharedCMYK());
                uint8_t white[4];
                uint8_t black[4];
                const uint8_t whiteRGB[3] = {255, 255, 255};
                const uint8_t blackRGB[3] = {0, 0, 0};
                kernels::rgbToCMYK(whiteRGB, 3, white, 4, 1);
                kernels::rgbToCMYK(blackRGB, 3, black, 4, 1);
                expandBits(v, white, black, 4, result.data());
                return result.bitmap();
            }
            break;
        default: break;
    }
    return reference::convertToCMYK(source);
}

SmartPtr<Bitmap> convertToCMYKA(const SmartPtr<Bitmap>& source) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToCMYKA(source);
    }
    switch (v.type) {
        case ColorSpaceTypeCMYK:
            if (v.channels == 4) {
                Result result(v, 5, sharedCMYK());
                kernels::copyChannels(v.bytes, 4, 0, result.data(), 5, 0, 4, v.pixels);
                kernels::fillChannel(result.data(), 5, 4, 255, v.pixels);
                return result.bitmap();
            }
            return source;
        case ColorSpaceTypeRGB:
            if (v.channels == 3 || v.channels == 4) {
                Result result(v, 5, sharedCMYK());
                kernels::rgbToCMYK(v.bytes, v.channels, result.data(), 5, v.pixels);
                if (v.channels == 4) {
                    kernels::copyChannels(v.bytes, 4, 3, result.data(), 5, 4, 1, v.pixels);
                } else {
                    kernels::fillChannel(result.data(), 5, 4, 255, v.pixels);
                }
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (v.channels == 1 || v.channels == 2) {
                Result result(v, 5, sharedCMYK());
                cmykOfGray(v.bytes, v.channels, result.data(), 5, v.pixels);
                if (v.channels == 2) {
                    kernels::copyChannels(v.bytes, 2, 1, result.data(), 5, 4, 1, v.pixels);
                } else {
                    kernels::fillChannel(result.data(), 5, 4, 255, v.pixels);
                }
                return result.bitmap();
            }
            break;
        default: break;
    }
    return reference::convertToCMYKA(source);
}

SmartPtr<Bitmap> convertToGrayscaleA(const SmartPtr<Bitmap>& source) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToGrayscaleA(source);
    }
    switch (v.type) {
        case ColorSpaceTypeCMYK:
            if (v.channels == 4 || v.channels == 5) {
                Result result(v, 2, sharedGray());
                uint8_t* out = result.data();
                overRGBOfCMYK(v, false,
                              [&](std::size_t first, std::size_t count, const uint8_t* rgb) {
                                  kernels::grayOfRGB(rgb, 3, out + first * 2, 2, count);
                              });
                if (v.channels == 5) {
                    kernels::copyChannels(v.bytes, 5, 4, out, 2, 1, 1, v.pixels);
                } else {
                    kernels::fillChannel(out, 2, 1, 255, v.pixels);
                }
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeRGB:
            if (v.channels == 3 || v.channels == 4) {
                Result result(v, 2, sharedGray());
                kernels::grayOfRGB(v.bytes, v.channels, result.data(), 2, v.pixels);
                if (v.channels == 4) {
                    kernels::copyChannels(v.bytes, 4, 3, result.data(), 2, 1, 1, v.pixels);
                } else {
                    kernels::fillChannel(result.data(), 2, 1, 255, v.pixels);
                }
                return result.bitmap();
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (v.channels == 2) {
                return source;
            }
            if (v.channels == 1) {
                Result result(v, 2, sharedGray());
                kernels::grayToGrayAlpha(v.bytes, result.data(), v.pixels);
                return result.bitmap();
            }
            break;
        default: break;
    }
    return reference::convertToGrayscaleA(source);
}

SmartPtr<Bitmap> convertToGrayscale(const SmartPtr<Bitmap>& source, BPPDepth depth) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToGrayscale(source, depth);
    }
    switch (depth) {
        case BPPDepth4:
            if (v.type == ColorSpaceTypeRGB && v.channels == 3) {
                Result result(v, 1, sharedGray(), true);
                // Rows of ceil(width / 2) bytes, even pixels in the low nibble; the bytes after
                // the packed rows stay zero.
                const std::size_t rowBytes = (static_cast<std::size_t>(v.width) + 1) / 2;
                uint8_t gray[kChunk];
                for (int y = 0; y < v.height; ++y) {
                    uint8_t* row = result.data() + static_cast<std::size_t>(y) * rowBytes;
                    for (int x0 = 0; x0 < v.width; x0 += static_cast<int>(kChunk)) {
                        const int count = std::min(static_cast<int>(kChunk), v.width - x0);
                        kernels::grayOfRGB(
                            v.bytes + (static_cast<std::size_t>(y) * v.width + x0) * 3, 3, gray, 1,
                            static_cast<std::size_t>(count));
                        for (int i = 0; i < count; ++i) {
                            const int x = x0 + i;
                            const int level = std::min(gray[i] / 15, 15);
                            row[x >> 1] = static_cast<uint8_t>(row[x >> 1] |
                                                               ((x & 1) != 0 ? level << 4 : level));
                        }
                    }
                }
                return result.bitmap();
            }
            break;
        case BPPDepth8:
            if (v.type == ColorSpaceTypeGrayScale) {
                return source;
            }
            if (v.type == ColorSpaceTypeCMYK && v.channels == 4) {
                Result result(v, 1, sharedGray());
                uint8_t* out = result.data();
                overRGBOfCMYK(v, false,
                              [&](std::size_t first, std::size_t count, const uint8_t* rgb) {
                                  kernels::grayOfRGB(rgb, 3, out + first, 1, count);
                              });
                return result.bitmap();
            }
            if (v.type == ColorSpaceTypeRGB && v.channels == 3) {
                Result result(v, 1, sharedGray());
                kernels::grayOfRGB(v.bytes, 3, result.data(), 1, v.pixels);
                return result.bitmap();
            }
            break;
        case BPPDepth24:
            if (v.type == ColorSpaceTypeGrayScale) {
                return convertToRGB(source, false);
            }
            if ((v.type == ColorSpaceTypeCMYK && v.channels == 4) ||
                (v.type == ColorSpaceTypeRGB && v.channels == 3)) {
                Result result(v, 3, sharedRGB());
                uint8_t* out = result.data();
                auto spread = [&](std::size_t first, std::size_t count, const uint8_t* rgb) {
                    uint8_t gray[kChunk];
                    kernels::grayOfRGB(rgb, 3, gray, 1, count);
                    kernels::grayToRGB(gray, out + first * 3, count);
                };
                if (v.type == ColorSpaceTypeCMYK) {
                    overRGBOfCMYK(v, false, spread);
                } else {
                    for (std::size_t first = 0; first < v.pixels; first += kChunk) {
                        spread(first, std::min(kChunk, v.pixels - first), v.bytes + first * 3);
                    }
                }
                return result.bitmap();
            }
            break;
        default: break;
    }
    return reference::convertToGrayscale(source, depth);
}

// Dithering
// =========

SmartPtr<Bitmap> convertToMonochrome(const SmartPtr<Bitmap>& source, DitheringAlgorithm algorithm) {
    View v;
    if (!viewOf(source.get(), v)) {
        return reference::convertToMonochrome(source, algorithm);
    }
    const std::size_t rowBytes = BitmapBuffer::monochromeRowBytes(v.width);
    if (algorithm == DitheringThreshold) {
        const bool rgb = v.type == ColorSpaceTypeRGB && (v.channels == 3 || v.channels == 4);
        if (rgb || v.type == ColorSpaceTypeGrayScale) {
            ByteArray bits(monochromeByteCount(v.width, v.height));
            const std::size_t sourceRow = static_cast<std::size_t>(v.width) * v.channels;
            for (int y = 0; y < v.height; ++y) {
                const uint8_t* row = v.bytes + static_cast<std::size_t>(y) * sourceRow;
                uint8_t* out = bits.ptr() + static_cast<std::size_t>(y) * rowBytes;
                if (!rgb) {
                    kernels::thresholdGrayRow(row, v.channels, out, v.width);
                } else if (v.channels == 3) {
                    kernels::thresholdRGBRow(row, 3, 0, false, out, v.width);
                } else {
                    // Four channels: bytes 1 to 3, and the light pixels are set.
                    kernels::thresholdRGBRow(row, 4, 1, true, out, v.width);
                }
            }
            return new Bitmap(v.width, v.height, 1, sharedMonochrome(), std::move(bits));
        }
        return reference::convertToMonochrome(source, algorithm);
    }
    if (algorithm == DitheringFloydSteinberg) {
        const SmartPtr<Bitmap> gray = convertToGrayscale(source, BPPDepth8);
        View g;
        if (viewOf(gray.get(), g) && g.channels == 1) {
            ByteArray bits(monochromeByteCount(g.width, g.height));
            // The diffusion writes into its own copy, never into the source.
            ByteArray work(g.bytes, g.pixels);
            kernels::floydSteinberg(work.ptr(), g.width, g.height, bits.ptr(), rowBytes);
            return new Bitmap(g.width, g.height, 1, sharedMonochrome(), std::move(bits));
        }
    }
    return reference::convertToMonochrome(source, algorithm);
}

// Resampling
// ==========

SmartPtr<Bitmap> resample(const SmartPtr<Bitmap>& source,
                          int width,
                          int height,
                          ImageResamplingMethod method) {
    View v;
    if (width <= 0 || height <= 0 || !viewOf(source.get(), v) ||
        (width == v.width && height == v.height)) {
        return reference::resample(source, width, height, method);
    }
    bool layout = false;
    switch (v.type) {
        case ColorSpaceTypeCMYK: layout = v.channels == 4 || v.channels == 5; break;
        case ColorSpaceTypeRGB: layout = v.channels == 3 || v.channels == 4; break;
        case ColorSpaceTypeGrayScale: layout = v.channels == 1 || v.channels == 2; break;
        default: break;
    }
    if (!layout || (method != ResamplingBSpline && method != ResamplingNearestNeighbor)) {
        return reference::resample(source, width, height, method);
    }
    ByteArray bytes =
        ByteArray::uninitialized(channelByteCount(width, height, static_cast<int>(v.channels)));
    if (method == ResamplingBSpline) {
        kernels::resampleBSpline(v.bytes, v.width, v.height, v.channels, bytes.ptr(), width,
                                 height);
    } else if (!kernels::resampleNearest(v.bytes, v.width, v.height, v.channels, bytes.ptr(), width,
                                         height)) {
        return reference::resample(source, width, height, method);
    }
    return new Bitmap(width, height, static_cast<int>(v.channels), v.bitmap->getColorSpace(),
                      std::move(bytes));
}

ByteArray resampleBGRA(
    const ByteArray& data, int sourceWidth, int sourceHeight, int width, int height) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        data.size() / 4 / static_cast<std::size_t>(sourceWidth) <
            static_cast<std::size_t>(sourceHeight)) {
        return reference::resampleBGRA(data, sourceWidth, sourceHeight, width, height);
    }
    ByteArray result = ByteArray::uninitialized(channelByteCount(width, height, 4));
    kernels::resampleBSpline(data.ptr(), sourceWidth, sourceHeight, 4, result.ptr(), width, height);
    return result;
}

// Images
// ======

bool bgraImage(const Bitmap& bitmap, ColorSpaceType type, bool alpha, ByteArray& out) {
    View v;
    if (!viewOf(&bitmap, v)) {
        return false;
    }
    const unsigned int expected = type == ColorSpaceTypeCMYK  ? 4u
                                  : type == ColorSpaceTypeRGB ? 3u
                                                              : 1u;
    if ((type != ColorSpaceTypeCMYK && type != ColorSpaceTypeRGB &&
         type != ColorSpaceTypeGrayScale) ||
        v.channels != expected + (alpha ? 1u : 0u)) {
        return false;
    }
    ByteArray result = ByteArray::uninitialized(channelByteCount(v.width, v.height, 4));
    uint8_t* target = result.ptr();
    switch (type) {
        case ColorSpaceTypeCMYK:
            kernels::cmykToRGB(v.bytes, v.channels, false, target, 4, true, !alpha, v.pixels);
            if (alpha) {
                kernels::copyChannels(v.bytes, 5, 4, target, 4, 3, 1, v.pixels);
            }
            break;
        case ColorSpaceTypeRGB:
            if (alpha) {
                kernels::rgbaToBGRA(v.bytes, target, v.pixels);
            } else {
                kernels::rgbToBGRA(v.bytes, target, v.pixels);
            }
            break;
        default: kernels::grayToBGRA(v.bytes, v.channels, alpha, target, v.pixels); break;
    }
    out = std::move(result);
    return true;
}

}  // namespace fast
}  // namespace internal
}  // namespace Drawing
