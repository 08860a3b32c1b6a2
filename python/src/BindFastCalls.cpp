// The render context's calls that a page makes dozens of times (draw_text, draw_line,
// draw_rectangle, and setting fill, stroke and font), as the interpreter's own fast calls. The
// general binding path builds an argument tuple and a keyword dictionary and tries each
// argument's converter in turn, which costs several times what recording the call does; these
// read the arguments where the interpreter keeps them.
#include "core/String.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/text/Font.h"

#include "Bindings.h"
#include "CallRecorder.h"
#include "LockedRenderContext.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace DrawingPython {

using Core::SmartPtr;
using namespace Drawing;

namespace {

/// The arguments of a call in parameter order, positional ones first and then keywords by name;
/// a parameter not given stays null.
template <std::size_t N>
struct Arguments {
    PyObject* slot[N] = {};

    Arguments(const char* function,
              const char* const (&names)[N],
              std::size_t required,
              PyObject* const* args,
              Py_ssize_t nargs,
              PyObject* kwnames) {
        const auto given = static_cast<std::size_t>(nargs);
        if (given > N) {
            throw py::type_error(std::string(function) + "() takes at most " + std::to_string(N) +
                                 " arguments (" + std::to_string(given) + " given)");
        }
        for (std::size_t i = 0; i < given; ++i) {
            slot[i] = args[i];
        }
        const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < keywords; ++k) {
            PyObject* name = PyTuple_GET_ITEM(kwnames, k);
            std::size_t i = 0;
            while (i < N && PyUnicode_CompareWithASCIIString(name, names[i]) != 0) {
                ++i;
            }
            if (i == N) {
                throw py::type_error(std::string(function) +
                                     "() got an unexpected keyword argument '" +
                                     py::str(name).cast<std::string>() + "'");
            }
            if (slot[i] != nullptr) {
                throw py::type_error(std::string(function) + "() got multiple values for '" +
                                     names[i] + "'");
            }
            slot[i] = args[nargs + k];
        }
        for (std::size_t i = 0; i < required; ++i) {
            if (slot[i] == nullptr) {
                throw py::type_error(std::string(function) + "() missing argument '" + names[i] +
                                     "'");
            }
        }
    }
};

float number(PyObject* value, float fallback, const char* function) {
    if (value == nullptr) {
        return fallback;
    }
    const double converted =
        PyFloat_CheckExact(value) ? PyFloat_AS_DOUBLE(value) : PyFloat_AsDouble(value);
    if (converted == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(std::string(function) + "() takes numbers, not " +
                             Py_TYPE(value)->tp_name);
    }
    const auto single = static_cast<float>(converted);
    if (!std::isfinite(single)) {
        throw py::value_error(std::string(function) + " takes finite numbers");
    }
    return single;
}

bool truth(PyObject* value) {
    if (value == nullptr) {
        return false;
    }
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) {
        throw py::error_already_set();
    }
    return truth != 0;
}

// Appends `value`'s units to `units`, or TypeError.
void text(PyObject* value, std::u16string& units, const char* function) {
    if (!appendUTF16(value, units)) {
        throw py::type_error(std::string(function) +
                             "() takes text as a str without lone surrogates, not " +
                             Py_TYPE(value)->tp_name);
    }
}

TextAlign alignment(PyObject* value, float extent) {
    TextAlign align = TextAlignLeft;
    if (value != nullptr) {
        if (!PyUnicode_Check(value)) {
            throw py::type_error(std::string("align is a str, not ") + Py_TYPE(value)->tp_name);
        }
        if (PyUnicode_CompareWithASCIIString(value, "right") == 0) {
            align = TextAlignRight;
        } else if (PyUnicode_CompareWithASCIIString(value, "center") == 0) {
            align = TextAlignCenter;
        } else if (PyUnicode_CompareWithASCIIString(value, "left") != 0) {
            throw py::value_error("align is \"left\", \"right\" or \"center\", not \"" +
                                  py::str(value).cast<std::string>() + "\"");
        }
    }
#ifndef DRAWINGM_PYTHON_HAVE_FONTS
    if (align != TextAlignLeft && !(extent > 0)) {
        throw py::value_error("aligned text needs the fonts module, which this build lacks");
    }
#else
    (void)extent;
#endif
    return align;
}

