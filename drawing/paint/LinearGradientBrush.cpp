#include "drawing/paint/LinearGradientBrush.h"

#include "core/StringFormatStream.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

LinearGradientBrush::LinearGradientBrush(float x1,
                                         float y1,
                                         float x2,
                                         float y2,
                                         GradientUnits newUnits,
                                         GradientSpreadMethod newSpreadMethod)
    : GradientBrush(newUnits, newSpreadMethod), geometry{x1, y1, x2, y2} {}

LinearGradientBrush::LinearGradientBrush(const LinearGradientBrush& other) = default;

LinearGradientBrush& LinearGradientBrush::operator=(const LinearGradientBrush& other) = default;

LinearGradientBrush::~LinearGradientBrush() = default;

BrushType LinearGradientBrush::getBrushType() const {
    return BrushTypeLinearGradient;
}

SmartPtr<Brush> LinearGradientBrush::clone() const {
    return SmartPtr<Brush>(new LinearGradientBrush(*this));
}

String LinearGradientBrush::getHashKey() const {
    return (Core::StringFormatStream("linear{0}{1}{2}{3}")
            << geometry[0] << geometry[1] << geometry[2] << geometry[3])
               .getString() +
           getBaseHashKey();
}

}  // namespace Drawing
