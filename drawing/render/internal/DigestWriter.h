// The bytes a recorded instruction adds to its MD5 digest, packed by one writer for every
// destination: an instruction's own digest and the graphics-state records of a page's identity.
#ifndef DRAWING_RENDER_INTERNAL_DIGESTWRITER_H
#define DRAWING_RENDER_INTERNAL_DIGESTWRITER_H

#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/internal/ColorBytes.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/path/PathCommandType.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/text/Font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace Drawing {
namespace internal {

/// The source location of every failure of a digest.
constexpr const char* kDigestSource = "OutputContextInstruction";

// The digest bytes are an interchange contract between pages, so they are packed little-endian
// by hand whatever the host's order. Bytes are gathered on the stack and handed to the sink in
// runs; a sink keeps what it was given only once `commit` is called, so an instruction that
// throws half-way leaves the page digest as it was. Only the order of the bytes matters to MD5,
// so how they are split into updates does not change the result.
template <class Sink>
class DigestWriter {
public:
    template <class Target>
    explicit DigestWriter(Target& target) : sink(target), used(0) {}
    DigestWriter(const DigestWriter&) = delete;
    DigestWriter& operator=(const DigestWriter&) = delete;

    void putByte(uint8_t value) {
        if (used == kCapacity) {
            flush();
        }
        buffer[used++] = value;
    }
    void putBool(bool value) { putByte(value ? 1 : 0); }
    void putInt(int32_t value) { putUInt32(static_cast<uint32_t>(value)); }
    void putFloat(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        putUInt32(bits);
    }
    // UTF-16 code units, low byte first; an empty text adds nothing.
    void putString(const Core::String& text) {
        const std::u16string& units = text.units16();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The units are in digest order already.
        putBytes(reinterpret_cast<const uint8_t*>(units.data()), units.size() * 2);
#else
        for (char16_t unit : units) {
            if (kCapacity - used < 2) {
                flush();
            }
            buffer[used] = static_cast<uint8_t>(unit & 0xFFu);
            buffer[used + 1] = static_cast<uint8_t>((unit >> 8) & 0xFFu);
            used += 2;
        }
#endif
    }
    void putBytes(const uint8_t* bytes, std::size_t count) {
        // A long run goes to the sink as it is, after what is gathered before it.
        if (count >= kDirectRun) {
            flush();
            sink.write(bytes, count);
            return;
        }
        while (count != 0) {
            if (used == kCapacity) {
                flush();
            }
            const std::size_t run = std::min(count, kCapacity - used);
            std::memcpy(buffer + used, bytes, run);
            used += run;
            bytes += run;
            count -= run;
        }
    }

    void commit() {
        flush();
        sink.commit();
    }

private:
    static constexpr std::size_t kCapacity = 256;
    static constexpr std::size_t kDirectRun = 64;

    void putUInt32(uint32_t value) {
        if (kCapacity - used < 4) {
            flush();
        }
        buffer[used] = static_cast<uint8_t>(value & 0xFFu);
        buffer[used + 1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
        buffer[used + 2] = static_cast<uint8_t>((value >> 16) & 0xFFu);
        buffer[used + 3] = static_cast<uint8_t>((value >> 24) & 0xFFu);
        used += 4;
    }
    void flush() {
        if (used != 0) {
            sink.write(buffer, used);
            used = 0;
        }
    }

    Sink sink;
    std::size_t used;
    uint8_t buffer[kCapacity];
};

// Appends to a byte buffer: a state record of a page.
class VectorSink {
public:
    explicit VectorSink(std::vector<uint8_t>& target) : target(target) {}
    void write(const uint8_t* bytes, std::size_t count) {
        target.insert(target.end(), bytes, bytes + count);
    }
    void commit() {}

private:
    std::vector<uint8_t>& target;
};

template <class T>
T& requireObject(const Core::SmartPtr<T>& object, const char* what) {
    if (object.isNull()) {
        CORE_THROW(Core::NullPointerException(what), kDigestSource);
    }
    return *object.get();
}

// True when `object` is exactly of class T. The type_info objects are compared by address: a
// class of this library has one, and a false answer only sends the caller down the general path.
template <class T, class U>
bool isExactly(const U& object) {
    return &typeid(object) == &typeid(T);
}

// The colour's space type, read without taking a reference to a process-wide shared space:
// with many threads digesting pages, that reference count is one cache line all cores write.
// Only the library's own classes are known to answer with a shared space; any other class is
// asked.
inline ColorSpaceType colorSpaceTypeOf(const Color& color) {
    if (isExactly<RGBColor>(color)) {
        return static_cast<const RGBColor&>(color).getColorSpaceType();
    }
    if (isExactly<CMYKColor>(color)) {
        return ColorSpaceTypeCMYK;
    }
    if (isExactly<GrayScaleColor>(color)) {
        return ColorSpaceTypeGrayScale;
    }
    return requireObject(color.getColorSpace(), "The colour has no colour space").getType();
}

// A colour whose space claims a model its class does not have is refused rather than misread.
template <class T>
const T& requireColorClass(const Color& color) {
    if (isExactly<T>(color)) {
        return static_cast<const T&>(color);
    }
    const T* typed = dynamic_cast<const T*>(&color);
    if (typed == nullptr) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "The colour is not of the class its colour space implies"),
                   kDigestSource);
    }
    return *typed;
}

