// Matrix: the 2D affine transform of the library, six single-precision floats. The render
// context, brushes and paths keep and combine their transforms with it.
#ifndef DRAWING_MATRIX_H
#define DRAWING_MATRIX_H

#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/PointF.h"

#include <cstdint>

namespace Drawing {

/// A point (x, y) maps to (scaleX*x + shearX*y + translateX, shearY*x + scaleY*y + translateY).
/// The six fields are stored, constructed and listed in the order scaleX, shearY, shearX,
/// scaleY, translateX, translateY. No operation throws.
class DRAWING_API Matrix {
public:
    /// On which side a new operation is combined with the existing transform.
    enum MatrixOrder : int32_t {
        /// The new operation acts on points after the existing transform.
        MatrixOrderAppend = 0,
        /// The new operation acts on points before the existing transform.
        MatrixOrderPrepend = 1,
    };

    /// The identity (1, 0, 0, 1, 0, 0).
    Matrix();
    /// The six fields in storage order.
    Matrix(float newScaleX,
           float newShearY,
           float newShearX,
           float newScaleY,
           float newTranslateX,
           float newTranslateY);

    /// Back to the identity.
    void reset();

    float getScaleX() const { return scaleX; }
    float getShearY() const { return shearY; }
    float getShearX() const { return shearX; }
    float getScaleY() const { return scaleY; }
    float getTranslateX() const { return translateX; }
    float getTranslateY() const { return translateY; }
    /// The six fields in storage order.
    Core::Vector<float> getElements() const;

    // Combination. The forms without an order prepend: the new operation acts on points first.
    // An order other than Append or Prepend leaves the matrix unchanged.

    void multiply(const Matrix& m);
    void multiply(const Matrix& m, MatrixOrder order);
    void translate(float tx, float ty);
    void translate(float tx, float ty, MatrixOrder order);
    void scale(float sx, float sy);
    void scale(float sx, float sy, MatrixOrder order);
    /// Combines (1, shy, shx, 1, 0, 0): the first argument becomes shearX.
    void shear(float shx, float shy);
    void shear(float shx, float shy, MatrixOrder order);
    /// Rotation by an angle in degrees.
    void rotate(float degrees);
    void rotate(float degrees, MatrixOrder order);
    /// Rotation by an angle in degrees about `centre`, which maps to itself.
    void rotateAt(float degrees, PointF centre);
    void rotateAt(float degrees, PointF centre, MatrixOrder order);

    /// (1, 0, 0, 1, tx, ty).
    static Matrix getTranslateMatrix(float tx, float ty);
    /// (sx, 0, 0, sy, 0, 0).
    static Matrix getScaleMatrix(float sx, float sy);
    /// (1, shy, shx, 1, 0, 0).
    static Matrix getShearMatrix(float shx, float shy);
    /// Rotation by an angle in radians (not degrees, unlike rotate).
    static Matrix getRotateMatrix(float radians);
    /// Rotation by an angle in radians about (cx, cy).
    static Matrix getRotateMatrix(float radians, float cx, float cy);

    /// The inverse; the identity when the determinant is exactly 0. This matrix is unchanged.
    Matrix inverse() const;
    /// True when every element differs from the identity's by less than 0.0001.
    bool isIdentity() const;
    /// True for a rotation, possibly with a uniform scale and any translation; then writes
    /// the angle in radians, negated when shearX < 0. `angle` is untouched when false.
    bool isRotationMatrix(float& angle) const;
    /// True when every element differs by less than 1e-6 (absolute, translations included).
    bool operator==(const Matrix& other) const;

    /// Maps the point in place.
    void transformPoint(PointF& point) const;
    /// Maps `count` points in place; a count of 0 or less does nothing. Throws
    /// NullPointerException when `points` is null and `count` is positive.
    void transformPoints(PointF* const points, int count) const;
    /// Maps every element in place.
    void transformPoints(Core::Vector<PointF>& points) const;
    /// Maps the vector in place without the translation.
    void transformVector(PointF& vector) const;
    /// Maps every element in place without the translation.
    void transformVectors(Core::Vector<PointF>& vectors) const;
    /// The width a line of width `w` has under this transform: w * sqrt((p^2 + q^2) / 2) with
    /// p = scaleX + shearY and q = shearX + scaleY.
    float transformWidth(float w) const;

private:
    void setToIdentity();
    void setToTranslation(float tx, float ty);
    void setToScale(float sx, float sy);
    void setToShear(float shx, float shy);
    void setToRotation(float radians);
    void setToRotation(float radians, float cx, float cy);
    /// This becomes m x this: points go through m first.
    void concatenate(const Matrix& m);
    /// This becomes this x m: points go through m last.
    void preConcatenate(const Matrix& m);
    void combine(const Matrix& m, MatrixOrder order);

    float scaleX;
    float shearY;
    float shearX;
    float scaleY;
    float translateX;
    float translateY;
};

}  // namespace Drawing

#endif  // DRAWING_MATRIX_H