// `what` says what the value should have been: "fill takes a Brush".
template <class T>
SmartPtr<T> sharedObject(PyObject* value, const char* what) {
    py::detail::make_caster<SmartPtr<T>> caster;
    if (!caster.load(value, true)) {
        throw py::type_error(std::string(what) + " or None, not " + Py_TYPE(value)->tp_name);
    }
    return static_cast<SmartPtr<T>&>(caster);
}

// The entry points
// ================

using FastCall = void (*)(LockedRenderContext&, PyObject* const*, Py_ssize_t, PyObject*);

template <FastCall call>
PyObject* entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    try {
        call(contextOf(self), args, nargs, kwnames);
        Py_RETURN_NONE;
    } catch (...) {
        raiseCurrentException();
        return nullptr;
    }
}

void drawText(LockedRenderContext& x, PyObject* const* args, Py_ssize_t nargs, PyObject* kw) {
    static const char* const names[] = {"text", "x", "y", "extent", "outline", "align"};
    const Arguments<6> a("draw_text", names, 3, args, nargs, kw);
    const float left = number(a.slot[1], 0, "draw_text");
    const float baseline = number(a.slot[2], 0, "draw_text");
    const float extent = number(a.slot[3], 0, "draw_text");
    const bool outline = truth(a.slot[4]);
    const TextAlign align = alignment(a.slot[5], extent);
    recordedOr(
        x,
        [&](CallRecorder& rec) {
            const std::size_t start = rec.textUnits().size();
            text(a.slot[0], rec.textUnits(), "draw_text");
            rec.text(start, left, baseline, extent, outline, align);
        },
        [&](RenderContext& r) {
            std::u16string units;
            text(a.slot[0], units, "draw_text");
            const Core::String line(std::move(units));
            const float shift = CallRecorder::alignmentShift(r, line, extent, align);
            r.drawText(line, line.length(), left - shift, baseline, extent, outline);
        });
}

void drawLine(LockedRenderContext& x, PyObject* const* args, Py_ssize_t nargs, PyObject* kw) {
    static const char* const names[] = {"x1", "y1", "x2", "y2"};
    const Arguments<4> a("draw_line", names, 4, args, nargs, kw);
    const float x1 = number(a.slot[0], 0, "draw_line");
    const float y1 = number(a.slot[1], 0, "draw_line");
    const float x2 = number(a.slot[2], 0, "draw_line");
    const float y2 = number(a.slot[3], 0, "draw_line");
    recordedOr(
        x, [&](CallRecorder& rec) { rec.line(x1, y1, x2, y2); },
        [&](RenderContext& r) { r.drawLine(x1, y1, x2, y2); });
}

void drawRectangle(LockedRenderContext& x, PyObject* const* args, Py_ssize_t nargs, PyObject* kw) {
    static const char* const names[] = {"x", "y", "width", "height", "rx", "ry"};
    const Arguments<6> a("draw_rectangle", names, 4, args, nargs, kw);
    float v[6];
    for (std::size_t i = 0; i < 6; ++i) {
        v[i] = number(a.slot[i], 0, "draw_rectangle");
    }
    recordedOr(
        x, [&](CallRecorder& rec) { rec.rectangle(v[0], v[1], v[2], v[3], v[4], v[5]); },
        [&](RenderContext& r) { r.drawRectangle(v[0], v[1], v[2], v[3], v[4], v[5]); });
}

// Properties: the getters see the state after the recorded calls.
template <class T,
          SmartPtr<T> (*get)(RenderContext&),
          void (*set)(LockedRenderContext&, SmartPtr<T>)>
