// RadialGradientBrush: a gradient outward from a centre to an ellipse around it.
#ifndef DRAWING_RADIALGRADIENTBRUSH_H
#define DRAWING_RADIALGRADIENTBRUSH_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/paint/GradientBrush.h"

namespace Drawing {

/// A gradient from a centre outward. The four geometry values are kept as given and read by
/// devices as the centre (centerX, centerY) and the radii (radiusX, radiusY): offset 0 at the
/// centre, offset 1 on the ellipse.
class DRAWING_API RadialGradientBrush : public GradientBrush {
public:
    RadialGradientBrush(float centerX,
                        float centerY,
                        float radiusX,
                        float radiusY,
                        GradientUnits newUnits,
                        GradientSpreadMethod newSpreadMethod);
    RadialGradientBrush(const RadialGradientBrush& other);
    RadialGradientBrush& operator=(const RadialGradientBrush& other);
    ~RadialGradientBrush() override;

    float getCenterX() const { return geometry[0]; }
    float getCenterY() const { return geometry[1]; }
    float getRadiusX() const { return geometry[2]; }
    float getRadiusY() const { return geometry[3]; }

    /// `BrushTypeRadialGradient`.
    BrushType getBrushType() const override;
    /// A copy with every setting: `Brush` settings, stops (colours shared), matrix, geometry.
    Core::SmartPtr<Brush> clone() const override;
    /// "radial", the four geometry values, then the base key.
    Core::String getHashKey() const override;

private:
    float geometry[4];
};

}  // namespace Drawing

#endif  // DRAWING_RADIALGRADIENTBRUSH_H
