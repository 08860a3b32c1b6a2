// ModuleGrid: a symbol as rows of modules, each row with its own height, and the disjoint
// rectangles drawn from it: runs merged across rows.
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

/// Horizontal runs of each row, merged with the runs of the same columns in the rows below.
std::vector<ModuleRect> gridRectangles(const ModuleGrid& grid);

}  // namespace internal
}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_MODULEGRID_H
