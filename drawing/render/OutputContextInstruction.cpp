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
#include "drawing/text/Font.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Drawing {

using Core::MD5MessageDigest;
using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "OutputContextInstruction";

// The digest bytes are an interchange contract between pages, so they are packed little-endian
// by hand whatever the host's order. Bytes are gathered on the stack and fed to a copy of the
// digest, which replaces the caller's only once everything is written: an instruction that
// throws half-way leaves the page digest as it was. Only the order of the bytes matters to MD5,
// so how they are split into updates does not change the result.
class DigestWriter {
public:
    explicit DigestWriter(MD5MessageDigest& target) : target(target), work(target), used(0) {}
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
        for (char16_t unit : text.units16()) {
            if (kCapacity - used < 2) {
                flush();
            }
            buffer[used] = static_cast<uint8_t>(unit & 0xFFu);
            buffer[used + 1] = static_cast<uint8_t>((unit >> 8) & 0xFFu);
            used += 2;
        }
    }

    void commit() {
        flush();
        target = work;
    }

private:
    static constexpr std::size_t kCapacity = 256;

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
            work.update(buffer, used);
            used = 0;
        }
    }

    MD5MessageDigest& target;
    MD5MessageDigest work;
    std::size_t used;
    uint8_t buffer[kCapacity];
};

template <class T>
T& requireObject(const SmartPtr<T>& object, const char* what) {
    if (object.isNull()) {
        CORE_THROW(Core::NullPointerException(what), kSource);
    }
    return *object.get();
}

// A colour whose space claims a model its class does not have is refused rather than misread.
template <class T>
const T& requireColorClass(const SmartPtr<Color>& color) {
    const T* typed = dynamic_cast<const T*>(color.get());
    if (typed == nullptr) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "The colour is not of the class its colour space implies"),
                   kSource);
    }
    return *typed;
}

// Colour digest: the space type, then the channels of the device models.
void writeColor(DigestWriter& out, const SmartPtr<Color>& color) {
    const Color& value = requireObject(color, "The solid colour brush has no colour");
    const SmartPtr<ColorSpace> space = value.getColorSpace();
    const ColorSpaceType type = requireObject(space, "The colour has no colour space").getType();
    out.putByte(static_cast<uint8_t>(type));
    switch (type) {
        case ColorSpaceTypeCMYK: {
            // Whole percents of ink, truncated toward zero.
            const CMYKColor& cmyk = requireColorClass<CMYKColor>(color);
            out.putByte(internal::byteOf(cmyk.getC() * 100));
            out.putByte(internal::byteOf(cmyk.getM() * 100));
            out.putByte(internal::byteOf(cmyk.getY() * 100));
            out.putByte(internal::byteOf(cmyk.getK() * 100));
            break;
        }
        case ColorSpaceTypeRGB: {
            const RGBColor& rgb = requireColorClass<RGBColor>(color);
            out.putByte(rgb.getR());
            out.putByte(rgb.getG());
            out.putByte(rgb.getB());
            break;
        }
        case ColorSpaceTypeGrayScale:
            out.putByte(requireColorClass<GrayScaleColor>(color).getG());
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
void writeBrush(DigestWriter& out, const SmartPtr<Brush>& brush, const char* what) {
    const Brush& value = requireObject(brush, what);
    const BrushType type = value.getBrushType();
    out.putByte(static_cast<uint8_t>(type));
    out.putFloat(value.getOpacity());
    if (type == BrushTypeSolidColor) {
        const SolidColorBrush* solid = dynamic_cast<const SolidColorBrush*>(&value);
        if (solid == nullptr) {
            CORE_THROW(
                Core::UnreacheableCodeException("The brush is not of the class its type implies"),
                kSource);
        }
        writeColor(out, solid->getColor());
    }
}

// Path digest: each command's type and the coordinates its type uses; nothing for no path.
void writePath(DigestWriter& out, const SmartPtr<Path>& path) {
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
void writeState(DigestWriter& out, const GraphicsState& state) {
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

}  // namespace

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
    DigestWriter out(digest);
    writeState(out, state);
    out.putFloat(x1);
    out.putFloat(y1);
    out.putFloat(x2);
    out.putFloat(y2);
    out.commit();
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
    DigestWriter out(digest);
    writeState(out, state);
    out.putFloat(x);
    out.putFloat(y);
    out.putFloat(width);
    out.putFloat(height);
    out.putFloat(rx);
    out.putFloat(ry);
    out.commit();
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
    DigestWriter out(digest);
    writeState(out, state);
    out.putFloat(x1);
    out.putFloat(y1);
    out.putFloat(x2);
    out.putFloat(y2);
    out.commit();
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
    DigestWriter out(digest);
    writeState(out, state);
    writePath(out, path);
    out.commit();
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
    // `length` is not digested: calls that differ only in it share a static layer.
    DigestWriter out(digest);
    writeState(out, state);
    out.putString(text);
    out.putFloat(x);
    out.putFloat(y);
    out.putFloat(extent);
    out.putBool(flag);
    out.commit();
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
    Image& source = requireObject(image, "The image is null");
    DigestWriter out(digest);
    writeState(out, state);
    out.putString(source.getHashKey());
    out.putFloat(x);
    out.putFloat(y);
    out.putFloat(width);
    out.putFloat(height);
    out.putInt(frame);
    out.commit();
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
    const Object3D& source = requireObject(object, "The 3D object is null");
    DigestWriter out(digest);
    writeState(out, state);
    out.putString(source.getHashKey());
    out.putFloat(x);
    out.putFloat(y);
    out.putFloat(width);
    out.putFloat(height);
    out.commit();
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
    const MediaObject& source = requireObject(object, "The media object is null");
    DigestWriter out(digest);
    writeState(out, state);
    out.putString(source.getHashKey());
    out.putFloat(x);
    out.putFloat(y);
    out.putFloat(width);
    out.putFloat(height);
    out.commit();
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
    IOutputContext& source = requireObject(fragment, "The fragment is null");
    DigestWriter out(digest);
    writeState(out, state);
    out.putString(source.getHashKey());
    out.commit();
}

}  // namespace Drawing
