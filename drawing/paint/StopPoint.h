// StopPoint: one colour stop of a gradient, a plain record copied by value.
#ifndef DRAWING_STOPPOINT_H
#define DRAWING_STOPPOINT_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"

namespace Drawing {

/// A colour at a position along a gradient, with its own opacity. Copies share the colour.
/// Nothing is validated: offsets outside [0, 1] and null colours are stored as given.
class DRAWING_API StopPoint {
public:
    float offset;
    Core::SmartPtr<Color> color;
    float opacity;

    /// Offset 0, no colour, opacity 1.
    StopPoint();
    StopPoint(float newOffset, const Core::SmartPtr<Color>& newColor, float newOpacity);

    float getOffset() const { return offset; }
    /// The colour itself, possibly null.
    Core::SmartPtr<Color> getColor() const { return color; }
    float getOpacity() const { return opacity; }

    /// Offset and opacity as "{0}", then "cmyk" and the four components for a CMYK colour,
    /// "rgb" and the three bytes for an RGB colour, or "gray" and the byte for a gray colour;
    /// other models add nothing. A null colour or colour space throws `NullPointerException`.
    Core::String getHashKey() const;
};

}  // namespace Drawing

#endif  // DRAWING_STOPPOINT_H
