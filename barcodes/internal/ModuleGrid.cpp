// ModuleGrid: runs and outlines over the module lattice. Outline edges run with the dark side
// on their right (y grows downwards) and are chained corner to corner.
#include "barcodes/internal/ModuleGrid.h"

#include <algorithm>
#include <cstddef>

namespace Barcodes {
namespace internal {

namespace {

// Lattice directions: right, down, left, up.
const int kStepX[] = {1, 0, -1, 0};
const int kStepY[] = {0, 1, 0, -1};

}  // namespace

std::vector<ModuleRect> gridRectangles(const ModuleGrid& grid) {
    std::vector<ModuleRect> rectangles;
    // For each column, the rectangle that a run starting there in the row above ended as, so
    // that the same run in the next row extends it.
    std::vector<int> openAt(static_cast<std::size_t>(grid.columns) + 1, -1);
    std::vector<int> openWidth(openAt.size(), 0);
    std::vector<int> nextOpen(openAt.size(), -1);
    std::vector<int> nextWidth(openAt.size(), 0);
    for (int r = 0; r < grid.rows; ++r) {
        std::fill(nextOpen.begin(), nextOpen.end(), -1);
        int c = 0;
        while (c < grid.columns) {
            if (!grid.at(r, c)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < grid.columns && grid.at(r, c)) {
                ++c;
            }
            const int width = c - start;
            const float top = grid.rowTops[r];
            const float height = grid.rowTops[r + 1] - top;
            int index = openAt[start];
            if (index >= 0 && openWidth[start] == width) {
                rectangles[index].height += height;
            } else {
                index = static_cast<int>(rectangles.size());
                rectangles.push_back(
                    ModuleRect{static_cast<float>(start), top, static_cast<float>(width), height});
            }
            nextOpen[start] = index;
            nextWidth[start] = width;
        }
        openAt.swap(nextOpen);
        openWidth.swap(nextWidth);
    }
    return rectangles;
}

Outline traceOutline(const ModuleGrid& grid) {
    const int w = grid.columns + 1;  // lattice points a row
    const std::size_t points = static_cast<std::size_t>(w) * (grid.rows + 1);
    // Each lattice point starts at most one edge in each direction.
    std::vector<uint8_t> edges(points, 0);
    auto mark = [&](int x, int y, int direction) {
        edges[static_cast<std::size_t>(y) * w + x] |= static_cast<uint8_t>(1 << direction);
    };
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            if (!grid.at(r, c)) {
                continue;
            }
            if (!grid.at(r - 1, c)) {
                mark(c, r, 0);  // top edge, rightwards
            }
            if (!grid.at(r, c + 1)) {
                mark(c + 1, r, 1);  // right edge, downwards
            }
            if (!grid.at(r + 1, c)) {
                mark(c + 1, r + 1, 2);  // bottom edge, leftwards
            }
            if (!grid.at(r, c - 1)) {
                mark(c, r + 1, 3);  // left edge, upwards
            }
        }
    }
    Outline outline;
    for (std::size_t start = 0; start < points; ++start) {
        while (edges[start] != 0) {
            const int startX = static_cast<int>(start % w);
            const int startY = static_cast<int>(start / w);
            int x = startX;
            int y = startY;
            int direction = 0;
            while ((edges[start] & (1 << direction)) == 0) {
                ++direction;
            }
            outline.starts.push_back(static_cast<uint32_t>(outline.points.size()));
            int previous = -1;
            while (true) {
                edges[static_cast<std::size_t>(y) * w + x] &=
                    static_cast<uint8_t>(~(1 << direction));
                if (direction != previous) {
                    // A corner. Its x moves with the vertical edge through it: a downward edge
                    // has the dark side to its left, an upward one to its right.
                    const int vertical = direction % 2 == 1 ? direction : previous;
                    const int8_t shift = vertical == 1 ? -1 : 1;
                    outline.points.push_back(
                        OutlinePoint{static_cast<float>(x), grid.rowTops[y], shift});
                }
                previous = direction;
                x += kStepX[direction];
                y += kStepY[direction];
                if (x == startX && y == startY) {
                    break;  // closed; another contour may start here too
                }
                const uint8_t out = edges[static_cast<std::size_t>(y) * w + x];
                // Turning right keeps to the dark module the edge came along, so modules that
                // touch at a corner alone get separate contours.
                const int right = (direction + 1) % 4;
                const int left = (direction + 3) % 4;
                if ((out & (1 << right)) != 0) {
                    direction = right;
                } else if ((out & (1 << direction)) != 0) {
                    // straight on
                } else if ((out & (1 << left)) != 0) {
                    direction = left;
                } else {
                    break;  // cannot happen on a closed boundary; never loop on it
                }
            }
        }
    }
    return outline;
}

Outline rectangleOutline(const std::vector<ModuleRect>& rectangles) {
    Outline outline;
    outline.points.reserve(rectangles.size() * 4);
    outline.starts.reserve(rectangles.size());
    for (const ModuleRect& r : rectangles) {
        outline.starts.push_back(static_cast<uint32_t>(outline.points.size()));
        outline.points.push_back(OutlinePoint{r.x, r.y, 1});
        outline.points.push_back(OutlinePoint{r.x + r.width, r.y, -1});
        outline.points.push_back(OutlinePoint{r.x + r.width, r.y + r.height, -1});
        outline.points.push_back(OutlinePoint{r.x, r.y + r.height, 1});
    }
    return outline;
}

}  // namespace internal
}  // namespace Barcodes
