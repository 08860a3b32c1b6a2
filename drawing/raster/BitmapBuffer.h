// BitmapBuffer: the byte storage inside a Bitmap: channel count, pixel bytes, colour space and
// the colour space's cached type.
#ifndef DRAWING_BITMAPBUFFER_H
#define DRAWING_BITMAPBUFFER_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"

#include <cmath>
#include <cstdint>

namespace Drawing {

class Bitmap;

/// Pixel bytes in one of the bitmap layouts; held by value inside a `Bitmap`. Pixel `index` is
/// y x width + x and starts at byte `index` x channel count.
class DRAWING_API BitmapBuffer {
public:
    /// Channel count 0, no bytes, no colour space.
    BitmapBuffer();

    /// Stores the colour space, the channel count and the space's type, then sizes the bytes
    /// (zeroed): `channels` x `width` x `height` for CMYK, RGB and GrayScale, ceil(`width` / 8) x
    /// `height` for Monochrome. Other types throw `UnreacheableCodeException` ("BitmapBuffer")
    /// once the three are stored; a null space throws `NullPointerException`. A negative or
    /// unaddressable size throws `Exception` before anything changes.
    void initialize(int width, int height, int channels, const Core::SmartPtr<ColorSpace>& cs);
    /// Takes `bytes` as they are, unchecked, with the channel count and colour space. A null
    /// space throws `NullPointerException` after the bytes and channel count are taken.
    void initialize(Core::ByteArray bytes, int channels, const Core::SmartPtr<ColorSpace>& cs);

    unsigned int getChannelCount() const { return channelCount; }
    Core::SmartPtr<ColorSpace> getColorSpace() const { return colorSpace; }
    /// The type cached by `initialize`; `ColorSpaceTypeNone` before.
    ColorSpaceType getColorSpaceType() const { return colorSpaceType; }
    /// A copy of the bytes.
    Core::ByteArray getData() const { return data; }
    /// The number of bytes held.
    std::size_t getByteCount() const { return data.size(); }

    /// The first byte of pixel `index`; not checked.
    const unsigned char* getPtr(unsigned int index) const {
        return data.ptr() + static_cast<std::size_t>(index) * channelCount;
    }
    /// Writes `count` bytes at byte `index` x channel count; throws `IndexOutOfBoundsException`
    /// when they do not fit.
    void setPtr(unsigned int index, const unsigned char* source, unsigned int count);
    /// Byte `index` x channel count + `channel`; throws `IndexOutOfBoundsException` outside.
    unsigned char getValue(unsigned int index, unsigned int channel) const {
        return data[static_cast<std::size_t>(index) * channelCount + channel];
    }
    /// Writes that byte; throws `IndexOutOfBoundsException` outside.
    void setValue(unsigned int index, unsigned int channel, unsigned char value) {
        data[static_cast<std::size_t>(index) * channelCount + channel] = value;
    }

    /// Bytes per row of a monochrome bitmap: ceil(`width` x 0.125), the product in float.
    static std::size_t monochromeRowBytes(int width) {
        return static_cast<std::size_t>(std::ceil(static_cast<float>(width) * 0.125f));
    }

private:
    friend class Bitmap;

    uint32_t channelCount;
    Core::ByteArray data;
    Core::SmartPtr<ColorSpace> colorSpace;
    ColorSpaceType colorSpaceType;
};

}  // namespace Drawing

#endif  // DRAWING_BITMAPBUFFER_H
