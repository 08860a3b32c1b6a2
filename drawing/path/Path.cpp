// Path operations: appending, cloning, mapping, measuring and recognising lines and rectangles.
#include "drawing/path/Path.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/geometry/PointF.h"
#include "drawing/path/Util.h"

#include <cmath>
#include <functional>
#include <vector>

namespace Drawing {

namespace {

// The exception carries the caller's line, passed in as `line`, so a report points at the switch
// that met the command. Being noreturn, it lets those switches end without a value or a
// fallthrough.
[[noreturn]] void throwUnknownCommand(const char* operation, PathCommandType type, int line) {
    Core::raise(Core::UnreacheableCodeException(
                    (Core::StringFormatStream("Path::{0}: a command of type {1} is no move, line, "
                                              "curve or close")
                     << operation << static_cast<int>(type))
                        .getString()),
                "Path", line);
}

[[noreturn]] void throwCommandIndex(unsigned int index, std::size_t count, int line) {
    Core::raise(
        Core::IndexOutOfBoundsException(
            (Core::StringFormatStream("Path::getCommandAt: command {0} of a path of {1} commands")
             << index << static_cast<unsigned long long>(count))
                .getString()),
        "Path", line);
}

// Equal types, and exactly equal coordinates for the points the type uses.
bool commandsEqual(const PathCommand& a, const PathCommand& b) {
    // Differing types end the comparison here, so the throw below is reached only when both
    // commands carry the same unknown type.
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
        case PathCommandMoveTo:
        case PathCommandLineTo: return a.x == b.x && a.y == b.y;
        case PathCommandCurveTo:
            return a.x == b.x && a.y == b.y && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 &&
                   a.y2 == b.y2;
        // Points are ignored for these two types: closes are equal whatever their coordinates
        // hold. Two undefined commands also compare equal, although `clone` and `transform` throw
        // on one.
        case PathCommandClosePath:
        case PathCommandUndefined: return true;
        default: throwUnknownCommand("operator==", a.type, __LINE__);
    }
}

// When `b` is NaN the comparison is false and `a` is kept. Callers pass the running value as `a`,
// so a NaN coordinate doesn't replace it; `smaller` works the same way.
float larger(float a, float b) {
    return b > a ? b : a;
}

float smaller(float a, float b) {
    return b < a ? b : a;
}

// The reference is to the object `path` holds, so it is good only while something keeps that path
// alive.
const Path& checkedPath(const Core::SmartPtr<Path>& path) {
    if (path.isNull()) {
        CORE_THROW(Core::NullPointerException("Path: no path to test"), "Path");
    }
    return *path;
}

}  // namespace

Path::Path() = default;

Path::Path(const Path& other) : Core::Object(other), commands(other.commands) {}

Path& Path::operator=(const Path& other) {
    Core::Object::operator=(other);
    commands = other.commands;
    return *this;
}

void Path::add(const PathCommand& command) {
    commands.push_back(command);
}

void Path::add(Path* other) {
    if (other == nullptr) {
        CORE_THROW(Core::NullPointerException("Path::add: no path to append"), "Path");
    }
    // Read the count first and copy each command before appending, so that a path added to
    // itself appends exactly one copy and never reads through a moved buffer.
    const std::size_t count = other->commands.size();
    // Room for the final size is made once, before the loop. A path of 3 commands added to itself
    // has `count` fixed at 3 and ends with 6; testing the live size instead would never finish.
    commands.reserve(commands.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const PathCommand command = other->commands[i];
        commands.push_back(command);
    }
}

void Path::add(const PathCommand* first, unsigned int count) {
    if (count == 0) {
        return;
    }
    if (first == nullptr) {
        CORE_THROW(Core::NullPointerException("Path::add: no commands to append"), "Path");
    }
    // A block of this path's own commands is copied out first: growing the list moves it.
    std::vector<PathCommand> own;
    // `first` may point into an unrelated array, where the built-in `<` gives no specified result;
    // `std::less` orders any two pointers consistently.
    const std::less<const PathCommand*> before;
    const PathCommand* stored = commands.data();
    // The range is half open, so a pointer just past the last command doesn't count as the path's
    // own, and an empty path matches nothing. Only the start of the block is tested: the caller
    // must make sure that all `count` commands from `first` are readable.
    if (!before(first, stored) && before(first, stored + commands.size())) {
        own.assign(first, first + count);
        first = own.data();
    }
    for (unsigned int i = 0; i < count; ++i) {
        commands.push_back(first[i]);
    }
}

