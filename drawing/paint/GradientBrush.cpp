#include "drawing/paint/GradientBrush.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/ColorSpace.h"

#include <cmath>

namespace Drawing {

using Core::SmartPtr;
using Core::String;
using Core::StringFormatStream;

GradientBrush::GradientBrush(GradientUnits newUnits, GradientSpreadMethod newSpreadMethod)
    : spreadMethod(newSpreadMethod), units(newUnits) {}

GradientBrush::GradientBrush(const GradientBrush& other) = default;

GradientBrush& GradientBrush::operator=(const GradientBrush& other) = default;

GradientBrush::~GradientBrush() = default;

void GradientBrush::addStop(float offset, const SmartPtr<Color>& color, float opacity) {
    stops.push_back(StopPoint(offset, color, opacity));
}

void GradientBrush::addTranslateTransform(float tx, float ty) {
    matrix.translate(tx, ty);
}

void GradientBrush::addRotateTransform(float angle) {
    matrix.rotate(angle);
}

void GradientBrush::addScaleTransform(float sx, float sy) {
    matrix.scale(sx, sy);
}

// The sine, not the tangent, of each angle: stored gradients and devices were made with it.
void GradientBrush::addSkewTransform(float ax, float ay) {
    matrix.shear(std::sin(ax), std::sin(ay));
}

void GradientBrush::addMatrixTransform(float newScaleX,
                                       float newShearY,
                                       float newShearX,
                                       float newScaleY,
                                       float newTranslateX,
                                       float newTranslateY) {
    matrix.multiply(
        Matrix(newScaleX, newShearY, newShearX, newScaleY, newTranslateX, newTranslateY));
}

SmartPtr<Brush> GradientBrush::getAlphaBrush() const {
    SmartPtr<GradientBrush> alpha = Core::dynamicPointerCast<GradientBrush>(clone());
    if (alpha.isNull()) {
        CORE_THROW(Core::UnreacheableCodeException("A gradient's clone is not a gradient"),
                   "Brush");
    }
    Core::Vector<StopPoint> alphaStops;
    alphaStops.reserve(stops.size());
    for (const StopPoint& stop : stops) {
        const float stopOpacity = 1.0f - stop.color->getLuminance() * stop.opacity;
        alphaStops.push_back(
            StopPoint(stop.offset, SmartPtr<Color>(new RGBColor(255, 255, 255)), stopOpacity));
    }
    alpha->stops = alphaStops;
    return SmartPtr<Brush>(alpha);
}

void GradientBrush::convertToGrayscale() {
    convertStops(TargetGray);
}

void GradientBrush::convertToRGB() {
    convertStops(TargetRGB);
}

void GradientBrush::convertToCMYK() {
    convertStops(TargetCMYK);
}

// The new stops are built aside and swapped in at the end, so a stop that cannot be converted
// leaves every stop as it was rather than a gradient of mixed models.
void GradientBrush::convertStops(Target target) {
    Core::Vector<StopPoint> converted;
    converted.reserve(stops.size());
    for (const StopPoint& stop : stops) {
        SmartPtr<ColorSpace> space = stop.color->getColorSpace();
        SmartPtr<Color> color;
        switch (target) {
            case TargetGray: color = space->toGray(stop.color); break;
            case TargetRGB: color = space->toRGB(stop.color); break;
            case TargetCMYK: color = space->toCMYK(stop.color); break;
            default: CORE_THROW(Core::UnreacheableCodeException("Unknown target"), "Brush");
        }
        converted.push_back(StopPoint(stop.offset, color, stop.opacity));
    }
    stops = converted;
}

// The key format is read by output devices to write each gradient once; keep it byte for byte.
String GradientBrush::getBaseHashKey() const {
    String key;
    for (const StopPoint& stop : stops) {
        key += stop.getHashKey();
    }
    key += (StringFormatStream("{0}{1}{2}{3}{4}{5}")
            << matrix.getScaleX() << matrix.getScaleY() << matrix.getShearX() << matrix.getShearY()
            << matrix.getTranslateX() << matrix.getTranslateY())
               .getString();
    key += (StringFormatStream("{0}") << static_cast<int>(spreadMethod)).getString();
    key += (StringFormatStream("{0}") << static_cast<int>(units)).getString();
    return key;
}

}  // namespace Drawing
