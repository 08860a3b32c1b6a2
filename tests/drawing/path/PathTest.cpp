#include "drawing/path/Path.h"

#include "core/Exception.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/RectF.h"
#include "drawing/path/PathCommand.h"

#include "tests/drawing/path/PathTestSupport.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Core::SmartPtr;
using Drawing::Matrix;
using Drawing::Path;
using Drawing::PathCommand;
using Drawing::RectF;
using PathTestSupport::expectCommands;
using PathTestSupport::makePath;

namespace {

// The exception `action` throws, so that its source name can be checked.
template <class E>
E thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was thrown";
    return E();
}

PathCommand withType(int type) {
    PathCommand command = PathCommand::lineTo(1, 1);
    command.type = static_cast<Drawing::PathCommandType>(type);
    return command;
}

}  // namespace

TEST(Path, GetCommandAtIsCheckedAndChangeableInPlace) {
    SmartPtr<Path> path = makePath({PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4)});
    path->getCommandAt(1).x = 30;
    EXPECT_EQ(path->getCommandAt(1).x, 30.0f);

    const auto e = thrownBy<Core::IndexOutOfBoundsException>(
        [&] { path->getCommandAt(path->getCommandCount()); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
    const Path& constPath = *path;
    EXPECT_THROW(constPath.getCommandAt(2), Core::IndexOutOfBoundsException);
    EXPECT_THROW(Path().getCommandAt(0), Core::IndexOutOfBoundsException);
}

TEST(Path, AddPathAppendsCopiesInOrder) {
    SmartPtr<Path> path = makePath({PathCommand::moveTo(0, 0)});
    SmartPtr<Path> other = makePath({PathCommand::lineTo(1, 1), PathCommand::closePath()});
    path->add(other.get());
    expectCommands(
        *path, {PathCommand::moveTo(0, 0), PathCommand::lineTo(1, 1), PathCommand::closePath()});
    other->getCommandAt(0).x = 9;
    EXPECT_EQ(path->getCommandAt(1).x, 1.0f);
}

TEST(Path, AddPathToItselfAppendsOneCopy) {
    // issue 5: the count is read once, so the path doubles instead of growing without end.
    SmartPtr<Path> path = makePath({PathCommand::moveTo(0, 0), PathCommand::lineTo(5, 5),
                                    PathCommand::curveTo(1, 2, 3, 4, 5, 6)});
    path->add(path.get());
    expectCommands(*path, {PathCommand::moveTo(0, 0), PathCommand::lineTo(5, 5),
                           PathCommand::curveTo(1, 2, 3, 4, 5, 6), PathCommand::moveTo(0, 0),
                           PathCommand::lineTo(5, 5), PathCommand::curveTo(1, 2, 3, 4, 5, 6)});
}

TEST(Path, AddNullPathThrows) {
    Path path;
    const auto e = thrownBy<Core::NullPointerException>([&] { path.add(nullptr); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
    EXPECT_EQ(path.getCommandCount(), 0u);
}

TEST(Path, AddBlockAppendsCopiesInOrderAlsoFromThePathItself) {
    const PathCommand block[] = {PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4),
                                 PathCommand::curveTo(1, 2, 3, 4, 5, 6)};
    Path path;
    path.add(block, 0);
    path.add(nullptr, 0);
    EXPECT_EQ(path.getCommandCount(), 0u);
    // A full list, so that appending its own commands moves it (caught by the sanitizers if
    // they were read from where they were).
    path.reserve(3);
    path.add(block, 3);
    path.add(&path.getCommandAt(1), 2);
    expectCommands(path, {block[0], block[1], block[2], block[1], block[2]});

    const auto e = thrownBy<Core::NullPointerException>([&] { path.add(nullptr, 1); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
    EXPECT_EQ(path.getCommandCount(), 5u);
}

TEST(Path, ReserveKeepsTheCommandsAndMakesRoomForTheAddsToCome) {
    SmartPtr<Path> path = makePath({PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4)});
    path->reserve(1);
    path->reserve(5);
    expectCommands(*path, {PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4)});
    // Room for five in all: three more adds leave the commands where they are.
    const PathCommand* first = &path->getCommandAt(0);
    path->add(PathCommand::lineTo(5, 6));
    path->add(PathCommand::lineTo(7, 8));
    path->add(PathCommand::closePath());
    EXPECT_EQ(&path->getCommandAt(0), first);
    EXPECT_EQ(path->getCommandCount(), 5u);
}

TEST(Path, CopiesTakeTheCommandsButNotTheCount) {
    SmartPtr<Path> original = makePath({PathCommand::moveTo(1, 1), PathCommand::lineTo(2, 2)});
    SmartPtr<Path> copy(new Path(*original));
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_TRUE(*copy == *original);
    copy->getCommandAt(0).x = 7;
    EXPECT_EQ(original->getCommandAt(0).x, 1.0f);

    SmartPtr<Path> assigned = makePath({PathCommand::closePath()});
    SmartPtr<Path> secondHolder = assigned;
    *assigned = *original;
    EXPECT_EQ(assigned->getRefCount(), 2);
    EXPECT_TRUE(*assigned == *original);
}

TEST(Path, CloneRebuildsEveryCommandWithItsFactory) {
    SmartPtr<Path> path =
        makePath({PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4),
                  PathCommand::curveTo(5, 6, 7, 8, 9, 10), PathCommand::closePath()});
    // Stray values in fields a type does not use are dropped by the rebuild.
    path->getCommandAt(1).x1 = 99;
    path->getCommandAt(3).x = 99;
    const SmartPtr<Path> copy = path->clone();
    EXPECT_NE(copy.get(), path.get());
    EXPECT_EQ(copy->getRefCount(), 1);
    expectCommands(*copy, {PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4),
                           PathCommand::curveTo(5, 6, 7, 8, 9, 10), PathCommand::closePath()});
}

