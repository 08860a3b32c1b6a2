/*
 * Pins down the numeric behaviour of the 2D affine matrix: storage order, tolerances, the order in
 * which operations combine, rotation, inversion and the mapping of points, vectors and line
 * widths. Most tests run a table of named cases, with the case name traced so that a failure
 * identifies its row. Elements are compared exactly through one helper wherever the result is
 * predictable to the last bit, and with a tolerance where rounding is expected. Several tests also
 * map a point, which ties the stored elements to their geometric effect.
 */
#include "drawing/geometry/Matrix.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

using Drawing::Matrix;
using Drawing::PointF;

namespace {

using Elements = std::array<float, 6>;

// Exact comparison of all six fields, in storage order.
void expectElements(const Matrix& m, const Elements& expected) {
    // The size is asserted before the loop because the loop indexes the vector up to 5. A failed
    // assertion leaves only this helper, so the calling test goes on. Float equality treats 0 and
    // -0 as equal, which lets expected values ignore the sign of a zero.
    const Core::Vector<float> actual = m.getElements();
    ASSERT_EQ(actual.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i], expected[i]);
    }
}

// In storage order: scaleX, shearY, shearX, scaleY, translateX, translateY.
const Elements kIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

}  // namespace

TEST(Matrix, ElementsFollowStorageOrder) {
    const Matrix m(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    expectElements(m, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    EXPECT_EQ(m.getScaleX(), 1.0f);
    EXPECT_EQ(m.getShearY(), 2.0f);
    EXPECT_EQ(m.getShearX(), 3.0f);
    EXPECT_EQ(m.getScaleY(), 4.0f);
    EXPECT_EQ(m.getTranslateX(), 5.0f);
    EXPECT_EQ(m.getTranslateY(), 6.0f);

    // x' = scaleX*x + shearX*y + translateX, y' = shearY*x + scaleY*y + translateY.
    PointF p(1.0f, 10.0f);
    // For (1, 10) this gives x' = 1 + 30 + 5 = 36 and y' = 2 + 40 + 6 = 48. Swapping the two
    // shears would give 26 and 49, so the point also checks their places.
    m.transformPoint(p);
    EXPECT_EQ(p, PointF(36.0f, 48.0f));

    Matrix reset = m;
    reset.reset();
    expectElements(reset, kIdentity);
    expectElements(Matrix(), kIdentity);
}

TEST(Matrix, FactoriesPlaceTheirArguments) {
    expectElements(Matrix::getTranslateMatrix(3.0f, 4.0f), {1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 4.0f});
    expectElements(Matrix::getScaleMatrix(3.0f, 4.0f), {3.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f});
    // The first shear argument becomes shearX, the second shearY.
    expectElements(Matrix::getShearMatrix(3.0f, 4.0f), {1.0f, 4.0f, 3.0f, 1.0f, 0.0f, 0.0f});
}

TEST(Matrix, IsIdentityUsesStrictTolerance) {
    struct Case {
        const char* name;
        Matrix m;
        bool identity;
    };
    // Deviations lie on both sides of 1e-4 and in both directions, because the test must look at
    // the size of the difference and not at its sign. The fields vary from row to row, so a check
    // that skips one of them is noticed.
    const Case kCases[] = {
        {"exact", Matrix(), true},
        {"scale 1.00005", Matrix(1.00005f, 0, 0, 1, 0, 0), true},
        {"scale 1.0001", Matrix(1.0001f, 0, 0, 1, 0, 0), false},  // limit is strict
        {"scaleY 0.9999", Matrix(1, 0, 0, 0.9999f, 0, 0), false},
        {"shearX 0.00009", Matrix(1, 0, 0.00009f, 1, 0, 0), true},
        {"shearY -0.00011", Matrix(1, -0.00011f, 0, 1, 0, 0), false},
        {"translateY 0.00011", Matrix(1, 0, 0, 1, 0, 0.00011f), false},
        {"translateX -0.00009", Matrix(1, 0, 0, 1, -0.00009f, 0), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.m.isIdentity(), c.identity);
    }
}

TEST(Matrix, EqualityToleranceIsAbsolute) {
    struct Case {
        const char* name;
        Matrix a;
        Matrix b;
        bool equal;
    };
    // The pairs at 5e-7 and 2e-6 enclose the tolerance used by operator==, which is much tighter
    // than the one used by isIdentity.
    const Case kCases[] = {
        {"translateX 5e-7", Matrix(), Matrix(1, 0, 0, 1, 5e-7f, 0), true},
        {"translateX 2e-6", Matrix(), Matrix(1, 0, 0, 1, 2e-6f, 0), false},
        {"shearY 5e-7", Matrix(), Matrix(1, 5e-7f, 0, 1, 0, 0), true},
        {"scaleY 2e-6", Matrix(), Matrix(1, 0, 0, 1.000002f, 0, 0), false},
        // One float step at 1000 is 6e-5, far above the absolute tolerance.
        {"large translation one step apart", Matrix(1, 0, 0, 1, 1000, 0),
         Matrix(1, 0, 0, 1, std::nextafter(1000.0f, 2000.0f), 0), false},
        {"large translation equal", Matrix(1, 0, 0, 1, 1e9f, 1e9f), Matrix(1, 0, 0, 1, 1e9f, 1e9f),
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equality must not depend on which matrix is on the left.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(Matrix, CombinationOrder) {
    struct Case {
        const char* name;
        std::function<void(Matrix&)> build;
        Elements expected;
    };
    // Without an order argument an operation is prepended, so it acts on points before what the
    // matrix already holds. An appended one acts afterwards and also changes the translation: 10
    // becomes 20 under an appended scale of 2. Likewise, a translation of (1, 1) prepended to a
    // scale of (2, 3) is itself scaled and ends up as (2, 3).
    const Case kCases[] = {
        // The later scale acts first on points: (1, 1) -> (2, 2) -> (12, 2).
        {"translate then scale",
         [](Matrix& m) {
             m.translate(10, 0);
             m.scale(2, 2);
         },
         {2, 0, 0, 2, 10, 0}},
        {"translate then prepended scale",
         [](Matrix& m) {
             m.translate(10, 0);
             m.scale(2, 2, Matrix::MatrixOrderPrepend);
         },
         {2, 0, 0, 2, 10, 0}},
        {"translate then appended scale",
         [](Matrix& m) {
             m.translate(10, 0);
             m.scale(2, 2, Matrix::MatrixOrderAppend);
         },
         {2, 0, 0, 2, 20, 0}},
        {"scale then appended translate",
         [](Matrix& m) {
             m.scale(2, 3);
             m.translate(1, 1, Matrix::MatrixOrderAppend);
         },
         {2, 0, 0, 3, 1, 1}},
        {"scale then translate",
         [](Matrix& m) {
             m.scale(2, 3);
             m.translate(1, 1);
         },
         {2, 0, 0, 3, 2, 3}},
        {"shear then appended scale",
         [](Matrix& m) {
             // The shear alone is {1, 2, 1, 1, 0, 0}. Appending the scale multiplies what feeds x'
             // by 3 and what feeds y' by 5, so shearY becomes 10 and shearX 3.
             m.shear(1, 2);
             m.scale(3, 5, Matrix::MatrixOrderAppend);
         },
         {3, 10, 3, 5, 0, 0}},
        {"shear then scale",
         [](Matrix& m) {
             // Prepending the same scale multiplies by source coordinate instead: what is taken
             // from x by 3 and what is taken from y by 5. That makes shearY 6 and shearX 5.
             m.shear(1, 2);
             m.scale(3, 5);
         },
         {3, 6, 5, 5, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh identity, since the build step changes the matrix in
        // place.
        Matrix m;
        c.build(m);
        expectElements(m, c.expected);
    }

    Matrix m;
    m.translate(10, 0);
    m.scale(2, 2);
    PointF p(1, 1);
    m.transformPoint(p);
    EXPECT_EQ(p, PointF(12, 2));
}

TEST(Matrix, MultiplyComposesTheMappings) {
    // Small integers keep every product exact, so the composed mapping must match exactly.
    const Matrix t(2, 1, -1, 3, 5, -7);
    const Matrix m(1, -2, 4, 1, -3, 2);
    const PointF p(3, -2);

    // The two routes must end at different points, or the cases could not tell prepend from
    // append. Here m then t takes (3, -2) through (-8, -6) to (-5, -33), while t then m takes it
    // through (13, -10) to (-30, -34).
    PointF throughMThenT = p;
    m.transformPoint(throughMThenT);
    t.transformPoint(throughMThenT);
    PointF throughTThenM = p;
    t.transformPoint(throughTThenM);
    m.transformPoint(throughTThenM);

    struct Case {
        const char* name;
        std::function<void(Matrix&)> combine;
        PointF expected;
    };
    const Case kCases[] = {
        {"default", [&](Matrix& x) { x.multiply(m); }, throughMThenT},
        {"prepend", [&](Matrix& x) { x.multiply(m, Matrix::MatrixOrderPrepend); }, throughMThenT},
        {"append", [&](Matrix& x) { x.multiply(m, Matrix::MatrixOrderAppend); }, throughTThenM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The combine step works in place, so it gets a copy and every case starts from t.
        Matrix combined = t;
        c.combine(combined);
        PointF q = p;
        combined.transformPoint(q);
        EXPECT_EQ(q, c.expected);
    }
}

TEST(Matrix, UnknownOrderLeavesTheMatrixUnchanged) {
    const Elements start = {2, 1, -1, 3, 5, -7};
    // Values outside the enumeration are cast in on purpose. Each operation must then do nothing
    // at all; falling back to either order would change the elements of the start matrix, which
    // has no zeros to hide it.
    const Matrix::MatrixOrder kOrders[] = {static_cast<Matrix::MatrixOrder>(2),
                                           static_cast<Matrix::MatrixOrder>(-1)};
    struct Case {
        const char* name;
        std::function<void(Matrix&, Matrix::MatrixOrder)> apply;
    };
    const Case kCases[] = {
        {"multiply",
         [](Matrix& m, Matrix::MatrixOrder o) { m.multiply(Matrix(3, 0, 0, 3, 1, 1), o); }},
        {"translate", [](Matrix& m, Matrix::MatrixOrder o) { m.translate(4, 4, o); }},
        {"scale", [](Matrix& m, Matrix::MatrixOrder o) { m.scale(4, 4, o); }},
        {"shear", [](Matrix& m, Matrix::MatrixOrder o) { m.shear(4, 4, o); }},
        {"rotate", [](Matrix& m, Matrix::MatrixOrder o) { m.rotate(30, o); }},
        {"rotateAt", [](Matrix& m, Matrix::MatrixOrder o) { m.rotateAt(30, PointF(1, 2), o); }},
    };
    for (const Matrix::MatrixOrder order : kOrders) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(order));
            Matrix m(start[0], start[1], start[2], start[3], start[4], start[5]);
            c.apply(m, order);
            expectElements(m, start);
        }
    }
}

TEST(Matrix, RotateUsesTheSinglePrecisionPi) {
    // The cosine of float(pi / 2) is far above the 1e-15 snap and survives.
    Matrix quarter;
    quarter.rotate(90);
    expectElements(quarter, {-4.371139e-8f, 1.0f, -1.0f, -4.371139e-8f, 0.0f, 0.0f});

    Matrix none;
    none.rotate(0);
    expectElements(none, kIdentity);

    // 10 degrees is one of the angles where the single-precision pi rounds to another float
    // angle than the exact one.
    Matrix ten;
    ten.rotate(10);
    EXPECT_TRUE(ten == Matrix::getRotateMatrix(0.1745329350233078f));
    // The two angles are only about 1.5e-8 apart, which lies inside the tolerance of the matrix
    // comparison above. This exact comparison of one element is what tells them apart.
    EXPECT_NE(ten.getShearY(), Matrix::getRotateMatrix(0.1745329201221466f).getShearY());

    // The member takes degrees, the factory radians.
    const Matrix radians = Matrix::getRotateMatrix(90);
    EXPECT_FLOAT_EQ(radians.getScaleX(), static_cast<float>(std::cos(90.0)));
    EXPECT_FLOAT_EQ(radians.getShearY(), static_cast<float>(std::sin(90.0)));
    EXPECT_FLOAT_EQ(radians.getShearX(), -static_cast<float>(std::sin(90.0)));
}

TEST(Matrix, RotationSnapsOnlyNearZeroSine) {
    struct Case {
        const char* name;
        float radians;
        Elements expected;
    };
    // At 1e-16 the sine is replaced by zero and the result is exactly the identity. At 1e-7 the
    // sine is kept, while the cosine differs from 1 by far less than a float can hold and so is
    // exactly 1.
    const Case kCases[] = {
        {"zero", 0.0f, kIdentity},
        {"below the snap", 1e-16f, kIdentity},
        {"negative below the snap", -1e-16f, kIdentity},
        {"above the snap", 1e-7f, {1.0f, 1e-7f, -1e-7f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectElements(Matrix::getRotateMatrix(c.radians), c.expected);
    }
}

TEST(Matrix, RotateAtKeepsTheCentre) {
    Matrix m;
    m.rotateAt(90, PointF(3, 4));
    // k = 1 - scaleX rounds to 1: translateX = 3 + 4, translateY = 4 - 3.
    expectElements(m, {-4.371139e-8f, 1.0f, -1.0f, -4.371139e-8f, 7.0f, 1.0f});

    // The tiny cosine left over from the quarter turn still enters the sums, so the centre is
    // compared with a tolerance.
    PointF centre(3, 4);
    m.transformPoint(centre);
    EXPECT_NEAR(centre.x, 3.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 4.0f, 1e-6f);

    // The factory takes the angle in radians first, then the x and y of the centre.
    const Matrix factory = Matrix::getRotateMatrix(1.0f, -2.0f, 5.0f);
    PointF other(-2, 5);
    factory.transformPoint(other);
    EXPECT_NEAR(other.x, -2.0f, 1e-5f);
    EXPECT_NEAR(other.y, 5.0f, 1e-5f);
}

TEST(Matrix, InverseUndoesTheMappingAndSingularGivesIdentity) {
    struct Case {
        const char* name;
        Matrix m;
        Elements inverse;
    };
    // Only a zero determinant counts as singular: 1 * 4 - 2 * 2 = 0 for the parallel rows. A
    // determinant of 1e-20 is still inverted, giving 1e20 in scaleX. The identity returned for a
    // singular matrix drops its translation too, as the rows with (5, 5) and (1, 1) show.
    const Case kCases[] = {
        {"zero row", Matrix(2, 0, 0, 0, 5, 5), kIdentity},
        {"zero", Matrix(0, 0, 0, 0, 0, 0), kIdentity},
        {"parallel rows", Matrix(1, 2, 2, 4, 1, 1), kIdentity},
        {"scale", Matrix::getScaleMatrix(2, 4), {0.5f, 0, 0, 0.25f, 0, 0}},
        {"tiny determinant", Matrix(1e-20f, 0, 0, 1, 0, 0), {1.0f / 1e-20f, 0, 0, 1, 0, 0}},
        {"translate", Matrix::getTranslateMatrix(3, -4), {1, 0, 0, 1, -3, 4}},
        {"quarter turn", Matrix(0, 1, -1, 0, 2, 3), {0, -1, 1, 0, -3, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Matrix before = c.m;
        expectElements(c.m.inverse(), c.inverse);
        // The inverse is a new value; the matrix it was taken from stays as it was.
        EXPECT_TRUE(c.m == before);
    }

    // A general matrix times its inverse gives the identity.
    const Matrix m(2, 1, -1, 3, 5, -7);
    // The determinant is 2 * 3 + 1 = 7, and sevenths are not exact in float. The product is
    // therefore checked with isIdentity and its tolerance, not element by element.
    Matrix product = m;
    product.multiply(m.inverse());
    EXPECT_TRUE(product.isIdentity());
}

TEST(Matrix, IsRotationMatrixReportsTheAngleOfShearX) {
    struct Case {
        const char* name;
        Matrix m;
        bool rotation;
        float angle;
    };
    // A uniform scale and a translation are allowed, but mirrors, shears and unequal scales are
    // not. The factory stores -sin in shearX and the angle is read from there, so its sign comes
    // out reversed. The 2.5 case lies beyond a quarter turn, where the sine alone would suggest
    // about -0.64, so the sign of the cosine has to be used as well.
    const Case kCases[] = {
        {"uniform scale with translation", Matrix(2, 0, 0, 2, 7, 9), true, 0.0f},
        {"factory 0.5 reports -0.5", Matrix::getRotateMatrix(0.5f), true, -0.5f},
        {"factory -0.5 reports 0.5", Matrix::getRotateMatrix(-0.5f), true, 0.5f},
        {"factory 2.5 reports -2.5", Matrix::getRotateMatrix(2.5f), true, -2.5f},
        {"half turn", Matrix(-3, 0, 0, -3, 0, 0), true, static_cast<float>(std::acos(-1.0))},
        {"mirror", Matrix(1, 0, 0, -1, 0, 0), false, 0.0f},
        {"zero", Matrix(0, 0, 0, 0, 0, 0), false, 0.0f},
        {"non-uniform scale", Matrix(1, 0, 0, 1.00001f, 0, 0), false, 0.0f},
        {"shear", Matrix(1, 0.5f, 0.5f, 1, 0, 0), false, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A marker that no case expects as an angle. It shows that the output argument is left
        // alone when the matrix is rejected.
        const float kUntouched = 42.0f;
        float angle = kUntouched;
        EXPECT_EQ(c.m.isRotationMatrix(angle), c.rotation);
        if (c.rotation) {
            EXPECT_NEAR(angle, c.angle, 1e-6f);
        } else {
            EXPECT_EQ(angle, kUntouched);
        }
    }
}

TEST(Matrix, TransformWidth) {
    Matrix quarter;
    quarter.rotate(90);
    struct Case {
        const char* name;
        Matrix m;
        float w;
        float width;
    };
    // Each expected width equals w times the length of the mapped vector (1, 1), divided by the
    // square root of 2. For scale (3, 4) that is sqrt((9 + 16) / 2) = sqrt(12.5); for the shear,
    // (1, 1) maps to (2, 1), which gives sqrt(5 / 2). Lengths have no sign, so a scale of -3 still
    // widens by 3.
    const Case kCases[] = {
        {"identity", Matrix(), 2.0f, 2.0f},
        {"scale 3, 4", Matrix::getScaleMatrix(3, 4), 2.0f, 2.0f * std::sqrt(12.5f)},
        {"uniform negative scale", Matrix::getScaleMatrix(-3, -3), 2.0f, 6.0f},
        {"rotation", quarter, 2.0f, 2.0f},
        {"translation is ignored", Matrix::getTranslateMatrix(100, 100), 1.5f, 1.5f},
        {"shear", Matrix::getShearMatrix(1, 0), 2.0f, 2.0f * std::sqrt(2.5f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.m.transformWidth(c.w), c.width);
    }
    // Repeats the scale case against a written-out number, independent of the square root computed
    // in the table.
    EXPECT_NEAR(Matrix::getScaleMatrix(3, 4).transformWidth(2), 7.0711f, 1e-4f);
}

TEST(Matrix, VectorsIgnoreTheTranslation) {
    const Matrix move = Matrix::getTranslateMatrix(5, 5);
    PointF v(1, 1);
    move.transformVector(v);
    EXPECT_EQ(v, PointF(1, 1));
    PointF p(1, 1);
    move.transformPoint(p);
    EXPECT_EQ(p, PointF(6, 6));

    // The vector overload changes the elements in place: (1, 2) becomes (2, 6).
    Core::Vector<PointF> vectors{PointF(1, 2), PointF(-3, 0)};
    Matrix::getScaleMatrix(2, 3).transformVectors(vectors);
    EXPECT_EQ(vectors[0], PointF(2, 6));
    EXPECT_EQ(vectors[1], PointF(-6, 0));
}

TEST(Matrix, MappingReadsBothCoordinatesFirst) {
    // A quarter turn swaps the coordinates: a mapping that stored x before reading it for y
    // would give y' = -2 here.
    const Matrix quarter(0, 1, -1, 0, 0, 0);
    PointF p(1, 2);
    quarter.transformPoint(p);
    EXPECT_EQ(p, PointF(-2, 1));
    PointF v(1, 2);
    quarter.transformVector(v);
    EXPECT_EQ(v, PointF(-2, 1));
}

TEST(Matrix, TransformPointsMapsEveryElement) {
    const Matrix m(2, 0, 0, 3, 1, -1);
    PointF points[] = {PointF(0, 0), PointF(1, 1), PointF(-2, 4)};
    m.transformPoints(points, 2);
    EXPECT_EQ(points[0], PointF(1, -1));
    EXPECT_EQ(points[1], PointF(3, 2));
    EXPECT_EQ(points[2], PointF(-2, 4));  // beyond the count

    m.transformPoints(points, 0);
    // A zero or negative count maps nothing. Had the first point been mapped again, it would now
    // be (3, -4).
    m.transformPoints(points, -5);
    EXPECT_EQ(points[0], PointF(1, -1));
    // The pointer matters only when there is something to map: null is accepted with a count of 0
    // and throws with a count of 1.
    m.transformPoints(nullptr, 0);
    EXPECT_THROW(m.transformPoints(nullptr, 1), Core::NullPointerException);

    Core::Vector<PointF> list{PointF(0, 0), PointF(-2, 4)};
    m.transformPoints(list);
    EXPECT_EQ(list[0], PointF(1, -1));
    EXPECT_EQ(list[1], PointF(-3, 11));
    Core::Vector<PointF> none;
    m.transformPoints(none);
    EXPECT_TRUE(none.empty());
}
