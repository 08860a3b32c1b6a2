// The PDF device writes paths made only of axis-aligned rectangles on a shorter route. On random
// paths it must give the bytes, box and errors of the command-by-command route, and hand every
// other path back to that route untouched.
#include "devices/pdf/PdfPathWriter.h"

#include "core/Exception.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"

#include "devices/pdf/PdfShading.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using Core::SmartPtr;
using Devices::PdfBox;
using Devices::PdfPathWriter;
using Drawing::Path;
using Drawing::PathCommand;

struct Written {
    std::string out;
    PdfBox box;
    bool any = false;
    bool drawable = false;
    std::string error;
};

// Writes `path` after a prefix, into a box that already holds a point when `primed`.
Written write(const Path& path, bool primed, bool fast) {
    Written w;
    w.out = "q\n";
    if (primed) {
        w.box = PdfBox{-3, -4, 5, 6};
        w.any = true;
    }
    try {
        w.drawable = fast ? PdfPathWriter::append(w.out, path, w.box, w.any, "drawPath")
                          : PdfPathWriter::appendCommands(w.out, path, w.box, w.any, "drawPath");
    } catch (const Core::Exception& e) {
        w.error = e.what();
    }
    return w;
}

void expectSameAsCommands(const Path& path, const std::string& what) {
    for (const bool primed : {false, true}) {
        const Written fast = write(path, primed, true);
        const Written plain = write(path, primed, false);
        SCOPED_TRACE(what + (primed ? ", primed box" : ""));
        EXPECT_EQ(fast.error, plain.error);
        if (!plain.error.empty()) {
            continue;
        }
        EXPECT_EQ(fast.out, plain.out);
        EXPECT_EQ(fast.drawable, plain.drawable);
        EXPECT_EQ(fast.any, plain.any);
        EXPECT_EQ(fast.box.x0, plain.box.x0);
        EXPECT_EQ(fast.box.y0, plain.box.y0);
        EXPECT_EQ(fast.box.x1, plain.box.x1);
        EXPECT_EQ(fast.box.y1, plain.box.y1);
    }
}

// A closed subpath from a corner along x, the way symbols and `PathCommand::rectangle` build
// rectangles.
void addRectangle(Path& path, float x0, float y0, float x1, float y1) {
    path.add(PathCommand::moveTo(x0, y0));
    path.add(PathCommand::lineTo(x1, y0));
    path.add(PathCommand::lineTo(x1, y1));
    path.add(PathCommand::lineTo(x0, y1));
    path.add(PathCommand::closePath());
}

// `count` rectangles, with coordinates of every size and precision.
SmartPtr<Path> randomRectangles(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> coordinate(-2000.0f, 2000.0f);
    std::uniform_int_distribution<int> grid(-40, 400);
    std::uniform_int_distribution<int> kind(0, 2);
    SmartPtr<Path> path(new Path());
    path->reserve(static_cast<unsigned int>(5 * count));
    for (int i = 0; i < count; ++i) {
        float x0, y0, x1, y1;
        do {
            const bool whole = kind(random) == 0;
            x0 = whole ? static_cast<float>(grid(random)) : coordinate(random);
            y0 = whole ? static_cast<float>(grid(random)) : coordinate(random);
            x1 = whole ? static_cast<float>(grid(random)) : coordinate(random);
            y1 = whole ? static_cast<float>(grid(random)) : coordinate(random);
        } while (x0 == x1 || y0 == y1);
        addRectangle(*path, x0, y0, x1, y1);
    }
    return path;
}

// Scales (mirrors included) and offsets keep every rectangle axis-aligned and starting along x.
Drawing::Matrix randomAxisTransform(std::mt19937& random) {
    std::uniform_real_distribution<float> scale(0.01f, 300.0f);
    std::uniform_real_distribution<float> offset(-5000.0f, 5000.0f);
    std::bernoulli_distribution flip(0.5);
    const float sx = flip(random) ? -scale(random) : scale(random);
    const float sy = flip(random) ? -scale(random) : scale(random);
    return Drawing::Matrix(sx, 0, 0, sy, offset(random), offset(random));
}

TEST(PdfPathWriterTest, RandomRectanglePathsUnderAxisTransformsMatchTheCommandRoute) {
    std::mt19937 random(28);
    // Up to a few hundred rectangles: more than one buffer of written text.
    std::uniform_int_distribution<int> count(1, 400);
    for (int round = 0; round < 300; ++round) {
        SmartPtr<Path> path = randomRectangles(random, count(random));
        if (round % 3 != 0) {
            path->transform(randomAxisTransform(random));
        }
        expectSameAsCommands(*path, "round " + std::to_string(round));
        // The route taken is the short one: one "re" per subpath and nothing else.
        std::string out;
        PdfBox box;
        bool any = false;
        ASSERT_TRUE(PdfPathWriter::append(out, *path, box, any, "drawPath"));
        std::size_t operators = 0;
        for (std::size_t at = out.find(" re\n"); at != std::string::npos;
             at = out.find(" re\n", at + 1)) {
            ++operators;
        }
        EXPECT_EQ(operators, path->getCommandCount() / 5);
    }
}

