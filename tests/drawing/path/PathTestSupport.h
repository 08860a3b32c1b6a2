// Helpers shared by the path tests: expected command lists and exact command checks.
#ifndef TESTS_DRAWING_PATH_PATHTESTSUPPORT_H
#define TESTS_DRAWING_PATH_PATHTESTSUPPORT_H

#include "core/SmartPtr.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace PathTestSupport {

/// A path holding `commands`, in order.
inline Core::SmartPtr<Drawing::Path> makePath(
    std::initializer_list<Drawing::PathCommand> commands) {
    Core::SmartPtr<Drawing::Path> path(new Drawing::Path());
    for (const Drawing::PathCommand& command : commands) {
        path->add(command);
    }
    return path;
}

/// Checks all seven fields of every command, exactly.
inline void expectCommands(const Drawing::Path& path,
                           const std::vector<Drawing::PathCommand>& expected) {
    ASSERT_EQ(path.getCommandCount(), expected.size());
    for (unsigned int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "command " << i);
        const Drawing::PathCommand& actual = path.getCommandAt(i);
        EXPECT_EQ(actual.type, expected[i].type);
        EXPECT_EQ(actual.x, expected[i].x);
        EXPECT_EQ(actual.y, expected[i].y);
        EXPECT_EQ(actual.x1, expected[i].x1);
        EXPECT_EQ(actual.y1, expected[i].y1);
        EXPECT_EQ(actual.x2, expected[i].x2);
        EXPECT_EQ(actual.y2, expected[i].y2);
    }
}

}  // namespace PathTestSupport

#endif  // TESTS_DRAWING_PATH_PATHTESTSUPPORT_H
