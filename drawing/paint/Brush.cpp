#include "drawing/paint/Brush.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"

namespace Drawing {

using Core::SmartPtr;

Brush::Brush() : opacity(1.0f), overprint(false), fillMode(FillModeEvenOdd) {}

Brush::Brush(const Brush& other) = default;

Brush& Brush::operator=(const Brush& other) = default;

Brush::~Brush() = default;

bool Brush::compare(const SmartPtr<Brush>& a, const SmartPtr<Brush>& b) {
    if (a.isNull() || b.isNull()) {
        CORE_THROW(Core::NullPointerException("No brush to compare"), "Brush");
    }
    const BrushType type = a->getBrushType();
    if (type != b->getBrushType()) {
        return false;
    }
    if (a->getOpacity() != b->getOpacity() || a->getOverprint() != b->getOverprint()) {
        return false;
    }
    switch (type) {
        case BrushTypeSolidColor: {
            SmartPtr<SolidColorBrush> solidA = Core::dynamicPointerCast<SolidColorBrush>(a);
            SmartPtr<SolidColorBrush> solidB = Core::dynamicPointerCast<SolidColorBrush>(b);
            if (solidA.isNull() || solidB.isNull()) {
                CORE_THROW(Core::UnreacheableCodeException(
                               "A brush of the solid-colour kind is not a SolidColorBrush"),
                           "Brush");
            }
            return Color::compare(solidA->getColor(), solidB->getColor());
        }
        // Gradients and patterns have no equality: each is its own paint, so devices write
        // them separately (gradients are shared through their hash keys instead).
        case BrushTypePattern:
        case BrushTypeLinearGradient:
        case BrushTypeRadialGradient: return false;
        case BrushTypeImage:
            CORE_THROW(Core::UnreacheableCodeException("Image brushes cannot be compared"),
                       "Brush");
        default: CORE_THROW(Core::UnreacheableCodeException("Unknown brush type"), "Brush");
    }
}

}  // namespace Drawing
