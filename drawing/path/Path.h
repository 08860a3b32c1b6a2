// Path: an outline as a sequence of commands (move, line, cubic curve, close), shared through
// SmartPtr. Paths are drawn, clipped with, digested and handed to output devices.
#ifndef DRAWING_PATH_H
#define DRAWING_PATH_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/RectF.h"
#include "drawing/path/PathCommand.h"

namespace Drawing {

/// A list of commands in drawing order. No rule is enforced on the sequence: a path may start
/// with a line, hold several subpaths or end without a close.
class DRAWING_API Path : public Core::Object {
public:
    /// An empty path.
    Path();
    /// Copies the command list; the copy is a new object with its own count.
    Path(const Path& other);
    /// Replaces the command list; this object keeps its own count.
    Path& operator=(const Path& other);

    /// Appends a copy of `command`.
    void add(const PathCommand& command);
    /// Appends copies of all commands of `other`, in order. Adding a path to itself appends
    /// one copy of its commands. A null `other` throws NullPointerException (source "Path").
    void add(Path* other);
    /// Appends copies of the `count` commands from `first`, in order: for builders that fill a
    /// block of commands in place. The block may lie within this path. A null `first` with a
    /// count above 0 throws NullPointerException (source "Path").
    void add(const PathCommand* first, unsigned int count);
    /// Makes room for `count` commands in all, so that a builder that knows its size appends
    /// them without reallocating. The commands are unchanged; a smaller count does nothing.
    void reserve(unsigned int count);

    /// The number of commands.
    unsigned int getCommandCount() const;
    /// The command at `index`, changeable in place. Throws IndexOutOfBoundsException (source
    /// "Path") when `index` >= getCommandCount().
    PathCommand& getCommandAt(unsigned int index);
    /// The command at `index`; the same check as the changeable form.
    const PathCommand& getCommandAt(unsigned int index) const;

    /// A new path with every command rebuilt by the factory of its type. A command that is not
    /// a move, line, curve or close throws UnreacheableCodeException (source "Path").
    Core::SmartPtr<Path> clone() const;

    /// Maps the end point of moves and lines, and all three points of curves, in place; closes
    /// are left alone. Any other type throws UnreacheableCodeException (source "Path"), keeping
    /// the commands mapped before it.
    void transform(const Matrix& matrix);

    /// The union of the boxes of the drawn segments (lines and exact curve boxes), starting
    /// from the current point (0, 0). Moves and closes add nothing, so a path of moves only
    /// gives (0, 0, 0, 0). An undefined command throws UnreacheableCodeException (source
    /// "Path"); a type value outside 1 to 5 is skipped.
    RectF getBoundingBox() const;

    /// True when both paths have the same count and pairwise equal commands: equal types, and
    /// exactly equal coordinates for the points each type uses. Beware: a command whose type is
    /// none of the five (a value cast from outside the enumeration) throws
    /// `UnreacheableCodeException` ("Path") instead of comparing unequal.
    bool operator==(const Path& other) const;

    /// Always true: the argument is not examined.
    bool intersects(const Core::SmartPtr<Path>& other) const;

    /// True for a move followed by up to five lines that all end on the move's point or on one
    /// other point, at least once on the other. An empty pointer throws NullPointerException;
    /// an empty path throws IndexOutOfBoundsException (source "Path").
    static bool isLine(const Core::SmartPtr<Path>& path);

    /// True for a move, four lines and a close, with repeated commands skipped; the angles are
    /// not checked. Writes `rect` step by step, also when the result is false; its width and
    /// height are only ever enlarged, so pass zero ones to get the measured size. An empty
    /// pointer throws NullPointerException (source "Path").
    static bool isRectangle(const Core::SmartPtr<Path>& path, RectF& rect);

private:
    Core::Vector<PathCommand> commands;
};

}  // namespace Drawing

#endif  // DRAWING_PATH_H
