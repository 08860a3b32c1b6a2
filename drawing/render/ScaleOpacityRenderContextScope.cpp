/*
 * Swaps in an opacity scale and writes the old one back on destruction, so nested scopes must end
 * in reverse order.
 */
#include "drawing/render/ScaleOpacityRenderContextScope.h"

#include "drawing/render/RenderContext.h"

namespace Drawing {

// `context` must stay declared before `savedOpacityScale`, whose initializer reads through it.
ScaleOpacityRenderContextScope::ScaleOpacityRenderContextScope(
    Core::SmartPtr<RenderContext> renderContext, float opacityScale, bool apply)
    : context(renderContext), savedOpacityScale(context->opacityScale) {
    if (apply) {
        context->opacityScale = opacityScale;
    }
}

ScaleOpacityRenderContextScope::~ScaleOpacityRenderContextScope() {
    // Never null: the constructor throws without a context.
    context.get()->opacityScale = savedOpacityScale;
}

}  // namespace Drawing
