/*
 * Checks the factories that build single path commands and those that assemble whole paths for
 * rectangles, ellipses and circles. The single-command factories come first, because the later
 * tests use them to write down the sequences they expect. Shapes are then compared command by
 * command, including their starting point, direction and final close, since other path code
 * recognises shapes by that pattern. Curved shapes mostly need tolerances, while the circle is
 * compared exactly with the matching ellipse.
 */
#include "drawing/path/PathCommand.h"

#include "drawing/geometry/RectF.h"
#include "drawing/path/Path.h"

#include "tests/drawing/path/PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Drawing::Path;
using Drawing::PathCommand;
using Drawing::RectF;
using PathTestSupport::expectCommands;

namespace {

// The usual control distance for drawing a quarter circle as one cubic curve, 4/3 * (sqrt(2) - 1),
// as a fraction of the radius.
constexpr float kK = 0.5522848f;

}  // namespace

// Fields a command type does not use must stay 0, so that no leftover value can be taken for a
// coordinate.
TEST(PathCommand, FactoriesFillOnlyTheFieldsTheirTypeUses) {
    struct Case {
        const char* name;
        PathCommand command;
        Drawing::PathCommandType type;
        float x, y, x1, y1, x2, y2;
    };
    const Case kCases[] = {
        {"default", PathCommand(), Drawing::PathCommandUndefined, 0, 0, 0, 0, 0, 0},
        {"move", PathCommand::moveTo(1, 2), Drawing::PathCommandMoveTo, 1, 2, 0, 0, 0, 0},
        {"line", PathCommand::lineTo(3, 4), Drawing::PathCommandLineTo, 3, 4, 0, 0, 0, 0},
        // The last pair is the end point; the first two are the controls, in order.
        {"curve", PathCommand::curveTo(1, 2, 3, 4, 5, 6), Drawing::PathCommandCurveTo, 5, 6, 1, 2,
         3, 4},
        {"close", PathCommand::closePath(), Drawing::PathCommandClosePath, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.type, c.type);
        EXPECT_EQ(c.command.x, c.x);
        EXPECT_EQ(c.command.y, c.y);
        EXPECT_EQ(c.command.x1, c.x1);
        EXPECT_EQ(c.command.y1, c.y1);
        EXPECT_EQ(c.command.x2, c.x2);
        EXPECT_EQ(c.command.y2, c.y2);
    }
    // The numeric values are pinned because they do not follow the order of the factories: close
    // is 3, before line and curve. Path tests cast plain integers to this type and rely on 2 to 5
    // being the drawable commands.
    EXPECT_EQ(static_cast<int>(Drawing::PathCommandUndefined), 1);
    EXPECT_EQ(static_cast<int>(Drawing::PathCommandMoveTo), 2);
    EXPECT_EQ(static_cast<int>(Drawing::PathCommandClosePath), 3);
    EXPECT_EQ(static_cast<int>(Drawing::PathCommandLineTo), 4);
    EXPECT_EQ(static_cast<int>(Drawing::PathCommandCurveTo), 5);
}

// With both radii 0 the outline has four lines, the last one returning to the start, and then a
// close. Path::isRectangle looks for that explicit fourth line, so leaving it to the close would
// break the recognition.
TEST(PathCommand, PlainRectangleIsTheShapeThatIsRectangleRecognises) {
    const Core::SmartPtr<Path> path = PathCommand::rectangle(0, 0, 10, 5, 0, 0);
    expectCommands(
        *path, {PathCommand::moveTo(0, 0), PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 5),
                PathCommand::lineTo(0, 5), PathCommand::lineTo(0, 0), PathCommand::closePath()});
    // It starts out empty on purpose: isRectangle only enlarges the size it is given.
    RectF rect;
    EXPECT_TRUE(Path::isRectangle(path, rect));
    EXPECT_EQ(rect, RectF(0, 0, 10, 5));
}