struct Property {
    static PyObject* getter(PyObject* self, void*) {
        try {
            LockedRenderContext& x = contextOf(self);
            const SmartPtr<T> value = locked(x, [](RenderContext& r) { return get(r); });
            return py::cast(value).release().ptr();
        } catch (...) {
            raiseCurrentException();
            return nullptr;
        }
    }

    static int setter(PyObject* self, PyObject* value, void* what) {
        try {
            if (value == nullptr) {
                throw py::type_error("a RenderContext's state cannot be deleted; set it to None");
            }
            set(contextOf(self), sharedObject<T>(value, static_cast<const char*>(what)));
            return 0;
        } catch (...) {
            raiseCurrentException();
            return -1;
        }
    }
};

SmartPtr<Brush> getFill(RenderContext& r) {
    return r.getState().fill;
}
SmartPtr<Stroke> getStroke(RenderContext& r) {
    return r.getState().stroke;
}
SmartPtr<Font> getFont(RenderContext& r) {
    return r.getFont();
}
void setFill(LockedRenderContext& x, SmartPtr<Brush> brush) {
    recordedOr(
        x, [&](CallRecorder& rec) { rec.fill(std::move(brush)); },
        [&](RenderContext& r) { r.setFill(brush); });
}
void setStroke(LockedRenderContext& x, SmartPtr<Stroke> stroke) {
    recordedOr(
        x, [&](CallRecorder& rec) { rec.stroke(std::move(stroke)); },
        [&](RenderContext& r) { r.setStroke(stroke); });
}
void setFont(LockedRenderContext& x, SmartPtr<Font> font) {
    recordedOr(
        x, [&](CallRecorder& rec) { rec.font(std::move(font)); },
        [&](RenderContext& r) { r.setFont(font); });
}

PyMethodDef methods[] = {
    {"draw_text", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&entry<drawText>)),
     METH_FASTCALL | METH_KEYWORDS,
     "draw_text($self, /, text, x, y, extent=0.0, outline=False, align='left')\n--\n\n"
     "Text in the current font and fill on the baseline y: starting at x, or ending at x "
     "(align=\"right\"), or centred on it (\"center\"), by its shaped width. A positive extent "
     "fits it to that width; outline also strokes it with the stroke."},
    {"draw_line", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&entry<drawLine>)),
     METH_FASTCALL | METH_KEYWORDS,
     "draw_line($self, /, x1, y1, x2, y2)\n--\n\n"
     "A line in the current stroke."},
    {"draw_rectangle",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&entry<drawRectangle>)),
     METH_FASTCALL | METH_KEYWORDS,
     "draw_rectangle($self, /, x, y, width, height, rx=0.0, ry=0.0)\n--\n\n"
     "A rectangle in the current fill and stroke; rounded when rx or ry is above 0."},
};

PyGetSetDef properties[] = {
    {"fill", &Property<Brush, getFill, setFill>::getter, &Property<Brush, getFill, setFill>::setter,
     "The fill brush; the context converts and scales it in place by its filter.",
     const_cast<char*>("fill takes a Brush")},
    {"stroke", &Property<Stroke, getStroke, setStroke>::getter,
     &Property<Stroke, getStroke, setStroke>::setter, "The stroke of lines and outlines.",
     const_cast<char*>("stroke takes a Stroke")},
    {"font", &Property<Font, getFont, setFont>::getter, &Property<Font, getFont, setFont>::setter,
     "The font of draw_text.", const_cast<char*>("font takes a Font")},
};

}  // namespace

void bindFastCalls(py::class_<LockedRenderContext, Context>& c) {
    addFastMethods(c, methods, sizeof(methods) / sizeof(methods[0]));
    auto* type = reinterpret_cast<PyTypeObject*>(c.ptr());
    for (PyGetSetDef& property : properties) {
        PyObject* descriptor = PyDescr_NewGetSet(type, &property);
        if (descriptor == nullptr) {
            throw py::error_already_set();
        }
        c.attr(property.name) = py::reinterpret_steal<py::object>(descriptor);
    }
}

}  // namespace DrawingPython
