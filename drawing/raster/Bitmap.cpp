// Bitmap: construction over new or existing bytes, and the out-of-line parts of the accessors.
#include "drawing/raster/Bitmap.h"

#include "core/Exception.h"
#include "core/String.h"
#include "core/StringFormatStream.h"
#include "drawing/color/internal/ColorSpaceTypeName.h"
#include "drawing/raster/kernels/BitmapBytes.h"

#include <utility>

namespace Drawing {

using Core::SmartPtr;

namespace {

// The channel counts each type has a layout for; a bitmap of any other count could only fail
// later, in whatever reads it first.
void checkChannels(int channels, const ColorSpace& cs, int line) {
    const ColorSpaceType type = cs.getType();
    // One channel is the preset for both limits, and Monochrome keeps it by leaving the switch
    // without a change.
    int low = 1;
    int high = 1;
    switch (type) {
        case ColorSpaceTypeCMYK: low = 4, high = 5; break;
        case ColorSpaceTypeRGB: low = 3, high = 4; break;
        case ColorSpaceTypeGrayScale:
        case ColorSpaceTypeIndexed: low = 1, high = 2; break;
        case ColorSpaceTypeMonochrome: break;
        // Spaces without a layout of their own take any count of at least one channel.
        default: high = channels > 0 ? channels : 1; break;
    }
    // An RGB bitmap with 5 channels fails here because 5 > 4. In the default case a count of 0
    // sets high to 1 and fails against low, while any positive count passes.
    if (channels < low || channels > high) {
        const Core::String range =
            low == high
                ? (Core::StringFormatStream("{0} channel") << low).getString()
                : (Core::StringFormatStream("{0} or {1} channels") << low << high).getString();
        // The line number comes from the caller, so the error points to the constructor or
        // resize() call that asked for the check.
        Core::raise(Core::UnreacheableCodeException(
                        (Core::StringFormatStream(
                             "Bitmap: a {0} bitmap has {1}, not {2}; no layout has that count")
                         << internal::colorSpaceTypeName(type) << range << channels)
                            .getString()),
                    "Bitmap", line);
    }
}

}  // namespace

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, int channels, const SmartPtr<ColorSpace>& cs) {
    // Must come before the type is read below. resize() accepts an empty colour space and then
    // skips the channel check, so the requirement is enforced here.
    if (cs.isNull()) {
        CORE_THROW(Core::NullPointerException("Bitmap: a bitmap needs a colour space"), "Bitmap");
    }
    // resize() sets the size and the buffer but no palette, and resolvePaletteEntry() needs one.
    if (cs->getType() == ColorSpaceTypeIndexed) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "Bitmap: an Indexed bitmap needs its bytes, and its palette comes with "
                       "them; build it over existing bytes"),
                   "Bitmap");
    }
    resize(width, height, channels, cs);
}

Bitmap::Bitmap(
    int width, int height, int channels, const SmartPtr<ColorSpace>& cs, Core::ByteArray bytes) {
    if (cs.isNull()) {
        CORE_THROW(Core::NullPointerException("Bitmap: a bitmap needs a colour space"), "Bitmap");
    }
    const ColorSpaceType type = cs->getType();
    // Starting from the actual size makes the length test below pass for types that have no byte
    // count of their own.
    std::size_t required = bytes.size();
    bool exact = false;
    if (type == ColorSpaceTypeCMYK || type == ColorSpaceTypeRGB ||
        type == ColorSpaceTypeGrayScale || type == ColorSpaceTypeIndexed) {
        // GrayScale and Indexed take the same check as CMYK and RGB, so that no pixel read can
        // pass the end of the bytes.
        required = internal::channelByteCount(width, height, channels);
    } else if (type == ColorSpaceTypeMonochrome) {
        // Monochrome data must match its byte count exactly, whereas the four types above also
        // accept a longer array.
        required = internal::monochromeByteCount(width, height);
        exact = true;
    } else {
        // No layout of its own: the accessors still refuse pixels past the bytes.
        internal::checkLayout(width, height, channels, nullptr);
    }
    checkChannels(channels, *cs, __LINE__);
    if (bytes.size() < required || (exact && bytes.size() != required)) {
        CORE_THROW(Core::Exception((Core::StringFormatStream(Core::String::loadString(1001))
                                    << static_cast<unsigned long long>(bytes.size())
                                    << static_cast<unsigned long long>(required))
                                       .getString(),
                                   1001),
                   "Bitmap");
    }
    if (type == ColorSpaceTypeIndexed) {
        // The type value alone does not give access to the palette, so the object must really be
        // an IndexedColorSpace. The bitmap keeps the palette in its own member for later lookups.
        const IndexedColorSpace* indexed = dynamic_cast<const IndexedColorSpace*>(cs.get());
        if (indexed == nullptr) {
            CORE_THROW(Core::UnreacheableCodeException("An indexed type without a palette"),
                       "Bitmap");
        }
        palette = indexed->getPalette();
    }
    size = Size(width, height);
    // Moving the bytes comes last, since the checks above still need their size.
    buffer.initialize(std::move(bytes), channels, cs);
}

