// Bindings: what the binding files share: the shared-object holder, conversions of the
// runtime's strings and byte arrays, and one entry point per group of classes.
#ifndef DRAWINGM_PYTHON_BINDINGS_H
#define DRAWINGM_PYTHON_BINDINGS_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"

#include <cstdint>
#include <initializer_list>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <utility>

// Shared objects count their references themselves, so a holder can be made from a raw pointer
// at any time (the third argument): Python and C++ hold the same count.
PYBIND11_DECLARE_HOLDER_TYPE(T, Core::SmartPtr<T>, true)

namespace DrawingPython {

/// Appends the UTF-16 units of a Python str to `units`, straight from the interpreter's own
/// storage (one, two or four bytes a character) without a UTF-8 copy between: text is
/// converted on every draw_text. False, with `units` as it was, for anything but a str and for
/// a str with a lone surrogate.
inline bool appendUTF16(PyObject* text, std::u16string& units) {
    if (text == nullptr || !PyUnicode_Check(text) || PyUnicode_READY(text) != 0) {
        return false;
    }
    const std::size_t start = units.size();
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const void* data = PyUnicode_DATA(text);
    switch (PyUnicode_KIND(text)) {
        case PyUnicode_1BYTE_KIND: {
            const auto* latin1 = static_cast<const Py_UCS1*>(data);
            units.append(latin1, latin1 + length);
            return true;
        }
        case PyUnicode_2BYTE_KIND: {
            const auto* ucs2 = static_cast<const Py_UCS2*>(data);
            for (Py_ssize_t i = 0; i < length; ++i) {
                if (ucs2[i] >= 0xD800 && ucs2[i] <= 0xDFFF) {
                    return false;
                }
            }
            units.append(ucs2, ucs2 + length);
            return true;
        }
        default: {
            const auto* ucs4 = static_cast<const Py_UCS4*>(data);
            units.reserve(start + static_cast<std::size_t>(length) + 1);
            for (Py_ssize_t i = 0; i < length; ++i) {
                const Py_UCS4 c = ucs4[i];
                if (c >= 0xD800 && c <= 0xDFFF) {
                    units.resize(start);
                    return false;
                }
                if (c < 0x10000) {
                    units.push_back(static_cast<char16_t>(c));
                } else {
                    units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                    units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                }
            }
            return true;
        }
    }
}

}  // namespace DrawingPython

namespace pybind11 {
namespace detail {

/// Python str to and from the runtime's UTF-16 text.
template <>
struct type_caster<Core::String> {
    PYBIND11_TYPE_CASTER(Core::String, const_name("str"));

    // A lone surrogate fails the load, which leaves the TypeError to the overloads.
    bool load(handle source, bool) {
        std::u16string units;
        if (!DrawingPython::appendUTF16(source.ptr(), units)) {
            return false;
        }
        value = Core::String(std::move(units));
        return true;
    }

    static handle cast(const Core::String& text, return_value_policy, handle) {
        const std::string utf8 = text.toUTF8();
        return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "replace");
    }
};

/// Python bytes (or any contiguous buffer) to the runtime's byte array, and back as bytes.
template <>
struct type_caster<Core::ByteArray> {
    PYBIND11_TYPE_CASTER(Core::ByteArray, const_name("bytes"));

    bool load(handle source, bool) {
        if (!source || PyUnicode_Check(source.ptr()) || !PyObject_CheckBuffer(source.ptr())) {
            return false;
        }
        Py_buffer view;
        if (PyObject_GetBuffer(source.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) {
            PyErr_Clear();
            return false;
        }
        value = Core::ByteArray(static_cast<const std::uint8_t*>(view.buf),
                                static_cast<std::size_t>(view.len));
        PyBuffer_Release(&view);
        return true;
    }

    static handle cast(const Core::ByteArray& bytes, return_value_policy, handle) {
        return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.ptr()),
                                         static_cast<Py_ssize_t>(bytes.size()));
    }
};

/// A Python sequence to the runtime's vector, element by element.
template <class T>
struct type_caster<Core::Vector<T>> {
    PYBIND11_TYPE_CASTER(Core::Vector<T>,
                         const_name("list[") + make_caster<T>::name + const_name("]"));

    bool load(handle source, bool convert) {
        if (!source || !isinstance<sequence>(source) || isinstance<str>(source)) {
            return false;
        }
        Core::Vector<T> items;
        for (const handle item : reinterpret_borrow<sequence>(source)) {
            make_caster<T> element;
            if (!element.load(item, convert)) {
                return false;
            }
            items.push_back(cast_op<T&&>(std::move(element)));
        }
        value = std::move(items);
        return true;
    }

    static handle cast(const Core::Vector<T>& items, return_value_policy policy, handle parent) {
        list result;
        for (const T& item : items) {
            result.append(reinterpret_steal<object>(make_caster<T>::cast(item, policy, parent)));
        }
        return result.release();
    }
};

}  // namespace detail
}  // namespace pybind11

namespace DrawingPython {

namespace py = pybind11;

/// What one of the library's caches holds and has done, as Python sees every cache.
struct CacheCounters {
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::uint64_t budget = 0;
};

void bindErrors(py::module_& m);
void bindGeometry(py::module_& m);
void bindColors(py::module_& m);
void bindPaint(py::module_& m);
void bindPaths(py::module_& m);
void bindText(py::module_& m);
void bindImages(py::module_& m);
void bindRender(py::module_& m);
void bindDevices(py::module_& m);
void bindBarcodes(py::module_& m);
void bindCms(py::module_& m);
void bindLayout(py::module_& m);

/// Throws ValueError naming `what` when `value` is outside [low, high].
int checkedRange(int value, int low, int high, const char* what);

/// Throws ValueError saying that `what` takes finite numbers when one of `values` is not.
void requireFinite(std::initializer_list<float> values, const char* what);

/// The file system path of `path` (str or os.PathLike), as os.fspath gives it: TypeError for
/// anything else, rather than a file named after a number.
std::string fsPath(const py::object& path);

/// Makes the calls that render contexts recorded for their open pages, now: a brush, stroke or
/// font they may hold is about to change, and they must see it as it was when recorded.
void makeRecordedCalls();

/// A setter for a shared object that recorded calls may hold: they are made first.
template <class C, class R, class V>
auto changing(R (C::*set)(V)) {
    return [set](C& object, V value) {
        makeRecordedCalls();
        (object.*set)(value);
    };
}

/// A method of a device, which sees the pages the render contexts recorded: they are made first.
template <class C, class R, class... A>
auto flushing(R (C::*method)(A...)) {
    return [method](C& object, A... arguments) -> R {
        makeRecordedCalls();
        return (object.*method)(std::forward<A>(arguments)...);
    };
}

template <class C, class R, class... A>
auto flushing(R (C::*method)(A...) const) {
    return [method](const C& object, A... arguments) -> R {
        makeRecordedCalls();
        return (object.*method)(std::forward<A>(arguments)...);
    };
}

/// `object`, or TypeError saying that `what` needs it when it is None.
template <class T>
const Core::SmartPtr<T>& required(const Core::SmartPtr<T>& object, const char* what) {
    if (object.isNull()) {
        throw py::type_error(std::string(what) + " needs an object, not None");
    }
    return object;
}

}  // namespace DrawingPython

#endif  // DRAWINGM_PYTHON_BINDINGS_H
