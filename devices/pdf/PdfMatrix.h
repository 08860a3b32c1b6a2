// PdfMatrix: an affine transform in double precision, in PDF's element order, for composing the
// matrices of patterns, shadings and images without the rounding of repeated float products.
#ifndef DEVICES_PDFMATRIX_H
#define DEVICES_PDFMATRIX_H

#include "drawing/geometry/Matrix.h"

namespace Devices {

/// Maps (x, y) to (a x + c y + e, b x + d y + f), as PDF's [a b c d e f].
struct PdfMatrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    PdfMatrix() = default;
    PdfMatrix(double na, double nb, double nc, double nd, double ne, double nf)
        : a(na), b(nb), c(nc), d(nd), e(ne), f(nf) {}
    explicit PdfMatrix(const Drawing::Matrix& m)
        : a(m.getScaleX()),
          b(m.getShearY()),
          c(m.getShearX()),
          d(m.getScaleY()),
          e(m.getTranslateX()),
          f(m.getTranslateY()) {}

    /// This transform followed by `next`.
    PdfMatrix then(const PdfMatrix& next) const {
        return PdfMatrix(a * next.a + b * next.c, a * next.b + b * next.d, c * next.a + d * next.c,
                         c * next.b + d * next.d, e * next.a + f * next.c + next.e,
                         e * next.b + f * next.d + next.f);
    }
    void apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + e;
        outY = b * x + d * y + f;
    }
    double determinant() const { return a * d - b * c; }
    /// The inverse; the caller checks that the determinant is not 0.
    PdfMatrix inverse() const {
        const double det = determinant();
        return PdfMatrix(d / det, -b / det, -c / det, a / det, (c * f - d * e) / det,
                         (b * e - a * f) / det);
    }
};

}  // namespace Devices

#endif  // DEVICES_PDFMATRIX_H