TEST(Path, CloneRejectsCommandsOfOtherTypes) {
    for (int type : {1, 0, 6, -3}) {
        SCOPED_TRACE(type);
        SmartPtr<Path> path = makePath({PathCommand::moveTo(0, 0), withType(type)});
        const auto e = thrownBy<Core::UnreacheableCodeException>([&] { path->clone(); });
        EXPECT_EQ(e.getSourceName(), Core::String("Path"));
    }
}

TEST(Path, TransformMapsEveryPointTheCommandUses) {
    SmartPtr<Path> path =
        makePath({PathCommand::moveTo(1, 2), PathCommand::lineTo(3, 4),
                  PathCommand::curveTo(5, 6, 7, 8, 9, 10), PathCommand::closePath()});
    path->getCommandAt(1).x1 = 50;  // unused by a line: left alone
    path->getCommandAt(3).x = 50;   // unused by a close: left alone
    Matrix m;
    m.translate(10, 20);
    m.scale(2, 3);  // acts first: (x, y) -> (2x + 10, 3y + 20)
    path->transform(m);

    PathCommand line = PathCommand::lineTo(16, 32);
    line.x1 = 50;
    PathCommand close = PathCommand::closePath();
    close.x = 50;
    expectCommands(*path, {PathCommand::moveTo(12, 26), line,
                           PathCommand::curveTo(20, 38, 24, 44, 28, 50), close});
}