// Corners on the coordinate limit are drawn, not refused, and signs, zeros and the fractions
// that round to them read as the command route writes them.
TEST(PdfPathWriterTest, NumbersAtTheLimitAndNearZeroMatchTheCommandRoute) {
    const float values[] = {-0.0f,       0.0f,       1.0f,   -1.0f,  0.0004f, -0.0004f,
                            0.0005f,     -0.0005f,   0.001f, 1e-30f, 123.5f,  2.9999996f,
                            -7.0000005f, 9999999.0f, -1e7f,  1e7f};
    for (const float a : values) {
        for (const float b : values) {
            if (a == b) {
                continue;
            }
            Path path;
            addRectangle(path, a, b, b, a);
            expectSameAsCommands(path,
                                 "corners " + std::to_string(a) + " and " + std::to_string(b));
        }
    }
}

// Any subpath that is not such a rectangle, anywhere in the path, sends the whole path the
// command route, with what was written before it taken back.
TEST(PdfPathWriterTest, PathsThatAreNotOnlyRectanglesTakeTheCommandRoute) {
    const std::function<void(Path&, unsigned int)> breaks[] = {
        [](Path& p, unsigned int i) { p.getCommandAt(i + 2).x += 0.5f; },  // diagonal
        [](Path& p, unsigned int i) { p.getCommandAt(i + 4) = PathCommand::lineTo(1, 2); },  // open
        [](Path& p, unsigned int i) {
            p.getCommandAt(i + 2) =
                PathCommand::curveTo(1, 2, 3, 4, p.getCommandAt(i + 2).x, p.getCommandAt(i + 2).y);
        },
        [](Path& p, unsigned int i) {  // starts along y: a quarter turn
            const PathCommand b = p.getCommandAt(i + 1);
            p.getCommandAt(i + 1) = p.getCommandAt(i + 3);
            p.getCommandAt(i + 3) = b;
        },
        [](Path& p, unsigned int i) { p.getCommandAt(i + 1).x = p.getCommandAt(i).x; },  // flat
        [](Path& p, unsigned int i) { p.getCommandAt(i) = PathCommand(); },  // undefined
        [](Path& p, unsigned int) { p.add(PathCommand::moveTo(7, 7)); },     // a count not of fives
    };
    std::mt19937 random(6);
    int kind = 0;
    for (const auto& breakAt : breaks) {
        // Late in a long path, after text that was already handed on.
        for (const unsigned int rectangle : {0u, 9u, 399u}) {
            SmartPtr<Path> path = randomRectangles(random, 400);
            breakAt(*path, rectangle * 5);
            expectSameAsCommands(*path, "kind " + std::to_string(kind) + " at rectangle " +
                                            std::to_string(rectangle));
        }
        ++kind;
    }
    Path empty;
    expectSameAsCommands(empty, "an empty path");
}

TEST(PdfPathWriterTest, OutOfRangeRectanglesFailAsTheCommandRouteDoes) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"a corner beyond the limit", 1, 2, 2e7f, 3},
        {"a first corner beyond the limit", -3e7f, 2, 4, 3},
        {"a width beyond the limit, its corners within", -9e6f, 0, 9e6f, 10},
        {"a height beyond the limit, its corners within", 0, -9e6f, 10, 9e6f},
        {"an infinite corner", 0, 0, 10, std::numeric_limits<float>::infinity()},
        {"a NaN corner", std::numeric_limits<float>::quiet_NaN(), 0, 10, 10},
    };
    std::mt19937 random(1);
    for (const Case& c : cases) {
        SmartPtr<Path> path = randomRectangles(random, 12);
        path->getCommandAt(30) = PathCommand::moveTo(c.x0, c.y0);
        path->getCommandAt(31) = PathCommand::lineTo(c.x1, c.y0);
        path->getCommandAt(32) = PathCommand::lineTo(c.x1, c.y1);
        path->getCommandAt(33) = PathCommand::lineTo(c.x0, c.y1);
        const Written fast = write(*path, false, true);
        EXPECT_FALSE(fast.error.empty()) << c.what;
        expectSameAsCommands(*path, c.what);
    }
}

}  // namespace
