// The drawingm extension module: the library's classes for Python, and its errors as Python
// exceptions that carry the library's message.
#include "core/Application.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "drawing/Version.h"

#include "Bindings.h"

#include <cmath>
#include <stdexcept>

namespace DrawingPython {

namespace {

PyObject* newError(py::module_& m, const char* name, PyObject* bases, const char* doc) {
    const std::string qualified = std::string("drawingm.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
    if (type == nullptr) {
        throw py::error_already_set();
    }
    m.add_object(name, py::handle(type));
    return type;
}

}  // namespace

int checkedRange(int value, int low, int high, const char* what) {
    if (value < low || value > high) {
        throw py::value_error(std::string(what) + " must be within " + std::to_string(low) +
                              " to " + std::to_string(high) + ", not " + std::to_string(value));
    }
    return value;
}

void requireFinite(std::initializer_list<float> values, const char* what) {
    for (float value : values) {
        if (!std::isfinite(value)) {
            throw py::value_error(std::string(what) + " takes finite numbers");
        }
    }
}

std::string fsPath(const py::object& path) {
    const py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text)) {
        throw py::type_error("a path is text, not bytes");
    }
    return text.cast<std::string>();
}

void bindErrors(py::module_& m) {
    // Each error is also the built-in exception a Python caller would expect for its kind, so
    // `except ValueError` and `except drawingm.Error` both catch a null argument.
    static PyObject* error = newError(m, "Error", PyExc_RuntimeError,
                                      "Any failure the library reports; str() is its message.");
    static PyObject* nullPointer =
        newError(m, "NullPointerError",
                 py::make_tuple(py::handle(error), py::handle(PyExc_ValueError)).release().ptr(),
                 "An object the operation needs is missing (None).");
    static PyObject* outOfBounds =
        newError(m, "IndexOutOfBoundsError",
                 py::make_tuple(py::handle(error), py::handle(PyExc_IndexError)).release().ptr(),
                 "An index outside the object's range.");
    static PyObject* unreachable = newError(
        m, "UnsupportedValueError",
        py::make_tuple(py::handle(error), py::handle(PyExc_ValueError)).release().ptr(),
        "A value the operation has no case for, such as a colour space a bitmap cannot take.");
    static PyObject* notImplemented = newError(
        m, "NotImplementedError",
        py::make_tuple(py::handle(error), py::handle(PyExc_NotImplementedError)).release().ptr(),
        "An operation this build or this object does not provide.");

    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const Core::NullPointerException& e) {
            PyErr_SetString(nullPointer, e.what());
        } catch (const Core::IndexOutOfBoundsException& e) {
            PyErr_SetString(outOfBounds, e.what());
        } catch (const Core::UnreacheableCodeException& e) {
            PyErr_SetString(unreachable, e.what());
        } catch (const Core::NotImplementedException& e) {
            PyErr_SetString(notImplemented, e.what());
        } catch (const Core::Exception& e) {
            PyErr_SetString(error, e.what());
        }
    });
}

void bindLog(py::module_& m) {
    // Errors are raised as exceptions, so their log lines would say everything twice; warnings
    // go to the "drawingm" logger of Python's logging. Info lines (a static layer placed again,
    // on every page) stay off unless asked for: taking the interpreter lock for each would
    // stall threads that render at once.
    Core::Log::setMinimumLevel(Core::Log::LevelWarning);
    Core::Log::setSink([](Core::Log::Level level, const Core::String& line) {
        if (level == Core::Log::LevelError || !Py_IsInitialized() || _Py_IsFinalizing()) {
            return;
        }
        py::gil_scoped_acquire locked;
        try {
            py::object logger = py::module_::import("logging").attr("getLogger")("drawingm");
            logger.attr(level == Core::Log::LevelWarning ? "warning" : "info")(line.toUTF8());
        } catch (py::error_already_set& e) {
            e.discard_as_unraisable("drawingm log");
        }
    });
    m.def(
        "log_info",
        [](bool on) {
            Core::Log::setMinimumLevel(on ? Core::Log::LevelInfo : Core::Log::LevelWarning);
        },
        py::arg("on") = true,
        "Sends the library's info lines (static layers placed again) to the drawingm logger too.");
}

void bindCacheCounters(py::module_& m) {
    py::class_<CacheCounters>(m, "CacheCounters",
                              "What a cache holds (entries, bytes), may hold (budget, in bytes; "
                              "0 keeps nothing) and has found (hits) or not (misses).")
        .def_readonly("hits", &CacheCounters::hits)
        .def_readonly("misses", &CacheCounters::misses)
        .def_readonly("entries", &CacheCounters::entries)
        .def_readonly("bytes", &CacheCounters::bytes)
        .def_readonly("budget", &CacheCounters::budget)
        .def("__repr__", [](const CacheCounters& c) {
            return "CacheCounters(hits=" + std::to_string(c.hits) +
                   ", misses=" + std::to_string(c.misses) +
                   ", entries=" + std::to_string(c.entries) + ", bytes=" + std::to_string(c.bytes) +
                   ", budget=" + std::to_string(c.budget) + ")";
        });
}

void bindSettings(py::module_& m) {
    m.def("set_config", &Core::Application::setConfigValue, py::arg("key"), py::arg("value"),
          "A setting the library reads, such as RemoveTransparency or HashMemoryImages.");
    m.def("load_config", &Core::Application::loadConfigFile, py::arg("path"),
          "Settings from a file of key = value lines.");
    m.def("set_resource_directory", &Core::Application::setResourceDirectory, py::arg("path"),
          "Where named resources (SpotColors.txt) are looked for before the built-in copies.");
}

}  // namespace DrawingPython

PYBIND11_MODULE(_drawingm, m) {
    using namespace DrawingPython;
    m.doc() =
        "DrawingM: device-independent 2D drawing. Build pages on a RenderContext over a "
        "device (PdfDevice, SvgDevice, CairoDevice, TraceDevice).";
    const Drawing::Version version = Drawing::version();
    m.attr("__version__") = Drawing::versionString();
    m.attr("version_info") = py::make_tuple(version.major, version.minor, version.patch);
    bindErrors(m);
    bindLog(m);
    bindSettings(m);
    bindCacheCounters(m);
    bindGeometry(m);
    bindColors(m);
    bindCms(m);
    bindPaint(m);
    bindPaths(m);
    bindImages(m);
    bindText(m);
    bindRender(m);
    bindDevices(m);
    bindBarcodes(m);
    bindLayout(m);
}
