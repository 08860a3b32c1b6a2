// ModuleGrid: the runs of each row, extended downwards while the next row has the same run.
#include "barcodes/internal/ModuleGrid.h"

#include <algorithm>
#include <cstddef>

namespace Barcodes {
namespace internal {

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
        const uint8_t* row = &grid.dark[static_cast<std::size_t>(r) * grid.columns];
        int c = 0;
        while (c < grid.columns) {
            if (row[c] == 0) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < grid.columns && row[c] != 0) {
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

}  // namespace internal
}  // namespace Barcodes
