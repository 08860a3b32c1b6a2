// PdfSyntax: how values are spelled in a PDF file: numbers, names, strings, references and
// matrices, plus the range check every coordinate passes before it is written.
#ifndef DEVICES_PDFSYNTAX_H
#define DEVICES_PDFSYNTAX_H

#include "core/String.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Drawing {
class Matrix;
}

namespace Devices {

/// Stateless formatting of PDF tokens. All output is ASCII and locale-independent.
class PdfSyntax {
public:
    /// The largest coordinate magnitude written; beyond it viewers lose precision or refuse
    /// the file.
    static constexpr double kCoordinateLimit = 1.0e7;

    /// Appends `value` in fixed notation with at most `decimals` decimals, trailing zeros cut,
    /// followed by nothing. Every number of the file passes here: one that is not finite or
    /// exceeds `kCoordinateLimit` throws `Core::Exception` naming it and the limit, so that no
    /// reader meets a number it cannot hold (callers check their values first, naming their
    /// operation).
    static void appendNumber(std::string& out, double value, int decimals = 3);
    /// The room `writeNumber` needs: 8 digits, a sign, a point and up to 54 decimals.
    static constexpr std::size_t kMaxNumberLength = 64;
    /// `appendNumber` into the `kMaxNumberLength` characters from `at`; returns the end.
    static char* writeNumber(char* at, double value, int decimals = 3);
    /// `appendNumber` and a blank.
    static void appendNumberSpace(std::string& out, double value, int decimals = 3);
    static std::string number(double value, int decimals = 3);
    /// "/Name" with every byte outside the regular characters written as `#xx`, and NUL, which
    /// names cannot hold, as the UTF-8 of U+FFFD.
    static std::string name(const std::string& utf8);
    /// A literal string "(...)" of the bytes, with \\, ( and ) escaped.
    static std::string literal(const std::string& bytes);
    /// A text string: ASCII as a literal, anything else as UTF-16BE with a byte order mark.
    static std::string text(const Core::String& value);
    /// The rectangle "[x0 y0 x1 y1]".
    static std::string box(double x0, double y0, double x1, double y1);
    /// "n 0 R".
    static std::string reference(int object);
    /// The six elements "a b c d e f" of `m`.
    static std::string matrix(const Drawing::Matrix& m);
    /// Throws `Core::Exception` naming `operation` when `value` is not finite or exceeds
    /// `kCoordinateLimit`.
    static void checkCoordinate(double value, const char* operation) {
        // Written so that NaN fails too.
        if (!(std::fabs(value) <= kCoordinateLimit)) {
            refuseCoordinate(value, operation);
        }
    }
    /// Throws as `checkCoordinate` for any element of `m` that is not finite or out of range.
    static void checkMatrix(const Drawing::Matrix& m, const char* operation);
    /// The exponential interpolation function from `c0` (at 0) to `c1` (at 1) along
    /// x^`exponent`, as a dictionary: a type 2 function over [0, 1].
    static std::string exponentialFunction(const std::vector<double>& c0,
                                           const std::vector<double>& c1,
                                           int exponent);
    /// Upper-case hexadecimal of the bytes.
    static std::string hex(const uint8_t* bytes, std::size_t count);

private:
    [[noreturn]] static void refuseCoordinate(double value, const char* operation);
};

}  // namespace Devices

#endif  // DEVICES_PDFSYNTAX_H
