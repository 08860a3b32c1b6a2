// LinearGradientBrush: a gradient along the line from a start point to an end point.
#ifndef DRAWING_LINEARGRADIENTBRUSH_H
#define DRAWING_LINEARGRADIENTBRUSH_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/paint/GradientBrush.h"

namespace Drawing {

/// A gradient along a line. The four geometry values are kept as given and read by devices
/// as the start point (x1, y1) and the end point (x2, y2), in the gradient's units.
class DRAWING_API LinearGradientBrush : public GradientBrush {
public:
    LinearGradientBrush(float x1,
                        float y1,
                        float x2,
                        float y2,
                        GradientUnits newUnits,
                        GradientSpreadMethod newSpreadMethod);
    LinearGradientBrush(const LinearGradientBrush& other);
    LinearGradientBrush& operator=(const LinearGradientBrush& other);
    ~LinearGradientBrush() override;

    float getX1() const { return geometry[0]; }
    float getY1() const { return geometry[1]; }
    float getX2() const { return geometry[2]; }
    float getY2() const { return geometry[3]; }

    /// `BrushTypeLinearGradient`.
    BrushType getBrushType() const override;
    /// A copy with every setting: `Brush` settings, stops (colours shared), matrix, geometry.
    Core::SmartPtr<Brush> clone() const override;
    /// "linear", the four geometry values, then the base key.
    Core::String getHashKey() const override;

private:
    float geometry[4];
};

}  // namespace Drawing

#endif  // DRAWING_LINEARGRADIENTBRUSH_H
