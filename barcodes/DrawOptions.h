// DrawOptions: how an encoded symbol is painted: paint, shape kind, device pixel grid, bar
// width reduction and the face of its text.
#ifndef BARCODES_DRAWOPTIONS_H
#define BARCODES_DRAWOPTIONS_H

#include "core/SmartPtr.h"
#include "drawing/paint/Brush.h"

#include <cstdint>
#include <string>

namespace Barcodes {

/// What the device receives for the dark modules.
enum DrawMode : int32_t {
    /// One path of rectangles filled with the even-odd rule.
    DrawModePath = 0,
    /// One `drawRectangle` per merged run of modules.
    DrawModeRectangles = 1,
};

/// A plain record. Brushes are handed to the render context as they are, so its colour
/// conversion changes them in place, as for any fill.
struct DrawOptions {
    /// The paint of bars and text; null is black, as RGB (0, 0, 0), which every colour filter
    /// converts (to K alone in CMYK). Spot colours and CMYK inks work as for any fill.
    Core::SmartPtr<Drawing::Brush> brush;
    /// The paint of the whole symbol area with its quiet zones beneath the bars; null paints
    /// nothing there.
    Core::SmartPtr<Drawing::Brush> background;
    DrawMode mode = DrawModePath;
    /// Device resolution in pixels an inch of a raster device: bar edges are moved to its
    /// pixel grid so that they show no anti-aliased seams. 0 leaves them exact. Applies
    /// when the transform only scales and translates.
    float pixelGrid = 0;
    /// Print gain compensation: every bar and run of dark modules is drawn this many points
    /// narrower, half on each side. Must be less than the module width.
    float barWidthReduction = 0;
    /// Face of the human-readable text.
    std::string fontFamily = "DejaVu Sans";
    /// In variable-data mode a symbol is page content: it is drawn in the dynamic layer
    /// whatever scope it is drawn in, so that the static layer stays the same from page to
    /// page. False leaves the mode as it is (a symbol that is the same on every page).
    bool dynamicLayer = true;
};

}  // namespace Barcodes

#endif  // BARCODES_DRAWOPTIONS_H
