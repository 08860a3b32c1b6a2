// Shared pieces of the barcode tests: the payload table every device check decodes, and the
// bar states of a height-modulated symbol read back from its geometry.
#ifndef TESTS_BARCODES_BARCODETESTSUPPORT_H
#define TESTS_BARCODES_BARCODETESTSUPPORT_H

#include "barcodes/Symbol.h"

#include <algorithm>
#include <string>

namespace BarcodeTests {

/// The bars of a postal symbol as letters: F full, A ascender, D descender, T tracker only;
/// for POSTNET and PLANET, F full and T short.
inline std::string barStates(const Barcodes::Symbol& symbol) {
    float top = 1e30f;
    float bottom = -1e30f;
    for (const Barcodes::SymbolBar& bar : symbol.getBars()) {
        top = std::min(top, bar.y);
        bottom = std::max(bottom, bar.y + bar.height);
    }
    const float tolerance = 1e-3f;
    std::string states;
    for (const Barcodes::SymbolBar& bar : symbol.getBars()) {
        const bool ascends = bar.y <= top + tolerance;
        const bool descends = bar.y + bar.height >= bottom - tolerance;
        states += ascends && descends ? 'F' : ascends ? 'A' : descends ? 'D' : 'T';
    }
    return states;
}

}  // namespace BarcodeTests

#endif  // TESTS_BARCODES_BARCODETESTSUPPORT_H
