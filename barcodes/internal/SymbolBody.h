// SymbolBody: what a Symbol shares between its copies; made by the encoder only.
#ifndef BARCODES_INTERNAL_SYMBOLBODY_H
#define BARCODES_INTERNAL_SYMBOLBODY_H

#include "barcodes/Symbol.h"
#include "barcodes/internal/ModuleGrid.h"

#include <vector>

namespace Barcodes {

struct Symbol::Body {
    Symbology symbology = SymbologyCode128;
    /// Points.
    float moduleWidth = 0;
    float width = 0;
    float height = 0;
    int rows = 0;
    int columns = 0;
    /// Where the cells' (0, 0) lies from the symbol's top left corner, in points.
    float originX = 0;
    float originY = 0;
    std::vector<SymbolBar> bars;
    std::vector<SymbolText> texts;
    /// Points a unit of the cells' y spans: the module width, or for linear and postal codes
    /// a row unit, so that their edges lie on whole numbers too.
    float unitY = 0;
    /// The bars from the origin, x in modules, y in units of `unitY`.
    std::vector<internal::ModuleRect> cells;
};

}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_SYMBOLBODY_H
