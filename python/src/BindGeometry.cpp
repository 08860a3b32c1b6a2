// Points, sizes, rectangles and matrices: plain values, copied in and out.
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/RectF.h"
#include "drawing/geometry/SizeF.h"

#include "Bindings.h"

#include <pybind11/operators.h>

namespace DrawingPython {

using namespace Drawing;

void bindGeometry(py::module_& m) {
    py::class_<PointF>(m, "Point", "A point in user units (y grows downwards on the page).")
        .def(py::init<float, float>(), py::arg("x") = 0.0f, py::arg("y") = 0.0f)
        .def(py::init([](const py::tuple& pair) {
            if (pair.size() != 2) {
                throw py::value_error("a point is a pair of numbers, not " +
                                      std::to_string(pair.size()) + " values");
            }
            return PointF(pair[0].cast<float>(), pair[1].cast<float>());
        }))
        .def_readwrite("x", &PointF::x)
        .def_readwrite("y", &PointF::y)
        .def("__iter__", [](const PointF& p) { return py::iter(py::make_tuple(p.x, p.y)); })
        .def("__repr__", [](const PointF& p) {
            return "Point(" + py::repr(py::float_(p.x)).cast<std::string>() + ", " +
                   py::repr(py::float_(p.y)).cast<std::string>() + ")";
        });
    // A pair of numbers is taken wherever a point is: draw_polygon([(0, 0), (10, 0)]).
    py::implicitly_convertible<py::tuple, PointF>();

    py::class_<SizeF>(m, "Size", "A width and a height in user units.")
        .def(py::init<float, float>(), py::arg("width") = 0.0f, py::arg("height") = 0.0f)
        .def_readwrite("width", &SizeF::width)
        .def_readwrite("height", &SizeF::height)
        .def("__iter__",
             [](const SizeF& s) { return py::iter(py::make_tuple(s.width, s.height)); });

    py::class_<RectF>(m, "Rect", "A rectangle: x, y of its top left corner, width and height.")
        .def(py::init<float, float, float, float>(), py::arg("x") = 0.0f, py::arg("y") = 0.0f,
             py::arg("width") = 0.0f, py::arg("height") = 0.0f)
        .def_readwrite("x", &RectF::x)
        .def_readwrite("y", &RectF::y)
        .def_readwrite("width", &RectF::width)
        .def_readwrite("height", &RectF::height)
        .def_property_readonly("right", &RectF::getRight)
        .def_property_readonly("bottom", &RectF::getBottom)
        .def(
            "contains", [](const RectF& r, float x, float y) { return r.contains(x, y) != 0; },
            py::arg("x"), py::arg("y"))
        .def(py::self == py::self)
        .def("__iter__",
             [](const RectF& r) { return py::iter(py::make_tuple(r.x, r.y, r.width, r.height)); })
        .def("__repr__", [](const RectF& r) {
            return "Rect(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                   std::to_string(r.width) + ", " + std::to_string(r.height) + ")";
        });

    py::class_<Matrix>(m, "Matrix",
                       "An affine transform (scale_x, shear_y, shear_x, scale_y, translate_x, "
                       "translate_y). The combining methods prepend: the new operation acts on "
                       "points first, and return the matrix, so calls chain.")
        .def(py::init<>())
        .def(py::init<float, float, float, float, float, float>(), py::arg("scale_x"),
             py::arg("shear_y"), py::arg("shear_x"), py::arg("scale_y"), py::arg("translate_x"),
             py::arg("translate_y"))
        .def_property_readonly("elements", &Matrix::getElements, "The six fields in storage order.")
        .def("is_identity", &Matrix::isIdentity)
        .def(
            "translate",
            [](Matrix& self, float tx, float ty) -> Matrix& {
                self.translate(tx, ty);
                return self;
            },
            py::arg("tx"), py::arg("ty"), py::return_value_policy::reference_internal)
        .def(
            "scale",
            [](Matrix& self, float sx, float sy) -> Matrix& {
                self.scale(sx, sy);
                return self;
            },
            py::arg("sx"), py::arg("sy"), py::return_value_policy::reference_internal)
        .def(
            "rotate",
            [](Matrix& self, float degrees) -> Matrix& {
                self.rotate(degrees);
                return self;
            },
            py::arg("degrees"), py::return_value_policy::reference_internal)
        .def(
            "multiply",
            [](Matrix& self, const Matrix& other) -> Matrix& {
                self.multiply(other);
                return self;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def(
            "transform_point",
            [](const Matrix& self, const PointF& point) {
                PointF mapped = point;
                self.transformPoint(mapped);
                return mapped;
            },
            py::arg("point"), "The point mapped by this matrix.")
        .def("inverse", &Matrix::inverse, "The inverse; the identity for a singular matrix.")
        .def(py::self == py::self)
        .def("__repr__", [](const Matrix& x) {
            std::string text = "Matrix(";
            const Core::Vector<float> e = x.getElements();
            for (std::size_t i = 0; i < e.size(); ++i) {
                text += (i ? ", " : "") + py::repr(py::float_(e[i])).cast<std::string>();
            }
            return text + ")";
        });
}

}  // namespace DrawingPython
