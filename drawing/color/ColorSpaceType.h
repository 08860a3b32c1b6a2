// ColorSpaceType: the closed set of colour models; every colour conversion switches on it.
#ifndef DRAWING_COLORSPACETYPE_H
#define DRAWING_COLORSPACETYPE_H

#include <cstdint>

namespace Drawing {

/// The model a colour space describes. The numbers are fixed: devices and stored data use them.
enum ColorSpaceType : int32_t {
    ColorSpaceTypeNone = 0,
    ColorSpaceTypeCMYK = 1,
    ColorSpaceTypeRGB = 2,
    ColorSpaceTypeGrayScale = 3,
    ColorSpaceTypeIndexed = 4,
    ColorSpaceTypeMonochrome = 5,
    ColorSpaceTypeICC = 6,
    ColorSpaceTypeSpot = 7,
};

}  // namespace Drawing

#endif  // DRAWING_COLORSPACETYPE_H
