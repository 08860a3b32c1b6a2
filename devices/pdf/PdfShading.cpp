// PdfShading: stops are taken as the other devices take them: offsets clamped to [0, 1] and
// never decreasing, so a stop before its predecessor moves up to it. Stops of one colour space
// keep it (CMYK, gray, one spot ink, one ICC profile); mixed stops are written as RGB.
#include "devices/pdf/PdfShading.h"

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/StopPoint.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfColorSpaces.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Devices {

namespace {

// Beyond this many copies a repeating gradient continues with its end colours.
const int kMaxRepeats = 256;

std::string segment(const std::vector<double>& from, const std::vector<double>& to) {
    return PdfSyntax::exponentialFunction(from, to, 1);
}

}  // namespace

PdfShading::PdfShading(PdfWriter& newWriter, PdfColorSpaces& newColorSpaces)
    : writer(newWriter), colorSpaces(newColorSpaces) {}

bool PdfShading::hasTranslucentStops(const Drawing::GradientBrush& gradient) {
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (!(stops[i].getOpacity() >= 1)) {
            return true;
        }
    }
    return false;
}

std::string PdfShading::stopFunction(const Drawing::GradientBrush& gradient,
                                     bool opacities,
                                     std::string& space) {
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    std::vector<double> offsets;
    std::vector<PdfColor> colors;
    double previous = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const double offset = std::max(previous, Internal::clampUnit(stops[i].getOffset()));
        previous = offset;
        offsets.push_back(offset);
        PdfColor color;
        if (opacities) {
            color.space = "/DeviceGray";
            const double opacity = stops[i].getOpacity();
            color.values = {std::isfinite(opacity) ? Internal::clampUnit(opacity) : 0};
        } else {
            color = colorSpaces.resolve(stops[i].getColor());
        }
        colors.push_back(color);
    }
    bool oneSpace = true;
    for (const PdfColor& color : colors) {
        oneSpace = oneSpace && color.space == colors[0].space &&
                   color.spaceObject == colors[0].spaceObject;
    }
    if (!oneSpace) {
        colorSpaces.requireDeviceSpace(3,
                                       "a gradient whose stops mix colour spaces (drawn as RGB)");
        for (std::size_t i = 0; i < colors.size(); ++i) {
            Internal::Rgb rgb;
            Internal::toRgb(stops[i].getColor(), rgb);
            colors[i].space = "/DeviceRGB";
            colors[i].spaceObject = 0;
            colors[i].values = {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0};
        }
    }
    space =
        colors[0].spaceObject != 0 ? PdfSyntax::reference(colors[0].spaceObject) : colors[0].space;
    if (colors.size() == 1) {
        return segment(colors[0].values, colors[0].values);
    }
    // One segment per pair of stops, plus flat ones before the first and after the last.
    std::vector<std::string> parts;
    std::vector<double> bounds;
    if (offsets.front() > 0) {
        parts.push_back(segment(colors.front().values, colors.front().values));
        bounds.push_back(offsets.front());
    }
    for (std::size_t i = 0; i + 1 < colors.size(); ++i) {
        parts.push_back(segment(colors[i].values, colors[i + 1].values));
        if (i + 2 < colors.size()) {
            bounds.push_back(offsets[i + 1]);
        }
    }
    if (offsets.back() < 1) {
        bounds.push_back(offsets.back());
        parts.push_back(segment(colors.back().values, colors.back().values));
    }
    if (parts.size() == 1) {
        return parts[0];
    }
    std::string out = "<</FunctionType 3/Domain[0 1]/Functions[";
    for (const std::string& part : parts) {
        out += part;
    }
    out += "]/Bounds[";
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        PdfSyntax::appendNumber(out, bounds[i], 5);
    }
    out += "]/Encode[";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += i > 0 ? " 0 1" : "0 1";
    }
    return out + "]>>";
}

