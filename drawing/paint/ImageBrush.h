// ImageBrush: a paint that fills with a raster image placed by a view box, a view port, their
// units, a tiling mode and a transform. The library stores these; output devices render them.
#ifndef DRAWING_IMAGEBRUSH_H
#define DRAWING_IMAGEBRUSH_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/RectF.h"
#include "drawing/paint/Brush.h"

#include <cstdint>

namespace Drawing {

class Image;

/// How the view port repeats over the filled area. Stored and copied, never interpreted here.
enum Tilemode : int32_t {
    /// Drawn once, not repeated.
    TilemodeNone = 0,
    /// Repeated side by side.
    TilemodeTile = 1,
    /// Repeated, every other column mirrored.
    TilemodeFlipX = 2,
    /// Repeated, every other row mirrored.
    TilemodeFlipY = 3,
    /// Repeated, every other column and row mirrored.
    TilemodeFlipXY = 4,
};

/// What the numbers of a view box or view port are measured in. Stored, never interpreted.
enum ViewUnits : int32_t {
    /// User-space units.
    ViewUnitsAbsolute = 0,
    /// Fractions of the bounding box of the filled shape.
    ViewUnitsRelativeToBoundingBox = 1,
};

/// An image with its placement. Copies share the image; no setter validates its argument.
class DRAWING_API ImageBrush : public Brush {
public:
    /// Identity matrix, no image, empty view box and view port, enumerations 0, opacity 1.
    ImageBrush();
    ImageBrush(const ImageBrush& other);
    ImageBrush& operator=(const ImageBrush& other);
    ~ImageBrush() override;

    /// The picture itself, possibly null.
    Core::SmartPtr<Image> getImage() const { return image; }
    void setImage(const Core::SmartPtr<Image>& newImage) { image = newImage; }
    /// The part of the image that is shown.
    RectF getViewBox() const { return viewBox; }
    void setViewBox(const RectF& newViewBox) { viewBox = newViewBox; }
    /// Where the view box is placed.
    RectF getViewPort() const { return viewPort; }
    void setViewPort(const RectF& newViewPort) { viewPort = newViewPort; }
    ViewUnits getViewBoxUnits() const { return viewBoxUnits; }
    void setViewBoxUnits(ViewUnits units) { viewBoxUnits = units; }
    ViewUnits getViewPortUnits() const { return viewPortUnits; }
    void setViewPortUnits(ViewUnits units) { viewPortUnits = units; }
    Tilemode getTileMode() const { return tileMode; }
    void setTileMode(Tilemode mode) { tileMode = mode; }
    Matrix getMatrix() const { return matrix; }
    void setMatrix(const Matrix& newMatrix) { matrix = newMatrix; }

    /// `BrushTypeImage`.
    BrushType getBrushType() const override;
    /// A new image brush with every field copied and the same image.
    Core::SmartPtr<Brush> clone() const override;
    /// `clone()`: an image brush has no luminance mask of its own.
    Core::SmartPtr<Brush> getAlphaBrush() const override;
    /// The image is not converted: each logs the unsupported-conversion warning (message 1005)
    /// and leaves the brush as it is.
    void convertToGrayscale() override;
    void convertToRGB() override;
    void convertToCMYK() override;

private:
    Matrix matrix;
    Core::SmartPtr<Image> image;
    RectF viewBox;
    RectF viewPort;
    Tilemode tileMode;
    ViewUnits viewPortUnits;
    ViewUnits viewBoxUnits;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGEBRUSH_H
