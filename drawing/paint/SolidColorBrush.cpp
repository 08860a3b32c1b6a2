#include "drawing/paint/SolidColorBrush.h"

#include "drawing/color/ColorSpace.h"

namespace Drawing {

using Core::SmartPtr;

SolidColorBrush::SolidColorBrush() = default;

SolidColorBrush::SolidColorBrush(const SmartPtr<Color>& newColor) : color(newColor) {}

SolidColorBrush::SolidColorBrush(const SmartPtr<Color>& newColor, float newOpacity)
    : color(newColor) {
    setOpacity(newOpacity);
}

SolidColorBrush::SolidColorBrush(const SolidColorBrush& other) = default;

SolidColorBrush& SolidColorBrush::operator=(const SolidColorBrush& other) = default;

SolidColorBrush::~SolidColorBrush() = default;

BrushType SolidColorBrush::getBrushType() const {
    return BrushTypeSolidColor;
}

// Deliberately drops opacity, overprint and fill mode: callers of the solid brush's clone rely
// on getting a fresh brush with the Brush defaults (gradient clones keep theirs).
SmartPtr<Brush> SolidColorBrush::clone() const {
    return SmartPtr<Brush>(new SolidColorBrush(color->clone()));
}

SmartPtr<Brush> SolidColorBrush::getAlphaBrush() const {
    SmartPtr<SolidColorBrush> alpha(new SolidColorBrush(color->clone()));
    const float alphaOpacity = 1.0f - color->getLuminance() * getOpacity();
    alpha->setOpacity(alphaOpacity);
    alpha->setColor(SmartPtr<Color>(new RGBColor(255, 255, 255)));
    return SmartPtr<Brush>(alpha);
}

// Each conversion assigns only after the colour space has answered, so a throw leaves the
// colour as it was.

void SolidColorBrush::convertToGrayscale() {
    SmartPtr<ColorSpace> space = color->getColorSpace();
    color = space->toGray(color);
}

void SolidColorBrush::convertToRGB() {
    SmartPtr<ColorSpace> space = color->getColorSpace();
    color = space->toRGB(color);
}

void SolidColorBrush::convertToCMYK() {
    SmartPtr<ColorSpace> space = color->getColorSpace();
    color = space->toCMYK(color);
}

}  // namespace Drawing