// A corner begins two radii before the edge ends, and its control points lie one radius from the
// corner. For a width of 100 and a radius of 10 the top line stops at 80, the controls are (90, 0)
// and (100, 10), and the curve ends at (100, 20).
TEST(PathCommand, RoundedRectangleCornersSpanTwiceTheRadius) {
    struct Case {
        const char* name;
        float x, y, width, height, rx, ry;
        std::vector<PathCommand> commands;
    };
    // Shared by the first two cases: a radius of 0 takes the value of the other one, so (10, 0)
    // and (0, 10) draw the same shape.
    const std::vector<PathCommand> kRadiusTen = {
        PathCommand::moveTo(20, 0),
        PathCommand::lineTo(80, 0),
        PathCommand::curveTo(90, 0, 100, 10, 100, 20),
        PathCommand::lineTo(100, 80),
        PathCommand::curveTo(100, 90, 90, 100, 80, 100),
        PathCommand::lineTo(20, 100),
        PathCommand::curveTo(10, 100, 0, 90, 0, 80),
        PathCommand::lineTo(0, 20),
        PathCommand::curveTo(0, 10, 10, 0, 20, 0),
        PathCommand::closePath(),
    };
    // In the clamped case the right side ends at 40 - 2 * 25 = -10, above the rectangle's own top.
    // In the last case ry is given, so it gets its own cut to 8 / 4 = 2. The outline starts at x =
    // 10 + 2 * 2 = 14, and the vertical sides run from 24 to 28 - 4 = 24; these lines of zero
    // length are still written.
    const Case kCases[] = {
        {"rx only: ry copies it", 0, 0, 100, 100, 10, 0, kRadiusTen},
        {"ry only: rx copies it", 0, 0, 100, 100, 0, 10, kRadiusTen},
        // rx is cut to a quarter of the width (25); ry copies it after the cut and is not cut
        // again, although 2 * 25 exceeds half the height.
        {"clamped rx, copied ry",
         0,
         0,
         100,
         40,
         30,
         0,
         {
             PathCommand::moveTo(50, 0),
             PathCommand::lineTo(50, 0),
             PathCommand::curveTo(75, 0, 100, 25, 100, 50),
             PathCommand::lineTo(100, -10),
             PathCommand::curveTo(100, 15, 75, 40, 50, 40),
             PathCommand::lineTo(50, 40),
             PathCommand::curveTo(25, 40, 0, 15, 0, -10),
             PathCommand::lineTo(0, 50),
             PathCommand::curveTo(0, 25, 25, 0, 50, 0),
             PathCommand::closePath(),
         }},
        {"both radii, offset origin, ry clamped",
         10,
         20,
         40,
         8,
         2,
         3,
         {
             PathCommand::moveTo(14, 20),
             PathCommand::lineTo(46, 20),
             PathCommand::curveTo(48, 20, 50, 22, 50, 24),
             PathCommand::lineTo(50, 24),
             PathCommand::curveTo(50, 26, 48, 28, 46, 28),
             PathCommand::lineTo(14, 28),
             PathCommand::curveTo(12, 28, 10, 26, 10, 24),
             PathCommand::lineTo(10, 24),
             PathCommand::curveTo(10, 22, 12, 20, 14, 20),
             PathCommand::closePath(),
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectCommands(*PathCommand::rectangle(c.x, c.y, c.width, c.height, c.rx, c.ry),
                       c.commands);
    }
}

TEST(PathCommand, EllipseIsFourQuarterCurvesFromTheRight) {
    const Core::SmartPtr<Path> path = PathCommand::ellipse(0, 0, 10, 5);
    // One move, four curves and a close. The count must be right before going on, because
    // getCommandAt throws beyond the end.
    ASSERT_EQ(path->getCommandCount(), 6u);
    const PathCommand& move = path->getCommandAt(0);
    EXPECT_EQ(move.type, Drawing::PathCommandMoveTo);
    EXPECT_FLOAT_EQ(move.x, 10.0f);
    // A zero is checked with an absolute tolerance, since EXPECT_FLOAT_EQ allows only a few float
    // steps and next to 0 those are tiny.
    EXPECT_NEAR(move.y, 0.0f, 1e-6f);

    const PathCommand& first = path->getCommandAt(1);
    EXPECT_EQ(first.type, Drawing::PathCommandCurveTo);
    EXPECT_FLOAT_EQ(first.x1, 10.0f);
    // The first curve leaves the rightmost point straight towards negative y, so its first control
    // keeps x = 10 and moves by 5 * 0.5523, about 2.76. The second control mirrors this at the
    // other end: y is already -5 and x is about 5.52.
    EXPECT_FLOAT_EQ(first.y1, -5 * kK);
    EXPECT_FLOAT_EQ(first.x2, 10 * kK);
    EXPECT_FLOAT_EQ(first.y2, -5.0f);
    // The cosine of the single-precision quarter turn is about -4.4e-8, times the radius.
    EXPECT_NEAR(first.x, -4.4e-7f, 1e-7f);
    EXPECT_FLOAT_EQ(first.y, -5.0f);

    // End points of the second to fourth curves, hence the index i - 2. The first curve was
    // checked above.
    const float ends[][2] = {{-10, 0}, {0, 5}, {10, 0}};
    for (unsigned int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const PathCommand& curve = path->getCommandAt(i);
        EXPECT_EQ(curve.type, Drawing::PathCommandCurveTo);
        EXPECT_NEAR(curve.x, ends[i - 2][0], 1e-5f);
        EXPECT_NEAR(curve.y, ends[i - 2][1], 1e-5f);
    }
    EXPECT_EQ(path->getCommandAt(5).type, Drawing::PathCommandClosePath);
}

TEST(PathCommand, EllipseAndCircleFollowTheCentre) {
    const Core::SmartPtr<Path> ellipse = PathCommand::ellipse(3, 4, 2, 1);
    // The start is the centre plus the horizontal radius, 3 + 2 = 5, at the centre's own height.
    // The first curve then ends above the centre, at y = 4 - 1 = 3.
    EXPECT_FLOAT_EQ(ellipse->getCommandAt(0).x, 5.0f);
    EXPECT_FLOAT_EQ(ellipse->getCommandAt(0).y, 4.0f);
    EXPECT_NEAR(ellipse->getCommandAt(1).x, 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(ellipse->getCommandAt(1).y, 3.0f);

    // Path equality has no tolerance, so a circle has to give exactly the coordinates of an
    // ellipse with two equal radii. The next line shows that the comparison can fail.
    EXPECT_TRUE(*PathCommand::circle(3, 4, 2) == *PathCommand::ellipse(3, 4, 2, 2));
    EXPECT_FALSE(*PathCommand::circle(3, 4, 2) == *PathCommand::ellipse(3, 4, 2, 1));
}
