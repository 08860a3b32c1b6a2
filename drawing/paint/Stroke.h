// Stroke: how outlines are painted: brush, width, opacity, caps, join, miter limit and dashes.
// The library stores and compares these; output devices do the stroking.
#ifndef DRAWING_STROKE_H
#define DRAWING_STROKE_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"
#include "drawing/paint/Brush.h"

#include <cstdint>

namespace Drawing {

/// The shape at the ends of open paths and dashes. Numbered as PDF line cap styles, so a
/// writer can pass the value straight through.
enum LineCap : int32_t {
    /// Squared off at the end point.
    LineCapButt = 0,
    /// A half circle of the line width around the end point.
    LineCapRound = 1,
    /// Squared off half the line width beyond the end point.
    LineCapSquare = 2,
};

/// The shape where two segments meet. Numbered as PDF line join styles.
enum LineJoin : int32_t {
    /// Outer edges extended to a point, bevelled beyond the miter limit.
    LineJoinMiter = 0,
    /// A circle of the line width around the corner.
    LineJoinRound = 1,
    /// The outer corners joined by a straight edge.
    LineJoinBevel = 2,
};

/// The settings of an outline. Copies share the brush and copy the dash array; no value is
/// validated.
class DRAWING_API Stroke : public Core::Object {
public:
    /// Width 1, no dashes, dash offset 0, caps and join 0, miter limit 10, opacity 1, and a
    /// new `SolidColorBrush` without a colour.
    Stroke();
    /// The defaults with a new solid brush of `color` and the given width.
    Stroke(const Core::SmartPtr<Color>& color, float width);
    /// The defaults with a new solid brush of `color`; the opacity comes before the width.
    Stroke(const Core::SmartPtr<Color>& color, float newOpacity, float width);
    /// The defaults with the given brush, shared, not copied, and the given width.
    Stroke(const Core::SmartPtr<Brush>& newBrush, float width);
    /// Every field; the brush shared, the dash array copied.
    Stroke(const Stroke& other);
    /// As the copy constructor; this stroke keeps its own reference count.
    Stroke& operator=(const Stroke& other);
    ~Stroke() override;

    float getThickness() const { return thickness; }
    void setThickness(float newThickness) { thickness = newThickness; }
    float getDashOffset() const { return dashOffset; }
    void setDashOffset(float newDashOffset) { dashOffset = newDashOffset; }
    LineCap getStartLineCap() const { return startLineCap; }
    void setStartLineCap(LineCap newCap) { startLineCap = newCap; }
    LineCap getEndLineCap() const { return endLineCap; }
    void setEndLineCap(LineCap newCap) { endLineCap = newCap; }
    LineCap getDashCap() const { return dashCap; }
    void setDashCap(LineCap newCap) { dashCap = newCap; }
    LineJoin getLineJoin() const { return lineJoin; }
    void setLineJoin(LineJoin newLineJoin) { lineJoin = newLineJoin; }
    float getMiterLimit() const { return miterLimit; }
    void setMiterLimit(float newMiterLimit) { miterLimit = newMiterLimit; }
    /// The stroke's own opacity, apart from the brush's.
    float getOpacity() const { return opacity; }
    void setOpacity(float newOpacity) { opacity = newOpacity; }
    /// The brush itself, possibly null. By reference: reading it takes no reference count.
    const Core::SmartPtr<Brush>& getBrush() const { return brush; }
    /// Shares `newBrush`; null is accepted.
    void setBrush(const Core::SmartPtr<Brush>& newBrush) { brush = newBrush; }
    /// A copy of the dash and gap lengths; empty for a solid line.
    Core::Vector<float> getDashArray() const { return dashArray; }
    /// Stores a copy.
    void setDashArray(const Core::Vector<float>& newDashArray) { dashArray = newDashArray; }

    /// Convert the brush in place; every stroke sharing it sees the change. A null brush
    /// throws `NullPointerException`.
    void convertToGrayscale();
    void convertToRGB();
    void convertToCMYK();

    /// True when thickness, dash offset, the three caps, join, miter limit and opacity are
    /// exactly equal and both hold the same brush object (or none). The dash array is not
    /// compared. A null argument throws `NullPointerException`.
    static bool compare(const Core::SmartPtr<Stroke>& a, const Core::SmartPtr<Stroke>& b);

private:
    void init();

    float thickness;
    Core::Vector<float> dashArray;
    float dashOffset;
    LineCap dashCap;
    LineCap startLineCap;
    LineCap endLineCap;
    LineJoin lineJoin;
    float miterLimit;
    float opacity;
    Core::SmartPtr<Brush> brush;
};

}  // namespace Drawing

#endif  // DRAWING_STROKE_H
