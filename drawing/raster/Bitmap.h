// Bitmap: an uncompressed raster in memory (pixel size, bytes, colour space and, for indexed
// spaces, a palette), with the typed pixel accessors the raster algorithms are written in.
#ifndef DRAWING_BITMAP_H
#define DRAWING_BITMAP_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/raster/BitmapBuffer.h"
#include "drawing/raster/Size.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Drawing {

// Pixel records of the typed accessors, one byte per channel in buffer order.
struct PixelGray {
    uint8_t gray;
};
struct PixelGrayAlpha {
    uint8_t gray;
    uint8_t alpha;
};
struct PixelRGB {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};
struct PixelRGBA {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
struct PixelCMYK {
    uint8_t c;
    uint8_t m;
    uint8_t y;
    uint8_t k;
};
struct PixelCMYKA {
    uint8_t c;
    uint8_t m;
    uint8_t y;
    uint8_t k;
    uint8_t a;
};

/// Pixels in one of the layouts of its colour space: CMYK (4, or 5 with alpha), RGB (3, or 4),
/// GrayScale (1, or 2), Indexed (1, or 2) bytes per pixel, rows without padding; Monochrome one
/// bit per pixel, most significant bit first, rows of ceil(width / 8) bytes.
///
/// A Monochrome bitmap does not record which bit value is dark. The library's convention is a
/// set bit for dark: `convertToMonochrome` makes it (except the threshold of 4-channel RGB, which
/// sets light pixels), `convertToRGBA` reads it, and the image decoders and encoders of the
/// codecs module follow it (`getMinIsWhite()` true: a clear bit is white). Two conversions read
/// the other way, as they always have: `convertToRGB` and `convertToCMYK` take a set bit as
/// white, so convert a dithered bitmap with `convertToRGBA` to keep its dark pixels dark. A
/// `RAWImage` states its bitmap's meaning with its `minIsWhite` flag.
class DRAWING_API Bitmap : public Core::Object {
public:
    /// 0 x 0, no bytes, no colour space, empty palette.
    Bitmap();
    /// A zeroed bitmap (see `resize`). A null space throws `NullPointerException`, an Indexed one
    /// `UnreacheableCodeException` ("Bitmap"), as does a channel count the space's type has no
    /// layout for (see the class comment; spaces without a layout take any count from 1).
    Bitmap(int width, int height, int channels, const Core::SmartPtr<ColorSpace>& cs);
    /// A bitmap over existing bytes, taken without copying. Throws `NullPointerException` for a
    /// null space, and `Exception` with message 1001 (the actual and the required size) when a
    /// CMYK, RGB, GrayScale or Indexed buffer holds fewer than `channels` x `width` x `height`
    /// bytes or a Monochrome buffer not exactly ceil(`width` / 8) x `height`, and
    /// `UnreacheableCodeException` for a channel count without a layout. An Indexed space
    /// brings a copy of its palette.
    Bitmap(int width,
           int height,
           int channels,
           const Core::SmartPtr<ColorSpace>& cs,
           Core::ByteArray bytes);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap() override;

    /// Sets the size first, then sizes the buffer (`BitmapBuffer::initialize`), so a type without
    /// a layout throws `UnreacheableCodeException` ("BitmapBuffer") after the size changed. A
    /// negative or unaddressable size throws `Exception`, and a channel count without a layout
    /// `UnreacheableCodeException` ("Bitmap"), before anything changes. The palette stays.
    void resize(int width, int height, int channels, const Core::SmartPtr<ColorSpace>& cs);

    const Size& getSize() const { return size; }
    unsigned int getChannelCount() const { return buffer.getChannelCount(); }
    Core::SmartPtr<ColorSpace> getColorSpace() const { return buffer.getColorSpace(); }
    /// The type of the colour space, cached when the buffer was sized.
    ColorSpaceType getColorSpaceType() const { return buffer.getColorSpaceType(); }
    /// A copy of the bytes.
    Core::ByteArray getData() const { return buffer.getData(); }
    /// The buffer itself, for reading.
    const BitmapBuffer& getBuffer() const { return buffer; }
    /// The palette of an indexed colour space, in index order; empty otherwise.
    const Core::Vector<Core::SmartPtr<Color>>& getPalette() const { return palette; }

