#include "drawing/render/RenderContextScope.h"

#include "drawing/render/RenderContext.h"

namespace Drawing {

RenderContextScope::RenderContextScope(Core::SmartPtr<RenderContext> renderContext)
    : context(renderContext), savedState(context->state) {}

RenderContextScope::~RenderContextScope() {
    // Never null: the constructor throws without a context.
    context.get()->state = savedState;
}

}  // namespace Drawing
