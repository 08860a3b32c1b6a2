// PathCommand: one step of a path, read field by field by output devices, with the factories
// for single commands and for the standard shapes (rectangles, ellipses, circles).
#ifndef DRAWING_PATHCOMMAND_H
#define DRAWING_PATHCOMMAND_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/path/PathCommandType.h"

namespace Drawing {

class Path;

/// A plain copyable command. Fields that its kind does not use are 0 in commands made by the
/// factories.
class DRAWING_API PathCommand {
public:
    PathCommandType type;
    /// End point (move, line and curve).
    float x;
    float y;
    /// First control point (curve only).
    float x1;
    float y1;
    /// Second control point (curve only).
    float x2;
    float y2;

    /// A `PathCommandUndefined` command with all coordinates 0.
    PathCommand();

    /// Starts a subpath at (x, y).
    static PathCommand moveTo(float x, float y);
    /// A line to (x, y).
    static PathCommand lineTo(float x, float y);
    /// A cubic curve with controls (x1, y1) and (x2, y2) ending at (x3, y3).
    static PathCommand curveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    /// Closes the current subpath.
    static PathCommand closePath();

    /// A new path: six commands (move, four lines, close) when `rx` and `ry` are both 0;
    /// otherwise ten, with a curve at each corner spanning 2*rx by 2*ry. A radius above a
    /// quarter of the size is first cut to that quarter, then a zero radius takes the other.
    static Core::SmartPtr<Path> rectangle(
        float x, float y, float width, float height, float rx, float ry);
    /// A new path of six commands: a move to (cx + rx, cy), four quarter curves running
    /// towards smaller y first, and a close.
    static Core::SmartPtr<Path> ellipse(float cx, float cy, float rx, float ry);
    /// ellipse(cx, cy, r, r).
    static Core::SmartPtr<Path> circle(float cx, float cy, float r);

private:
    explicit PathCommand(PathCommandType commandType);
};

}  // namespace Drawing

#endif  // DRAWING_PATHCOMMAND_H
