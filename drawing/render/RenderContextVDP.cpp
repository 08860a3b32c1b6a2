// The variable-data side of RenderContext: the branch every drawing operation takes in modes 1
// (static content) and 2 (dynamic content), and the procedures at the start and end of such a
// page. Until segmentation is built, switching the mode on makes these throw.
#include "drawing/render/RenderContext.h"

#include "core/Exception.h"
#include "drawing/render/OutputContextInstruction.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "RenderContext";

[[noreturn]] void notYet() {
    CORE_THROW(Core::NotImplementedException("Variable-data segmentation is not available"),
               kSource);
}

}  // namespace

void RenderContext::startVDPPage(const SizeF&) {
    notYet();
}

void RenderContext::endVDPPage() {
    notYet();
}

void RenderContext::drawLineVDP(float, float, float, float) {
    notYet();
}

void RenderContext::drawRectangleVDP(float, float, float, float, float, float) {
    notYet();
}

void RenderContext::drawEllipseVDP(float, float, float, float) {
    notYet();
}

void RenderContext::drawPathVDP(const SmartPtr<Path>&) {
    notYet();
}

void RenderContext::drawTextVDP(const String&, int, float, float, float, bool) {
    notYet();
}

void RenderContext::drawImageVDP(const SmartPtr<Image>&, float, float, float, float, int) {
    notYet();
}

void RenderContext::draw3DObjectVDP(const SmartPtr<Object3D>&, float, float, float, float) {
    notYet();
}

void RenderContext::drawMediaObjectVDP(const SmartPtr<MediaObject>&, float, float, float, float) {
    notYet();
}

void RenderContext::drawDocumentFragmentVDP(const SmartPtr<IOutputContext>&) {
    notYet();
}

SmartPtr<IOutputContext> RenderContext::getCurrentStaticSegment() {
    notYet();
}

}  // namespace Drawing
