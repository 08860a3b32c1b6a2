// SolidColorBrush: the paint of one colour.
#ifndef DRAWING_SOLIDCOLORBRUSH_H
#define DRAWING_SOLIDCOLORBRUSH_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"
#include "drawing/paint/Brush.h"

namespace Drawing {

/// One colour, shared with whoever else holds it. Operations that read the colour throw
/// `NullPointerException` while it is null.
class DRAWING_API SolidColorBrush : public Brush {
public:
    /// No colour; the `Brush` defaults.
    SolidColorBrush();
    /// The `Brush` defaults; the colour is shared, not cloned.
    explicit SolidColorBrush(const Core::SmartPtr<Color>& newColor);
    /// As above with the given opacity.
    SolidColorBrush(const Core::SmartPtr<Color>& newColor, float newOpacity);
    SolidColorBrush(const SolidColorBrush& other);
    SolidColorBrush& operator=(const SolidColorBrush& other);
    ~SolidColorBrush() override;

    /// The colour itself, possibly null. By reference: reading it takes no reference count.
    const Core::SmartPtr<Color>& getColor() const { return color; }
    /// Replaces the colour; null is accepted.
    void setColor(const Core::SmartPtr<Color>& newColor) { color = newColor; }

    /// `BrushTypeSolidColor`.
    BrushType getBrushType() const override;
    /// A new brush over a clone of the colour and nothing else: opacity 1, no overprint,
    /// fill mode 0, whatever this brush has.
    Core::SmartPtr<Brush> clone() const override;
    /// A white brush of opacity 1 - luminance x opacity.
    Core::SmartPtr<Brush> getAlphaBrush() const override;
    /// The colour becomes its colour space's `toGray` of it; on a throw it stays as it was.
    /// A null colour space throws `NullPointerException`.
    void convertToGrayscale() override;
    /// As `convertToGrayscale`, with `toRGB`.
    void convertToRGB() override;
    /// As `convertToGrayscale`, with `toCMYK`.
    void convertToCMYK() override;

private:
    Core::SmartPtr<Color> color;
};

}  // namespace Drawing

#endif  // DRAWING_SOLIDCOLORBRUSH_H
