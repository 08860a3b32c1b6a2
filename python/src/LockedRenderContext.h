// LockedRenderContext: the render context the bindings hand out, with a lock of its own and a
// recorder for the calls that draw its pages, and the ways a binding calls it: recording,
// keeping the interpreter lock for small calls, letting it go where a page's work is done.
#ifndef DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H
#define DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H

#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "Bindings.h"
#include "CallRecorder.h"

#include <mutex>

namespace DrawingPython {

/// A render context that two threads may call at once without corrupting it: each call takes
/// `lock` first. From the start of a page, the calls that draw pages are recorded (under the
/// interpreter lock, which guards the recorder) and made before any other call, at the latest
/// when a batch of pages is complete or the document ends, without the interpreter lock.
class LockedRenderContext : public Drawing::RenderContext {
public:
    /// Records only when `recordCalls`, and makes the calls every `batchPages` pages.
    LockedRenderContext(const Core::SmartPtr<Drawing::IOutputContext>& device,
                        const Drawing::ImageFilter& filter,
                        bool recordCalls,
                        int batchPages)
        : RenderContext(device, filter), records(recordCalls) {
        recorded.setBatchPages(batchPages);
    }
    ~LockedRenderContext() override;

    /// Where the calls that draw go from the start of a page, or null when they are to be made
    /// at once. The caller holds the interpreter lock and `lock`.
    CallRecorder* recorder();
    /// Starts or stops recording (at the start of a page and when a batch is made).
    void setRecording(bool on) { recording = on && records; }
    /// Whether calls wait in the recorder.
    bool hasRecordedCalls() const { return !recorded.empty(); }
    /// Makes the recorded calls, after withdrawRecorded(); the caller holds `lock`, and may
    /// have let the interpreter lock go.
    void replayRecorded();
    /// Takes the context out of the list of those with recorded calls, before they are made
    /// without the interpreter lock; under that lock.
    void withdrawRecorded();

    std::mutex lock;

private:
    CallRecorder recorded;
    bool records;
    bool recording = false;
    bool listed = false;
};

using Context = Core::SmartPtr<LockedRenderContext>;

/// `context.lock`, taken without holding up other threads: when another thread holds the
/// context, the interpreter lock is let go while waiting, as that thread may need it (to log)
/// before it lets the context go.
std::unique_lock<std::mutex> acquire(LockedRenderContext& context);

/// Runs `call` on the context without the interpreter lock and under the context's own, after
/// the calls recorded before it.
template <class F>
auto unlocked(LockedRenderContext& context, F&& call) {
    std::unique_lock<std::mutex> guard = acquire(context);
    context.withdrawRecorded();
    py::gil_scoped_release released;
    context.replayRecorded();
    return call(context);
}

/// Runs a small `call` under the context's lock, keeping the interpreter's, after the calls
/// recorded before it (made without it).
template <class F>
auto locked(LockedRenderContext& context, F&& call) {
    std::unique_lock<std::mutex> guard = acquire(context);
    if (context.hasRecordedCalls()) {
        context.withdrawRecorded();
        py::gil_scoped_release released;
        context.replayRecorded();
    }
    return call(context);
}

/// Records a small call while a page is open (`record` gets the recorder), or makes it at once
/// (`call` gets the context).
template <class R, class F>
void recordedOr(LockedRenderContext& context, R&& record, F&& call) {
    std::unique_lock<std::mutex> guard = acquire(context);
    if (CallRecorder* recorder = context.recorder()) {
        record(*recorder);
        return;
    }
    call(context);
}

/// Metadata, media clips and 3D models, and the render context's calls that take them.
void bindDocumentObjects(py::module_& m, py::class_<LockedRenderContext, Context>& c);

/// The render context of `self`, a RenderContext the caller's descriptor has checked.
LockedRenderContext& contextOf(PyObject* self);

/// Sets the Python error for the exception being handled, as the general binding path does;
/// for the fast calls, which the interpreter calls without it.
void raiseCurrentException();

/// Adds `methods` (of static storage) to the class `type` as the interpreter's own methods.
void addFastMethods(py::handle type, PyMethodDef* methods, std::size_t count);

/// draw_text, draw_line, draw_rectangle, fill, stroke and font, as fast calls.
void bindFastCalls(py::class_<LockedRenderContext, Context>& c);

/// Turns RecordedCallError into the Python exception of its cause, with a note naming the call.
void bindRecordedCallErrors();

}  // namespace DrawingPython

#endif  // DRAWINGM_PYTHON_LOCKEDRENDERCONTEXT_H
