// PdfBrushPaint: the operators that make a brush the fill or stroke paint of one content
// stream: colours through PdfColorSpaces, gradients and image brushes as the stream's patterns,
// and pattern brushes through the device, which owns their cells.
#ifndef DEVICES_PDFBRUSHPAINT_H
#define DEVICES_PDFBRUSHPAINT_H

#include "devices/pdf/PdfContentState.h"
#include "devices/pdf/PdfMatrix.h"

#include <functional>
#include <string>

namespace Drawing {
class Brush;
struct GraphicsState;
class PatternBrush;
}  // namespace Drawing

namespace Devices {

struct PdfBox;
struct PdfDocument;
class PdfPatterns;
class PdfResources;

/// Paints of one stream's brushes. One thread at a time.
class PdfBrushPaint {
public:
    /// What the device of the stream answers: the transform from user space to the space of the
    /// stream's patterns, and the pattern name of a pattern brush's cell over a user-space box
    /// (empty when it paints nothing there).
    struct Device {
        std::function<PdfMatrix()> toBase;
        std::function<std::string(const Drawing::PatternBrush&, const PdfBox&)> tiling;
    };

    PdfBrushPaint(PdfDocument& newDocument,
                  PdfResources& newResources,
                  PdfPatterns& newPatterns,
                  Device newDevice);

    PdfBrushPaint(const PdfBrushPaint&) = delete;
    PdfBrushPaint& operator=(const PdfBrushPaint&) = delete;

    /// The operators in `paint` that make `brush` the fill (or, `stroking`, the stroke) over
    /// the user-space `box`; false when the brush paints nothing there.
    bool operators(const Drawing::Brush& brush, bool stroking, const PdfBox& box, PdfPaint& paint);
    /// `operators` for the fill of `state`, with `needsMask` set when it is a gradient with
    /// translucent stops, which a soft mask shows; false without a fill.
    bool fill(const Drawing::GraphicsState& state,
              const PdfBox& box,
              PdfPaint& paint,
              bool& needsMask);
    /// `operators` for the stroke of `state`, and its line style; false for a stroke that
    /// outlines nothing.
    bool stroke(const Drawing::GraphicsState& state,
                const PdfBox& box,
                PdfPaint& paint,
                PdfLineStyle& style);

private:
    PdfDocument& document;
    PdfResources& resources;
    PdfPatterns& patterns;
    Device device;
};

}  // namespace Devices

#endif  // DEVICES_PDFBRUSHPAINT_H
