// NullOutputContext: a device for benchmarks that accepts every call and keeps nothing.
#ifndef BENCH_NULLOUTPUTCONTEXT_H
#define BENCH_NULLOUTPUTCONTEXT_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/render/IOutputContext.h"

namespace Bench {

/// Its fragments are devices of the same kind, so placing a cached static layer costs one call.
class NullOutputContext : public Drawing::IOutputContext {
public:
    int getOutputType() override { return 1; }
    void startDocument() override {}
    void endDocument() override {}
    void startPage(const Drawing::SizeF&) override {}
    void endPage() override {}
    void setStroke(Core::SmartPtr<Drawing::Stroke>) override {}
    void setFill(Core::SmartPtr<Drawing::Brush>) override {}
    void setClip(const Core::Vector<Core::SmartPtr<Drawing::Path>>&) override {}
    void setTransform(const Drawing::Matrix&) override {}
    void drawLine(float, float, float, float) override {}
    void drawRectangle(float, float, float, float, float, float) override {}
    void drawEllipse(float, float, float, float) override {}
    void drawPath(Core::SmartPtr<Drawing::Path>) override {}
    void setFont(Core::SmartPtr<Drawing::Font>) override {}
    void drawText(const Core::String&, int, float, float, float, bool) override {}
    void drawImage(Core::SmartPtr<Drawing::Image>, float, float, float, float, int) override {}
    void draw3DObject(Core::SmartPtr<Drawing::Object3D>, float, float, float, float) override {}
    void drawMediaObject(
        Core::SmartPtr<Drawing::MediaObject>, float, float, float, float) override {}
    Core::SmartPtr<Drawing::IOutputContext> createDocumentFragment(float, float) override {
        return new NullOutputContext();
    }
    void drawDocumentFragment(Core::SmartPtr<Drawing::IOutputContext>) override {}
    bool isFragmentOf(Core::SmartPtr<Drawing::IOutputContext>) override { return true; }
    Core::String getHashKey() override { return "null"; }
    void beginMarkedContent(const Core::String&) override {}
    void endMarkedContent() override {}
    void setProperty(const Drawing::DrawingProperty&) override {}
    void addMetadata(Core::SmartPtr<Drawing::Metadata>) override {}
};

}  // namespace Bench

#endif  // BENCH_NULLOUTPUTCONTEXT_H
