/*
 * Conversions here follow one of three policies. The RGB and CMYK spaces check the colour with
 * guard and then return it or compute a new one, leaving the arithmetic to Color and CMYKColor;
 * CMYK reaches gray by way of RGB. Monochrome and indexed spaces, and the gray space for targets
 * other than gray, log a warning and hand back the colour they were given. ColorSpaceNone and
 * SpotColorSpace throw. A guarded conversion must be called on a space of the type the colour
 * itself reports, so control usually runs from the colour to its space and back into the colour
 * classes.
 */
#include "drawing/color/ColorSpace.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/Color.h"
#include "drawing/color/internal/ColorBytes.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

// Being noreturn lets the value-returning conversions below end in this call without a return
// statement.
[[noreturn]] void throwNoConversion(const char* className) {
    CORE_THROW(Core::UnreacheableCodeException(String(className) + " has no colour conversions"),
               "ColorSpace");
}

// A guarded conversion accepts only a colour whose space is of `expected` type and whose class
// is `T`; anything else is the caller's mistake and throws.
template <class T>
SmartPtr<T> guard(const SmartPtr<Color>& color, ColorSpaceType expected) {
    // The checks run in this order because each one dereferences what the one before it has proved
    // non-null.
    if (color.isNull()) {
        CORE_THROW(Core::NullPointerException("No colour to convert"), "ColorSpace");
    }
    SmartPtr<ColorSpace> space = color->getColorSpace();
    if (space.isNull()) {
        CORE_THROW(Core::NullPointerException("The colour has no colour space"), "ColorSpace");
    }
    // The type is compared, not the space object, so a colour whose space is a CIERGBColorSpace
    // passes as RGB: that class inherits getType. A CMYK colour given to the RGB space fails with
    // "A colour of space type 1 where 2 is expected".
    if (space->getType() != expected) {
        CORE_THROW(Core::UnreacheableCodeException(
                       (Core::StringFormatStream("A colour of space type {0} where {1} is expected")
                        << static_cast<int>(space->getType()) << static_cast<int>(expected))
                           .getString()),
                   "ColorSpace");
    }
    // The reported type alone does not prove the class, and callers go on to use members of T such
    // as getR, so the cast is checked as well.
    SmartPtr<T> typed = Core::dynamicPointerCast<T>(color);
    if (typed.isNull()) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "The colour is not of the class its colour space implies"),
                   "ColorSpace");
    }
    return typed;
}

}  // namespace

ColorSpace::~ColorSpace() = default;

// ColorSpaceNone
// ==============

ColorSpaceType ColorSpaceNone::getType() const {
    return ColorSpaceTypeNone;
}

// Zero is an answer, not an error: unlike SpotColorSpace, this space can be asked for its count
// without throwing.
int ColorSpaceNone::getComponentsCount() const {
    return 0;
}

SmartPtr<Color> ColorSpaceNone::toGray(const SmartPtr<Color>&) const {
    throwNoConversion("ColorSpaceNone");
}

SmartPtr<Color> ColorSpaceNone::toRGB(const SmartPtr<Color>&) const {
    throwNoConversion("ColorSpaceNone");
}

SmartPtr<Color> ColorSpaceNone::toCMYK(const SmartPtr<Color>&) const {
    throwNoConversion("ColorSpaceNone");
}

// RGBColorSpace
// =============

ColorSpaceType RGBColorSpace::getType() const {
    return ColorSpaceTypeRGB;
}

int RGBColorSpace::getComponentsCount() const {
    return 3;
}

SmartPtr<Color> RGBColorSpace::toGray(const SmartPtr<Color>& color) const {
    SmartPtr<RGBColor> rgb = guard<RGBColor>(color, ColorSpaceTypeRGB);
    double gray = 0;
    Color::RGBtoGRAY(rgb->getR(), rgb->getG(), rgb->getB(), gray);
    // Dividing by 255 and multiplying back loses a unit for some inputs ((127, 127, 127) gives
    // 126); devices and stored pages have these bytes, so the two steps stay.
    return new GrayScaleColor(static_cast<uint8_t>(gray * 255));
}

// The result is the caller's own object, not a copy, so a later change to either is seen through
// both.
SmartPtr<Color> RGBColorSpace::toRGB(const SmartPtr<Color>& color) const {
    return guard<RGBColor>(color, ColorSpaceTypeRGB);
}

SmartPtr<Color> RGBColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    SmartPtr<RGBColor> rgb = guard<RGBColor>(color, ColorSpaceTypeRGB);
    double c = 0;
    double m = 0;
    double y = 0;
    double k = 0;
    Color::RGBtoCMYK(rgb->getR(), rgb->getG(), rgb->getB(), c, m, y, k);
    return new CMYKColor(c, m, y, k);
}

// CIERGBColorSpace
// ================

CIERGBColorSpace::CIERGBColorSpace(float whitePointX,
                                   float whitePointY,
                                   float whitePointZ,
                                   float blackPointX,
                                   float blackPointY,
                                   float blackPointZ,
                                   float gammaR,
                                   float gammaG,
                                   float gammaB,
                                   const float* matrix)
    : parameters{whitePointX, whitePointY, whitePointZ, blackPointX, blackPointY, blackPointZ,
                 gammaR,      gammaG,      gammaB},
      arrayValues(),
      hashKey("CIE") {
    // The pointer is tested before the copy loop reads it. Its length cannot be tested here, so
    // the caller must supply nine readable floats.
    if (matrix == nullptr) {
        CORE_THROW(Core::NullPointerException("No matrix values"), "ColorSpace");
    }
    for (int i = 0; i < 9; ++i) {
        arrayValues[i] = matrix[i];
    }
    // The order of appending is part of the key: white point, black point, gamma, then the matrix.
    // Reordering the parameters array would change the key for the same values.
    for (float value : parameters) {
        hashKey += (Core::StringFormatStream("{0}") << value).getString();
    }
    for (float value : arrayValues) {
        hashKey += (Core::StringFormatStream("{0}") << value).getString();
    }
}

