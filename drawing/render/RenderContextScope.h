// RenderContextScope: saves a render context's whole graphics state when it is made and puts it
// back when it ends, so that a part of a page can change transform, clip, fill, stroke and font.
#ifndef DRAWING_RENDERCONTEXTSCOPE_H
#define DRAWING_RENDERCONTEXTSCOPE_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/render/GraphicsState.h"

namespace Drawing {

class RenderContext;

/// The context must live on the heap, made with `new` and held in a `SmartPtr`: the scope
/// holds a reference, and one taken on the address of a context on the stack deletes that
/// context when the scope ends ("free(): invalid pointer"). `ManualRenderContextScope` only
/// borrows the context and takes a stack one too.
/// Held on the stack. Restores which objects are current, not what was done to them: opacity
/// scaling and conversions of brushes set inside stay. The opacity scale, the filter and the
/// variable-data mode are not restored. Copies restore the same state again when they end.
class DRAWING_API RenderContextScope {
public:
    /// Saves a copy of the context's state; a null context throws `NullPointerException`.
    explicit RenderContextScope(Core::SmartPtr<RenderContext> renderContext);
    RenderContextScope(const RenderContextScope& other) = default;
    RenderContextScope& operator=(const RenderContextScope& other) = default;
    /// Puts the saved state back.
    ~RenderContextScope();

private:
    Core::SmartPtr<RenderContext> context;
    GraphicsState savedState;
};

}  // namespace Drawing

#endif  // DRAWING_RENDERCONTEXTSCOPE_H
