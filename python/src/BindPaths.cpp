// Paths: commands built with move_to, line_to, curve_to and close, or the shape factories.
#include "drawing/geometry/Matrix.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/path/PathCommandType.h"
#include "drawing/path/PathService.h"
#include "drawing/path/PathServices.h"

#include "Bindings.h"

#include <cmath>
#include <initializer_list>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

Path& append(Path& path, const PathCommand& command) {
    path.add(command);
    return path;
}

py::tuple commandTuple(const PathCommand& c) {
    switch (c.type) {
        case PathCommandMoveTo: return py::make_tuple("move", c.x, c.y);
        case PathCommandLineTo: return py::make_tuple("line", c.x, c.y);
        case PathCommandCurveTo: return py::make_tuple("curve", c.x1, c.y1, c.x2, c.y2, c.x, c.y);
        case PathCommandClosePath: return py::make_tuple("close");
        default: return py::make_tuple("undefined");
    }
}

/// A hit-testing engine written in Python: intersect_path(path, point) answers.
class PythonPathService : public PathService {
public:
    bool intersectPath(SmartPtr<Path> path, PointF point) override {
        PYBIND11_OVERRIDE_PURE_NAME(bool, PathService, "intersect_path", intersectPath, path,
                                    point);
    }
};

void bindPathServices(py::module_& m) {
    py::class_<PathService, PythonPathService, SmartPtr<PathService>>(
        m, "PathService",
        "Hit testing of paths, for devices and callers that ask whether a point is on a path: "
        "subclass it, define intersect_path(path, point) and install it with "
        "set_path_service.")
        .def(py::init<>())
        .def("intersect_path", &PathService::intersectPath, py::arg("path"), py::arg("point"));
    m.def(
        "set_path_service",
        [](const py::object& service) {
            SmartPtr<PathService> provider;
            if (!service.is_none()) {
                if (!py::isinstance<PathService>(service)) {
                    throw py::type_error("set_path_service takes a PathService or None");
                }
                provider = service.cast<SmartPtr<PathService>>();
            }
            PathServices::setPathServicesProvider(provider);
            // The module keeps the Python object, whose methods the library calls.
            py::module_::import("drawingm._drawingm").attr("_path_service") = service;
        },
        py::arg("service"), "Installs a PathService for the process; None removes it.");
    m.def(
        "intersect_path",
        [](const SmartPtr<Path>& path, float x, float y) {
            required(path, "intersect_path");
            return PathServices::intersectPath(path, PointF(x, y));
        },
        py::arg("path"), py::arg("x"), py::arg("y"),
        "The installed PathService's answer; drawingm.Error when none is installed.");
    m.def("path_service", &PathServices::getPathServicesProvider,
          "The PathService installed, or None.");
}

}  // namespace

void bindPaths(py::module_& m) {
    bindPathServices(m);
    py::class_<Path, SmartPtr<Path>>(
        m, "Path",
        "An outline of move, line, cubic curve and close commands. The building methods return "
        "the path, so calls chain: Path().move_to(0, 0).line_to(10, 0).close().")
        .def(py::init([]() { return SmartPtr<Path>(new Path()); }))
        .def(
            "move_to",
            [](Path& p, float x, float y) -> Path& {
                requireFinite({x, y}, "path coordinates");
                return append(p, PathCommand::moveTo(x, y));
            },
            py::arg("x"), py::arg("y"), py::return_value_policy::reference_internal)
        .def(
            "line_to",
            [](Path& p, float x, float y) -> Path& {
                requireFinite({x, y}, "path coordinates");
                return append(p, PathCommand::lineTo(x, y));
            },
            py::arg("x"), py::arg("y"), py::return_value_policy::reference_internal)
        .def(
            "curve_to",
            [](Path& p, float x1, float y1, float x2, float y2, float x, float y) -> Path& {
                requireFinite({x1, y1, x2, y2, x, y}, "path coordinates");
                return append(p, PathCommand::curveTo(x1, y1, x2, y2, x, y));
            },
            py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"), py::arg("x"), py::arg("y"),
            py::return_value_policy::reference_internal,
            "A cubic Bézier curve through two control points to (x, y).")
        .def(
            "close", [](Path& p) -> Path& { return append(p, PathCommand::closePath()); },
            py::return_value_policy::reference_internal)
        .def(
            "add_path",
            [](Path& p, const SmartPtr<Path>& other) -> Path& {
                if (other.isNull()) {
                    throw py::type_error("add_path needs a Path, not None");
                }
                // A path appended to itself would read the commands it is growing.
                SmartPtr<Path> copy = other->clone();
                p.add(copy.get());
                return p;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def_static(
            "rectangle",
            [](float x, float y, float width, float height, float rx, float ry) {
                requireFinite({x, y, width, height, rx, ry}, "path coordinates");
                return PathCommand::rectangle(x, y, width, height, rx, ry);
            },
            py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"), py::arg("rx") = 0.0f,
            py::arg("ry") = 0.0f)
        .def_static(
            "ellipse",
            [](float cx, float cy, float rx, float ry) {
                requireFinite({cx, cy, rx, ry}, "path coordinates");
                return PathCommand::ellipse(cx, cy, rx, ry);
            },
            py::arg("cx"), py::arg("cy"), py::arg("rx"), py::arg("ry"))
        .def_static(
            "circle",
            [](float cx, float cy, float r) {
                requireFinite({cx, cy, r}, "path coordinates");
                return PathCommand::circle(cx, cy, r);
            },
            py::arg("cx"), py::arg("cy"), py::arg("r"))
        .def("__len__", &Path::getCommandCount)
        .def(
            "__getitem__",
            [](const Path& p, long index) {
                const long count = static_cast<long>(p.getCommandCount());
                if (index < 0) {
                    index += count;
                }
                if (index < 0 || index >= count) {
                    throw py::index_error("path command index out of range");
                }
                return commandTuple(p.getCommandAt(static_cast<unsigned int>(index)));
            },
            "A command as a tuple: (\"move\", x, y), (\"line\", x, y), "
            "(\"curve\", x1, y1, x2, y2, x, y) or (\"close\",).")
        .def_property_readonly("bounding_box", &Path::getBoundingBox)
        .def(
            "transform",
            [](Path& p, const Matrix& matrix) -> Path& {
                p.transform(matrix);
                return p;
            },
            py::arg("matrix"), py::return_value_policy::reference_internal)
        .def("clone", &Path::clone);
}

}  // namespace DrawingPython
