// Curve geometry: arcs, exact curve boxes and the fillet search.
#include "drawing/path/Util.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"

#include <cmath>

namespace Drawing {

namespace {

// The single-precision values of pi and 4/3, widened: the arc points stored by devices and
// digests were produced with these and must not move by an ulp.
constexpr double kPi = 3.1415927410125732;
constexpr double kFourThirds = 1.3333333730697632;

// 2^20 quarter turns: far more than any drawing sweeps, and few enough points to hold.
constexpr float kMaxArcExtent = 90.0f * 1048576.0f;

float cosF(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float sinF(float angle) {
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

// The coefficients of one axis of a cubic curve written as a*t^3 + b*t^2 + c*t + start.
struct CubicAxis {
    float a;
    float b;
    float c;
    float start;
};

CubicAxis cubicAxis(float start, float control1, float control2, float end) {
    CubicAxis axis;
    axis.a = -start + 3.0f * control1 - 3.0f * control2 + end;
    axis.b = 3.0f * start - 6.0f * control1 + 3.0f * control2;
    axis.c = 3.0f * control1 - 3.0f * start;
    axis.start = start;
    return axis;
}

}  // namespace

void Util::bezierArc(float x1,
                     float y1,
                     float x2,
                     float y2,
                     float startAngle,
                     float extent,
                     Core::Vector<XPointF>& points) {
    // Without a bound a huge or infinite extent would overflow the segment count; NaN has no
    // count at all.
    if (!(std::fabs(extent) <= kMaxArcExtent)) {
        CORE_THROW(Core::Exception(
                       (Core::StringFormatStream("An arc extent of {0} degrees is not within +-{1}")
                        << extent << kMaxArcExtent)
                           .getString()),
                   "Util");
    }
    int segments = 1;
    float frag = extent;
    if (std::fabs(extent) > 90.0f) {
        segments = static_cast<int>(std::ceil(std::fabs(static_cast<double>(extent)) / 90.0));
        frag = extent / static_cast<float>(segments);
    }

    const float xc = static_cast<float>((static_cast<double>(x1) + x2) * 0.5);
    const float yc = static_cast<float>((static_cast<double>(y1) + y2) * 0.5);
    const float rx = static_cast<float>((static_cast<double>(x2) - x1) * 0.5);
    const float ry = static_cast<float>((static_cast<double>(y2) - y1) * 0.5);

    const float half = static_cast<float>(frag * kPi / 360.0);
    const float cosHalf = cosF(half);
    const float sinHalf = sinF(half);
    // A zero extent would make k 0/0; its limit 0 collapses the segment onto its start point.
    float k = 0.0f;
    if (sinHalf != 0.0f) {
        k = static_cast<float>(std::fabs((1.0f - cosHalf) * kFourThirds / sinHalf));
    }

    for (int i = 0; i < segments; ++i) {
        const float theta0 =
            static_cast<float>((startAngle + static_cast<float>(i) * frag) * kPi / 180.0);
        const float theta1 =
            static_cast<float>((startAngle + static_cast<float>(i + 1) * frag) * kPi / 180.0);
        const float cos0 = cosF(theta0);
        const float sin0 = sinF(theta0);
        const float cos1 = cosF(theta1);
        const float sin1 = sinF(theta1);

        // y grows downward on the page, so the sine terms are subtracted.
        points.push_back(XPointF(PointF(xc + rx * cos0, yc - ry * sin0)));
        if (frag > 0.0f) {
            points.push_back(
                XPointF(PointF(xc + rx * (cos0 - k * sin0), yc - ry * (sin0 + k * cos0))));
            points.push_back(
                XPointF(PointF(xc + rx * (cos1 + k * sin1), yc - ry * (sin1 - k * cos1))));
        } else {
            points.push_back(
                XPointF(PointF(xc + rx * (cos0 + k * sin0), yc - ry * (sin0 - k * cos0))));
            points.push_back(
                XPointF(PointF(xc + rx * (cos1 - k * sin1), yc - ry * (sin1 + k * cos1))));
        }
        points.push_back(XPointF(PointF(xc + rx * cos1, yc - ry * sin1)));
    }
}

RectF Util::getLineBoundingBox(PointF p, PointF q) {
    const float minX = p.x < q.x ? p.x : q.x;
    const float minY = p.y < q.y ? p.y : q.y;
    const float maxX = p.x > q.x ? p.x : q.x;
    const float maxY = p.y > q.y ? p.y : q.y;
    return RectF(minX, minY, maxX - minX, maxY - minY);
}

RectF Util::getCurveBoundingBox(PointF start, PointF end, PointF control1, PointF control2) {
    float minimum[2];
    float maximum[2];
    const CubicAxis axes[2] = {cubicAxis(start.x, control1.x, control2.x, end.x),
                               cubicAxis(start.y, control1.y, control2.y, end.y)};
    for (int i = 0; i < 2; ++i) {
        const CubicAxis& axis = axes[i];
        const float atStart = _3value(axis.a, axis.b, axis.c, axis.start, 0.0f);
        const float atEnd = _3value(axis.a, axis.b, axis.c, axis.start, 1.0f);
        float low = atStart < atEnd ? atStart : atEnd;
        float high = atStart > atEnd ? atStart : atEnd;
        const Core::Vector<float> roots = _2roots(3.0f * axis.a, 2.0f * axis.b, axis.c);
        for (float t : roots) {
            if (t < 0.0f || t > 1.0f) {
                continue;
            }
            // A value that is not a number fails both comparisons and takes no part.
            const float value = _3value(axis.a, axis.b, axis.c, axis.start, t);
            if (value < low) {
                low = value;
            }
            if (value > high) {
                high = value;
            }
        }
        minimum[i] = low;
        maximum[i] = high;
    }
    return RectF(minimum[0], minimum[1], maximum[0] - minimum[0], maximum[1] - minimum[1]);
}

void Util::convertBezierCurveToFillet(
    PointF p0, PointF p1, PointF p2, PointF p3, PointF* corner1, PointF* corner2) {
    if (corner1 == nullptr || corner2 == nullptr) {
        CORE_THROW(Core::NullPointerException(
                       "Util::convertBezierCurveToFillet: no corner to write the result into"),
                   "Util");
    }
    const CubicAxis ax = cubicAxis(p0.x, p1.x, p2.x, p3.x);
    const CubicAxis ay = cubicAxis(p0.y, p1.y, p2.y, p3.y);

    // The start tangent through p0 and p1, and the end tangent through p2 and p3.
    const float startA = p1.y - p0.y;
    const float startB = p0.x - p1.x;
    const float startC = (p1.x - p0.x) * p0.y - p0.x * (p1.y - p0.y);
    const float endA = p2.y - p3.y;
    const float endB = p3.x - p2.x;
    const float endC = (p2.x - p3.x) * p3.y - p3.x * (p2.y - p3.y);

    PointF i1 = p1;
    PointF i2 = p2;
    float best = 1e8f;
    for (int i = 0; i < 200; ++i) {
        const float t = static_cast<float>(i) / 200.0f;
        const PointF q(_3value(ax.a, ax.b, ax.c, ax.start, t),
                       _3value(ay.a, ay.b, ay.c, ay.start, t));
        const float dx = _2value(3.0f * ax.a, 2.0f * ax.b, ax.c, t);
        const float dy = _2value(3.0f * ay.a, 2.0f * ay.b, ay.c, t);
        if (std::fabs(dx) >= 0.00001f) {
            const float m = dy / dx;
            const float offset = q.y - m * q.x;
            // The cuts are written in place: when only the end cut fails, the start cut found
            // here stays for the samples with a vertical tangent that follow.
            if (intersection(m, -1.0f, offset, startA, startB, startC, &i1.x, &i1.y) == 0 ||
                intersection(m, -1.0f, offset, endA, endB, endC, &i2.x, &i2.y) == 0) {
                continue;
            }
        }
        // A vertical tangent keeps the previous cut points.
        const float score = std::fabs(i1.dist(q) - i2.dist(q));
        if (score < best) {
            *corner1 = i1;
            *corner2 = i2;
            best = score;
        }
    }
}

float Util::min3(float a, float b, float c) {
    float result = a;
    if (b < result) {
        result = b;
    }
    if (c < result) {
        result = c;
    }
    return result;
}

float Util::min4(float a, float b, float c, float d) {
    const float result = min3(a, b, c);
    return d < result ? d : result;
}

float Util::max3(float a, float b, float c) {
    float result = a;
    if (b > result) {
        result = b;
    }
    if (c > result) {
        result = c;
    }
    return result;
}

float Util::max4(float a, float b, float c, float d) {
    const float result = max3(a, b, c);
    return d > result ? d : result;
}

float Util::_2value(float a, float b, float c, float t) {
    const double td = t;
    return static_cast<float>(a * td * td + b * td + c);
}

float Util::_3value(float a, float b, float c, float d, float t) {
    const double td = t;
    return static_cast<float>(a * (td * td * td) + b * (td * td) + c * td + d);
}

Core::Vector<float> Util::_2roots(float a, float b, float c) {
    Core::Vector<float> roots;
    if (a == 0.0f) {
        // Without the quadratic term the formula below would divide by zero; the linear
        // equation still has its root unless it is degenerate as well.
        if (b != 0.0f) {
            roots.push_back(-c / b);
        }
        return roots;
    }
    const float discriminant = static_cast<float>(static_cast<double>(b) * b - 4.0 * a * c);
    if (discriminant > 0.0f) {
        const float s = static_cast<float>(std::sqrt(static_cast<double>(discriminant)));
        roots.push_back((s - b) / (2.0f * a));
        roots.push_back((-b - s) / (2.0f * a));
    } else if (std::fabs(discriminant) < 0.00001f) {
        roots.push_back(-b / (2.0f * a));
    }
    return roots;
}

int Util::intersection(float a, float b, float c, float d, float e, float f, float* x, float* y) {
    const float det = static_cast<float>(static_cast<double>(a) * e - static_cast<double>(b) * d);
    if (std::fabs(det) < 0.00001f) {
        return 0;
    }
    const float numeratorX =
        static_cast<float>(static_cast<double>(b) * f - static_cast<double>(e) * c);
    const float numeratorY =
        static_cast<float>(static_cast<double>(a) * f - static_cast<double>(d) * c);
    *x = numeratorX / det;
    *y = -numeratorY / det;
    return 1;
}

}  // namespace Drawing
