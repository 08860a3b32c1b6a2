// PdfRepeatedFill: colours are compared by their values, as PdfColorSpaces remembers its last
// operators, so that a colour changed in place is not taken for the one noted.
#include "devices/pdf/PdfRepeatedFill.h"

#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/render/GraphicsState.h"

#include "devices/pdf/PdfColorSpaces.h"

#include <cmath>
#include <cstring>

namespace Devices {

namespace {

// Element for element, without the tolerance of Matrix's equality: equal matrices here write
// the same operators.
bool sameElements(const Drawing::Matrix& a, const Drawing::Matrix& b) {
    return a.getScaleX() == b.getScaleX() && a.getShearY() == b.getShearY() &&
           a.getShearX() == b.getShearX() && a.getScaleY() == b.getScaleY() &&
           a.getTranslateX() == b.getTranslateX() && a.getTranslateY() == b.getTranslateY();
}

// The fill's device colour, 0 components for any other fill.
int solidValues(const Drawing::Brush* fill, double values[4]) {
    if (fill == nullptr || fill->getBrushType() != Drawing::BrushTypeSolidColor) {
        return 0;
    }
    return PdfColorSpaces::deviceValues(
        static_cast<const Drawing::SolidColorBrush*>(fill)->getColor().get(), values);
}

}  // namespace

bool PdfRepeatedFill::strokesNothing(const Drawing::Stroke* stroke) {
    return stroke == nullptr || stroke->getBrush().isNull() || !(stroke->getThickness() > 0) ||
           !std::isfinite(stroke->getThickness());
}

void PdfRepeatedFill::remember(const Drawing::GraphicsState& state,
                               const std::string& clip,
                               std::size_t size) {
    end = std::string::npos;
    components = solidValues(state.fill.get(), values);
    if (components != 0) {
        opacity = state.fill->getOpacity();
        overprint = state.fill->getOverprint();
        transform = state.transform;
        clipText = clip;
        end = size;
    }
}

bool PdfRepeatedFill::repeats(const Drawing::GraphicsState& state,
                              const std::string& clip,
                              std::size_t size) const {
    if (end != size || !strokesNothing(state.stroke.get())) {
        return false;
    }
    double now[4];
    const int count = solidValues(state.fill.get(), now);
    return count != 0 && count == components && std::memcmp(now, values, sizeof now) == 0 &&
           state.fill->getOpacity() == opacity && state.fill->getOverprint() == overprint &&
           sameElements(state.transform, transform) && clip == clipText;
}

}  // namespace Devices