// Colour digest: the space type, then the channels of the device models.
template <class W>
void writeColor(W& out, const Core::SmartPtr<Color>& color) {
    const Color& value = requireObject(color, "The solid colour brush has no colour");
    const ColorSpaceType type = colorSpaceTypeOf(value);
    out.putByte(static_cast<uint8_t>(type));
    switch (type) {
        case ColorSpaceTypeCMYK: {
            // Whole percents of ink, truncated toward zero.
            const CMYKColor& cmyk = requireColorClass<CMYKColor>(value);
            out.putByte(internal::byteOf(cmyk.getC() * 100));
            out.putByte(internal::byteOf(cmyk.getM() * 100));
            out.putByte(internal::byteOf(cmyk.getY() * 100));
            out.putByte(internal::byteOf(cmyk.getK() * 100));
            break;
        }
        case ColorSpaceTypeRGB: {
            const RGBColor& rgb = requireColorClass<RGBColor>(value);
            out.putByte(rgb.getR());
            out.putByte(rgb.getG());
            out.putByte(rgb.getB());
            break;
        }
        case ColorSpaceTypeGrayScale:
            out.putByte(requireColorClass<GrayScaleColor>(value).getG());
            break;
        case ColorSpaceTypeNone:
        case ColorSpaceTypeIndexed:
        case ColorSpaceTypeMonochrome:
        case ColorSpaceTypeICC:
        case ColorSpaceTypeSpot: break;
        default:
            CORE_THROW(Core::UnreacheableCodeException("Unknown colour space type"), kDigestSource);
    }
}

// Brush digest: type and opacity; only a solid brush adds its colour.
template <class W>
void writeBrush(W& out, const Core::SmartPtr<Brush>& brush, const char* what) {
    const Brush& value = requireObject(brush, what);
    const BrushType type = value.getBrushType();
    out.putByte(static_cast<uint8_t>(type));
    out.putFloat(value.getOpacity());
    if (type == BrushTypeSolidColor) {
        const SolidColorBrush* solid = isExactly<SolidColorBrush>(value)
                                           ? static_cast<const SolidColorBrush*>(&value)
                                           : dynamic_cast<const SolidColorBrush*>(&value);
        if (solid == nullptr) {
            CORE_THROW(
                Core::UnreacheableCodeException("The brush is not of the class its type implies"),
                kDigestSource);
        }
        writeColor(out, solid->getColor());
    }
}

// Path digest: each command's type and the coordinates its type uses; nothing for no path.
template <class W>
void writePath(W& out, const Core::SmartPtr<Path>& path) {
    if (path.isNull()) {
        return;
    }
    const Path& commands = *path;
    const unsigned int count = commands.getCommandCount();
    for (unsigned int i = 0; i < count; ++i) {
        const PathCommand& command = commands.getCommandAt(i);
        out.putInt(command.type);
        switch (command.type) {
            case PathCommandMoveTo:
            case PathCommandLineTo:
                out.putFloat(command.x);
                out.putFloat(command.y);
                break;
            case PathCommandCurveTo:
                out.putFloat(command.x);
                out.putFloat(command.y);
                out.putFloat(command.x1);
                out.putFloat(command.y1);
                out.putFloat(command.x2);
                out.putFloat(command.y2);
                break;
            case PathCommandClosePath:
            case PathCommandUndefined: break;
            default:
                CORE_THROW(Core::UnreacheableCodeException("Unknown path command type"),
                           kDigestSource);
        }
    }
}

// The six elements in the order scaleX, scaleY, shearX, shearY, translateX, translateY.
template <class W>
void writeMatrix(W& out, const Matrix& m) {
    out.putFloat(m.getScaleX());
    out.putFloat(m.getScaleY());
    out.putFloat(m.getShearX());
    out.putFloat(m.getShearY());
    out.putFloat(m.getTranslateX());
    out.putFloat(m.getTranslateY());
}

// State digest, which every instruction starts with. Stroke width, dashes, caps and joins do not
// enter it: an instruction's digest is exactly these bytes. A page's identity adds what they
// leave out (StaticContentDigest).
template <class W>
void writeState(W& out, const GraphicsState& state) {
    writeMatrix(out, state.transform);
    if (!state.stroke.isNull()) {
        out.putFloat(state.stroke->getOpacity());
        writeBrush(out, state.stroke->getBrush(), "The stroke has no brush");
    }
    if (!state.fill.isNull()) {
        writeBrush(out, state.fill, "The fill is null");
    }
    for (const Core::SmartPtr<Path>& clipPath : state.clip) {
        writePath(out, clipPath);
    }
    if (!state.font.isNull()) {
        out.putString(state.font->getHashKey());
        out.putFloat(state.font->getFontSize());
    }
}

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RENDER_INTERNAL_DIGESTWRITER_H
