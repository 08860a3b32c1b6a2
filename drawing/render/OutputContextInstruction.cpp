// Replay and digest of the recorded drawing instructions.
#include "drawing/render/OutputContextInstruction.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/internal/ColorBytes.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/path/PathCommandType.h"
#include "drawing/render/internal/InstructionDigest.h"
#include "drawing/text/Font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Drawing {

using Core::MD5MessageDigest;
using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "OutputContextInstruction";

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
    void putString(const String& text) {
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

// Feeds a copy of the caller's digest, which replaces the original at `commit`.
class MD5Sink {
public:
    explicit MD5Sink(MD5MessageDigest& target) : target(target), work(target) {}
    void write(const uint8_t* bytes, std::size_t count) { work.update(bytes, count); }
    void commit() { target = work; }

private:
    MD5MessageDigest& target;
    MD5MessageDigest work;
};

// Feeds the page digest directly and cuts it back to where it was unless committed.
class StaticSink {
public:
    explicit StaticSink(StaticDigest& target) : target(target), mark(target.size()) {}
    StaticSink(const StaticSink&) = delete;
    StaticSink& operator=(const StaticSink&) = delete;
    ~StaticSink() {
        if (!committed) {
            target.truncate(mark);
        }
    }
    void write(const uint8_t* bytes, std::size_t count) { target.update(bytes, count); }
    void commit() { committed = true; }

private:
    StaticDigest& target;
    std::size_t mark;
    bool committed = false;
};

// Appends to a byte buffer: the state bytes a memo keeps.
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

// The page digest's writer, which takes the state's bytes from the memo when it holds them.
class MemoWriter : public DigestWriter<StaticSink> {
public:
    MemoWriter(StaticDigest& target, StateDigestMemo& memo)
        : DigestWriter<StaticSink>(target), memo(memo) {}
    StateDigestMemo& memo;
};

template <class T>
T& requireObject(const SmartPtr<T>& object, const char* what) {
    if (object.isNull()) {
        CORE_THROW(Core::NullPointerException(what), kSource);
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
ColorSpaceType colorSpaceTypeOf(const Color& color) {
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
                   kSource);
    }
    return *typed;
}

// Colour digest: the space type, then the channels of the device models.
template <class W>
void writeColor(W& out, const SmartPtr<Color>& color) {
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
        default: CORE_THROW(Core::UnreacheableCodeException("Unknown colour space type"), kSource);
    }
}

// Brush digest: type and opacity; only a solid brush adds its colour.
template <class W>
void writeBrush(W& out, const SmartPtr<Brush>& brush, const char* what) {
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
                kSource);
        }
        writeColor(out, solid->getColor());
    }
}

// Path digest: each command's type and the coordinates its type uses; nothing for no path.
template <class W>
void writePath(W& out, const SmartPtr<Path>& path) {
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
                CORE_THROW(Core::UnreacheableCodeException("Unknown path command type"), kSource);
        }
    }
}

// State digest, which every instruction starts with. Stroke width, dashes, caps and joins do not
// enter it; stored page keys depend on exactly these bytes, so nothing may be added.
template <class W>
void writeState(W& out, const GraphicsState& state) {
    const Matrix& m = state.transform;
    out.putFloat(m.getScaleX());
    out.putFloat(m.getScaleY());
    out.putFloat(m.getShearX());
    out.putFloat(m.getShearY());
    out.putFloat(m.getTranslateX());
    out.putFloat(m.getTranslateY());
    if (!state.stroke.isNull()) {
        out.putFloat(state.stroke->getOpacity());
        writeBrush(out, state.stroke->getBrush(), "The stroke has no brush");
    }
    if (!state.fill.isNull()) {
        writeBrush(out, state.fill, "The fill is null");
    }
    for (const SmartPtr<Path>& clipPath : state.clip) {
        writePath(out, clipPath);
    }
    if (!state.font.isNull()) {
        out.putString(state.font->getHashKey());
        out.putFloat(state.font->getFontSize());
    }
}

// The memo's bytes are those the generic writer packs for the same values.
void writeState(MemoWriter& out, const GraphicsState& state) {
    const std::vector<uint8_t>* known = out.memo.find(state);
    if (known == nullptr) {
        std::vector<uint8_t>& packed = out.memo.startPacking();
        {
            DigestWriter<VectorSink> packer(packed);
            writeState(packer, state);
            packer.commit();
        }
        out.memo.remember(state);
        known = &packed;
    }
    out.putBytes(known->data(), known->size());
}

