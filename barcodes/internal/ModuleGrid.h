// ModuleGrid: a symbol as rows of modules, each row with its own height, and the two shapes
// drawn from it: disjoint rectangles (runs merged across rows) and outlines of the dark areas.
#ifndef BARCODES_INTERNAL_MODULEGRID_H
#define BARCODES_INTERNAL_MODULEGRID_H

#include <cstdint>
#include <vector>

namespace Barcodes {
namespace internal {

/// A rectangle in modules.
struct ModuleRect {
    float x, y, width, height;
};

/// Rows top to bottom; `rowTops` has one entry more than there are rows, the last being the
/// bottom edge, in whole row units (a module, or a share of a postal bar).
struct ModuleGrid {
    int rows = 0;
    int columns = 0;
    std::vector<float> rowTops;
    std::vector<uint8_t> dark;

    bool at(int row, int column) const {
        return row >= 0 && row < rows && column >= 0 && column < columns &&
               dark[static_cast<std::size_t>(row) * columns + column] != 0;
    }
};

/// A vertex of an outline in modules. `shift` is where bar width reduction moves it: -1 to
/// the left (it lies on the right edge of a dark area), +1 to the right.
struct OutlinePoint {
    float x, y;
    int8_t shift;
};

/// Closed contours, one after another; `starts` holds the index of each contour's first point.
/// Filled with the even-odd rule they cover exactly the dark modules.
struct Outline {
    std::vector<OutlinePoint> points;
    std::vector<uint32_t> starts;
};

/// Horizontal runs of each row, merged with the runs of the same columns in the rows below.
std::vector<ModuleRect> gridRectangles(const ModuleGrid& grid);

/// The boundary of the dark modules, corners only. Where two dark modules touch at a corner
/// alone, each keeps its own contour.
Outline traceOutline(const ModuleGrid& grid);

/// Each rectangle as a contour of its own.
Outline rectangleOutline(const std::vector<ModuleRect>& rectangles);

}  // namespace internal
}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_MODULEGRID_H
