// QrMask: a QR Code's data mask chosen after encoding. Zint encodes the symbol once with a
// given mask; the symbol is then re-masked with each of the eight, scored by the penalty rules
// on rows and columns held as bit sets, and the one with the lowest penalty is kept.
#ifndef BARCODES_INTERNAL_QRMASK_H
#define BARCODES_INTERNAL_QRMASK_H

#include "barcodes/internal/ModuleGrid.h"

namespace Barcodes {
namespace internal {

/// The mask a QR Code is encoded with before `chooseQrMask` picks the best one.
constexpr int kQrEncodingMask = 0;

/// Re-masks `grid`, a QR Code (21 to 177 modules square) encoded with `kQrEncodingMask`, with
/// the mask of the lowest penalty, the first of equal ones, format information rewritten, as
/// Zint's own choice would have made it. Returns the mask.
int chooseQrMask(ModuleGrid& grid);

/// The penalty of a QR Code's modules: runs of five or more, 2 x 2 blocks, finder-like
/// patterns beside four light modules (the symbol's edge counts as light), and the share of
/// dark modules away from half.
int qrPenalty(const ModuleGrid& grid);

}  // namespace internal
}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_QRMASK_H
