// ScaleOpacityRenderContextScope: sets a render context's opacity scale for its lifetime, which
// pales the fills and strokes set meanwhile and shades images, 3D and media objects.
#ifndef DRAWING_SCALEOPACITYRENDERCONTEXTSCOPE_H
#define DRAWING_SCALEOPACITYRENDERCONTEXTSCOPE_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"

namespace Drawing {

class RenderContext;

/// The context must live on the heap, made with `new` and held in a `SmartPtr`: the scope
/// holds a reference, and one taken on the address of a context on the stack deletes that
/// context when the scope ends ("free(): invalid pointer"). `ManualRenderContextScope` only
/// borrows the context and takes a stack one too.
/// Held on the stack. The value replaces the scale in force, it is not multiplied into it, so
/// nested scopes do not compound. Copies write the same saved value back when they end.
class DRAWING_API ScaleOpacityRenderContextScope {
public:
    /// Saves the context's opacity scale and, when `apply`, sets it to `opacityScale`. A null
    /// context throws `NullPointerException`.
    ScaleOpacityRenderContextScope(Core::SmartPtr<RenderContext> renderContext,
                                   float opacityScale,
                                   bool apply);
    ScaleOpacityRenderContextScope(const ScaleOpacityRenderContextScope& other) = default;
    ScaleOpacityRenderContextScope& operator=(const ScaleOpacityRenderContextScope& other) =
        default;
    /// Puts the saved scale back, whether or not it was applied.
    ~ScaleOpacityRenderContextScope();

private:
    Core::SmartPtr<RenderContext> context;
    float savedOpacityScale;
};

}  // namespace Drawing

#endif  // DRAWING_SCALEOPACITYRENDERCONTEXTSCOPE_H
