// GradientBrush: the common part of linear and radial gradients: colour stops, spread method,
// units and transform, the alpha brush, the stop conversions and the base of the hash key.
#ifndef DRAWING_GRADIENTBRUSH_H
#define DRAWING_GRADIENTBRUSH_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/StopPoint.h"

#include <cstdint>

namespace Drawing {

/// What is painted beyond the ends of the gradient. Stored and keyed only; devices map it to
/// their own spread or extend settings.
enum GradientSpreadMethod : int32_t {
    /// The end colours continue outward.
    GradientSpreadMethodPad = 0,
    /// The gradient repeats, every other copy mirrored.
    GradientSpreadMethodReflect = 1,
    /// The gradient repeats in the same direction.
    GradientSpreadMethodRepeat = 2,
};

/// The coordinate system of the gradient's geometry. Stored and keyed only.
enum GradientUnits : int32_t {
    /// User space of the shape being painted, where the gradient is used.
    GradientUnitsUserSpaceOnUse = 0,
    /// Fractions of the painted shape's bounding box, (0, 0) to (1, 1).
    GradientUnitsObjectBoundingBox = 1,
};

/// A smooth transition between colour stops. The library describes gradients; devices render
/// them. The hash key covers everything that shapes the look except the `Brush` settings.
class DRAWING_API GradientBrush : public Brush {
public:
    GradientBrush(const GradientBrush& other);
    GradientBrush& operator=(const GradientBrush& other);
    ~GradientBrush() override;

    /// Appends a stop; nothing is validated, clamped or sorted.
    void addStop(float offset, const Core::SmartPtr<Color>& color, float opacity);
    /// The stops in the order they were added.
    const Core::Vector<StopPoint>& getStops() const { return stops; }
    /// Replaces every stop, as given.
    void setStops(const Core::Vector<StopPoint>& newStops) { stops = newStops; }
    GradientSpreadMethod getSpreadMethod() const { return spreadMethod; }
    GradientUnits getUnits() const { return units; }

    /// A copy of the transform.
    Matrix getMatrix() const { return matrix; }
    /// Replaces the transform.
    void SetMatrix(const Matrix& newMatrix) { matrix = newMatrix; }

    // The add...Transform operations prepend: the new operation acts on points before the
    // existing transform.

    void addTranslateTransform(float tx, float ty);
    /// `angle` in degrees.
    void addRotateTransform(float angle);
    void addScaleTransform(float sx, float sy);
    /// Shears by the sine of each angle (radians), not its tangent.
    void addSkewTransform(float ax, float ay);
    /// Combines the matrix of the six values, given in `Matrix` storage order.
    void addMatrixTransform(float newScaleX,
                            float newShearY,
                            float newShearX,
                            float newScaleY,
                            float newTranslateX,
                            float newTranslateY);

    /// A clone whose stops are white, each of opacity 1 - luminance x stop opacity. The brush
    /// opacity stays as cloned. A null stop colour throws `NullPointerException`.
    Core::SmartPtr<Brush> getAlphaBrush() const override;
    /// Every stop colour becomes its colour space's `toGray` of it, offsets and opacities kept.
    /// All stops are replaced or, when any conversion throws, none.
    void convertToGrayscale() override;
    /// As `convertToGrayscale`, with `toRGB`.
    void convertToRGB() override;
    /// As `convertToGrayscale`, with `toCMYK`.
    void convertToCMYK() override;

    /// The identity of the gradient's look: kind word, geometry, then `getBaseHashKey`.
    virtual Core::String getHashKey() const = 0;

protected:
    /// `Brush` defaults, no stops, identity transform.
    GradientBrush(GradientUnits newUnits, GradientSpreadMethod newSpreadMethod);

    /// The stop keys in order, the six matrix elements as scaleX, scaleY, shearX, shearY,
    /// translateX, translateY, then the spread method and the units as integers.
    Core::String getBaseHashKey() const;

private:
    enum Target { TargetGray, TargetRGB, TargetCMYK };
    void convertStops(Target target);

    Core::Vector<StopPoint> stops;
    GradientSpreadMethod spreadMethod;
    GradientUnits units;
    Matrix matrix;
};

}  // namespace Drawing

#endif  // DRAWING_GRADIENTBRUSH_H
