// PdfPathWriter: a subpath that traces an axis-aligned rectangle is written as "re", which
// readers fill alike and which is a fifth of the bytes.
#include "devices/pdf/PdfPathWriter.h"

#include "core/Exception.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"

#include "devices/pdf/PdfMatrix.h"
#include "devices/pdf/PdfShading.h"
#include "devices/pdf/PdfSyntax.h"

#include <algorithm>

namespace Devices {

namespace {

const char* const kSource = "PdfPathWriter";

// True when the commands from `i` are a move, three lines and a close that trace an
// axis-aligned rectangle starting along x: the subpath "x y w h re" stands for.
bool isRectangleAt(const Drawing::Path& path, unsigned int i) {
    if (path.getCommandCount() < 5 || i > path.getCommandCount() - 5) {
        return false;
    }
    const Drawing::PathCommand& a = path.getCommandAt(i);
    const Drawing::PathCommand& b = path.getCommandAt(i + 1);
    const Drawing::PathCommand& c = path.getCommandAt(i + 2);
    const Drawing::PathCommand& d = path.getCommandAt(i + 3);
    return b.type == Drawing::PathCommandLineTo && c.type == Drawing::PathCommandLineTo &&
           d.type == Drawing::PathCommandLineTo &&
           path.getCommandAt(i + 4).type == Drawing::PathCommandClosePath && b.y == a.y &&
           c.x == b.x && d.x == a.x && d.y == c.y && b.x != a.x && c.y != b.y;
}

}  // namespace

bool PdfPathWriter::append(
    std::string& out, const Drawing::Path& path, PdfBox& box, bool& any, const char* operation) {
    bool drawable = false;
    auto bound = [&](double x, double y) {
        PdfSyntax::checkCoordinate(x, operation);
        PdfSyntax::checkCoordinate(y, operation);
        if (!any) {
            box.x0 = box.x1 = x;
            box.y0 = box.y1 = y;
            any = true;
        }
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
    };
    auto point = [&](double x, double y) {
        bound(x, y);
        PdfSyntax::appendNumberSpace(out, x);
        PdfSyntax::appendNumberSpace(out, y);
    };
    bool open = false;
    for (unsigned int i = 0; i < path.getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path.getCommandAt(i);
        switch (c.type) {
            case Drawing::PathCommandMoveTo:
                if (isRectangleAt(path, i)) {
                    // The same subpath, corner order included, as "re" spells it.
                    const Drawing::PathCommand& opposite = path.getCommandAt(i + 2);
                    for (unsigned int k = i; k < i + 4; ++k) {
                        bound(path.getCommandAt(k).x, path.getCommandAt(k).y);
                    }
                    PdfSyntax::appendNumberSpace(out, c.x);
                    PdfSyntax::appendNumberSpace(out, c.y);
                    PdfSyntax::appendNumberSpace(out, static_cast<double>(opposite.x) - c.x);
                    PdfSyntax::appendNumberSpace(out, static_cast<double>(opposite.y) - c.y);
                    out += "re\n";
                    open = true;
                    drawable = true;
                    i += 4;
                    break;
                }
                point(c.x, c.y);
                out += "m\n";
                open = true;
                break;
            case Drawing::PathCommandLineTo:
                // A segment needs a current point; a path starting without one starts there.
                point(c.x, c.y);
                out += open ? "l\n" : "m\n";
                open = true;
                drawable = true;
                break;
            case Drawing::PathCommandCurveTo:
                if (!open) {
                    point(c.x1, c.y1);
                    out += "m\n";
                    open = true;
                }
                point(c.x1, c.y1);
                point(c.x2, c.y2);
                point(c.x, c.y);
                out += "c\n";
                drawable = true;
                break;
            case Drawing::PathCommandClosePath:
                if (open) {
                    out += "h\n";
                }
                break;
            // Paths may hold undefined commands (default-constructed ones); they draw nothing.
            case Drawing::PathCommandUndefined: break;
            default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
        }
    }
    return drawable;
}

std::string PdfPathWriter::matrix(const PdfMatrix& m) {
    std::string out;
    PdfSyntax::appendNumberSpace(out, m.a, 6);
    PdfSyntax::appendNumberSpace(out, m.b, 6);
    PdfSyntax::appendNumberSpace(out, m.c, 6);
    PdfSyntax::appendNumberSpace(out, m.d, 6);
    PdfSyntax::appendNumberSpace(out, m.e, 4);
    PdfSyntax::appendNumber(out, m.f, 4);
    return out;
}

}  // namespace Devices