void Path::reserve(unsigned int count) {
    commands.reserve(count);
}

unsigned int Path::getCommandCount() const {
    return static_cast<unsigned int>(commands.size());
}

// The reference points into the command list. Appending can move the list, so don't hold the
// reference across an `add` or a growing `reserve`.
PathCommand& Path::getCommandAt(unsigned int index) {
    if (index >= commands.size()) {
        throwCommandIndex(index, commands.size(), __LINE__);
    }
    return commands[index];
}

const PathCommand& Path::getCommandAt(unsigned int index) const {
    if (index >= commands.size()) {
        throwCommandIndex(index, commands.size(), __LINE__);
    }
    return commands[index];
}

// Unlike the copy constructor, which copies the commands as they are, this passes on only the
// coordinates each type uses. On a throw the smart pointer releases the half-built copy.
Core::SmartPtr<Path> Path::clone() const {
    Core::SmartPtr<Path> copy(new Path());
    copy->commands.reserve(commands.size());
    for (const PathCommand& command : commands) {
        switch (command.type) {
            case PathCommandMoveTo: copy->add(PathCommand::moveTo(command.x, command.y)); break;
            case PathCommandLineTo: copy->add(PathCommand::lineTo(command.x, command.y)); break;
            case PathCommandCurveTo:
                copy->add(PathCommand::curveTo(command.x1, command.y1, command.x2, command.y2,
                                               command.x, command.y));
                break;
            case PathCommandClosePath: copy->add(PathCommand::closePath()); break;
            case PathCommandUndefined:
            default: throwUnknownCommand("clone", command.type, __LINE__);
        }
    }
    return copy;
}

void Path::transform(const Matrix& matrix) {
    for (PathCommand& command : commands) {
        switch (command.type) {
            case PathCommandMoveTo:
            case PathCommandLineTo: {
                // The mapping works in place on a `PointF`, so the coordinates go out to a local
                // and back. Both are mapped together, since each result may depend on both inputs.
                PointF end(command.x, command.y);
                matrix.transformPoint(end);
                command.x = end.x;
                command.y = end.y;
                break;
            }
            case PathCommandCurveTo: {
                // Mapping the control points along with the end is enough: an affine map of a
                // cubic curve is the curve over the mapped points.
                PointF control1(command.x1, command.y1);
                PointF control2(command.x2, command.y2);
                PointF end(command.x, command.y);
                matrix.transformPoint(control1);
                matrix.transformPoint(control2);
                matrix.transformPoint(end);
                command.x1 = control1.x;
                command.y1 = control1.y;
                command.x2 = control2.x;
                command.y2 = control2.y;
                command.x = end.x;
                command.y = end.y;
                break;
            }
            case PathCommandClosePath: break;
            case PathCommandUndefined:
            default: throwUnknownCommand("transform", command.type, __LINE__);
        }
    }
}

RectF Path::getBoundingBox() const {
    RectF box;
    // Keeps the initial zero box out of the union. A single line from (10, 10) to (20, 30) must
    // not have its box stretched to the origin.
    bool first = true;
    PointF current;
    for (const PathCommand& command : commands) {
        // Values outside the enumeration are passed over; only an undefined command, which a
        // path should never hold, is an error.
        if (command.type < PathCommandUndefined || command.type > PathCommandCurveTo) {
            continue;
        }
        const PointF end(command.x, command.y);
        RectF segment;
        switch (command.type) {
            // `continue` here goes on with the loop over commands, skipping the union below; a
            // move only sets where the next segment starts.
            case PathCommandMoveTo: current = end; continue;
            case PathCommandClosePath: continue;
            case PathCommandLineTo: segment = Util::getLineBoundingBox(current, end); break;
            case PathCommandCurveTo:
                segment = Util::getCurveBoundingBox(current, end, PointF(command.x1, command.y1),
                                                    PointF(command.x2, command.y2));
                break;
            case PathCommandUndefined:
            default: throwUnknownCommand("getBoundingBox", command.type, __LINE__);
        }
        // Updated only after the segment was measured, because the box needs the previous end
        // point as its start.
        current = end;
        if (first) {
            box = segment;
            first = false;
        } else {
            RectF::Union(box, box, segment);
        }
    }
    return box;
}

