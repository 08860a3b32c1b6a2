// ManualRenderContextScope: a saved graphics state that is copied out of and back into render
// contexts at explicit calls, for callers whose save and restore do not nest with C++ scopes.
#ifndef DRAWING_MANUALRENDERCONTEXTSCOPE_H
#define DRAWING_MANUALRENDERCONTEXTSCOPE_H

#include "drawing/Export.h"
#include "drawing/render/GraphicsState.h"

namespace Drawing {

class RenderContext;

/// Holds one graphics state, the default one at first. `save` and `restore` may be called any
/// number of times, in any order, with any render context; each copies the whole state and
/// shares its objects. It only borrows the context, which may therefore live anywhere, on the
/// stack included.
class DRAWING_API ManualRenderContextScope {
public:
    /// The default state: identity, no stroke, fill or font, no clip.
    ManualRenderContextScope() = default;
    ManualRenderContextScope(const ManualRenderContextScope& other) = default;
    ManualRenderContextScope& operator=(const ManualRenderContextScope& other) = default;
    /// Releases the saved references; restores nothing.
    ~ManualRenderContextScope() = default;

    /// Copies the context's state into this scope. A null context throws
    /// `NullPointerException`.
    void save(RenderContext* context);
    /// Copies this scope's state into the context. A null context throws
    /// `NullPointerException`.
    void restore(RenderContext* context) const;
    /// The same, for a context the caller holds by reference.
    void save(RenderContext& context) { save(&context); }
    void restore(RenderContext& context) const { restore(&context); }

private:
    GraphicsState state;
};

}  // namespace Drawing

#endif  // DRAWING_MANUALRENDERCONTEXTSCOPE_H
