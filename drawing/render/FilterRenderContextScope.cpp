#include "drawing/render/FilterRenderContextScope.h"

#include "drawing/render/RenderContext.h"

namespace Drawing {

FilterRenderContextScope::FilterRenderContextScope(Core::SmartPtr<RenderContext> renderContext,
                                                   const ImageFilter& filter,
                                                   bool apply)
    : context(renderContext), applied(false) {
    if (apply) {
        savedFilter = context->filter;
        context->filter = filter;
        applied = true;
    }
}

FilterRenderContextScope::~FilterRenderContextScope() {
    if (applied) {
        context.get()->filter = savedFilter;
    }
}

}  // namespace Drawing
