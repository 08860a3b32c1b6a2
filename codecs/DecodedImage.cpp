/*
 * Serves the pixels and properties of an image's frames, decoding a frame when its pixels are
 * first needed. A subclass registers its frames, which fills two lists kept in step: the header
 * facts and an empty slot for the bitmap. The current frame number picks the entry in both. Pixel
 * requests go through `getFrameBitmap`, which calls the subclass's `decodeFrame` under a lock,
 * checks the result and keeps it; the conversions then copy from that shared bitmap into new
 * arrays. Size, resolution and colour space are answered from the header facts alone, without
 * decoding.
 */
#include "codecs/DecodedImage.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"

#include <cstring>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;

namespace {

const char* const kSource = "DecodedImage";

// Pixels of one frame; the size is positive, so the product fits the buffers already held.
std::size_t pixelCount(const Bitmap& bitmap) {
    // Both sides are widened before multiplying, as an int product would overflow at 50,000 by
    // 50,000 pixels.
    return static_cast<std::size_t>(bitmap.getSize().width) *
           static_cast<std::size_t>(bitmap.getSize().height);
}

}  // namespace

// The image starts without frames. Until the subclass adds one, whatever reads frame facts or
// pixels throws from the bounds check of `at`.
DecodedImage::DecodedImage(Drawing::ImageFormat imageFormat,
                           const Drawing::ImageSourceData& imageSource,
                           const ByteArray& encodedBytes,
                           const Core::String& imageName,
                           bool useProfile)
    : Image(imageFormat, imageSource),
      encoded(encodedBytes),
      name(imageName),
      useEmbeddedProfile(useProfile),
      currentFrame(0) {}

DecodedImage::~DecodedImage() = default;

// Both lists grow together, so one index is valid in both. Growing may move the entries, which
// would leave references from `getFrameInfo` dangling, so all frames must be added before the
// image is used.
void DecodedImage::addFrame(const FrameInfo& info) {
    frames.push_back(info);
    decoded.emplace_back();
}

const FrameInfo& DecodedImage::getFrameInfo() const {
    return frames.at(static_cast<std::size_t>(currentFrame.load()));
}

int DecodedImage::getFrameCount() {
    return static_cast<int>(frames.size());
}

void DecodedImage::setCurrentFrame(int frame) {
    // Checked before anything is stored, so a refused number leaves the selection as it was. With
    // 3 frames, 0 to 2 are accepted.
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames.size()) {
        const std::string message = "frame " + std::to_string(frame) + " of an image of " +
                                    std::to_string(frames.size()) + " frames";
        CORE_THROW(Core::IndexOutOfBoundsException(Core::String(message)), kSource);
    }
    currentFrame = frame;
}

void DecodedImage::resetCurrentFrame() {
    currentFrame = 0;
}

SmartPtr<Bitmap> DecodedImage::getFrameBitmap() {
    const int frame = currentFrame.load();
    // Held during decoding, and shared by all frames, so decoding one frame also holds up requests
    // for another. The mutex is not recursive: a `decodeFrame` that called this method would lock
    // up.
    std::lock_guard<std::mutex> hold(decodeLock);
    SmartPtr<Bitmap>& slot = decoded.at(static_cast<std::size_t>(frame));
    if (slot.isNull()) {
        SmartPtr<Bitmap> bitmap = decodeFrame(frame);
        const FrameInfo& info = getFrameInfo();
        // The conversions take their pixel count from the bitmap while callers size their work by
        // the header, so the two must agree. On a mismatch the slot stays null and the next
        // request decodes again.
        if (bitmap.isNull() || bitmap->getSize().width != info.size.width ||
            bitmap->getSize().height != info.size.height) {
            CORE_THROW(Core::Exception("The decoded frame does not have the size of its header"),
                       kSource);
        }
        slot = bitmap;
    }
    return slot;
}

SmartPtr<Drawing::ICCColorSpace> DecodedImage::getEmbeddedProfile() {
    return getFrameInfo().profile;
}

