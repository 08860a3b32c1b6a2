// PdfPathWriter: a path's commands as content-stream operators (m, l, c, h and re for the
// rectangles among them), and a matrix as the operands of "cm", as the PDF device writes them.
#ifndef DEVICES_PDFPATHWRITER_H
#define DEVICES_PDFPATHWRITER_H

#include <string>

namespace Drawing {
class Path;
}

namespace Devices {

struct PdfBox;
struct PdfMatrix;

/// Stateless writing of path operators.
class PdfPathWriter {
public:
    /// Appends the operators of `path` to `out` and widens `box` over its points (`any`: the
    /// box holds a point already). Returns false when the path has nothing to draw. Throws
    /// `Core::Exception` naming `operation` for a point beyond the coordinate limit.
    static bool append(
        std::string& out, const Drawing::Path& path, PdfBox& box, bool& any, const char* operation);
    /// "a b c d e f" of `m`: six decimals for the linear part, four for the offsets.
    static std::string matrix(const PdfMatrix& m);
};

}  // namespace Devices

#endif  // DEVICES_PDFPATHWRITER_H
