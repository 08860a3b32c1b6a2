// Encoder: data and options to a `Symbol`, through the distribution's Zint. Everything a
// symbology cannot carry is refused with an exception, so no symbol that does not scan is made.
#ifndef BARCODES_ENCODER_H
#define BARCODES_ENCODER_H

#include "core/String.h"

#include "barcodes/EncodeOptions.h"
#include "barcodes/Symbol.h"
#include "barcodes/Symbology.h"

#include <cstddef>
#include <string>

namespace Barcodes {

/// Stateless; safe to call from several threads at once.
class Encoder {
public:
    /// The most data bytes any symbol takes (a version 40 QR Code of digits); longer data is
    /// refused before it reaches the encoder, which keeps every call's time bounded.
    static constexpr std::size_t kMaxDataBytes = 7089;

    /// `data` (UTF-8, or bytes with `DataEncodingBinary`) as `symbology`. Throws
    /// `Core::Exception` naming the symbology and the reason for empty or too long data,
    /// invalid UTF-8, a character the symbology cannot encode, a check digit that does not
    /// match, data too long for the largest symbol, and an option that is out of range or does
    /// not apply to the symbology; the encoder's own message is included.
    static Symbol encode(Symbology symbology,
                         const std::string& data,
                         const EncodeOptions& options = EncodeOptions());
    static Symbol encode(Symbology symbology,
                         const char* data,
                         const EncodeOptions& options = EncodeOptions());
    /// The same for UTF-16 text; unpaired surrogates throw.
    static Symbol encode(Symbology symbology,
                         const Core::String& data,
                         const EncodeOptions& options = EncodeOptions());

    /// The check digit of `digits` by the rule of `symbology` (EAN/UPC and Interleaved 2 of 5:
    /// weights 3 and 1 from the right, mod 10; Code 39: mod 43, returned as its character).
    /// Throws `Core::Exception` for a character the rule does not take or another symbology.
    static char computeCheckDigit(Symbology symbology, const std::string& digits);
};

}  // namespace Barcodes

#endif  // BARCODES_ENCODER_H
