// Brush: the abstract paint of areas and strokes, with the settings every paint has (opacity,
// overprint, fill mode) and the operations each kind answers.
#ifndef DRAWING_BRUSH_H
#define DRAWING_BRUSH_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/paint/BrushType.h"

#include <cstdint>

namespace Drawing {

/// The rule that decides which parts of a self-intersecting shape are inside. Brushes store
/// and copy it without reading it; output devices pass it to their fill operators.
enum FillMode : int32_t {
    /// A point is inside when a ray from it crosses the outline an odd number of times.
    FillModeEvenOdd = 0,
    /// A point is inside when the outline winds around it a non-zero number of times.
    FillModeNonZero = 1,
};

/// How an area or a stroke is painted. Brushes are shared objects, changed in place by their
/// setters and conversions; every holder sees the change.
class DRAWING_API Brush : public Core::Object {
public:
    /// Opacity 1, no overprint, fill mode 0.
    Brush();
    Brush(const Brush& other);
    Brush& operator=(const Brush& other);
    ~Brush() override;

    /// 0 transparent to 1 opaque; stored unclamped.
    float getOpacity() const { return opacity; }
    void setOpacity(float newOpacity) { opacity = newOpacity; }
    bool getOverprint() const { return overprint; }
    void setOverprint(bool newOverprint) { overprint = newOverprint; }
    FillMode getFillMode() const { return fillMode; }
    void setFillMode(FillMode newFillMode) { fillMode = newFillMode; }

    /// The kind of this brush.
    virtual BrushType getBrushType() const = 0;
    /// A new brush; what it carries over depends on the kind.
    virtual Core::SmartPtr<Brush> clone() const = 0;
    /// A new white brush whose opacity follows this brush's luminance, for soft masks.
    /// This brush is not changed.
    virtual Core::SmartPtr<Brush> getAlphaBrush() const = 0;
    /// Convert the brush's colours in place through their colour spaces. A conversion that
    /// throws leaves the brush as it was.
    virtual void convertToGrayscale() = 0;
    virtual void convertToRGB() = 0;
    virtual void convertToCMYK() = 0;

    /// True when both brushes are of one kind with exactly equal opacity and overprint, and,
    /// for solid colours, equal colours (`Color::compare`). Fill modes are not compared.
    /// Gradients and patterns are never equal, not even to themselves. Throws
    /// `NullPointerException` for a null argument and `UnreacheableCodeException` ("Brush")
    /// for image brushes or an unknown kind.
    static bool compare(const Core::SmartPtr<Brush>& a, const Core::SmartPtr<Brush>& b);

private:
    float opacity;
    bool overprint;
    FillMode fillMode;
};

}  // namespace Drawing

#endif  // DRAWING_BRUSH_H