    /// Writes channel `channel` of pixel (x, y). Throws `IndexOutOfBoundsException` ("Bitmap"),
    /// writing nothing, outside the bitmap or past the channel count.
    void setSingleChannel(int x, int y, unsigned int channel, unsigned char value);

    // Typed pixel accessors
    // =====================
    // Every checked accessor throws `IndexOutOfBoundsException` ("Bitmap"), reading and writing
    // nothing, for a coordinate outside the bitmap, a channel count other than the record's
    // (Indexed bitmaps excepted for the RGB and RGBA readers) or a pixel past the bytes held.
    // Indexed pixels resolve through the palette: the entry's `toRGB`; an index past the palette
    // throws `IndexOutOfBoundsException`.

    void getPixel(int x, int y, PixelGray& pixel) const {
        std::memcpy(&pixel, checkedPixel(x, y, 1, 1), 1);
    }
    void getPixel(int x, int y, PixelGrayAlpha& pixel) const {
        std::memcpy(&pixel, checkedPixel(x, y, 2, 2), 2);
    }
    /// Indexed: the palette colour of the index byte; otherwise 3 bytes.
    void getPixel(int x, int y, PixelRGB& pixel) const {
        if (buffer.colorSpaceType == ColorSpaceTypeIndexed) {
            resolvePaletteEntry(*checkedPixel(x, y, buffer.channelCount, 1), pixel);
            return;
        }
        std::memcpy(&pixel, checkedPixel(x, y, 3, 3), 3);
    }
    /// Indexed: the palette colour of byte 0 and alpha from byte 1; otherwise 4 bytes.
    void getPixel(int x, int y, PixelRGBA& pixel) const {
        if (buffer.colorSpaceType == ColorSpaceTypeIndexed) {
            const uint8_t* p = checkedPixel(x, y, buffer.channelCount, 2);
            PixelRGB rgb;
            resolvePaletteEntry(p[0], rgb);
            pixel.r = rgb.r;
            pixel.g = rgb.g;
            pixel.b = rgb.b;
            pixel.a = p[1];
            return;
        }
        std::memcpy(&pixel, checkedPixel(x, y, 4, 4), 4);
    }
    void getPixel(int x, int y, PixelCMYK& pixel) const {
        std::memcpy(&pixel, checkedPixel(x, y, 4, 4), 4);
    }
    void getPixel(int x, int y, PixelCMYKA& pixel) const {
        std::memcpy(&pixel, checkedPixel(x, y, 5, 5), 5);
    }

    void setPixel(int x, int y, const PixelGray& pixel) { writePixel(x, y, &pixel, 1); }
    void setPixel(int x, int y, const PixelGrayAlpha& pixel) { writePixel(x, y, &pixel, 2); }
    void setPixel(int x, int y, const PixelRGB& pixel) { writePixel(x, y, &pixel, 3); }
    void setPixel(int x, int y, const PixelRGBA& pixel) { writePixel(x, y, &pixel, 4); }
    void setPixel(int x, int y, const PixelCMYK& pixel) { writePixel(x, y, &pixel, 4); }
    void setPixel(int x, int y, const PixelCMYKA& pixel) { writePixel(x, y, &pixel, 5); }

