// BrushType: the kind of paint a brush is; brush comparison and the output devices switch on it.
#ifndef DRAWING_BRUSHTYPE_H
#define DRAWING_BRUSHTYPE_H

#include <cstdint>

namespace Drawing {

/// The concrete class behind a `Brush`. The numbers are fixed: devices and stored data use them.
enum BrushType : int32_t {
    BrushTypeSolidColor = 0,
    BrushTypeImage = 1,
    BrushTypePattern = 2,
    BrushTypeLinearGradient = 3,
    BrushTypeRadialGradient = 4,
};

}  // namespace Drawing

#endif  // DRAWING_BRUSHTYPE_H