TEST(Path, TransformStopsAtAnUnknownCommandKeepingWhatItMapped) {
    SmartPtr<Path> path =
        makePath({PathCommand::moveTo(1, 1), PathCommand(), PathCommand::lineTo(2, 2)});
    const auto e = thrownBy<Core::UnreacheableCodeException>(
        [&] { path->transform(Matrix::getTranslateMatrix(10, 0)); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
    EXPECT_EQ(path->getCommandAt(0).x, 11.0f);
    EXPECT_EQ(path->getCommandAt(2).x, 2.0f);
}

TEST(Path, BoundingBoxCoversTheDrawnSegments) {
    struct Case {
        const char* name;
        std::vector<PathCommand> commands;
        RectF box;
    };
    const Case kCases[] = {
        {"empty", {}, {0, 0, 0, 0}},
        {"one line", {PathCommand::moveTo(5, 5), PathCommand::lineTo(10, 7)}, {5, 5, 5, 2}},
        {"moves only", {PathCommand::moveTo(5, 5), PathCommand::moveTo(8, 9)}, {0, 0, 0, 0}},
        {"a move that draws nothing stays out",
         {PathCommand::moveTo(-50, -50), PathCommand::moveTo(20, 20), PathCommand::lineTo(25, 30)},
         {20, 20, 5, 10}},
        {"a line without a move starts at the origin", {PathCommand::lineTo(10, 4)}, {0, 0, 10, 4}},
        {"subpaths are united",
         {PathCommand::moveTo(0, 0), PathCommand::lineTo(1, 1), PathCommand::closePath(),
          PathCommand::moveTo(10, 20), PathCommand::lineTo(12, 25)},
         {0, 0, 12, 25}},
        {"curve from the current point",
         {PathCommand::moveTo(0, 0), PathCommand::curveTo(0, 10, 10, 5, 10, 0)},
         {0, 0, 10, 5.7735f}},
        {"unknown type values are skipped",
         {PathCommand::moveTo(5, 5), withType(0), withType(9), PathCommand::lineTo(10, 7)},
         {5, 5, 5, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Path path;
        for (const PathCommand& command : c.commands) {
            path.add(command);
        }
        const RectF box = path.getBoundingBox();
        EXPECT_NEAR(box.x, c.box.x, 1e-4f);
        EXPECT_NEAR(box.y, c.box.y, 1e-4f);
        EXPECT_NEAR(box.width, c.box.width, 1e-4f);
        EXPECT_NEAR(box.height, c.box.height, 1e-4f);
    }
}

TEST(Path, BoundingBoxRejectsUndefinedCommands) {
    SmartPtr<Path> path = makePath({PathCommand::moveTo(0, 0), PathCommand()});
    const auto e = thrownBy<Core::UnreacheableCodeException>([&] { path->getBoundingBox(); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
}

TEST(Path, EqualityComparesOnlyTheFieldsEachTypeUses) {
    PathCommand lineWithStray = PathCommand::lineTo(1, 2);
    lineWithStray.x2 = 7;
    PathCommand closeWithStray = PathCommand::closePath();
    closeWithStray.y = 7;
    PathCommand undefinedWithStray;
    undefinedWithStray.x = 7;
    struct Case {
        const char* name;
        std::vector<PathCommand> a, b;
        bool equal;
    };
    const Case kCases[] = {
        {"both empty", {}, {}, true},
        {"different counts", {PathCommand::moveTo(1, 2)}, {}, false},
        {"different types", {PathCommand::moveTo(1, 2)}, {PathCommand::lineTo(1, 2)}, false},
        {"move points differ", {PathCommand::moveTo(1, 2)}, {PathCommand::moveTo(1, 3)}, false},
        {"last bit of a coordinate",
         {PathCommand::lineTo(1, 2)},
         {PathCommand::lineTo(1.0000001f, 2)},
         false},
        {"+0 and -0", {PathCommand::lineTo(0, 0)}, {PathCommand::lineTo(-0.0f, 0)}, true},
        {"line ignores its control fields", {PathCommand::lineTo(1, 2)}, {lineWithStray}, true},
        {"curve compares its controls",
         {PathCommand::curveTo(1, 2, 3, 4, 5, 6)},
         {PathCommand::curveTo(1, 2, 3, 9, 5, 6)},
         false},
        {"same curves",
         {PathCommand::curveTo(1, 2, 3, 4, 5, 6)},
         {PathCommand::curveTo(1, 2, 3, 4, 5, 6)},
         true},
        {"close by type alone", {PathCommand::closePath()}, {closeWithStray}, true},
        {"undefined by type alone", {PathCommand()}, {undefinedWithStray}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Path a;
        Path b;
        for (const PathCommand& command : c.a) {
            a.add(command);
        }
        for (const PathCommand& command : c.b) {
            b.add(command);
        }
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
    }
}

TEST(Path, IntersectsAnswersTrueWithoutLooking) {
    const Path path;
    EXPECT_TRUE(path.intersects(SmartPtr<Path>()));
    EXPECT_TRUE(path.intersects(PathCommand::rectangle(100, 100, 1, 1, 0, 0)));
}

TEST(Path, IsLineAcceptsBackAndForthBetweenTwoPoints) {
    const PathCommand m0 = PathCommand::moveTo(0, 0);
    const PathCommand l0 = PathCommand::lineTo(0, 0);
    const PathCommand l10 = PathCommand::lineTo(10, 0);
    struct Case {
        const char* name;
        std::vector<PathCommand> commands;
        bool line;
    };
    const Case kCases[] = {
        {"one segment", {m0, l10}, true},
        {"there and back and there", {m0, l10, l0, l10}, true},
        {"six commands", {m0, l10, l0, l10, l0, l10}, true},
        {"seven commands", {m0, l10, l0, l10, l0, l10, l0}, false},
        {"never leaves the first point", {m0, l0}, false},
        {"a move alone", {m0}, false},
        {"a third point", {m0, l10, PathCommand::lineTo(10, 10)}, false},
        {"starts with a line", {l0, l10}, false},
        {"a close", {m0, l10, PathCommand::closePath()}, false},
        {"a curve", {m0, PathCommand::curveTo(1, 1, 2, 2, 10, 0)}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Path> path(new Path());
        for (const PathCommand& command : c.commands) {
            path->add(command);
        }
        EXPECT_EQ(Path::isLine(path), c.line);
    }
}

TEST(Path, IsLineErrors) {
    EXPECT_THROW(Path::isLine(SmartPtr<Path>()), Core::NullPointerException);
    // An empty path fails on the lookup of its first command.
    const auto e =
        thrownBy<Core::IndexOutOfBoundsException>([] { Path::isLine(SmartPtr<Path>(new Path())); });
    EXPECT_EQ(e.getSourceName(), Core::String("Path"));
}

TEST(Path, IsRectangleFollowsTheCommandPatternNotTheAngles) {
    const PathCommand close = PathCommand::closePath();
    struct Case {
        const char* name;
        std::vector<PathCommand> commands;
        bool rectangle;
        RectF rect;  // written also when the answer is false
    };
    const Case kCases[] = {
        {"plain rectangle",
         {PathCommand::moveTo(0, 0), PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 5),
          PathCommand::lineTo(0, 5), PathCommand::lineTo(0, 0), close},
         true,
         {0, 0, 10, 5}},
        {"drawn the other way round from the far corner",
         {PathCommand::moveTo(10, 10), PathCommand::lineTo(0, 10), PathCommand::lineTo(0, 0),
          PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 10), close},
         true,
         {0, 0, 10, 10}},
        {"any quadrilateral",
         {PathCommand::moveTo(0, 0), PathCommand::lineTo(7, 1), PathCommand::lineTo(9, 6),
          PathCommand::lineTo(-2, 4), PathCommand::lineTo(0, 0), close},
         true,
         {-2, 0, 7, 5}},
        {"repeated commands are skipped",
         {PathCommand::moveTo(0, 0), PathCommand::moveTo(0, 0), PathCommand::lineTo(10, 0),
          PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 5), PathCommand::lineTo(0, 5),
          PathCommand::lineTo(0, 5), PathCommand::lineTo(0, 0), close, close},
         true,
         {0, 0, 10, 5}},
        {"commands after the close are not examined",
         {PathCommand::moveTo(0, 0), PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 5),
          PathCommand::lineTo(0, 5), PathCommand::lineTo(0, 0), close, PathCommand()},
         true,
         {0, 0, 10, 5}},
        {"five commands",
         {PathCommand::moveTo(3, 4), PathCommand::lineTo(10, 0), PathCommand::lineTo(10, 5),
          PathCommand::lineTo(0, 5), close},
         false,
         {0, 0, 0, 0}},
        {"no close after four lines",
         {PathCommand::moveTo(3, 4), PathCommand::lineTo(10, 4), PathCommand::lineTo(10, 5),
          PathCommand::lineTo(3, 5), PathCommand::lineTo(3, 4), PathCommand::lineTo(3, 4)},
         false,
         {3, 4, 7, 1}},
        {"six identical moves: skipping runs out",
         std::vector<PathCommand>(6, PathCommand::moveTo(3, 4)),
         false,
         {3, 4, 0, 0}},
        {"a curve for a side",
         {PathCommand::moveTo(3, 4), PathCommand::lineTo(10, 4),
          PathCommand::curveTo(1, 1, 2, 2, 10, 5), PathCommand::lineTo(3, 5),
          PathCommand::lineTo(3, 4), close},
         false,
         {3, 4, 7, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Path> path(new Path());
        for (const PathCommand& command : c.commands) {
            path->add(command);
        }
        RectF rect;
        EXPECT_EQ(Path::isRectangle(path, rect), c.rectangle);
        EXPECT_EQ(rect, c.rect);
    }
}

TEST(Path, IsRectangleOnlyEnlargesTheIncomingSize) {
    RectF rect(-1, -1, 100, 2);
    EXPECT_TRUE(Path::isRectangle(PathCommand::rectangle(5, 6, 10, 5, 0, 0), rect));
    EXPECT_EQ(rect, RectF(5, 6, 100, 5));
    EXPECT_THROW(Path::isRectangle(SmartPtr<Path>(), rect), Core::NullPointerException);
}
