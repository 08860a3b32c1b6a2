// The variable-data side of RenderContext: the branch every drawing operation takes in modes 1
// (static content) and 2 (dynamic content), the procedures at the start and end of such a page,
// and the cache of static layers that lets a page reuse the layer of an earlier one.
#include "core/ByteArray.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "core/StringFormatStream.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/render/RenderContext.h"

#include <cstdint>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "RenderContext";

// Where a drawing call goes while variable-data mode is on.
enum Branch : int32_t {
    BranchRecordStatic = 0,     // recorded and digested as static content
    BranchDynamicFragment = 1,  // drawn into the page's dynamic fragment
    BranchDynamicDevice = 2,    // drawn onto the device at once, beneath the static layer
    BranchRecordDynamic = 3,    // recorded, replayed onto the device after the static layer
};

Branch branchOf(int vdpMode, bool useFragment, bool dynamicFirst) {
    switch (vdpMode) {
        case 1: return BranchRecordStatic;
        case 2:
            if (useFragment) {
                return BranchDynamicFragment;
            }
            return dynamicFirst ? BranchDynamicDevice : BranchRecordDynamic;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

using InstructionList = Core::Vector<SmartPtr<OutputContextInstruction>>;

// The digest comes first: an instruction that cannot be digested is not recorded either.
void recordStatic(Core::MD5MessageDigest& digest,
                  InstructionList& instructions,
                  const SmartPtr<OutputContextInstruction>& instruction) {
    instruction->updateDigest(digest);
    instructions.push_back(instruction);
}

void replay(const InstructionList& instructions, const SmartPtr<IOutputContext>& device) {
    for (const SmartPtr<OutputContextInstruction>& instruction : instructions) {
        instruction->execute(device);
    }
}

// The device may hand out no fragment; placing or caching that would only fail later, on a
// page that reuses it.
void requireFragment(const SmartPtr<IOutputContext>& fragment) {
    if (fragment.isNull()) {
        CORE_THROW(Core::NullPointerException(), kSource);
    }
}

}  // namespace

// Page procedures
// ===============

void RenderContext::startVDPPage(const SizeF& size) {
    if (useFragmentForDynamicContent()) {
        currentDynamicFragment = output->createDocumentFragment(size.width, size.height);
    } else if (!writeDynamicSegmentFirst()) {
        dynamicInstructions.clear();
    }
    staticInstructions.clear();
    staticDigest.reset();
}

void RenderContext::endVDPPage() {
    const bool useFragment = useFragmentForDynamicContent();
    if (useFragment) {
        requireFragment(currentDynamicFragment);
    }

    const String key = Core::Encoder::encodeBase64(staticDigest.digest());
    SmartPtr<IOutputContext> staticFragment;
    const auto found = staticSegmentCache.find(key);
    if (found != staticSegmentCache.end()) {
        staticFragment = found->second.first;
        Core::Log::info((Core::StringFormatStream(String::loadString(1004)) << found->second.second)
                            .getString());
    } else {
        staticFragment = output->createDocumentFragment(pageSize.width, pageSize.height);
        requireFragment(staticFragment);
        replay(staticInstructions, staticFragment);
        // Stored only once complete, so a failed replay never leaves a half-built layer.
        staticSegmentCache[key] = StaticSegment(staticFragment, pageCount);
    }

    // Both layers are placed under the default state, and the next page starts from it.
    state = GraphicsState();
    updateOutput();

    if (writeDynamicSegmentFirst()) {
        if (useFragment) {
            output->drawDocumentFragment(currentDynamicFragment);
        }
        output->drawDocumentFragment(staticFragment);
        return;
    }
    output->drawDocumentFragment(staticFragment);
    if (useFragment) {
        output->drawDocumentFragment(currentDynamicFragment);
    } else {
        replay(dynamicInstructions, output);
    }
}

SmartPtr<IOutputContext> RenderContext::getCurrentStaticSegment() {
    SmartPtr<IOutputContext> segment = createDocumentFragment(pageSize.width, pageSize.height);
    replay(staticInstructions, segment);
    return segment;
}

// The branch of each drawing operation
// ====================================
// Recorded and fragment content keeps the arguments as given (rectangles keep their radii,
// images are neither framed nor shaded); dynamic content drawn onto the device takes the
// direct road without the shade rectangle.

void RenderContext::drawLineVDP(float x1, float y1, float x2, float y2) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new LineInstruction(state, x1, y1, x2, y2));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawLine(x1, y1, x2, y2);
            break;
        case BranchDynamicDevice: drawLineOnDevice(x1, y1, x2, y2); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(new LineInstruction(state, x1, y1, x2, y2));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawRectangleVDP(
    float x, float y, float width, float height, float rx, float ry) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new RectInstruction(state, x, y, width, height, rx, ry));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawRectangle(x, y, width, height, rx, ry);
            break;
        case BranchDynamicDevice: drawRectangleOnDevice(x, y, width, height, rx, ry); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(new RectInstruction(state, x, y, width, height, rx, ry));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawEllipseVDP(float x1, float y1, float x2, float y2) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new EllipseInstruction(state, x1, y1, x2, y2));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawEllipse(x1, y1, x2, y2);
            break;
        case BranchDynamicDevice: drawEllipseOnDevice(x1, y1, x2, y2); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(new EllipseInstruction(state, x1, y1, x2, y2));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawPathVDP(const SmartPtr<Path>& path) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions, new PathInstruction(state, path));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawPath(path);
            break;
        case BranchDynamicDevice: drawPathOnDevice(path); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(new PathInstruction(state, path));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawTextVDP(
    const String& text, int length, float x, float y, float extent, bool flag) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new TextInstruction(state, text, length, x, y, extent, flag));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawText(text, length, x, y, extent, flag);
            break;
        case BranchDynamicDevice: drawTextOnDevice(text, length, x, y, extent, flag); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(
                new TextInstruction(state, text, length, x, y, extent, flag));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawImageVDP(
    const SmartPtr<Image>& image, float x, float y, float width, float height, int frame) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new ImageInstruction(state, image, x, y, width, height, frame));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawImage(image, x, y, width, height, frame);
            break;
        case BranchDynamicDevice:
            drawImageOnDevice(image, x, y, width, height, frame, false);
            break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(
                new ImageInstruction(state, image, x, y, width, height, frame));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::draw3DObjectVDP(
    const SmartPtr<Object3D>& object, float x, float y, float width, float height) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new Object3DInstruction(state, object, x, y, width, height));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->draw3DObject(object, x, y, width, height);
            break;
        case BranchDynamicDevice: draw3DObjectOnDevice(object, x, y, width, height, false); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(
                new Object3DInstruction(state, object, x, y, width, height));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawMediaObjectVDP(
    const SmartPtr<MediaObject>& object, float x, float y, float width, float height) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new MediaObjectInstruction(state, object, x, y, width, height));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawMediaObject(object, x, y, width, height);
            break;
        case BranchDynamicDevice:
            drawMediaObjectOnDevice(object, x, y, width, height, false);
            break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(
                new MediaObjectInstruction(state, object, x, y, width, height));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void RenderContext::drawDocumentFragmentVDP(const SmartPtr<IOutputContext>& fragment) {
    switch (branchOf(vdpMode, useFragmentForDynamicContent(), writeDynamicSegmentFirst())) {
        case BranchRecordStatic:
            recordStatic(staticDigest, staticInstructions,
                         new DocumentFragmentInstruction(state, fragment));
            break;
        case BranchDynamicFragment:
            updateOutput(currentDynamicFragment);
            currentDynamicFragment->drawDocumentFragment(fragment);
            break;
        case BranchDynamicDevice: drawDocumentFragmentOnDevice(fragment); break;
        case BranchRecordDynamic:
            dynamicInstructions.push_back(new DocumentFragmentInstruction(state, fragment));
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

}  // namespace Drawing
