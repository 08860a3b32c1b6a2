/*
 * Saves and restores a graphics state by whole-value assignment to and from a render context's own
 * state member; the null check comes first, so a refused call leaves both the scope and the
 * context unchanged.
 */
#include "drawing/render/ManualRenderContextScope.h"

#include "core/Exception.h"
#include "drawing/render/RenderContext.h"

namespace Drawing {

namespace {

const char* const kSource = "ManualRenderContextScope";

}  // namespace

void ManualRenderContextScope::save(RenderContext* context) {
    if (context == nullptr) {
        CORE_THROW(Core::NullPointerException("No render context to save"), kSource);
    }
    state = context->state;
}

void ManualRenderContextScope::restore(RenderContext* context) const {
    if (context == nullptr) {
        CORE_THROW(Core::NullPointerException("No render context to restore"), kSource);
    }
    context->state = state;
}

}  // namespace Drawing
