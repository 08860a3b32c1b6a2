#include "LockedRenderContext.h"

#include "core/Log.h"

#include <algorithm>
#include <vector>

namespace DrawingPython {

namespace {

// The contexts that hold recorded calls. Guarded by the interpreter lock: contexts are listed
// while recording and taken off before their calls are made, both with it held.
std::vector<LockedRenderContext*>& listedContexts() {
    static std::vector<LockedRenderContext*> contexts;
    return contexts;
}

}  // namespace

LockedRenderContext::~LockedRenderContext() {
    // The pages recorded are made, as they would have been at once; a page left open stays
    // open for the device to keep or remove with the document.
    if (!listed) {
        return;
    }
    withdrawRecorded();
    // The calls that hold the context while they run (scopes) count a reference: one more for
    // the replay keeps their release from ending the context a second time. Its memory goes
    // with this destructor all the same.
    AddRef();
    try {
        replayRecorded();
    } catch (const RecordedCallError& failure) {
        try {
            std::rethrow_exception(failure.cause);
        } catch (const std::exception& e) {
            Core::Log::warning(Core::String("RenderContext: a recorded ") + failure.call +
                               " failed when the context was freed: " + e.what());
        } catch (...) {
            // Not one of the library's errors: nothing to say more than the page missing.
        }
    } catch (...) {
        // A destructor lets nothing through.
    }
}

CallRecorder* LockedRenderContext::recorder() {
    if (!recording) {
        return nullptr;
    }
    if (!listed) {
        listedContexts().push_back(this);
        listed = true;
    }
    return &recorded;
}

void LockedRenderContext::withdrawRecorded() {
    if (!listed) {
        return;
    }
    std::vector<LockedRenderContext*>& contexts = listedContexts();
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
    listed = false;
}

void LockedRenderContext::replayRecorded() {
    recorded.replay(*this);
}

std::unique_lock<std::mutex> acquire(LockedRenderContext& context) {
    std::unique_lock<std::mutex> guard(context.lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        py::gil_scoped_release released;
        guard.lock();
    }
    return guard;
}

void makeRecordedCalls() {
    std::vector<LockedRenderContext*>& contexts = listedContexts();
    while (!contexts.empty()) {
        // Held while its calls are made: waiting for its lock lets the interpreter lock go.
        const Context context(contexts.back());
        locked(*context, [](LockedRenderContext&) {});
        context->withdrawRecorded();  // when another thread's wait made it record again
    }
}

LockedRenderContext& contextOf(PyObject* self) {
    auto* instance = reinterpret_cast<py::detail::instance*>(self);
    const py::detail::value_and_holder slot = instance->get_value_and_holder();
    if (!slot.holder_constructed()) {
        throw py::type_error("this RenderContext was never initialised (call its __init__)");
    }
    return *slot.value_ptr<LockedRenderContext>();
}

void raiseCurrentException() {
    if (!py::detail::apply_exception_translators(
            py::detail::get_local_internals().registered_exception_translators) &&
        !py::detail::apply_exception_translators(
            py::detail::get_internals().registered_exception_translators)) {
        PyErr_SetString(PyExc_SystemError, "unknown failure in drawingm");
    }
}

void addFastMethods(py::handle type, PyMethodDef* methods, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* descriptor =
            PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type.ptr()), &methods[i]);
        if (descriptor == nullptr) {
            throw py::error_already_set();
        }
        type.attr(methods[i].ml_name) = py::reinterpret_steal<py::object>(descriptor);
    }
}

void bindRecordedCallErrors() {
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const RecordedCallError& failure) {
            try {
                std::rethrow_exception(failure.cause);
            } catch (...) {
                if (!py::detail::apply_exception_translators(
                        py::detail::get_local_internals().registered_exception_translators) &&
                    !py::detail::apply_exception_translators(
                        py::detail::get_internals().registered_exception_translators)) {
                    PyErr_SetString(PyExc_SystemError, "unknown failure of a recorded call");
                }
            }
            // The traceback shows where the recorded calls were made, not where this one was.
            PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
            PyErr_Fetch(&type, &value, &traceback);
            PyErr_NormalizeException(&type, &value, &traceback);
            const std::string note =
                std::string("raised by ") + failure.call + " on page " +
                std::to_string(failure.page) +
                ": the calls that draw pages are recorded, and made when their page (or batch of "
                "pages) ends, at the end of the document or before a call that needs them";
            if (value != nullptr && PyObject_HasAttrString(value, "add_note")) {
                PyObject* added = PyObject_CallMethod(value, "add_note", "s", note.c_str());
                if (added == nullptr) {
                    PyErr_Clear();
                }
                Py_XDECREF(added);
            }
            PyErr_Restore(type, value, traceback);
        }
    });
}

}  // namespace DrawingPython
