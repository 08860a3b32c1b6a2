// Brushes (solid, gradients, image and pattern) and strokes.
#include "drawing/color/Color.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/BrushType.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/raster/Image.h"
#include "drawing/render/IOutputContext.h"

#include "Bindings.h"

#include <cmath>
#include <vector>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

float checkedOpacity(float opacity) {
    if (!(opacity >= 0 && opacity <= 1)) {
        throw py::value_error("an opacity is within 0 to 1");
    }
    return opacity;
}

void bindEnums(py::module_& m) {
    py::enum_<FillMode>(m, "FillMode")
        .value("EVEN_ODD", FillModeEvenOdd)
        .value("NON_ZERO", FillModeNonZero);
    py::enum_<BrushType>(m, "BrushType")
        .value("SOLID", BrushTypeSolidColor)
        .value("IMAGE", BrushTypeImage)
        .value("PATTERN", BrushTypePattern)
        .value("LINEAR_GRADIENT", BrushTypeLinearGradient)
        .value("RADIAL_GRADIENT", BrushTypeRadialGradient);
    py::enum_<GradientSpreadMethod>(m, "SpreadMethod")
        .value("PAD", GradientSpreadMethodPad)
        .value("REFLECT", GradientSpreadMethodReflect)
        .value("REPEAT", GradientSpreadMethodRepeat);
    py::enum_<GradientUnits>(m, "GradientUnits")
        .value("USER_SPACE", GradientUnitsUserSpaceOnUse)
        .value("BOUNDING_BOX", GradientUnitsObjectBoundingBox);
    py::enum_<Tilemode>(m, "TileMode")
        .value("NONE", TilemodeNone)
        .value("TILE", TilemodeTile)
        .value("FLIP_X", TilemodeFlipX)
        .value("FLIP_Y", TilemodeFlipY)
        .value("FLIP_XY", TilemodeFlipXY);
    py::enum_<LineCap>(m, "LineCap")
        .value("BUTT", LineCapButt)
        .value("ROUND", LineCapRound)
        .value("SQUARE", LineCapSquare);
    py::enum_<LineJoin>(m, "LineJoin")
        .value("MITER", LineJoinMiter)
        .value("ROUND", LineJoinRound)
        .value("BEVEL", LineJoinBevel);
}

void bindBrushes(py::module_& m) {
    py::class_<Brush, SmartPtr<Brush>>(
        m, "Brush",
        "Base of every fill. A render context converts and scales the brush it is given in "
        "place, so give each thread its own under a colour filter or an opacity scale.")
        .def_property("opacity", &Brush::getOpacity,
                      [](Brush& b, float opacity) {
                          makeRecordedCalls();
                          b.setOpacity(checkedOpacity(opacity));
                      })
        .def_property("overprint", &Brush::getOverprint, changing(&Brush::setOverprint))
        .def_property("fill_mode", &Brush::getFillMode, changing(&Brush::setFillMode))
        .def_property_readonly("type", &Brush::getBrushType)
        .def("clone", &Brush::clone);

    py::class_<SolidColorBrush, Brush, SmartPtr<SolidColorBrush>>(m, "SolidColorBrush",
                                                                  "One colour.")
        .def(py::init([](const SmartPtr<Color>& color, float opacity) {
                 return SmartPtr<SolidColorBrush>(new SolidColorBrush(
                     required(color, "SolidColorBrush"), checkedOpacity(opacity)));
             }),
             py::arg("color"), py::arg("opacity") = 1.0f)
        .def_property(
            "color", [](const SolidColorBrush& b) { return b.getColor(); },
            [](SolidColorBrush& b, const SmartPtr<Color>& c) {
                makeRecordedCalls();
                b.setColor(required(c, "SolidColorBrush.color"));
            });

    py::class_<GradientBrush, Brush, SmartPtr<GradientBrush>>(m, "GradientBrush")
        .def(
            "add_stop",
            [](GradientBrush& g, float offset, const SmartPtr<Color>& color,
               float opacity) -> GradientBrush& {
                if (!(offset >= 0 && offset <= 1)) {
                    throw py::value_error("a stop offset is within 0 to 1");
                }
                makeRecordedCalls();
                g.addStop(offset, required(color, "add_stop"), checkedOpacity(opacity));
                return g;
            },
            py::arg("offset"), py::arg("color"), py::arg("opacity") = 1.0f,
            py::return_value_policy::reference_internal,
            "Adds a colour stop at `offset` (0 to 1); returns the brush, so calls chain.")
        .def_property_readonly("stops",
                               [](const GradientBrush& g) {
                                   py::list stops;
                                   for (const StopPoint& stop : g.getStops()) {
                                       stops.append(py::make_tuple(
                                           stop.getOffset(), stop.getColor(), stop.getOpacity()));
                                   }
                                   return stops;
                               })
        .def_property("matrix", &GradientBrush::getMatrix, changing(&GradientBrush::SetMatrix))
        .def_property_readonly("spread", &GradientBrush::getSpreadMethod)
        .def_property_readonly("units", &GradientBrush::getUnits);

    py::class_<LinearGradientBrush, GradientBrush, SmartPtr<LinearGradientBrush>>(
        m, "LinearGradientBrush", "Colours along the line from (x1, y1) to (x2, y2).")
        .def(py::init([](float x1, float y1, float x2, float y2, GradientUnits units,
                         GradientSpreadMethod spread) {
                 return SmartPtr<LinearGradientBrush>(
                     new LinearGradientBrush(x1, y1, x2, y2, units, spread));
             }),
             py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"),
             py::arg("units") = GradientUnitsUserSpaceOnUse,
             py::arg("spread") = GradientSpreadMethodPad);

    py::class_<RadialGradientBrush, GradientBrush, SmartPtr<RadialGradientBrush>>(
        m, "RadialGradientBrush", "Colours from the centre out to the radii.")
        .def(py::init([](float cx, float cy, float rx, float ry, GradientUnits units,
                         GradientSpreadMethod spread) {
                 return SmartPtr<RadialGradientBrush>(
                     new RadialGradientBrush(cx, cy, rx, ry, units, spread));
             }),
             py::arg("cx"), py::arg("cy"), py::arg("rx"), py::arg("ry"),
             py::arg("units") = GradientUnitsUserSpaceOnUse,
             py::arg("spread") = GradientSpreadMethodPad);

    py::class_<ImageBrush, Brush, SmartPtr<ImageBrush>>(
        m, "ImageBrush", "An image tiled over the filled area, in a view port.")
        .def(py::init([](const SmartPtr<Image>& image, const RectF& view_port, Tilemode tile) {
                 SmartPtr<ImageBrush> brush(new ImageBrush());
                 brush->setImage(required(image, "ImageBrush"));
                 const Size size = image->getSize();
                 brush->setViewBox(
                     RectF(0, 0, static_cast<float>(size.width), static_cast<float>(size.height)));
                 brush->setViewPort(view_port);
                 brush->setTileMode(tile);
                 return brush;
             }),
             py::arg("image"), py::arg("view_port"), py::arg("tile") = TilemodeTile)
        .def_property_readonly("image", &ImageBrush::getImage)
        .def_property("matrix", &ImageBrush::getMatrix, changing(&ImageBrush::setMatrix));

    py::class_<PatternBrush, Brush, SmartPtr<PatternBrush>>(
        m, "PatternBrush",
        "A cell of drawing repeated over the filled area. Draw the cell on a fragment from "
        "RenderContext.create_fragment, then make the brush over it.")
        .def(py::init([](const SmartPtr<IOutputContext>& fragment, float width, float height) {
                 if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) {
                     throw py::value_error("a pattern cell has a positive, finite size");
                 }
                 return SmartPtr<PatternBrush>(
                     new PatternBrush(required(fragment, "PatternBrush").get(), width, height));
             }),
             py::arg("fragment"), py::arg("width"), py::arg("height"))
        .def_property("matrix", &PatternBrush::getMatrix, changing(&PatternBrush::setMatrix));
}

