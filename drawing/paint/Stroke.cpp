/*
 * Builds strokes from one common set of defaults, forwards colour conversion to the brush, and
 * compares strokes field by field. Constructors other than the copy constructor run `init` first
 * and then overwrite what their arguments give, so calling it later would undo them.
 */
#include "drawing/paint/Stroke.h"

#include "core/Exception.h"
#include "drawing/paint/SolidColorBrush.h"

namespace Drawing {

using Core::SmartPtr;

Stroke::Stroke() {
    init();
}

Stroke::Stroke(const SmartPtr<Color>& color, float width) {
    init();
    brush = SmartPtr<Brush>(new SolidColorBrush(color));
    thickness = width;
}

// The opacity goes to the stroke alone: with 0.5 here, the new brush still has its own opacity of
// 1.
Stroke::Stroke(const SmartPtr<Color>& color, float newOpacity, float width) {
    init();
    brush = SmartPtr<Brush>(new SolidColorBrush(color));
    opacity = newOpacity;
    thickness = width;
}

Stroke::Stroke(const SmartPtr<Brush>& newBrush, float width) {
    init();
    brush = newBrush;
    thickness = width;
}

Stroke::Stroke(const Stroke& other) = default;

Stroke& Stroke::operator=(const Stroke& other) = default;

Stroke::~Stroke() = default;

void Stroke::init() {
    thickness = 1.0f;
    dashArray.clear();
    dashOffset = 0.0f;
    dashCap = LineCapButt;
    startLineCap = LineCapButt;
    endLineCap = LineCapButt;
    lineJoin = LineJoinMiter;
    miterLimit = 10.0f;
    opacity = 1.0f;
    brush = SmartPtr<Brush>(new SolidColorBrush());
}

// A default stroke throws here, because the solid brush from `init` has no colour to convert.
void Stroke::convertToGrayscale() {
    brush->convertToGrayscale();
}

void Stroke::convertToRGB() {
    brush->convertToRGB();
}

void Stroke::convertToCMYK() {
    brush->convertToCMYK();
}

// The brush is compared by identity and the dash array not at all; callers rely on exactly
// this rule, so a dashed and a solid stroke over one brush compare equal.
bool Stroke::compare(const SmartPtr<Stroke>& a, const SmartPtr<Stroke>& b) {
    if (a.isNull() || b.isNull()) {
        CORE_THROW(Core::NullPointerException("No stroke to compare"), "Stroke");
    }
    // Two strokes built separately from one colour and width are unequal, as each constructor made
    // its own brush.
    return a->thickness == b->thickness && a->dashOffset == b->dashOffset &&
           a->dashCap == b->dashCap && a->startLineCap == b->startLineCap &&
           a->endLineCap == b->endLineCap && a->lineJoin == b->lineJoin &&
           a->miterLimit == b->miterLimit && a->opacity == b->opacity &&
           a->brush.get() == b->brush.get();
}

}  // namespace Drawing
