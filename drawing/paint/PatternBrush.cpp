#include "drawing/paint/PatternBrush.h"

#include "core/MTInteger.h"
#include "core/StringFormatStream.h"
#include "drawing/color/internal/ColorBytes.h"
// The pattern cell is an output context; its interface depends on nothing above paint.
#include "drawing/render/IOutputContext.h"

namespace Drawing {

namespace {

// Process-wide, starting at 0; built on first use, which the language makes thread-safe.
Core::MTInteger& patternKeyCounter() {
    static Core::MTInteger counter(0);
    return counter;
}

}  // namespace

PatternBrush::PatternBrush(IOutputContext* context, float newWidth, float newHeight)
    : width(newWidth),
      height(newHeight),
      // One atomic increment gives this brush its own value, whatever other threads do.
      hashKey((Core::StringFormatStream("{0}") << ++patternKeyCounter()).getString()),
      patternRenderContext(context) {}

PatternBrush::PatternBrush(const PatternBrush& other) = default;

PatternBrush& PatternBrush::operator=(const PatternBrush& other) = default;

PatternBrush::~PatternBrush() = default;

IOutputContext* PatternBrush::getPatternRenderContext() const {
    return patternRenderContext.get();
}

BrushType PatternBrush::getBrushType() const {
    return BrushTypePattern;
}

Core::SmartPtr<Brush> PatternBrush::clone() const {
    return new PatternBrush(*this);
}

Core::SmartPtr<Brush> PatternBrush::getAlphaBrush() const {
    return clone();
}

void PatternBrush::convertToGrayscale() {
    internal::warnUnsupportedConversion("PatternBrush", "grayscale");
}

void PatternBrush::convertToRGB() {
    internal::warnUnsupportedConversion("PatternBrush", "rgb");
}

void PatternBrush::convertToCMYK() {
    internal::warnUnsupportedConversion("PatternBrush", "cmyk");
}

}  // namespace Drawing