int PdfShading::shading(const Drawing::GradientBrush& gradient,
                        const PdfBox& box,
                        bool opacities,
                        PdfMatrix& gradientToUser) {
    if (gradient.getStops().size() == 0) {
        return 0;
    }
    const bool linear = gradient.getBrushType() == Drawing::BrushTypeLinearGradient;
    double coords[6] = {0, 0, 0, 0, 0, 0};
    PdfMatrix stretch;
    if (linear) {
        const auto& g = static_cast<const Drawing::LinearGradientBrush&>(gradient);
        coords[0] = g.getX1();
        coords[1] = g.getY1();
        coords[2] = g.getX2();
        coords[3] = g.getY2();
    } else {
        const auto& g = static_cast<const Drawing::RadialGradientBrush&>(gradient);
        const double rx = std::fabs(g.getRadiusX());
        const double ry = std::fabs(g.getRadiusY());
        coords[0] = coords[3] = g.getCenterX();
        coords[1] = coords[4] = g.getCenterY();
        coords[5] = rx;
        // An elliptical gradient is the circle of radius rx stretched about the centre.
        if (rx != 0 && ry != rx) {
            stretch = PdfMatrix(1, 0, 0, 1, -coords[0], -coords[1])
                          .then(PdfMatrix(1, 0, 0, ry / rx, 0, 0))
                          .then(PdfMatrix(1, 0, 0, 1, coords[0], coords[1]));
        }
    }
    for (double c : coords) {
        PdfSyntax::checkCoordinate(c, "a gradient's geometry");
    }
    gradientToUser = stretch.then(PdfMatrix(gradient.getMatrix()));
    if (gradient.getUnits() == Drawing::GradientUnitsObjectBoundingBox) {
        gradientToUser =
            gradientToUser.then(PdfMatrix(box.x1 - box.x0, 0, 0, box.y1 - box.y0, box.x0, box.y0));
    }
    const double det = gradientToUser.determinant();
    const double dx = coords[2] - coords[0];
    const double dy = coords[3] - coords[1];
    const bool flat = linear ? (dx == 0 && dy == 0) : coords[5] == 0;
    if (det == 0 || !std::isfinite(det) || flat) {
        return 0;
    }

    // The range of the gradient parameter the painted box reaches, for repeating spreads.
    double low = 0;
    double high = 1;
    const Drawing::GradientSpreadMethod spread = gradient.getSpreadMethod();
    if (spread != Drawing::GradientSpreadMethodPad) {
        const PdfMatrix toGradient = gradientToUser.inverse();
        const double corners[4][2] = {
            {box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
        double tMin = 0;
        double tMax = 1;
        for (const auto& corner : corners) {
            double gx = 0;
            double gy = 0;
            toGradient.apply(corner[0], corner[1], gx, gy);
            const double t =
                linear ? ((gx - coords[0]) * dx + (gy - coords[1]) * dy) / (dx * dx + dy * dy)
                       : std::hypot(gx - coords[0], gy - coords[1]) / coords[5];
            tMin = std::min(tMin, t);
            tMax = std::max(tMax, t);
        }
        low = linear ? std::max(std::floor(tMin), -static_cast<double>(kMaxRepeats)) : 0;
        high = std::min(std::ceil(tMax), low + kMaxRepeats);
    }

    std::string space;
    const std::string function = stopFunction(gradient, opacities, space);
    std::string key = gradient.getHashKey().toUTF8() + (opacities ? "|a" : "|c") + space + "|" +
                      std::to_string(low) + "|" + std::to_string(high);
    auto found = written.find(key);
    if (found != written.end()) {
        return found->second;
    }
    std::string dictionary;
    if (spread == Drawing::GradientSpreadMethodPad) {
        dictionary = "/Function " + function;
    } else {
        const int base = writer.addObject(function);
        std::string functions;
        std::string bounds;
        std::string encode;
        for (double t = low; t < high; t += 1) {
            functions += PdfSyntax::reference(base) + " ";
            if (t > low) {
                PdfSyntax::appendNumberSpace(bounds, t, 0);
            }
            // Reflected copies run backwards every other step.
            const bool backwards = spread == Drawing::GradientSpreadMethodReflect &&
                                   std::fmod(std::fabs(t), 2.0) == 1.0;
            encode += backwards ? "1 0 " : "0 1 ";
        }
        dictionary = "/Domain[" + PdfSyntax::number(low) + " " + PdfSyntax::number(high) +
                     "]/Function<</FunctionType 3/Domain[" + PdfSyntax::number(low) + " " +
                     PdfSyntax::number(high) + "]/Functions[" + functions + "]/Bounds[" + bounds +
                     "]/Encode[" + encode + "]>>";
        if (linear) {
            const double x0 = coords[0];
            const double y0 = coords[1];
            coords[0] = x0 + low * dx;
            coords[1] = y0 + low * dy;
            coords[2] = x0 + high * dx;
            coords[3] = y0 + high * dy;
        } else {
            coords[5] *= high;
        }
    }
    std::string out =
        "<</ShadingType " + std::string(linear ? "2" : "3") + "/ColorSpace " + space + "/Coords[";
    for (int i = 0; i < (linear ? 4 : 6); ++i) {
        PdfSyntax::appendNumberSpace(out, coords[i], 4);
    }
    out += "]" + dictionary + "/Extend[true true]>>";
    const int object = writer.addObject(out);
    written.emplace(std::move(key), object);
    return object;
}

}  // namespace Devices
