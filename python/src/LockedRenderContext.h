// LockedRenderContext: the render context the bindings hand out, with a lock of its own, and
// the two ways a binding calls it: keeping the interpreter lock for small calls, letting it go
// for the calls where a page's work is done.
#ifndef DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H
#define DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H

#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "Bindings.h"

#include <mutex>

namespace DrawingPython {

/// A render context that two threads may call at once without corrupting it: each call takes
/// `lock` first.
class LockedRenderContext : public Drawing::RenderContext {
public:
    LockedRenderContext(const Core::SmartPtr<Drawing::IOutputContext>& device,
                        const Drawing::ImageFilter& filter)
        : RenderContext(device, filter) {}
    std::mutex lock;
};

using Context = Core::SmartPtr<LockedRenderContext>;

/// Runs `call` on the context without the interpreter lock and under the context's own.
template <class F>
auto unlocked(LockedRenderContext& context, F&& call) {
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> guard(context.lock);
    return call(context);
}

/// Runs a small `call` under the context's lock, keeping the interpreter's. When another thread
/// holds the context, the interpreter lock is let go while waiting: that thread may need it
/// (to log) before it lets the context go.
template <class F>
auto locked(LockedRenderContext& context, F&& call) {
    std::unique_lock<std::mutex> guard(context.lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        py::gil_scoped_release released;
        guard.lock();
    }
    return call(context);
}

/// Metadata, media clips and 3D models, and the render context's calls that take them.
void bindDocumentObjects(py::module_& m, py::class_<LockedRenderContext, Context>& c);

}  // namespace DrawingPython

#endif  // DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H
