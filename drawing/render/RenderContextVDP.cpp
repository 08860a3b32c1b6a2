// The variable-data side of RenderContext: the branch every drawing operation takes in modes 1
// (static content) and 2 (dynamic content), the procedures at the start and end of such a page,
// and the cache of static layers that lets a page reuse the layer of an earlier one.
#include "core/Exception.h"
#include "core/Log.h"
#include "core/StringFormatStream.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/render/RenderContext.h"

#include <utility>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "RenderContext";

using InstructionList = Core::Vector<SmartPtr<OutputContextInstruction>>;
using HeldInstruction = SmartPtr<OutputContextInstruction>;

void replay(const InstructionList& instructions, const SmartPtr<IOutputContext>& device) {
    for (const SmartPtr<OutputContextInstruction>& instruction : instructions) {
        instruction->execute(device);
    }
}

// The device may hand out no fragment; placing or caching that would only fail later, on a
// page that reuses it.
void requireFragment(const SmartPtr<IOutputContext>& fragment) {
    if (fragment.isNull()) {
        CORE_THROW(Core::NullPointerException(
                       "RenderContext: the device gave no document fragment for a layer"),
                   kSource);
    }
}

}  // namespace

// Page procedures
// ===============

void RenderContext::startVDPPage(const SizeF& size) {
    // The lists' instructions go back to the pool, without a reference count changed, to be
    // refilled by this page; the static ones last, so that this page's static calls find them
    // first and in order.
    if (useFragmentForDynamicContent()) {
        currentDynamicFragment = output->createDocumentFragment(size.width, size.height);
    } else if (!writeDynamicSegmentFirst()) {
        instructionPool.giveBack(dynamicInstructions);
    }
    instructionPool.giveBack(staticInstructions);
    staticDigest.reset();
}

void RenderContext::endVDPPage() {
    const bool useFragment = useFragmentForDynamicContent();
    if (useFragment) {
        requireFragment(currentDynamicFragment);
    }

    // The cache is keyed by the digest's 16 bytes.
    StaticLayerCache::Key key;
    const std::size_t contentBytes = staticDigest.size();
    // A page whose brushes, strokes, colours or fonts changed after it drew with them has no
    // identity: its bytes no longer say what the replay draws. It gets a layer of its own,
    // which no other page is given.
    const bool identified = staticDigest.digest(key.data());
    const StaticLayerCache::Layer* found = identified ? staticSegmentCache.find(key) : nullptr;
    SmartPtr<IOutputContext> staticFragment;
    if (found != nullptr) {
        staticFragment = found->fragment;
        staticSegmentCache.countReuse();
        consecutiveLayerBuilds = 0;
        Core::Log::info(found->reuseLine);
    } else {
        staticFragment = output->createDocumentFragment(pageSize.width, pageSize.height);
        requireFragment(staticFragment);
        replay(staticInstructions, staticFragment);
        // Stored only once complete, so a failed replay never leaves a half-built layer.
        if (identified) {
            StaticLayerCache::Layer layer;
            layer.fragment = staticFragment;
            layer.page = pageCount;
            layer.reuseLine =
                (Core::StringFormatStream(String::loadString(1004)) << pageCount).getString();
            layer.contentBytes = contentBytes;
            staticSegmentCache.insert(key, std::move(layer));
        } else {
            staticSegmentCache.countBuild();
        }
        warnIfRebuiltEveryPage();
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

bool RenderContext::drawsOnDevice() const {
    switch (vdpMode) {
        case 0: return true;
        case 1: return false;
        case 2: return !useFragmentForDynamicContent() && writeDynamicSegmentFirst();
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           "RenderContext: unknown variable-data mode " + std::to_string(vdpMode)),
                       kSource);
    }
}

template <class T>
void RenderContext::takeVDPBranch(T& instruction, SmartPtr<OutputContextInstruction>& holder) {
    // Moved, not copied: a reference count changed for every call costs more than the rest of
    // recording it.
    if (vdpMode == 1) {
        // The digest comes first: an instruction that cannot be digested is not recorded either.
        staticDigest.add(instruction);
        staticInstructions.push_back(std::move(holder));
    } else if (useFragmentForDynamicContent()) {
        // Replaying the instruction is the fragment's state push and drawing call.
        instruction.execute(currentDynamicFragment);
        instructionPool.giveBack(std::move(holder));
    } else {
        dynamicInstructions.push_back(std::move(holder));
    }
}

template void RenderContext::takeVDPBranch(LineInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(RectInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(EllipseInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(PathInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(TextInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(ImageInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(Object3DInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(MediaObjectInstruction&, HeldInstruction&);
template void RenderContext::takeVDPBranch(DocumentFragmentInstruction&, HeldInstruction&);

// The static-layer cache
// ======================

void RenderContext::warnIfRebuiltEveryPage() {
    if (++consecutiveLayerBuilds < kRebuildWarningPages || rebuildWarned) {
        return;
    }
    rebuildWarned = true;
    Core::Log::warning(
        (Core::StringFormatStream(
             "Variable-data mode built a new static layer on each of the last {0} pages: the "
             "static content changes from page to page, so keeping its layers only costs time "
             "and memory; draw that content as dynamic content")
         << kRebuildWarningPages)
            .getString());
}

}  // namespace Drawing