bool Path::operator==(const Path& other) const {
    if (commands.size() != other.commands.size()) {
        return false;
    }
    // Equal sizes make the index valid in both lists. The loop stops at the first difference, so
    // an unknown type further on throws only if all pairs before it are equal.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!commandsEqual(commands[i], other.commands[i])) {
            return false;
        }
    }
    return true;
}

bool Path::intersects(const Core::SmartPtr<Path>& /*other*/) const {
    return true;
}

bool Path::isLine(const Core::SmartPtr<Path>& path) {
    const Path& p = checkedPath(path);
    const unsigned int count = p.getCommandCount();
    // One command is a move without a line; six are a move and the five lines allowed. Zero passes
    // on to the lookup below.
    if (count == 1 || count > 6) {
        return false;
    }
    // An empty path fails here, on the lookup of its first command.
    const PathCommand& move = p.getCommandAt(0);
    if (move.type != PathCommandMoveTo) {
        return false;
    }
    const PointF firstPoint(move.x, move.y);
    PointF secondPoint;
    bool haveSecond = false;
    for (unsigned int i = 1; i < count; ++i) {
        const PathCommand& command = p.getCommandAt(i);
        // A close is rejected too, so a move, a line and a close is not a line here.
        if (command.type != PathCommandLineTo) {
            return false;
        }
        const PointF end(command.x, command.y);
        // Going back to the start is allowed: (0, 0), (5, 5), (0, 0) is a line. A third point is
        // not, even on the same straight line: (0, 0), (5, 5), (9, 9) fails.
        if (end == firstPoint) {
            continue;
        }
        if (!haveSecond) {
            secondPoint = end;
            haveSecond = true;
        } else if (end != secondPoint) {
            return false;
        }
    }
    // Still false when each line ended on the starting point, which leaves no extent.
    return haveSecond;
}

bool Path::isRectangle(const Core::SmartPtr<Path>& path, RectF& rect) {
    const Path& p = checkedPath(path);
    const unsigned int count = p.getCommandCount();
    // A move, four lines and a close are the least that can match, so the fourth side must be an
    // explicit line: three lines and a close are refused.
    if (count < 6) {
        return false;
    }
    const PathCommand& move = p.getCommandAt(0);
    if (move.type != PathCommandMoveTo) {
        return false;
    }
    rect.x = move.x;
    rect.y = move.y;

    unsigned int index = 1;
    const PathCommand* last = &move;
    // Takes the next command that differs from the last accepted one; false when none is left.
    auto next = [&](PathCommandType expected) -> const PathCommand* {
        // Type and coordinates must both match, so a line back to the move's own point is not
        // skipped as a repeat. `last` is an accepted command of a known type, so the comparison
        // can't throw.
        while (index < count && commandsEqual(p.getCommandAt(index), *last)) {
            ++index;
        }
        if (index == count) {
            return nullptr;
        }
        const PathCommand* command = &p.getCommandAt(index++);
        if (command->type != expected) {
            return nullptr;
        }
        last = command;
        return command;
    };

    // Example with `rect` zeroed: move (10, 20), lines to (110, 20), (110, 70), (10, 70), (10,
    // 20). The first side gives width 100 and height 0, the second raises the height to 50, and
    // the smallest coordinates stay (10, 20), giving (10, 20, 100, 50).
    const PathCommand* a = next(PathCommandLineTo);
    if (a == nullptr) {
        return false;
    }
    rect.width = larger(rect.width, std::fabs(a->x - move.x));
    rect.height = larger(rect.height, std::fabs(a->y - move.y));

    const PathCommand* b = next(PathCommandLineTo);
    if (b == nullptr) {
        return false;
    }
    // Both sides feed both measures, so it doesn't matter whether the outline sets off
    // horizontally or vertically.
    rect.width = larger(rect.width, std::fabs(a->x - b->x));
    rect.height = larger(rect.height, std::fabs(a->y - b->y));
    // `a` can be left out: with sides parallel to the axes, it shares one coordinate with the move
    // and the other with `b`.
    rect.x = smaller(rect.x, b->x);
    rect.y = smaller(rect.y, b->y);

    // The last two lines only move the position; width and height are settled by the first two
    // sides.
    for (int corner = 0; corner < 2; ++corner) {
        const PathCommand* c = next(PathCommandLineTo);
        if (c == nullptr) {
            return false;
        }
        rect.x = smaller(rect.x, c->x);
        rect.y = smaller(rect.y, c->y);
    }

    // Commands after the close are not examined.
    return next(PathCommandClosePath) != nullptr;
}

}  // namespace Drawing
