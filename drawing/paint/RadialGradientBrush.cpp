/*
 * Supplies the radial kind of gradient: the constructor files four numbers beside the units and
 * spread method held by the base, and cloning and the hash key both draw on that same state.
 */
#include "drawing/paint/RadialGradientBrush.h"

#include "core/StringFormatStream.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

// The order here fixes the indices the getters read: 0 and 1 for the centre, 2 and 3 for the
// radii.
RadialGradientBrush::RadialGradientBrush(float centerX,
                                         float centerY,
                                         float radiusX,
                                         float radiusY,
                                         GradientUnits newUnits,
                                         GradientSpreadMethod newSpreadMethod)
    : GradientBrush(newUnits, newSpreadMethod), geometry{centerX, centerY, radiusX, radiusY} {}

RadialGradientBrush::RadialGradientBrush(const RadialGradientBrush& other) = default;

RadialGradientBrush& RadialGradientBrush::operator=(const RadialGradientBrush& other) = default;

RadialGradientBrush::~RadialGradientBrush() = default;

BrushType RadialGradientBrush::getBrushType() const {
    return BrushTypeRadialGradient;
}

SmartPtr<Brush> RadialGradientBrush::clone() const {
    return SmartPtr<Brush>(new RadialGradientBrush(*this));
}

// The leading word keeps this key apart from that of a linear gradient with the same four numbers
// and stops.
String RadialGradientBrush::getHashKey() const {
    return (Core::StringFormatStream("radial{0}{1}{2}{3}")
            << geometry[0] << geometry[1] << geometry[2] << geometry[3])
               .getString() +
           getBaseHashKey();
}

}  // namespace Drawing
