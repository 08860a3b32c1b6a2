// PathCommandType: the kinds of path command, shared by paths, output devices and recorded
// instructions. The numbers are fixed; 0 is not used.
#ifndef DRAWING_PATHCOMMANDTYPE_H
#define DRAWING_PATHCOMMANDTYPE_H

#include <cstdint>

namespace Drawing {

/// The kind of a path command and which of its points it uses.
enum PathCommandType : int32_t {
    /// A default-constructed command; not a valid part of a path.
    PathCommandUndefined = 1,
    /// Starts a new subpath at the end point.
    PathCommandMoveTo = 2,
    /// Closes the current subpath; uses no point.
    PathCommandClosePath = 3,
    /// A straight line from the current point to the end point.
    PathCommandLineTo = 4,
    /// A cubic Bézier curve through both control points to the end point.
    PathCommandCurveTo = 5,
};

}  // namespace Drawing

#endif  // DRAWING_PATHCOMMANDTYPE_H
