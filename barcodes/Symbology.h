// Symbology: the barcode kinds the module encodes, and their names for messages and logs.
#ifndef BARCODES_SYMBOLOGY_H
#define BARCODES_SYMBOLOGY_H

#include <cstdint>

namespace Barcodes {

/// The symbologies `Encoder` makes. The values are this module's own and stable.
enum Symbology : int32_t {
    /// Code 128, any ASCII and Latin-1 data; the code sets are chosen for the shortest symbol.
    SymbologyCode128 = 0,
    /// GS1-128: Code 128 with FNC1, data as bracketed application identifiers "[01]...".
    SymbologyGS1_128 = 1,
    /// Code 39: digits, capitals, space and "-.$/+%".
    SymbologyCode39 = 2,
    /// Interleaved 2 of 5: digits; an odd count gets a leading zero.
    SymbologyInterleaved2of5 = 3,
    /// EAN-13: 12 digits (check digit added) or 13 (check digit verified).
    SymbologyEAN13 = 4,
    /// EAN-8: 7 digits or 8.
    SymbologyEAN8 = 5,
    /// UPC-A: 11 digits or 12.
    SymbologyUPCA = 6,
    /// UPC-E: 7 digits (number system 0 or 1 first) or 8.
    SymbologyUPCE = 7,
    SymbologyQRCode = 8,
    /// Data Matrix ECC 200.
    SymbologyDataMatrix = 9,
    SymbologyPDF417 = 10,
    SymbologyAztec = 11,
    /// The four-state Intelligent Mail barcode: a 20-digit tracking code, optionally "-" and a
    /// routing code of 5, 9 or 11 digits.
    SymbologyIntelligentMail = 12,
    /// Royal Mail 4-state customer code: postcode and delivery point suffix; check added.
    SymbologyRoyalMail4State = 13,
    /// Royal Mail 4-state Mailmark (barcode C or L, by length).
    SymbologyMailmark = 14,
    /// Australia Post standard customer barcode: an 8-digit DPID, optionally customer data.
    SymbologyAustraliaPost = 15,
    /// Dutch KIX: the Royal Mail code without start, stop or check characters.
    SymbologyKIX = 16,
    /// POSTNET: 5, 9 or 11 digits; the check digit is added.
    SymbologyPOSTNET = 17,
    /// PLANET: 11 or 13 digits; the check digit is added.
    SymbologyPLANET = 18,
};

/// The number of symbologies: every value from 0 to this minus one is one.
constexpr int32_t kSymbologyCount = 19;

/// The symbology's usual name ("Code 128", "Data Matrix"), or "unknown symbology".
const char* getSymbologyName(Symbology symbology);

/// True for the two-dimensional matrix and stacked codes (QR, Data Matrix, PDF417, Aztec).
bool isTwoDimensional(Symbology symbology);

/// True for the height-modulated postal codes (the four-state ones, POSTNET and PLANET).
bool isPostal(Symbology symbology);

}  // namespace Barcodes

#endif  // BARCODES_SYMBOLOGY_H
