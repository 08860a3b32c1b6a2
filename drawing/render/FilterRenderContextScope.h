// FilterRenderContextScope: replaces a render context's image filter for its lifetime, changing
// how the fills, strokes and images drawn meanwhile are converted.
#ifndef DRAWING_FILTERRENDERCONTEXTSCOPE_H
#define DRAWING_FILTERRENDERCONTEXTSCOPE_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/render/ImageFilter.h"

namespace Drawing {

class RenderContext;

/// The context must live on the heap, made with `new` and held in a `SmartPtr`: the scope
/// holds a reference, and one taken on the address of a context on the stack deletes that
/// context when the scope ends ("free(): invalid pointer"). `ManualRenderContextScope` only
/// borrows the context and takes a stack one too.
/// Held on the stack. Fills and strokes set while it lives keep the conversion they received.
/// Copies restore the same saved filter again when they end.
class DRAWING_API FilterRenderContextScope {
public:
    /// When `apply`, saves the context's filter and sets `filter`; a null context then throws
    /// `NullPointerException`. Without `apply` nothing happens, now or at the end.
    FilterRenderContextScope(Core::SmartPtr<RenderContext> renderContext,
                             const ImageFilter& filter,
                             bool apply);
    FilterRenderContextScope(const FilterRenderContextScope& other) = default;
    FilterRenderContextScope& operator=(const FilterRenderContextScope& other) = default;
    /// Puts the saved filter back when it was applied.
    ~FilterRenderContextScope();

private:
    Core::SmartPtr<RenderContext> context;
    /// `NoConversion` with resolution -1 unless applied.
    ImageFilter savedFilter;
    bool applied;
};

}  // namespace Drawing

#endif  // DRAWING_FILTERRENDERCONTEXTSCOPE_H
