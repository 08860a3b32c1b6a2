// The name of a colour-space type as error messages write it.
#ifndef DRAWING_COLOR_INTERNAL_COLORSPACETYPENAME_H
#define DRAWING_COLOR_INTERNAL_COLORSPACETYPENAME_H

#include "drawing/color/ColorSpaceType.h"

namespace Drawing {
namespace internal {

inline const char* colorSpaceTypeName(ColorSpaceType type) {
    switch (type) {
        case ColorSpaceTypeNone: return "colour-space-less";
        case ColorSpaceTypeCMYK: return "CMYK";
        case ColorSpaceTypeRGB: return "RGB";
        case ColorSpaceTypeGrayScale: return "GrayScale";
        case ColorSpaceTypeIndexed: return "Indexed";
        case ColorSpaceTypeMonochrome: return "Monochrome";
        case ColorSpaceTypeICC: return "ICC";
        case ColorSpaceTypeSpot: return "spot";
        // A name for messages only: an unknown value is what the message reports.
        default: return "unknown-type";
    }
}

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_COLOR_INTERNAL_COLORSPACETYPENAME_H