// CMYKColorSpace
// ==============

ColorSpaceType CMYKColorSpace::getType() const {
    return ColorSpaceTypeCMYK;
}

int CMYKColorSpace::getComponentsCount() const {
    return 4;
}

// The second step must receive the converted colour. Passing the original would fail the RGB
// guard, which expects type 2 and would find 1. The RGB step also brings its truncation to a whole
// gray byte.
SmartPtr<Color> CMYKColorSpace::toGray(const SmartPtr<Color>& color) const {
    SmartPtr<Color> rgb = toRGB(color);
    return rgb->getColorSpace()->toGray(rgb);
}

// The guard runs before the member call, so a null or foreign colour throws here and is never
// dereferenced.
SmartPtr<Color> CMYKColorSpace::toRGB(const SmartPtr<Color>& color) const {
    return guard<CMYKColor>(color, ColorSpaceTypeCMYK)->toRGB();
}

SmartPtr<Color> CMYKColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    return guard<CMYKColor>(color, ColorSpaceTypeCMYK);
}

// MonochromeColorSpace
// ====================

ColorSpaceType MonochromeColorSpace::getType() const {
    return ColorSpaceTypeMonochrome;
}

int MonochromeColorSpace::getComponentsCount() const {
    return 1;
}

// No guard runs in this class, so even a null colour comes back as it went in. The result keeps
// its old model: callers must look at its type before treating it as gray.
SmartPtr<Color> MonochromeColorSpace::toGray(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("MonochromeColorSpace", "grayscale");
    return color;
}

SmartPtr<Color> MonochromeColorSpace::toRGB(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("MonochromeColorSpace", "rgb");
    return color;
}

SmartPtr<Color> MonochromeColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("MonochromeColorSpace", "cmyk");
    return color;
}

// GrayScaleColorSpace
// ===================

ColorSpaceType GrayScaleColorSpace::getType() const {
    return ColorSpaceTypeGrayScale;
}

int GrayScaleColorSpace::getComponentsCount() const {
    return 1;
}

// With T as plain Color the cast adds no class check; only the null checks and the reported space
// type decide. The same object is returned.
SmartPtr<Color> GrayScaleColorSpace::toGray(const SmartPtr<Color>& color) const {
    return guard<Color>(color, ColorSpaceTypeGrayScale);
}

// Gray has no route to RGB here: the caller gets the same gray colour back, not an RGBColor with
// three equal components.
SmartPtr<Color> GrayScaleColorSpace::toRGB(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("GrayScaleColorSpace", "rgb");
    return color;
}

SmartPtr<Color> GrayScaleColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("GrayScaleColorSpace", "cmyk");
    return color;
}

// IndexedColorSpace
// =================

IndexedColorSpace::IndexedColorSpace(Core::Vector<SmartPtr<Color>> palette)
    : palette(std::move(palette)) {}

// The base is named explicitly because a hand-written copy constructor would otherwise
// default-construct it. Both spaces then hold pointers to the same colours.
IndexedColorSpace::IndexedColorSpace(const IndexedColorSpace& other)
    : ColorSpace(other), palette(other.palette) {}

// The old palette's pointers are replaced, and the colours of the other palette become shared, as
// in the copy constructor.
IndexedColorSpace& IndexedColorSpace::operator=(const IndexedColorSpace& other) {
    ColorSpace::operator=(other);
    palette = other.palette;
    return *this;
}

// Defined here, where Color is a complete type; the header only forward-declares it.
IndexedColorSpace::~IndexedColorSpace() = default;

ColorSpaceType IndexedColorSpace::getType() const {
    return ColorSpaceTypeIndexed;
}

// A colour is one index, whatever model the palette entries belong to.
int IndexedColorSpace::getComponentsCount() const {
    return 1;
}

// The palette is not consulted: the index colour is returned as it is, without being looked up.
SmartPtr<Color> IndexedColorSpace::toGray(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("IndexedColorSpace", "grayscale");
    return color;
}

SmartPtr<Color> IndexedColorSpace::toRGB(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("IndexedColorSpace", "rgb");
    return color;
}

SmartPtr<Color> IndexedColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("IndexedColorSpace", "cmyk");
    return color;
}

// SpotColorSpace
// ==============

ColorSpaceType SpotColorSpace::getType() const {
    return ColorSpaceTypeSpot;
}

// Throwing, where ColorSpaceNone returns 0, keeps a caller from sizing a buffer by a count that
// has no meaning for spot colours.
int SpotColorSpace::getComponentsCount() const {
    CORE_THROW(Core::UnreacheableCodeException("A spot colour space has no components"),
               "ColorSpace");
}

SmartPtr<Color> SpotColorSpace::toGray(const SmartPtr<Color>&) const {
    throwNoConversion("SpotColorSpace");
}

SmartPtr<Color> SpotColorSpace::toRGB(const SmartPtr<Color>&) const {
    throwNoConversion("SpotColorSpace");
}

SmartPtr<Color> SpotColorSpace::toCMYK(const SmartPtr<Color>&) const {
    throwNoConversion("SpotColorSpace");
}

}  // namespace Drawing
