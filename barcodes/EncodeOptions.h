// EncodeOptions: what a caller chooses about a symbol beyond its data: sizes, quiet zones,
// check digits, bearer bars, error correction and the symbology-specific settings.
#ifndef BARCODES_ENCODEOPTIONS_H
#define BARCODES_ENCODEOPTIONS_H

#include <cstdint>
#include <string>

namespace Barcodes {

/// How a check digit of EAN/UPC, Code 39 and Interleaved 2 of 5 is treated.
enum CheckDigit : int32_t {
    /// The symbology's rule: EAN/UPC add one or verify it by the data's length; Code 39 and
    /// Interleaved 2 of 5 carry none.
    CheckDigitAuto = 0,
    /// The data lacks the check digit; it is computed and added.
    CheckDigitAdd = 1,
    /// The data's last character is the check digit; a wrong one throws.
    CheckDigitVerify = 2,
};

/// Bars that frame a linear symbol, so that a skewed scan line cannot read a partial code.
enum BearerBars : int32_t {
    BearerBarsNone = 0,
    /// Bars above and below the symbol.
    BearerBarsTopBottom = 1,
    /// A box around the symbol and its quiet zones (ITF-14 style).
    BearerBarsBox = 2,
};

/// Symbol shapes a Data Matrix may take.
enum DataMatrixShape : int32_t {
    /// The smallest symbol, square or rectangular.
    DataMatrixShapeAuto = 0,
    DataMatrixShapeSquare = 1,
    DataMatrixShapeRectangular = 2,
};

/// How the data's bytes are read.
enum DataEncoding : int32_t {
    /// UTF-8 text, checked; symbologies with character sets convert it, and 2D codes mark
    /// characters beyond Latin-1 with an ECI.
    DataEncodingUTF8 = 0,
    /// Bytes as given (NUL included), for the codes that carry bytes: Code 128, QR, Data
    /// Matrix, PDF417 and Aztec.
    DataEncodingBinary = 1,
};

/// A plain record; the defaults make a standard symbol of the symbology's usual size.
/// Every length is in points except the ones said to be in modules.
struct EncodeOptions {
    /// Width of one module (the narrowest bar, one cell of a 2D code); 0 is the symbology's
    /// usual size (0.72 pt for linear codes, 0.5 mm for 2D codes, 22 bars an inch for USPS
    /// postal codes). `dotsToPoints` gives a whole number of printer dots.
    float moduleWidth = 0;
    /// Bar height of linear and postal codes; 0 is the symbology's standard height.
    float height = 0;
    /// Quiet zone on each side, in modules; negative is the symbology's standard zone, 0 none.
    float quietZone = -1;
    CheckDigit checkDigit = CheckDigitAuto;
    BearerBars bearerBars = BearerBarsNone;
    /// Thickness of bearer bars in modules, 1 to 16.
    int bearerWidth = 2;
    /// Human-readable text under linear codes (drawn with the fonts module).
    bool showText = false;
    /// QR: 1 to 4 (L, M, Q, H); PDF417: 0 to 8; Aztec: 1 to 4 (10, 23, 36, 50 %); negative
    /// is the symbology's default.
    int errorCorrection = -1;
    /// QR: version 1 to 40; Data Matrix: size 1 to 30 (10x10 to 144x144, then 8x18 to 16x48);
    /// Aztec: 1 to 36; PDF417: 1 to 30 data columns; 0 chooses the smallest that fits.
    int symbolSize = 0;
    /// QR: the data mask, 0 to 7; negative chooses the one of least penalty, as Zint's own
    /// trials would. A fixed mask always scans, but may leave patterns that read less well in
    /// poor print.
    int mask = -1;
    DataMatrixShape shape = DataMatrixShapeAuto;
    /// QR, Data Matrix and Aztec: the data is GS1 element strings "[01]09501101530003...".
    bool gs1 = false;
    DataEncoding encoding = DataEncodingUTF8;
    /// EAN/UPC: a 2- or 5-digit add-on; empty for none.
    std::string addOn;

    /// `dots` printer dots at `resolution` dots an inch, in points.
    static float dotsToPoints(int dots, float resolution) {
        return static_cast<float>(dots * 72.0 / resolution);
    }
};

}  // namespace Barcodes

#endif  // BARCODES_ENCODEOPTIONS_H
