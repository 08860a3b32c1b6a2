// PdfShading: linear and radial gradient brushes as axial and radial shadings. The stops become
// a stitching function of one exponential segment per pair of stops; repeat and reflect spreads
// stitch as many copies as the painted area needs.
#ifndef DEVICES_PDFSHADING_H
#define DEVICES_PDFSHADING_H

#include "devices/pdf/PdfMatrix.h"

#include <map>
#include <string>

namespace Drawing {
class GradientBrush;
}

namespace Devices {

class PdfColorSpaces;
class PdfWriter;

/// A rectangle (x0, y0)-(x1, y1) in some user space.
struct PdfBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

/// Writes gradient shadings, each once per look and range. One thread at a time.
class PdfShading {
public:
    PdfShading(PdfWriter& newWriter, PdfColorSpaces& newColorSpaces);

    PdfShading(const PdfShading&) = delete;
    PdfShading& operator=(const PdfShading&) = delete;

    /// The shading of `gradient` for a shape whose user-space bounding box is `box`, and in
    /// `gradientToUser` the transform from the shading's space to user space. With
    /// `opacities`, the shading carries the stop opacities as DeviceGray, for a soft mask.
    /// Returns 0 when the gradient paints nothing (no stops, or a flat transform).
    int shading(const Drawing::GradientBrush& gradient,
                const PdfBox& box,
                bool opacities,
                PdfMatrix& gradientToUser);
    /// True when some stop has an opacity below 1, which needs a soft mask.
    static bool hasTranslucentStops(const Drawing::GradientBrush& gradient);

private:
    std::string stopFunction(const Drawing::GradientBrush& gradient,
                             bool opacities,
                             std::string& space);

    PdfWriter& writer;
    PdfColorSpaces& colorSpaces;
    std::map<std::string, int> written;
};

}  // namespace Devices

#endif  // DEVICES_PDFSHADING_H
