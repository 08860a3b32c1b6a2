// PdfPatterns: a pattern's matrix fixes it to one placement, so patterns are kept per stream,
// by their dictionary (and, for image brushes, their cell's operators).
#include "devices/pdf/PdfPatterns.h"

#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/raster/Image.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfDocument.h"
#include "devices/pdf/PdfMatrix.h"
#include "devices/pdf/PdfPathWriter.h"
#include "devices/pdf/PdfResources.h"
#include "devices/pdf/PdfShading.h"
#include "devices/pdf/PdfSyntax.h"

#include <cmath>

namespace Devices {

using Core::SmartPtr;

namespace {

// Also turns away a NaN determinant, since isfinite is false for it. A matrix that flattens the
// plane, such as scale 3 by 0 with determinant 0, fails the second test.
bool usable(const PdfMatrix& m) {
    const double det = m.determinant();
    return std::isfinite(det) && det != 0;
}

}  // namespace

PdfPatterns::PdfPatterns(PdfDocument& newDocument, PdfResources& newResources)
    : document(newDocument), resources(newResources) {}

// Drops only the lookup from key to object number. Objects already written stay in the document,
// and the resources are left as they are.
void PdfPatterns::clear() {
    patterns.clear();
}

// The key has to hold everything that tells one pattern from another, because a match returns the
// earlier object without calling `write`. The number is noted only after `write` returns, so a
// throw leaves no entry behind.
template <class Write>
int PdfPatterns::object(const std::string& key, Write write) {
    auto found = patterns.find(key);
    if (found != patterns.end()) {
        return found->second;
    }
    const int written = write();
    patterns.emplace(key, written);
    return written;
}

std::string PdfPatterns::gradient(const Drawing::GradientBrush& gradient,
                                  const PdfBox& box,
                                  const PdfMatrix& toBase) {
    // Filled in by the shading call below, so it may be read only after that call.
    PdfMatrix toUser;
    const int shading = document.shading->shading(gradient, box, false, toUser);
    if (shading == 0) {
        return std::string();
    }
    // This text is both the object's body and its key. The matrix goes in as printed, so
    // placements that differ only beyond the written decimals share one pattern. The shading's own
    // space is taken to user space first, then to the stream's base space.
    const std::string entries = "<</Type/Pattern/PatternType 2/Shading " +
                                PdfSyntax::reference(shading) + "/Matrix[" +
                                PdfPathWriter::matrix(toUser.then(toBase)) + "]>>";
    const int pattern = object(entries, [&] { return document.writer->addObject(entries); });
    return resources.name(PdfResources::CategoryPattern, pattern);
}

// Builds a chain in which each object refers to the one before: shading, pattern, form, graphics
// state. Apart from the shading, these are added on every call without going through `object`.
std::string PdfPatterns::gradientMask(const Drawing::GradientBrush& gradient, const PdfBox& box) {
    PdfMatrix toUser;
    const int shading = document.shading->shading(gradient, box, true, toUser);
    if (shading == 0) {
        return std::string();
    }
    // The mask is a form in user space (the graphics state is set after the transform), which
    // paints the stop opacities as gray over the shape's box.
    PdfWriter& writer = *document.writer;
    // The form looks names up in its own dictionary, so the pattern is named here, while the
    // graphics state is named in the resources of the stream that uses the mask.
    PdfResources formResources;
    const int pattern =
        writer.addObject("<</Type/Pattern/PatternType 2/Shading " + PdfSyntax::reference(shading) +
                         "/Matrix[" + PdfPathWriter::matrix(toUser) + "]>>");
    const std::string name = formResources.name(PdfResources::CategoryPattern, pattern);
    std::string stream = "/Pattern cs " + name + " scn\n";
    PdfSyntax::appendNumberSpace(stream, box.x0);
    PdfSyntax::appendNumberSpace(stream, box.y0);
    // "re" takes a size, not a second corner: a box from x 10 to 30 writes 10 and 20.
    PdfSyntax::appendNumberSpace(stream, box.x1 - box.x0);
    PdfSyntax::appendNumberSpace(stream, box.y1 - box.y0);
    stream += "re f\n";
    const int form = writer.addStream(
        "/Type/XObject/Subtype/Form/BBox" + PdfSyntax::box(box.x0, box.y0, box.x1, box.y1) +
            "/Group<</S/Transparency/CS/DeviceGray>>/Resources" + formResources.dictionary(),
        stream, PdfWriter::PackingOperators);
    const int gs = writer.addObject("<</Type/ExtGState/SMask<</Type/Mask/S/Luminosity/G " +
                                    PdfSyntax::reference(form) + ">>>>");
    return resources.name(PdfResources::CategoryExtGState, gs) + " gs\n";
}

std::string PdfPatterns::tiling(int form, double width, double height, const PdfMatrix& toPage) {
    if (!usable(toPage)) {
        return std::string();
    }
    // Steps equal to the box size make the cells meet edge to edge.
    const std::string entries = "/PatternType 1/PaintType 1/TilingType 1/BBox" +
                                PdfSyntax::box(0, 0, width, height) + "/XStep " +
                                PdfSyntax::number(width) + "/YStep " + PdfSyntax::number(height) +
                                "/Matrix[" + PdfPathWriter::matrix(toPage) +
                                "]/Resources<</XObject<</X0 " + PdfSyntax::reference(form) + ">>>>";
    const int pattern = object(entries, [&] {
        return document.writer->addStream("/Type/Pattern" + entries, "/X0 Do\n",
                                          PdfWriter::PackingNone);
    });
    return resources.name(PdfResources::CategoryPattern, pattern);
}

std::string PdfPatterns::image(const Drawing::ImageBrush& brush,
                               const PdfBox& box,
                               const PdfMatrix& toBase) {
    const SmartPtr<Drawing::Image> image = brush.getImage();
    if (image.isNull()) {
        return std::string();
    }
    const int xobject = document.images->image(*image);
    const Drawing::Size pixels = image->getSize();
    Internal::ImageTiling tiling;
    if (!Internal::imageTiling(brush, pixels.width, pixels.height, box.x0, box.y0, box.x1 - box.x0,
                               box.y1 - box.y0, tiling)) {
        return std::string();
    }
    for (double v : {tiling.portX, tiling.portY, tiling.portWidth, tiling.portHeight}) {
        PdfSyntax::checkCoordinate(v, "an image brush's view port");
    }
    // Traced for a 100 x 50 image, a view box covering all of it and a 20 x 10 port: the unit
    // square's top left (0, 1) goes to (0, 0), and its bottom right (1, 0) to (100, 50) and then
    // (20, 10).
    const double vw = tiling.portWidth;
    const double vh = tiling.portHeight;
    // Image space (the unit square, first row on top) to one view port at the origin.
    const PdfMatrix imageToCell =
        PdfMatrix(pixels.width, 0, 0, -pixels.height, 0, pixels.height)
            .then(PdfMatrix(1, 0, 0, 1, -tiling.viewBoxX, -tiling.viewBoxY))
            .then(PdfMatrix(vw / tiling.viewBoxWidth, 0, 0, vh / tiling.viewBoxHeight, 0, 0));
    // Each copy shows the view box alone, mirrored in place for the flip modes.
    std::string port = "0 0 ";
    PdfSyntax::appendNumberSpace(port, vw);
    PdfSyntax::appendNumberSpace(port, vh);
    // "W n" makes the rectangle the clip without painting it, which hides the parts of the image
    // outside the view box.
    port += "re W n ";
    std::string stream;
    const int copiesX = tiling.flipX ? 2 : 1;
    const int copiesY = tiling.flipY ? 2 : 1;
    for (int j = 0; j < copiesY; ++j) {
        for (int i = 0; i < copiesX; ++i) {
            // The second copy maps x to 2 * vw - x: with vw 20, the span 0 to 20 lands on 40 to
            // 20, beside the first copy and reversed.
            const PdfMatrix mirror(i == 1 ? -1 : 1, 0, 0, j == 1 ? -1 : 1, i == 1 ? 2 * vw : 0,
                                   j == 1 ? 2 * vh : 0);
            // The clip comes after the mirror but before the image matrix, so it is measured in
            // port units and moves with its copy. "q" and "Q" keep one copy's matrix and clip from
            // reaching the next.
            stream += "q " + PdfPathWriter::matrix(mirror) + " cm " + port +
                      PdfPathWriter::matrix(imageToCell) + " cm /X0 Do Q\n";
        }
    }
    // The cell is drawn at the origin, so it moves to the port's corner before the brush's matrix
    // and the base transform apply.
    const PdfMatrix cellToPage = PdfMatrix(1, 0, 0, 1, tiling.portX, tiling.portY)
                                     .then(PdfMatrix(brush.getMatrix()))
                                     .then(toBase);
    if (!usable(cellToPage)) {
        return std::string();
    }
    const std::string entries = "/PatternType 1/PaintType 1/TilingType 1/BBox" +
                                PdfSyntax::box(0, 0, tiling.cellWidth, tiling.cellHeight) +
                                "/XStep " + PdfSyntax::number(tiling.stepX) + "/YStep " +
                                PdfSyntax::number(tiling.stepY) + "/Matrix[" +
                                PdfPathWriter::matrix(cellToPage) + "]/Resources<</XObject<</X0 " +
                                PdfSyntax::reference(xobject) + ">>>>";
    // The operators join the key because the view box offset and scale appear only in them: two
    // brushes can have equal entries and still show different parts of one image.
    const int pattern = object(entries + stream, [&] {
        return document.writer->addStream("/Type/Pattern" + entries, stream,
                                          PdfWriter::PackingNone);
    });
    // Asked for on a repeat too, since `object` yields only a number and the stream paints by
    // name.
    return resources.name(PdfResources::CategoryPattern, pattern);
}

}  // namespace Devices
