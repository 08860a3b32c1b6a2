// Command factories and the standard shapes built from them.
#include "drawing/path/PathCommand.h"

#include "core/Vector.h"
#include "drawing/geometry/XPointF.h"
#include "drawing/path/Path.h"
#include "drawing/path/Util.h"

namespace Drawing {

// Delegates so that a default command also has its coordinates zeroed; its type stays Undefined,
// which Path::clone() and Path::transform() reject.
PathCommand::PathCommand() : PathCommand(PathCommandUndefined) {}

// Zeroes all six coordinates, so each factory sets just the fields its kind uses and the rest read
// as 0.
PathCommand::PathCommand(PathCommandType commandType)
    : type(commandType), x(0.0f), y(0.0f), x1(0.0f), y1(0.0f), x2(0.0f), y2(0.0f) {}

PathCommand PathCommand::moveTo(float x, float y) {
    PathCommand command(PathCommandMoveTo);
    command.x = x;
    command.y = y;
    return command;
}

PathCommand PathCommand::lineTo(float x, float y) {
    PathCommand command(PathCommandLineTo);
    command.x = x;
    command.y = y;
    return command;
}

PathCommand PathCommand::curveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    PathCommand command(PathCommandCurveTo);
    command.x1 = x1;
    command.y1 = y1;
    command.x2 = x2;
    command.y2 = y2;
    // The third point goes into x and y, so the end point sits in the same fields for moves, lines
    // and curves.
    command.x = x3;
    command.y = y3;
    return command;
}

PathCommand PathCommand::closePath() {
    return PathCommand(PathCommandClosePath);
}

Core::SmartPtr<Path> PathCommand::rectangle(
    float x, float y, float width, float height, float rx, float ry) {
    Core::SmartPtr<Path> path(new Path());
    const float right = x + width;
    const float bottom = y + height;
    if (rx == 0.0f && ry == 0.0f) {
        // Exactly the sequence that Path::isRectangle recognises.
        path->add(moveTo(x, y));
        path->add(lineTo(right, y));
        path->add(lineTo(right, bottom));
        path->add(lineTo(x, bottom));
        // The line back to the start is explicit although a close follows, because isRectangle()
        // expects four lines.
        path->add(lineTo(x, y));
        path->add(closePath());
        return path;
    }

    // Clamp first, then copy a missing radius. The copy is deliberately not clamped again:
    // 100 x 40 with rx 30 gets corners of 2 * 25 both ways, as recorded pages expect.
    if (2.0f * rx > 0.5f * width) {
        rx = 0.25f * width;
    }
    if (2.0f * ry > 0.5f * height) {
        ry = 0.25f * height;
    }
    // At most one of these two copies changes anything: once ry has taken a non-zero rx, the test
    // on rx fails.
    if (ry == 0.0f) {
        ry = rx;
    }
    if (rx == 0.0f) {
        rx = ry;
    }
    // Each corner spans twice its radius, which puts the control points halfway along the corner's
    // sides. With width 100 and rx 10 the top edge runs from x + 20 to x + 80.
    const float cornerX = 2.0f * rx;
    const float cornerY = 2.0f * ry;

    path->add(moveTo(x + cornerX, y));
    path->add(lineTo(right - cornerX, y));
    path->add(curveTo(right - rx, y, right, y + ry, right, y + cornerY));
    path->add(lineTo(right, bottom - cornerY));
    path->add(curveTo(right, bottom - ry, right - rx, bottom, right - cornerX, bottom));
    path->add(lineTo(x + cornerX, bottom));
    path->add(curveTo(x + rx, bottom, x, bottom - ry, x, bottom - cornerY));
    path->add(lineTo(x, y + cornerY));
    path->add(curveTo(x, y + ry, x + rx, y, x + cornerX, y));
    path->add(closePath());
    return path;
}

Core::SmartPtr<Path> PathCommand::ellipse(float cx, float cy, float rx, float ry) {
    Core::Vector<XPointF> points;
    // 360 degrees are split into four segments of 90, so `points` receives 16 entries, the first
    // at (cx + rx, cy).
    Util::bezierArc(cx - rx, cy - ry, cx + rx, cy + ry, 0.0f, 360.0f, points);

    Core::SmartPtr<Path> path(new Path());
    path->add(moveTo(points[0].x, points[0].y));
    // Four quarter arcs of four points each: start, first control, second control, end.
    for (std::size_t arc = 0; arc < 4; ++arc) {
        // The start point at arc * 4 is skipped because it repeats the previous arc's end: arc 1
        // reads entries 5, 6 and 7, while entry 4 equals entry 3.
        const XPointF& control1 = points[arc * 4 + 1];
        const XPointF& control2 = points[arc * 4 + 2];
        const XPointF& end = points[arc * 4 + 3];
        path->add(curveTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y));
    }
    // The last end point is computed at 360 degrees and may differ from the start by rounding; the
    // close joins them.
    path->add(closePath());
    return path;
}

Core::SmartPtr<Path> PathCommand::circle(float cx, float cy, float r) {
    return ellipse(cx, cy, r, r);
}

}  // namespace Drawing