// Writes four bytes per pixel whatever the source space. Alpha, where present, is the channel
// after the colours, and `channels` counts it, so the source pointer steps correctly with or
// without it.
ByteArray DecodedImage::getBGRAImage(bool premultiplied) {
    const SmartPtr<Bitmap> bitmap = getFrameBitmap();
    const std::size_t pixels = pixelCount(*bitmap);
    const unsigned int channels = bitmap->getChannelCount();
    const bool alpha = getFrameInfo().alpha;
    ByteArray bgra(pixels * 4);
    uint8_t* d = bgra.ptr();
    const uint8_t* s = bitmap->getBuffer().getPtr(0);
    switch (bitmap->getColorSpaceType()) {
        case Drawing::ColorSpaceTypeRGB:
            for (std::size_t i = 0; i < pixels; ++i, s += channels, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = alpha ? s[3] : 255;
            }
            break;
        case Drawing::ColorSpaceTypeGrayScale:
            for (std::size_t i = 0; i < pixels; ++i, s += channels, d += 4) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = alpha ? s[1] : 255;
            }
            break;
        case Drawing::ColorSpaceTypeCMYK:
            for (std::size_t i = 0; i < pixels; ++i, s += channels, d += 4) {
                // The target pixel is blue, green, red, so the red, green and blue results go to
                // bytes 2, 1 and 0. Alpha is the fifth source byte.
                Drawing::Color::CMYKtoRGB(s[0], s[1], s[2], s[3], d[2], d[1], d[0]);
                d[3] = alpha ? s[4] : 255;
            }
            break;
        case Drawing::ColorSpaceTypeIndexed: {
            // Decoders pad palettes to every index their pixels can hold.
            uint8_t table[256][3] = {};
            const auto& palette = bitmap->getPalette();
            // The palette is converted once into blue, green, red order, so each pixel needs only
            // a lookup. The limit of 256 keeps writes inside the table, and indexes past a shorter
            // palette come out black.
            for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
                const SmartPtr<Drawing::Color> rgb = palette[i]->toRGB();
                const auto& c = static_cast<const Drawing::RGBColor&>(*rgb);
                table[i][0] = c.getB();
                table[i][1] = c.getG();
                table[i][2] = c.getR();
            }
            for (std::size_t i = 0; i < pixels; ++i, s += channels, d += 4) {
                std::memcpy(d, table[s[0]], 3);
                d[3] = alpha ? s[1] : 255;
            }
            break;
        }
        case Drawing::ColorSpaceTypeMonochrome: {
            const int width = bitmap->getSize().width;
            // Rows are packed eight pixels to a byte and begin on a byte boundary: a width of 10
            // takes 17 / 8 = 2 bytes.
            const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
            for (int y = 0; y < bitmap->getSize().height; ++y) {
                const uint8_t* row = s + static_cast<std::size_t>(y) * rowBytes;
                for (int x = 0; x < width; ++x, d += 4) {
                    // A set bit is dark, as dithering makes it.
                    const bool dark = (row[x >> 3] & (0x80u >> (x & 7))) != 0;
                    d[0] = d[1] = d[2] = dark ? 0 : 255;
                    d[3] = 255;
                }
            }
            break;
        }
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
    // Without alpha every pixel has 255, which would leave the colours unchanged, so the pass is
    // skipped.
    if (premultiplied && alpha) {
        uint8_t* p = bgra.ptr();
        for (std::size_t i = 0; i < pixels; ++i, p += 4) {
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101,
            // where plain division would give 100.
            p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
            p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
            p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
        }
    }
    return bgra;
}

ByteArray DecodedImage::getBGRAImage() {
    return getBGRAImage(false);
}

// Without alpha the bitmap's data is returned as it is, so Monochrome stays packed in bits. With
// alpha the last channel of each pixel is dropped: RGB goes from 4 bytes to 3, and an indexed
// pixel keeps only its index.
ByteArray DecodedImage::getColorBitmap() {
    const SmartPtr<Bitmap> bitmap = getFrameBitmap();
    if (!getFrameInfo().alpha) {
        return bitmap->getData();
    }
    const std::size_t pixels = pixelCount(*bitmap);
    const unsigned int channels = bitmap->getChannelCount();
    const unsigned int colour = channels - 1;
    ByteArray out(pixels * colour);
    const uint8_t* s = bitmap->getBuffer().getPtr(0);
    uint8_t* d = out.ptr();
    for (std::size_t i = 0; i < pixels; ++i, s += channels, d += colour) {
        std::memcpy(d, s, colour);
    }
    return out;
}

ByteArray DecodedImage::getAlphaBitmap() {
    const SmartPtr<Bitmap> bitmap = getFrameBitmap();
    const std::size_t pixels = pixelCount(*bitmap);
    ByteArray out(pixels);
    if (!getFrameInfo().alpha) {
        std::memset(out.ptr(), 255, pixels);
        return out;
    }
    const unsigned int channels = bitmap->getChannelCount();
    // Starts at the last channel of the first pixel, so stepping by whole pixels meets only alpha
    // bytes.
    const uint8_t* s = bitmap->getBuffer().getPtr(0) + channels - 1;
    uint8_t* d = out.ptr();
    for (std::size_t i = 0; i < pixels; ++i, s += channels) {
        d[i] = *s;
    }
    return out;
}

Drawing::Size DecodedImage::getSize() {
    return getFrameInfo().size;
}

float DecodedImage::getHorizontalResolution() {
    return getFrameInfo().horizontalResolution;
}

float DecodedImage::getVerticalResolution() {
    return getFrameInfo().verticalResolution;
}

int DecodedImage::getColorDepth() {
    // Describes the decoded pixels and not the file: a frame with a `sourceDepth` of 16 still
    // answers 8.
    return getFrameInfo().space->getType() == Drawing::ColorSpaceTypeMonochrome ? 1 : 8;
}

SmartPtr<Drawing::ColorSpace> DecodedImage::getColorSpace() {
    const FrameInfo& info = getFrameInfo();
    // The profile replaces only the space reported here. The bitmap's own type still decides how
    // pixels are converted, and `getEmbeddedProfile` returns the profile even when it is not used.
    if (useEmbeddedProfile && !info.profile.isNull()) {
        return info.profile;
    }
    return info.space;
}

bool DecodedImage::getMinIsWhite() {
    // Follows the bit meaning that `getBGRAImage` applies, where a clear bit becomes 255; change
    // both together.
    return getFrameInfo().space->getType() == Drawing::ColorSpaceTypeMonochrome;
}

bool DecodedImage::hasAlpha() {
    return getFrameInfo().alpha;
}

bool DecodedImage::getAlphaMinIsTransparent() {
    // Holds for opaque frames too, as `getAlphaBitmap` fills them with 255.
    return true;
}

}  // namespace Codecs