// Class digests, each after the state digest. One writer per class serves both the digest of
// `updateDigest` and the render context's page digest.

// Lines and ellipses: the four floats.
template <class W, class I>
void writeFourFloats(W& out, const I& i) {
    writeState(out, i.state);
    out.putFloat(i.x1);
    out.putFloat(i.y1);
    out.putFloat(i.x2);
    out.putFloat(i.y2);
}

template <class W>
void writeContent(W& out, const LineInstruction& i) {
    writeFourFloats(out, i);
}

template <class W>
void writeContent(W& out, const RectInstruction& i) {
    writeState(out, i.state);
    out.putFloat(i.x);
    out.putFloat(i.y);
    out.putFloat(i.width);
    out.putFloat(i.height);
    out.putFloat(i.rx);
    out.putFloat(i.ry);
}

template <class W>
void writeContent(W& out, const EllipseInstruction& i) {
    writeFourFloats(out, i);
}

template <class W>
void writeContent(W& out, const PathInstruction& i) {
    writeState(out, i.state);
    writePath(out, i.path);
}

// `length` is not digested: calls that differ only in it share a static layer.
template <class W>
void writeContent(W& out, const TextInstruction& i) {
    writeState(out, i.state);
    out.putString(i.text);
    out.putFloat(i.x);
    out.putFloat(i.y);
    out.putFloat(i.extent);
    out.putBool(i.flag);
}

template <class W>
void writeContent(W& out, const ImageInstruction& i) {
    Image& source = requireObject(i.image, "The image is null");
    writeState(out, i.state);
    out.putString(source.getHashKey());
    out.putFloat(i.x);
    out.putFloat(i.y);
    out.putFloat(i.width);
    out.putFloat(i.height);
    out.putInt(i.frame);
}

// 3D and media objects: the object's hash key, then the four floats.
template <class W, class I>
void writePlacedObject(W& out, const I& i, const char* missing) {
    const auto& source = requireObject(i.object, missing);
    writeState(out, i.state);
    out.putString(source.getHashKey());
    out.putFloat(i.x);
    out.putFloat(i.y);
    out.putFloat(i.width);
    out.putFloat(i.height);
}

template <class W>
void writeContent(W& out, const Object3DInstruction& i) {
    writePlacedObject(out, i, "The 3D object is null");
}

template <class W>
void writeContent(W& out, const MediaObjectInstruction& i) {
    writePlacedObject(out, i, "The media object is null");
}

template <class W>
void writeContent(W& out, const DocumentFragmentInstruction& i) {
    IOutputContext& source = requireObject(i.fragment, "The fragment is null");
    writeState(out, i.state);
    out.putString(source.getHashKey());
}

template <class Sink, class Target, class T>
void digestWith(Target& target, const T& instruction) {
    DigestWriter<Sink> out(target);
    writeContent(out, instruction);
    out.commit();
}

}  // namespace

template <class T>
void internal::updateStaticDigest(StaticDigest& digest,
                                  StateDigestMemo& memo,
                                  const T& instruction) {
    MemoWriter out(digest, memo);
    writeContent(out, instruction);
    out.commit();
}

template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const LineInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const RectInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const EllipseInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const PathInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const TextInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const ImageInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const Object3DInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const MediaObjectInstruction&);
template void internal::updateStaticDigest(StaticDigest&, StateDigestMemo&, const DocumentFragmentInstruction&);

// OutputContextInstruction
// ========================

OutputContextInstruction::OutputContextInstruction(GraphicsState recordedState)
    : state(std::move(recordedState)) {}

OutputContextInstruction::~OutputContextInstruction() = default;

void OutputContextInstruction::pushState(const SmartPtr<IOutputContext>& device) const {
    IOutputContext& target = requireObject(device, "No device");
    target.setTransform(state.transform);
    target.setFont(state.font);
    target.setFill(state.fill);
    target.setStroke(state.stroke);
    target.setClip(state.clip);
}

// LineInstruction
// ===============

