// GraphicsState: the record of what everything is drawn under (transform, stroke, fill, font and
// clip list). Render contexts hold one, scopes save one, and every recorded instruction copies one.
#ifndef DRAWING_GRAPHICSSTATE_H
#define DRAWING_GRAPHICSSTATE_H

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/text/Font.h"

#include <cstddef>

namespace Drawing {

/// A plain copyable value. Copies share the stroke, fill, font and clip path objects; nothing
/// is cloned. The default is the identity transform, no stroke, fill or font and no clip.
struct GraphicsState {
    /// User space to page space.
    Matrix transform;
    /// Null: outlines are not stroked.
    Core::SmartPtr<Stroke> stroke;
    /// Null: shapes are not filled.
    Core::SmartPtr<Brush> fill;
    Core::SmartPtr<Font> font;
    /// Clip paths already in page space, in the order they were added.
    Core::Vector<Core::SmartPtr<Path>> clip;
};

/// Makes `target` equal to `source`, assigning only the shared objects that differ: each one
/// assigned is a reference count changed, and an unchanged clip list keeps its storage.
inline void assignState(GraphicsState& target, const GraphicsState& source) {
    target.transform = source.transform;
    if (target.stroke != source.stroke) {
        target.stroke = source.stroke;
    }
    if (target.fill != source.fill) {
        target.fill = source.fill;
    }
    if (target.font != source.font) {
        target.font = source.font;
    }
    if (target.clip.size() != source.clip.size()) {
        target.clip = source.clip;
        return;
    }
    for (std::size_t i = 0; i < source.clip.size(); ++i) {
        if (target.clip[i] != source.clip[i]) {
            target.clip[i] = source.clip[i];
        }
    }
}

}  // namespace Drawing

#endif  // DRAWING_GRAPHICSSTATE_H
