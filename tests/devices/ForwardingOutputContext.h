// ForwardingOutputContext: passes every call on to another device, each drawing call through
// one hook, so that a test can change how the calls reach the device (each on a form of its
// own, with a break between them) and compare the pages with those drawn directly.
#ifndef DRAWING_TESTS_FORWARDINGOUTPUTCONTEXT_H
#define DRAWING_TESTS_FORWARDINGOUTPUTCONTEXT_H

#include "core/SmartPtr.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/render/IOutputContext.h"

#include <functional>

namespace DeviceTests {

using Core::SmartPtr;

class ForwardingOutputContext : public Drawing::IOutputContext {
public:
    using Call = std::function<void(IOutputContext& target)>;

    explicit ForwardingOutputContext(const SmartPtr<IOutputContext>& newDevice)
        : device(newDevice) {}

    int getOutputType() override { return device->getOutputType(); }
    void startDocument() override { device->startDocument(); }
    void endDocument() override { device->endDocument(); }
    void startPage(const Drawing::SizeF& size) override {
        pageSize = size;
        device->startPage(size);
    }
    void endPage() override { device->endPage(); }
    void setStroke(SmartPtr<Drawing::Stroke> stroke) override { device->setStroke(stroke); }
    void setFill(SmartPtr<Drawing::Brush> fill) override { device->setFill(fill); }
    void setClip(const Core::Vector<SmartPtr<Drawing::Path>>& clip) override {
        device->setClip(clip);
    }
    void setTransform(const Drawing::Matrix& transform) override {
        device->setTransform(transform);
    }
    void setFont(SmartPtr<Drawing::Font> font) override { device->setFont(font); }
    void drawLine(float x1, float y1, float x2, float y2) override {
        draw([&](IOutputContext& t) { t.drawLine(x1, y1, x2, y2); });
    }
    void drawRectangle(float x, float y, float width, float height, float rx, float ry) override {
        draw([&](IOutputContext& t) { t.drawRectangle(x, y, width, height, rx, ry); });
    }
    void drawEllipse(float x1, float y1, float x2, float y2) override {
        draw([&](IOutputContext& t) { t.drawEllipse(x1, y1, x2, y2); });
    }
    void drawPath(SmartPtr<Drawing::Path> path) override {
        draw([&](IOutputContext& t) { t.drawPath(path); });
    }
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override {
        draw([&](IOutputContext& t) { t.drawText(text, length, x, y, extent, flag); });
    }
    void drawImage(SmartPtr<Drawing::Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override {
        draw([&](IOutputContext& t) { t.drawImage(image, x, y, width, height, frame); });
    }
    void draw3DObject(
        SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) override {
        draw([&](IOutputContext& t) { t.draw3DObject(object, x, y, width, height); });
    }
    void drawMediaObject(SmartPtr<Drawing::MediaObject> object,
                         float x,
                         float y,
                         float width,
                         float height) override {
        draw([&](IOutputContext& t) { t.drawMediaObject(object, x, y, width, height); });
    }
    SmartPtr<IOutputContext> createDocumentFragment(float width, float height) override {
        return device->createDocumentFragment(width, height);
    }
    void drawDocumentFragment(SmartPtr<IOutputContext> fragment) override {
        draw([&](IOutputContext& t) { t.drawDocumentFragment(fragment); });
    }
    bool isFragmentOf(SmartPtr<IOutputContext> other) override {
        return device->isFragmentOf(other);
    }
    Core::String getHashKey() override { return device->getHashKey(); }
    void beginMarkedContent(const Core::String& tag) override { device->beginMarkedContent(tag); }
    void endMarkedContent() override { device->endMarkedContent(); }
    void setProperty(const Drawing::DrawingProperty& property) override {
        device->setProperty(property);
    }
    void addMetadata(SmartPtr<Drawing::Metadata> metadata) override {
        device->addMetadata(metadata);
    }

protected:
    /// Makes the drawing call `call` on the device; a test changes what happens around it.
    virtual void draw(const Call& call) { call(*device); }

    SmartPtr<IOutputContext> device;
    Drawing::SizeF pageSize;
};

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_FORWARDINGOUTPUTCONTEXT_H