LineInstruction::LineInstruction(
    GraphicsState recordedState, float newX1, float newY1, float newX2, float newY2)
    : OutputContextInstruction(std::move(recordedState)),
      x1(newX1),
      y1(newY1),
      x2(newX2),
      y2(newY2) {}

void LineInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawLine(x1, y1, x2, y2);
}

void LineInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// RectInstruction
// ===============

RectInstruction::RectInstruction(GraphicsState recordedState,
                                 float newX,
                                 float newY,
                                 float newWidth,
                                 float newHeight,
                                 float newRx,
                                 float newRy)
    : OutputContextInstruction(std::move(recordedState)),
      x(newX),
      y(newY),
      width(newWidth),
      height(newHeight),
      rx(newRx),
      ry(newRy) {}

void RectInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawRectangle(x, y, width, height, rx, ry);
}

void RectInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// EllipseInstruction
// ==================

EllipseInstruction::EllipseInstruction(
    GraphicsState recordedState, float newX1, float newY1, float newX2, float newY2)
    : OutputContextInstruction(std::move(recordedState)),
      x1(newX1),
      y1(newY1),
      x2(newX2),
      y2(newY2) {}

void EllipseInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawEllipse(x1, y1, x2, y2);
}

void EllipseInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// PathInstruction
// ===============

PathInstruction::PathInstruction(GraphicsState recordedState, const SmartPtr<Path>& newPath)
    : OutputContextInstruction(std::move(recordedState)), path(newPath) {}

void PathInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawPath(path);
}

void PathInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// TextInstruction
// ===============

TextInstruction::TextInstruction(GraphicsState recordedState,
                                 const String& newText,
                                 int newLength,
                                 float newX,
                                 float newY,
                                 float newExtent,
                                 bool newFlag)
    : OutputContextInstruction(std::move(recordedState)),
      text(newText),
      length(newLength),
      x(newX),
      y(newY),
      extent(newExtent),
      flag(newFlag) {}

void TextInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawText(text, length, x, y, extent, flag);
}

void TextInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// ImageInstruction
// ================

ImageInstruction::ImageInstruction(GraphicsState recordedState,
                                   const SmartPtr<Image>& newImage,
                                   float newX,
                                   float newY,
                                   float newWidth,
                                   float newHeight,
                                   int newFrame)
    : OutputContextInstruction(std::move(recordedState)),
      image(newImage),
      x(newX),
      y(newY),
      width(newWidth),
      height(newHeight),
      frame(newFrame) {}

void ImageInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawImage(image, x, y, width, height, frame);
}

void ImageInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// Object3DInstruction
// ===================

Object3DInstruction::Object3DInstruction(GraphicsState recordedState,
                                         const SmartPtr<Object3D>& newObject,
                                         float newX,
                                         float newY,
                                         float newWidth,
                                         float newHeight)
    : OutputContextInstruction(std::move(recordedState)),
      object(newObject),
      x(newX),
      y(newY),
      width(newWidth),
      height(newHeight) {}

void Object3DInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->draw3DObject(object, x, y, width, height);
}

void Object3DInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// MediaObjectInstruction
// ======================

MediaObjectInstruction::MediaObjectInstruction(GraphicsState recordedState,
                                               const SmartPtr<MediaObject>& newObject,
                                               float newX,
                                               float newY,
                                               float newWidth,
                                               float newHeight)
    : OutputContextInstruction(std::move(recordedState)),
      object(newObject),
      x(newX),
      y(newY),
      width(newWidth),
      height(newHeight) {}

void MediaObjectInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawMediaObject(object, x, y, width, height);
}

void MediaObjectInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

// DocumentFragmentInstruction
// ===========================

DocumentFragmentInstruction::DocumentFragmentInstruction(
    GraphicsState recordedState, const SmartPtr<IOutputContext>& newFragment)
    : OutputContextInstruction(std::move(recordedState)), fragment(newFragment) {}

void DocumentFragmentInstruction::execute(SmartPtr<IOutputContext> device) {
    pushState(device);
    device->drawDocumentFragment(fragment);
}

void DocumentFragmentInstruction::updateDigest(MD5MessageDigest& digest) {
    digestWith<MD5Sink>(digest, *this);
}

}  // namespace Drawing
