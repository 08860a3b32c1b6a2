// PdfBrushPaint: a brush that paints nothing over the shape (a colourless solid, a gradient
// over no area, an empty cell) leaves the shape unpainted by it, as the other devices do.
#include "devices/pdf/PdfBrushPaint.h"

#include "core/Exception.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/raster/Image.h"
#include "drawing/render/GraphicsState.h"

#include "devices/pdf/PdfDocument.h"
#include "devices/pdf/PdfPatterns.h"
#include "devices/pdf/PdfRepeatedFill.h"
#include "devices/pdf/PdfShading.h"

#include <utility>

namespace Devices {

PdfBrushPaint::PdfBrushPaint(PdfDocument& newDocument,
                             PdfResources& newResources,
                             PdfPatterns& newPatterns,
                             Device newDevice)
    : document(newDocument),
      resources(newResources),
      patterns(newPatterns),
      device(std::move(newDevice)) {}

bool PdfBrushPaint::operators(const Drawing::Brush& brush,
                              bool stroking,
                              const PdfBox& box,
                              PdfPaint& paint) {
    std::string pattern;
    switch (brush.getBrushType()) {
        case Drawing::BrushTypeSolidColor: {
            const auto& solid = static_cast<const Drawing::SolidColorBrush&>(brush);
            if (solid.getColor().isNull()) {
                return false;
            }
            paint = document.colorSpaces->colorPaint(solid.getColor(), stroking, resources);
            return true;
        }
        case Drawing::BrushTypeLinearGradient:
        case Drawing::BrushTypeRadialGradient:
            pattern = patterns.gradient(static_cast<const Drawing::GradientBrush&>(brush), box,
                                        device.toBase());
            break;
        case Drawing::BrushTypePattern:
            pattern = device.tiling(static_cast<const Drawing::PatternBrush&>(brush), box);
            break;
        case Drawing::BrushTypeImage:
            pattern = patterns.image(static_cast<const Drawing::ImageBrush&>(brush), box,
                                     device.toBase());
            break;
        default: CORE_THROW(Core::UnreacheableCodeException(), "PdfBrushPaint");
    }
    if (pattern.empty()) {
        return false;
    }
    paint.space = stroking ? "/Pattern CS" : "/Pattern cs";
    paint.color = pattern + (stroking ? " SCN" : " scn");
    return true;
}

bool PdfBrushPaint::fill(const Drawing::GraphicsState& state,
                         const PdfBox& box,
                         PdfPaint& paint,
                         bool& needsMask) {
    needsMask = false;
    if (state.fill.isNull() || !operators(*state.fill, false, box, paint)) {
        return false;
    }
    const Drawing::BrushType type = state.fill->getBrushType();
    needsMask =
        (type == Drawing::BrushTypeLinearGradient || type == Drawing::BrushTypeRadialGradient) &&
        PdfShading::hasTranslucentStops(static_cast<const Drawing::GradientBrush&>(*state.fill));
    return true;
}

bool PdfBrushPaint::stroke(const Drawing::GraphicsState& state,
                           const PdfBox& box,
                           PdfPaint& paint,
                           PdfLineStyle& style) {
    if (PdfRepeatedFill::strokesNothing(state.stroke.get()) ||
        !operators(*state.stroke->getBrush(), true, box, paint)) {
        return false;
    }
    style = PdfContentState::lineStyle(*state.stroke);
    return true;
}

}  // namespace Devices
