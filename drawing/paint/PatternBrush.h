// PatternBrush: a paint that repeats a pattern cell drawn beforehand onto an output context,
// with a hash key that lets a device write the cell once and refer to it from every fill.
#ifndef DRAWING_PATTERNBRUSH_H
#define DRAWING_PATTERNBRUSH_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/paint/Brush.h"

namespace Drawing {

struct IOutputContext;

/// A pattern cell of `width` by `height` whose content lives in an output context. Copies share
/// the context and keep the key: equal keys mean the same recorded content.
class DRAWING_API PatternBrush : public Brush {
public:
    /// Takes a reference to `context` (null is accepted) and the cell size; identity matrix.
    /// The key is the next value of a process-wide counter as decimal text: the first pattern
    /// brush of a process gets "1", the next "2", also when built on different threads.
    PatternBrush(IOutputContext* context, float newWidth, float newHeight);
    PatternBrush(const PatternBrush& other);
    PatternBrush& operator=(const PatternBrush& other);
    ~PatternBrush() override;

    /// The context holding the cell, without taking a reference.
    IOutputContext* getPatternRenderContext() const;
    /// A copy of the key.
    Core::String getHashKey() const { return hashKey; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    Matrix getMatrix() const { return matrix; }
    void setMatrix(const Matrix& newMatrix) { matrix = newMatrix; }
    /// False while the matrix is the identity within 0.0001 per element.
    bool hasTransform() const { return !matrix.isIdentity(); }

    /// `BrushTypePattern`.
    BrushType getBrushType() const override;
    /// A new pattern brush with every field copied: same context, same key.
    Core::SmartPtr<Brush> clone() const override;
    /// `clone()`.
    Core::SmartPtr<Brush> getAlphaBrush() const override;
    /// The cell is not converted: each logs the unsupported-conversion warning (message 1005)
    /// and leaves the brush as it is.
    void convertToGrayscale() override;
    void convertToRGB() override;
    void convertToCMYK() override;

private:
    float width;
    float height;
    Core::String hashKey;
    Matrix matrix;
    Core::SmartPtr<IOutputContext> patternRenderContext;
};

}  // namespace Drawing

#endif  // DRAWING_PATTERNBRUSH_H