Bitmap::Bitmap(const Bitmap& other) = default;

Bitmap& Bitmap::operator=(const Bitmap& other) = default;

Bitmap::~Bitmap() = default;

void Bitmap::resize(int width, int height, int channels, const SmartPtr<ColorSpace>& cs) {
    // Both checks run before the first assignment, so a layout or channel count they reject leaves
    // the old size and buffer in place.
    internal::checkLayout(width, height, channels, cs.get());
    if (!cs.isNull()) {
        checkChannels(channels, *cs, __LINE__);
    }
    size = Size(width, height);
    buffer.initialize(width, height, channels, cs);
}

void Bitmap::setSingleChannel(int x, int y, unsigned int channel, unsigned char value) {
    // Each coordinate is tested separately because a wrong one can still give an index inside the
    // data: in a bitmap 10 wide, x = 10 in row 0 would address pixel (0, 1). Likewise, channel 3
    // of a three-channel pixel would be channel 0 of the next one.
    if (x < 0 || y < 0 || x >= size.width || y >= size.height || channel >= buffer.channelCount) {
        CORE_THROW(
            Core::IndexOutOfBoundsException(
                (Core::StringFormatStream("Channel {0} of pixel ({1}, {2}) is outside the bitmap")
                 << channel << x << y)
                    .getString()),
            "Bitmap");
    }
    // Computed in size_t: the checked byte index throws rather than wrap.
    const std::size_t index = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                               static_cast<std::size_t>(x)) *
                                  buffer.channelCount +
                              channel;
    // Pixels lie row by row with their channels side by side. For width 10 and 3 channels, channel
    // 1 of pixel (2, 1) is at (1 * 10 + 2) * 3 + 1 = 37.
    buffer.data[index] = value;
}

// Takes the line from its caller, so the exception reports where the pixel was refused and not
// this helper.
void Bitmap::throwPixelOutOfBounds(int line) {
    Core::raise(Core::IndexOutOfBoundsException("Pixel outside the bitmap or of another layout"),
                "Bitmap", line);
}

void Bitmap::resolvePaletteEntry(uint8_t index, PixelRGB& pixel) const {
    // The smart pointer must stay in scope until the components are read, because `color` below is
    // a plain pointer into the same object.
    const SmartPtr<Color> rgb = palette[index]->toRGB();
    const RGBColor* color = dynamic_cast<const RGBColor*>(rgb.get());
    // The cast gives null both for an empty result and for a colour of another class, so one test
    // covers the two. `pixel` is written only after it, and so is unchanged when this throws.
    if (color == nullptr) {
        CORE_THROW(Core::UnreacheableCodeException("A palette colour without an RGB form"),
                   "Bitmap");
    }
    pixel.r = color->getR();
    pixel.g = color->getG();
    pixel.b = color->getB();
}

}  // namespace Drawing
