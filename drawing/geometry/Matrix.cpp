// Matrix: combination, rotation, inversion and mapping of the 2D affine transform. The
// intermediate values rounded to float are kept in float variables.
#include "drawing/geometry/Matrix.h"

#include "core/Exception.h"

#include <cmath>

namespace Drawing {

namespace {

const char* const kSource = "Matrix";

// The single-precision value of pi: degree angles from callers convert with it, so that
// rotate(90) yields the same -4.371139e-8 cosine on every platform.
const double kPi = 3.1415927410125732;

// Sines and cosines below this are taken as exact zeros.
const double kSnap = 1e-15;

const double kIdentityTolerance = 0.0001;
const double kEqualityTolerance = 1e-6;

float degreesToRadians(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

bool below(float difference, double tolerance) {
    return std::fabs(difference) < tolerance;
}

}  // namespace

Matrix::Matrix() {
    setToIdentity();
}

Matrix::Matrix(float newScaleX,
               float newShearY,
               float newShearX,
               float newScaleY,
               float newTranslateX,
               float newTranslateY)
    : scaleX(newScaleX),
      shearY(newShearY),
      shearX(newShearX),
      scaleY(newScaleY),
      translateX(newTranslateX),
      translateY(newTranslateY) {}

void Matrix::reset() {
    setToIdentity();
}

Core::Vector<float> Matrix::getElements() const {
    return Core::Vector<float>{scaleX, shearY, shearX, scaleY, translateX, translateY};
}

// Combination
// ===========

void Matrix::combine(const Matrix& m, MatrixOrder order) {
    // An unknown order leaves the matrix as it is; it is not an error.
    if (order == MatrixOrderAppend) {
        preConcatenate(m);
    } else if (order == MatrixOrderPrepend) {
        concatenate(m);
    }
}

void Matrix::multiply(const Matrix& m) {
    concatenate(m);
}

void Matrix::multiply(const Matrix& m, MatrixOrder order) {
    combine(m, order);
}

void Matrix::translate(float tx, float ty) {
    concatenate(getTranslateMatrix(tx, ty));
}

void Matrix::translate(float tx, float ty, MatrixOrder order) {
    combine(getTranslateMatrix(tx, ty), order);
}

void Matrix::scale(float sx, float sy) {
    concatenate(getScaleMatrix(sx, sy));
}

void Matrix::scale(float sx, float sy, MatrixOrder order) {
    combine(getScaleMatrix(sx, sy), order);
}

void Matrix::shear(float shx, float shy) {
    concatenate(getShearMatrix(shx, shy));
}

void Matrix::shear(float shx, float shy, MatrixOrder order) {
    combine(getShearMatrix(shx, shy), order);
}

void Matrix::rotate(float degrees) {
    concatenate(getRotateMatrix(degreesToRadians(degrees)));
}

void Matrix::rotate(float degrees, MatrixOrder order) {
    combine(getRotateMatrix(degreesToRadians(degrees)), order);
}

void Matrix::rotateAt(float degrees, PointF centre) {
    concatenate(getRotateMatrix(degreesToRadians(degrees), centre.x, centre.y));
}

void Matrix::rotateAt(float degrees, PointF centre, MatrixOrder order) {
    combine(getRotateMatrix(degreesToRadians(degrees), centre.x, centre.y), order);
}

void Matrix::concatenate(const Matrix& m) {
    const Matrix t = *this;
    scaleX = m.scaleX * t.scaleX + m.shearY * t.shearX;
    shearY = m.scaleX * t.shearY + m.shearY * t.scaleY;
    shearX = m.shearX * t.scaleX + m.scaleY * t.shearX;
    scaleY = m.shearX * t.shearY + m.scaleY * t.scaleY;
    translateX = m.translateX * t.scaleX + m.translateY * t.shearX + t.translateX;
    translateY = m.translateX * t.shearY + m.translateY * t.scaleY + t.translateY;
}

void Matrix::preConcatenate(const Matrix& m) {
    // this x m is m concatenated with this; the products and sums come in the same order.
    Matrix product = m;
    product.concatenate(*this);
    *this = product;
}

// Factories
// =========

void Matrix::setToIdentity() {
    *this = Matrix(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

void Matrix::setToTranslation(float tx, float ty) {
    *this = Matrix(1.0f, 0.0f, 0.0f, 1.0f, tx, ty);
}

void Matrix::setToScale(float sx, float sy) {
    *this = Matrix(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
}

void Matrix::setToShear(float shx, float shy) {
    *this = Matrix(1.0f, shy, shx, 1.0f, 0.0f, 0.0f);
}

void Matrix::setToRotation(float radians) {
    const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    translateX = 0.0f;
    translateY = 0.0f;
    // Only a sine or cosine that is all but exactly 0 snaps: no float angle near a quarter turn
    // comes within 1e-15 of it, so rotate(90) keeps its cosine of -4.371139e-8.
    if (std::fabs(s) < kSnap) {
        shearY = 0.0f;
        shearX = 0.0f;
        scaleX = c < 0.0f ? -1.0f : 1.0f;
        scaleY = scaleX;
    } else if (std::fabs(c) < kSnap) {
        scaleX = 0.0f;
        scaleY = 0.0f;
        shearY = s < 0.0f ? -1.0f : 1.0f;
        shearX = -shearY;
    } else {
        scaleX = c;
        shearY = s;
        shearX = -s;
        scaleY = c;
    }
}

void Matrix::setToRotation(float radians, float cx, float cy) {
    setToRotation(radians);
    const float k = 1.0f - scaleX;
    translateX = k * cx + shearY * cy;
    translateY = k * cy - shearY * cx;
}

Matrix Matrix::getTranslateMatrix(float tx, float ty) {
    Matrix m;
    m.setToTranslation(tx, ty);
    return m;
}

Matrix Matrix::getScaleMatrix(float sx, float sy) {
    Matrix m;
    m.setToScale(sx, sy);
    return m;
}

Matrix Matrix::getShearMatrix(float shx, float shy) {
    Matrix m;
    m.setToShear(shx, shy);
    return m;
}

Matrix Matrix::getRotateMatrix(float radians) {
    Matrix m;
    m.setToRotation(radians);
    return m;
}

Matrix Matrix::getRotateMatrix(float radians, float cx, float cy) {
    Matrix m;
    m.setToRotation(radians, cx, cy);
    return m;
}

// Queries
// =======

Matrix Matrix::inverse() const {
    const float det = scaleX * scaleY - shearY * shearX;
    // A singular transform inverts to the identity rather than failing.
    if (det == 0.0f) {
        return Matrix();
    }
    return Matrix(scaleY / det, -shearY / det, -shearX / det, scaleX / det,
                  (shearX * translateY - scaleY * translateX) / det,
                  (shearY * translateX - scaleX * translateY) / det);
}

bool Matrix::isIdentity() const {
    return below(scaleX - 1.0f, kIdentityTolerance) && below(shearX, kIdentityTolerance) &&
           below(translateX, kIdentityTolerance) && below(shearY, kIdentityTolerance) &&
           below(scaleY - 1.0f, kIdentityTolerance) && below(translateY, kIdentityTolerance);
}

bool Matrix::isRotationMatrix(float& angle) const {
    if (!below(scaleX - scaleY, kEqualityTolerance)) {
        return false;
    }
    if (!below(shearX + shearY, kEqualityTolerance)) {
        return false;
    }
    const float squared = scaleX * scaleX + shearX * shearX;
    const float r = std::sqrt(squared);
    if (below(r, kEqualityTolerance)) {
        return false;
    }
    // Rounding can put the quotient a hair outside [-1, 1], where acos has no value.
    float cosine = scaleX / r;
    if (cosine > 1.0f) {
        cosine = 1.0f;
    } else if (cosine < -1.0f) {
        cosine = -1.0f;
    }
    float result = std::acos(cosine);
    // The sign follows shearX, which getRotateMatrix sets to minus the sine, so a factory
    // angle comes back negated.
    if (shearX < 0.0f) {
        result = -result;
    }
    angle = result;
    return true;
}

bool Matrix::operator==(const Matrix& other) const {
    return below(scaleX - other.scaleX, kEqualityTolerance) &&
           below(shearY - other.shearY, kEqualityTolerance) &&
           below(shearX - other.shearX, kEqualityTolerance) &&
           below(scaleY - other.scaleY, kEqualityTolerance) &&
           below(translateX - other.translateX, kEqualityTolerance) &&
           below(translateY - other.translateY, kEqualityTolerance);
}

// Mapping
// =======

void Matrix::transformPoint(PointF& point) const {
    const float px = point.x;
    const float py = point.y;
    point.x = scaleX * px + shearX * py + translateX;
    point.y = shearY * px + scaleY * py + translateY;
}

void Matrix::transformPoints(PointF* const points, int count) const {
    if (count <= 0) {
        return;
    }
    if (points == nullptr) {
        CORE_THROW(Core::NullPointerException("Matrix::transformPoints: no points to transform"),
                   kSource);
    }
    for (int i = 0; i < count; ++i) {
        transformPoint(points[i]);
    }
}

void Matrix::transformPoints(Core::Vector<PointF>& points) const {
    for (PointF& point : points) {
        transformPoint(point);
    }
}

void Matrix::transformVector(PointF& vector) const {
    const float vx = vector.x;
    const float vy = vector.y;
    vector.x = scaleX * vx + shearX * vy;
    vector.y = shearY * vx + scaleY * vy;
}

void Matrix::transformVectors(Core::Vector<PointF>& vectors) const {
    for (PointF& vector : vectors) {
        transformVector(vector);
    }
}

float Matrix::transformWidth(float w) const {
    const float p = scaleX + shearY;
    const float q = shearX + scaleY;
    const float squared = p * p + q * q;
    return static_cast<float>(w * std::sqrt(squared * 0.5));
}

}  // namespace Drawing