    /// True when the pixel's bit is set; needs a 1-channel bitmap.
    bool getMonochromeBit(int x, int y) const {
        return (*checkedMonochromeByte(x, y) & monochromeMask(x)) != 0;
    }
    /// Sets the bit when `value` is 1 and clears it otherwise (2 clears); the other bits stay.
    void setMonochromeBit(int x, int y, int value) {
        uint8_t* byte = const_cast<uint8_t*>(checkedMonochromeByte(x, y));
        if (value == 1) {
            *byte = static_cast<uint8_t>(*byte | monochromeMask(x));
        } else {
            *byte = static_cast<uint8_t>(*byte & ~monochromeMask(x));
        }
    }
    /// ORs `value` (its low four bits) into the nibble of pixel (x, y) of a packed 4-bit gray
    /// bitmap (rows of ceil(width / 2) bytes, even x low nibble); the nibble is not cleared
    /// first. Needs a GrayScale bitmap of channel count 1.
    void setGray4Pixel(int x, int y, uint8_t value) {
        checkCoordinates(x, y);
        if (buffer.channelCount != 1 || buffer.colorSpaceType != ColorSpaceTypeGrayScale) {
            throwPixelOutOfBounds(__LINE__);
        }
        const std::size_t rowBytes = (static_cast<std::size_t>(size.width) + 1) / 2;
        const std::size_t offset =
            static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 2;
        if (offset >= buffer.data.size()) {
            throwPixelOutOfBounds(__LINE__);
        }
        uint8_t& byte = buffer.data.ptr()[offset];
        const uint8_t nibble = static_cast<uint8_t>(value & 0x0F);
        byte = static_cast<uint8_t>(byte | ((x & 1) != 0 ? nibble << 4 : nibble));
    }

    /// The gray byte at (x + y x width) x channel count; nothing is checked. Only for loops that
    /// have checked the bitmap's size, type and channel count.
    void peekPixel(int x, int y, PixelGray& pixel) const { pixel.gray = *uncheckedPixel(x, y); }
    /// As `peekPixel` gray, 3 bytes, Indexed pixels resolved through the palette.
    void peekPixel(int x, int y, PixelRGB& pixel) const {
        const uint8_t* p = uncheckedPixel(x, y);
        if (buffer.colorSpaceType == ColorSpaceTypeIndexed) {
            resolvePaletteEntry(p[0], pixel);
            return;
        }
        std::memcpy(&pixel, p, 3);
    }

private:
    // The checks throw from out-of-line code so that the inline accessors stay small.
    [[noreturn]] static void throwPixelOutOfBounds(int line);
    void resolvePaletteEntry(uint8_t index, PixelRGB& pixel) const;

    void checkCoordinates(int x, int y) const {
        // One unsigned compare each also rejects negative coordinates.
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(size.width) ||
            static_cast<uint32_t>(y) >= static_cast<uint32_t>(size.height)) {
            throwPixelOutOfBounds(__LINE__);
        }
    }
    // Pixel (x, y) when the channel count is `channels` and its first `count` bytes are held.
    const uint8_t* checkedPixel(int x, int y, unsigned int channels, unsigned int count) const {
        checkCoordinates(x, y);
        const std::size_t offset =
            (static_cast<std::size_t>(y) * static_cast<uint32_t>(size.width) +
             static_cast<std::size_t>(x)) *
            buffer.channelCount;
        const std::size_t held = buffer.data.size();
        if (buffer.channelCount != channels || channels < count || offset > held ||
            held - offset < count) {
            throwPixelOutOfBounds(__LINE__);
        }
        return buffer.data.ptr() + offset;
    }
    void writePixel(int x, int y, const void* pixel, unsigned int count) {
        std::memcpy(const_cast<uint8_t*>(checkedPixel(x, y, count, count)), pixel, count);
    }
    const uint8_t* checkedMonochromeByte(int x, int y) const {
        checkCoordinates(x, y);
        const std::size_t offset =
            static_cast<std::size_t>(y) * BitmapBuffer::monochromeRowBytes(size.width) +
            static_cast<std::size_t>(x) / 8;
        if (buffer.channelCount != 1 || offset >= buffer.data.size()) {
            throwPixelOutOfBounds(__LINE__);
        }
        return buffer.data.ptr() + offset;
    }
    static uint8_t monochromeMask(int x) { return static_cast<uint8_t>(0x80u >> (x & 7)); }
    const uint8_t* uncheckedPixel(int x, int y) const {
        return buffer.data.ptr() +
               (static_cast<std::size_t>(x) +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width)) *
                   buffer.channelCount;
    }

    BitmapBuffer buffer;
    Size size;
    Core::Vector<Core::SmartPtr<Color>> palette;
};

}  // namespace Drawing

#endif  // DRAWING_BITMAP_H
