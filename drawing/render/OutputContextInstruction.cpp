// Replay and digest of the recorded drawing instructions.
#include "drawing/render/OutputContextInstruction.h"

#include "core/Exception.h"
#include "drawing/render/internal/DigestWriter.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Drawing {

using Core::MD5MessageDigest;
using Core::SmartPtr;
using Core::String;

namespace {

using internal::DigestWriter;
using internal::requireObject;
using internal::writePath;
using internal::writeState;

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

// Class digests, each after the state digest.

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
