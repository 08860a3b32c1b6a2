#include "drawing/render/ColorManagement.h"

#include "drawing/paint/Brush.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"

namespace Drawing {

ColorManagement::~ColorManagement() = default;

void ColorManagement::convertBrush(Brush& brush) const {
    // By type first: this runs for every fill and stroke a page sets.
    if (brush.getBrushType() == BrushTypeSolidColor) {
        if (auto* solid = static_cast<SolidColorBrush*>(&brush)) {
            solid->setColor(convertColor(solid->getColor()));
        }
        return;
    }
    if (auto* gradient = dynamic_cast<GradientBrush*>(&brush)) {
        Core::Vector<StopPoint> stops = gradient->getStops();
        for (StopPoint& stop : stops) {
            stop.color = convertColor(stop.color);
        }
        gradient->setStops(stops);
    }
}

}  // namespace Drawing