void bindStroke(py::module_& m) {
    py::class_<Stroke, SmartPtr<Stroke>>(m, "Stroke",
                                         "How lines and outlines are drawn: paint, width, caps, "
                                         "joins and dashes.")
        .def(py::init([](py::object paint, float width, float opacity) {
                 if (!(width >= 0) || !std::isfinite(width)) {
                     throw py::value_error("a stroke width is finite and not negative");
                 }
                 if (py::isinstance<Brush>(paint)) {
                     SmartPtr<Stroke> stroke(new Stroke(paint.cast<SmartPtr<Brush>>(), width));
                     stroke->setOpacity(checkedOpacity(opacity));
                     return stroke;
                 }
                 if (paint.is_none() || !py::isinstance<Color>(paint)) {
                     throw py::type_error("a stroke is painted with a Color or a Brush");
                 }
                 return SmartPtr<Stroke>(
                     new Stroke(paint.cast<SmartPtr<Color>>(), checkedOpacity(opacity), width));
             }),
             py::arg("paint"), py::arg("width") = 1.0f, py::arg("opacity") = 1.0f)
        .def_property("width", &Stroke::getThickness,
                      [](Stroke& s, float width) {
                          if (!(width >= 0) || !std::isfinite(width)) {
                              throw py::value_error("a stroke width is finite and not negative");
                          }
                          makeRecordedCalls();
                          s.setThickness(width);
                      })
        .def_property("opacity", &Stroke::getOpacity,
                      [](Stroke& s, float opacity) {
                          makeRecordedCalls();
                          s.setOpacity(checkedOpacity(opacity));
                      })
        .def_property_readonly("brush", &Stroke::getBrush)
        .def_property(
            "line_cap", &Stroke::getStartLineCap,
            [](Stroke& s, LineCap cap) {
                makeRecordedCalls();
                s.setStartLineCap(cap);
                s.setEndLineCap(cap);
                s.setDashCap(cap);
            },
            "The cap of both ends and of every dash.")
        .def_property("line_join", &Stroke::getLineJoin, changing(&Stroke::setLineJoin))
        .def_property("miter_limit", &Stroke::getMiterLimit, changing(&Stroke::setMiterLimit))
        .def_property("dash_offset", &Stroke::getDashOffset, changing(&Stroke::setDashOffset))
        .def_property(
            "dashes",
            [](const Stroke& s) {
                const Core::Vector<float> dashes = s.getDashArray();
                return std::vector<float>(dashes.begin(), dashes.end());
            },
            [](Stroke& s, const std::vector<float>& dashes) {
                Core::Vector<float> values;
                for (float dash : dashes) {
                    if (!(dash >= 0) || !std::isfinite(dash)) {
                        throw py::value_error("dash lengths are finite and not negative");
                    }
                    values.push_back(dash);
                }
                makeRecordedCalls();
                s.setDashArray(values);
            },
            "Dash and gap lengths in multiples of the width; empty for a solid line.");
}

}  // namespace

void bindPaint(py::module_& m) {
    bindEnums(m);
    bindBrushes(m);
    bindStroke(m);
}

}  // namespace DrawingPython
