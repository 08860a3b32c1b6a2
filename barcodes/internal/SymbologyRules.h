// SymbologyRules: per symbology, the Zint symbology, the usual sizes and which options apply.
#ifndef BARCODES_INTERNAL_SYMBOLOGYRULES_H
#define BARCODES_INTERNAL_SYMBOLOGYRULES_H

#include "barcodes/EncodeOptions.h"
#include "barcodes/Symbology.h"

#include <string>

namespace Barcodes {
namespace internal {

/// What the encoder needs to know about one symbology.
struct SymbologyRule {
    int zintSymbology;
    /// Module width and bar height in points when the options leave them 0; a height of 0
    /// takes the encoder's standard height.
    float moduleWidth;
    float height;
    /// Options beyond sizes and quiet zones that the symbology takes.
    bool linear;
    bool eanUpc;
    bool checkDigit;
    bool binary;
    bool gs1;
    /// Standard quiet zones, left and right and top and bottom: in modules, for postal codes
    /// in points (their standards give them in inches and millimetres).
    float quietX;
    float quietY;
    /// Postal codes: the full bar in shares: ascender and descender `outerRows` each and the
    /// tracker `trackerRows` (four-state codes); POSTNET and PLANET: the part above the short
    /// bars and the short bars.
    float outerRows;
    float trackerRows;
};

/// The rule of `symbology`; throws `Core::Exception` for a value outside the enumeration.
const SymbologyRule& ruleOf(Symbology symbology);

/// Throws `Core::Exception` naming the symbology and the option when an option is out of
/// range, not finite, or does not apply to `symbology`.
void checkOptions(Symbology symbology, const EncodeOptions& options);

/// "Barcodes::Encoder: <symbology>: <reason>", the start of every message of the encoder.
std::string messageFor(Symbology symbology, const std::string& reason);

}  // namespace internal
}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_SYMBOLOGYRULES_H
