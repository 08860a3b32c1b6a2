#include "drawing/color/Color.h"

#include "core/Exception.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/color/internal/CMYKCorners.h"
#include "drawing/color/internal/ColorBytes.h"
#include "drawing/color/internal/ColorSpaceTypeName.h"

#include <cstring>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

// The five shared spaces: one each, built on first use (thread-safe local statics) and kept
// for the process. Colours never store them in a field; each call hands out a new reference,
// from every thread, so they do not count references.
const SmartPtr<ColorSpace>& sharedSpotColorSpace() {
    static const SmartPtr<ColorSpace> instance(
        Core::keptForProcess<ColorSpace>(new SpotColorSpace()));
    return instance;
}

const SmartPtr<ColorSpace>& sharedRGBColorSpace() {
    static const SmartPtr<ColorSpace> instance(
        Core::keptForProcess<ColorSpace>(new RGBColorSpace()));
    return instance;
}

const SmartPtr<ColorSpace>& sharedCMYKColorSpace() {
    static const SmartPtr<ColorSpace> instance(
        Core::keptForProcess<ColorSpace>(new CMYKColorSpace()));
    return instance;
}

const SmartPtr<ColorSpace>& sharedMonochromeColorSpace() {
    static const SmartPtr<ColorSpace> instance(
        Core::keptForProcess<ColorSpace>(new MonochromeColorSpace()));
    return instance;
}

const SmartPtr<ColorSpace>& sharedGrayScaleColorSpace() {
    static const SmartPtr<ColorSpace> instance(
        Core::keptForProcess<ColorSpace>(new GrayScaleColorSpace()));
    return instance;
}

SmartPtr<ColorSpace> requireColorSpace(const Color& color) {
    SmartPtr<ColorSpace> space = color.getColorSpace();
    if (space.isNull()) {
        CORE_THROW(Core::NullPointerException("The colour has no colour space"), "Color");
    }
    return space;
}

// The model is told by the colour space; the class is checked as well, so that a colour
// whose space claims another model is an error instead of a misread object.
template <class T>
SmartPtr<T> requireClass(const SmartPtr<Color>& color) {
    SmartPtr<T> typed = Core::dynamicPointerCast<T>(color);
    if (typed.isNull()) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "The colour is not of the class its colour space implies"),
                   "Color");
    }
    return typed;
}

double darkerInk(double component, float factor) {
    return component + (1 - component) * (1 - static_cast<double>(factor));
}

double lighterInk(double component, float factor) {
    return component * static_cast<double>(factor);
}

uint8_t darkerByte(uint8_t v, float factor) {
    return internal::byteOf(v * factor);
}

uint8_t lighterByte(uint8_t v, float factor) {
    return static_cast<uint8_t>(255 - internal::byteOf((255 - v) * factor));
}

SmartPtr<Color> shade(const SmartPtr<Color>& color, float factor, bool darker) {
    if (color.isNull()) {
        CORE_THROW(Core::NullPointerException("No colour to shade"), "Color");
    }
    SmartPtr<ColorSpace> space = requireColorSpace(*color);
    switch (space->getType()) {
        case ColorSpaceTypeGrayScale: {
            SmartPtr<GrayScaleColor> gray = requireClass<GrayScaleColor>(color);
            const uint8_t g = gray->getG();
            return new GrayScaleColor(darker ? darkerByte(g, factor) : lighterByte(g, factor));
        }
        case ColorSpaceTypeRGB: {
            SmartPtr<RGBColor> rgb = requireClass<RGBColor>(color);
            if (darker) {
                return new RGBColor(darkerByte(rgb->getR(), factor),
                                    darkerByte(rgb->getG(), factor),
                                    darkerByte(rgb->getB(), factor));
            }
            return new RGBColor(lighterByte(rgb->getR(), factor),
                                lighterByte(rgb->getG(), factor),
                                lighterByte(rgb->getB(), factor));
        }
        case ColorSpaceTypeCMYK: {
            SmartPtr<CMYKColor> cmyk = requireClass<CMYKColor>(color);
            double (*rule)(double, float) = darker ? darkerInk : lighterInk;
            return new CMYKColor(rule(cmyk->getC(), factor), rule(cmyk->getM(), factor),
                                 rule(cmyk->getY(), factor), rule(cmyk->getK(), factor));
        }
        case ColorSpaceTypeNone:
        case ColorSpaceTypeIndexed:
        case ColorSpaceTypeMonochrome:
        case ColorSpaceTypeICC:
        case ColorSpaceTypeSpot:
            return color->clone();
        default:
            CORE_THROW(
                Core::UnreacheableCodeException("Color: the colour's space has an unknown type " +
                                                std::to_string(static_cast<int>(space->getType()))),
                "Color");
    }
}

}  // namespace

SmartPtr<ColorSpace> ColorSpace::getShared(ColorSpaceType type) {
    switch (type) {
        case ColorSpaceTypeRGB: return sharedRGBColorSpace();
        case ColorSpaceTypeCMYK: return sharedCMYKColorSpace();
        case ColorSpaceTypeGrayScale: return sharedGrayScaleColorSpace();
        case ColorSpaceTypeMonochrome: return sharedMonochromeColorSpace();
        case ColorSpaceTypeSpot: return sharedSpotColorSpace();
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           "ColorSpace::getShared: there is no shared space of type " +
                           std::to_string(static_cast<int>(type)) + " (" +
                           internal::colorSpaceTypeName(type) + ")"),
                       "ColorSpace");
    }
}

// Color
// =====

Color::~Color() = default;

float Color::getLuminance() const {
    // An RGB colour is read in place: its toRGB hands out a reference to itself, which must
    // not be taken on a colour that lives outside a SmartPtr.
    const RGBColor* rgb = dynamic_cast<const RGBColor*>(this);
    SmartPtr<RGBColor> converted;
    if (rgb == nullptr) {
        converted = requireClass<RGBColor>(toRGB());
        rgb = converted.get();
    }
    // Single-precision weights and sums: the stored luminance values were made this way.
    const float sum = 0.7f * rgb->getG() + 0.2f * rgb->getR() + 0.1f * rgb->getB();
    const float luminance = sum / 255;
    return luminance;
}

void Color::RGBtoCMYK(uint8_t r, uint8_t g, uint8_t b, double& c, double& m, double& y,
                      double& k) {
    auto ink = [](uint8_t v) {
        double x = 1 - v / 255.0;
        if (x < 0) {
            x = 0;
        } else if (x > 1) {
            x = 1;
        }
        return x;
    };
    c = ink(r);
    m = ink(g);
    y = ink(b);
    k = c;
    if (k > m) {
        k = m;
    }
    if (k > y) {
        k = y;
    }
    // No division by 1 - k: the library's CMYK keeps the undercolour in c, m, y as well.
    c -= k;
    m -= k;
    y -= k;
}

void Color::CMYKtoRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g,
                      uint8_t& b) {
    const double share[4] = {c / 255.0, m / 255.0, y / 255.0, k / 255.0};
    double sumR = 0;
    double sumG = 0;
    double sumB = 0;
    for (int corner = 0; corner < 16; ++corner) {
        double weight = 1;
        for (int axis = 0; axis < 4; ++axis) {
            const bool full = ((corner >> (3 - axis)) & 1) != 0;
            weight *= full ? share[axis] : 1 - share[axis];
        }
        sumR += weight * internal::kCMYKCorners[corner].r;
        sumG += weight * internal::kCMYKCorners[corner].g;
        sumB += weight * internal::kCMYKCorners[corner].b;
    }
    r = internal::unitToByte(sumR);
    g = internal::unitToByte(sumG);
    b = internal::unitToByte(sumB);
}

void Color::RGBtoGRAY(uint8_t r, uint8_t g, uint8_t b, double& gray) {
    gray = (0.587 * g + 0.299 * r + 0.114 * b) / 255;
}

bool Color::compare(const SmartPtr<Color>& a, const SmartPtr<Color>& b) {
    if (a.isNull()) {
        return b.isNull();
    }
    if (b.isNull()) {
        return false;
    }
    SmartPtr<ColorSpace> spaceA = requireColorSpace(*a);
    SmartPtr<ColorSpace> spaceB = requireColorSpace(*b);
    if (spaceA->getType() != spaceB->getType()) {
        return false;
    }
    switch (spaceA->getType()) {
        case ColorSpaceTypeCMYK: {
            SmartPtr<CMYKColor> x = requireClass<CMYKColor>(a);
            SmartPtr<CMYKColor> y = requireClass<CMYKColor>(b);
            return x->getC() == y->getC() && x->getM() == y->getM() && x->getY() == y->getY() &&
                   x->getK() == y->getK();
        }
        case ColorSpaceTypeRGB: {
            SmartPtr<RGBColor> x = requireClass<RGBColor>(a);
            SmartPtr<RGBColor> y = requireClass<RGBColor>(b);
            return x->getR() == y->getR() && x->getG() == y->getG() && x->getB() == y->getB();
        }
        case ColorSpaceTypeGrayScale:
            return requireClass<GrayScaleColor>(a)->getG() ==
                   requireClass<GrayScaleColor>(b)->getG();
        case ColorSpaceTypeSpot: {
            // Equal inks are told by their functions; name and tint do not count.
            SmartPtr<SpotColorFunction> fa = requireClass<SpotColor>(a)->getFunction();
            SmartPtr<SpotColorFunction> fb = requireClass<SpotColor>(b)->getFunction();
            return fa->getHashKey() == fb->getHashKey();
        }
        default:
            CORE_THROW(Core::UnreacheableCodeException("Colours of this model cannot be compared"),
                       "Color");
    }
}

SmartPtr<Color> Color::getDarker(const SmartPtr<Color>& color, float factor) {
    return shade(color, factor, true);
}

SmartPtr<Color> Color::getLighter(const SmartPtr<Color>& color, float factor) {
    return shade(color, factor, false);
}

// RGBColor
// ========

RGBColor::RGBColor(uint8_t r, uint8_t g, uint8_t b) : r(r), g(g), b(b) {}

RGBColor::RGBColor(const RGBColor& other)
    : Color(other), colorSpace(other.colorSpace), r(other.r), g(other.g), b(other.b) {}

RGBColor& RGBColor::operator=(const RGBColor& other) {
    Color::operator=(other);
    colorSpace = other.colorSpace;
    r = other.r;
    g = other.g;
    b = other.b;
    return *this;
}

RGBColor::~RGBColor() = default;

void RGBColor::setColorSpace(const SmartPtr<ColorSpace>& newColorSpace) {
    colorSpace = newColorSpace;
}

SmartPtr<ColorSpace> RGBColor::getColorSpace() const {
    return colorSpace.isNull() ? sharedRGBColorSpace() : colorSpace;
}

ColorSpaceType RGBColor::getColorSpaceType() const {
    return colorSpace.isNull() ? ColorSpaceTypeRGB : colorSpace->getType();
}

SmartPtr<Color> RGBColor::clone() const {
    return new RGBColor(*this);
}

SmartPtr<Color> RGBColor::toRGB() const {
    return SmartPtr<Color>(const_cast<RGBColor*>(this));
}

// CMYKColor
// =========

CMYKColor::CMYKColor(double c, double m, double y, double k) : c(c), m(m), y(y), k(k) {}

SmartPtr<ColorSpace> CMYKColor::getColorSpace() const {
    return sharedCMYKColorSpace();
}

SmartPtr<Color> CMYKColor::clone() const {
    return new CMYKColor(*this);
}

SmartPtr<Color> CMYKColor::toRGB() const {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    CMYKtoRGB(internal::unitToByte(c), internal::unitToByte(m), internal::unitToByte(y),
              internal::unitToByte(k), r, g, b);
    return new RGBColor(r, g, b);
}

// GrayScaleColor
// ==============

GrayScaleColor::GrayScaleColor(uint8_t gray) : gray(gray) {}

SmartPtr<ColorSpace> GrayScaleColor::getColorSpace() const {
    return sharedGrayScaleColorSpace();
}

SmartPtr<Color> GrayScaleColor::clone() const {
    return new GrayScaleColor(*this);
}

SmartPtr<Color> GrayScaleColor::toRGB() const {
    return new RGBColor(gray, gray, gray);
}

// MonochromeColor
// ===============

MonochromeColor::MonochromeColor(uint8_t value) : value(value) {}

SmartPtr<ColorSpace> MonochromeColor::getColorSpace() const {
    return sharedMonochromeColorSpace();
}

SmartPtr<Color> MonochromeColor::clone() const {
    return new MonochromeColor(*this);
}

SmartPtr<Color> MonochromeColor::toRGB() const {
    return new RGBColor(value, value, value);
}

// IndexedColor
// ============

IndexedColor::IndexedColor(const SmartPtr<ColorSpace>& colorSpace, int index)
    : colorSpace(colorSpace), index(index) {}

IndexedColor::IndexedColor(const IndexedColor& other)
    : Color(other), colorSpace(other.colorSpace), index(other.index) {}

IndexedColor& IndexedColor::operator=(const IndexedColor& other) {
    Color::operator=(other);
    colorSpace = other.colorSpace;
    index = other.index;
    return *this;
}

IndexedColor::~IndexedColor() = default;

SmartPtr<ColorSpace> IndexedColor::getColorSpace() const {
    return colorSpace;
}

SmartPtr<Color> IndexedColor::clone() const {
    return new IndexedColor(*this);
}

SmartPtr<Color> IndexedColor::toRGB() const {
    if (colorSpace.isNull()) {
        CORE_THROW(Core::NullPointerException("The indexed colour has no colour space"), "Color");
    }
    const IndexedColorSpace* indexed = dynamic_cast<const IndexedColorSpace*>(colorSpace.get());
    if (indexed == nullptr) {
        CORE_THROW(Core::UnreacheableCodeException("The colour space is not indexed"), "Color");
    }
    const Core::Vector<SmartPtr<Color>>& palette = indexed->getPalette();
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size()) {
        CORE_THROW(Core::IndexOutOfBoundsException(
                       (Core::StringFormatStream("Palette index {0} outside a palette of {1}")
                        << index << static_cast<unsigned long long>(palette.size()))
                           .getString()),
                   "Color");
    }
    const SmartPtr<Color>& entry = palette[static_cast<std::size_t>(index)];
    return entry->toRGB();
}

// ICCColor
// ========

namespace {

int checkedComponentCount(int count, const void* values) {
    if (count < 0 || count > 8) {
        CORE_THROW(Core::IndexOutOfBoundsException(
                       (Core::StringFormatStream("An ICC colour holds 0 to 8 components, not {0}")
                        << count)
                           .getString()),
                   "Color");
    }
    if (count > 0 && values == nullptr) {
        CORE_THROW(Core::NullPointerException("No component values"), "Color");
    }
    return count;
}

}  // namespace

ICCColor::ICCColor(int count, const float* values, const SmartPtr<ColorSpace>& colorSpace)
    : hasFallBack(false),
      fallBackR(0),
      fallBackG(0),
      fallBackB(0),
      components(),
      colorCount(static_cast<uint8_t>(checkedComponentCount(count, values))),
      colorSpace(colorSpace) {
    for (int i = 0; i < count; ++i) {
        components[i] = values[i];
    }
}

ICCColor::ICCColor(int count, const double* values, const SmartPtr<ColorSpace>& colorSpace)
    : hasFallBack(false),
      fallBackR(0),
      fallBackG(0),
      fallBackB(0),
      components(),
      colorCount(static_cast<uint8_t>(checkedComponentCount(count, values))),
      colorSpace(colorSpace) {
    for (int i = 0; i < count; ++i) {
        components[i] = static_cast<float>(values[i]);
    }
}

ICCColor::ICCColor(const ICCColor& other)
    : Color(other),
      hasFallBack(other.hasFallBack),
      fallBackR(other.fallBackR),
      fallBackG(other.fallBackG),
      fallBackB(other.fallBackB),
      components(),
      colorCount(other.colorCount),
      colorSpace(other.colorSpace) {
    std::memcpy(components, other.components, sizeof(components));
}

ICCColor& ICCColor::operator=(const ICCColor& other) {
    Color::operator=(other);
    hasFallBack = other.hasFallBack;
    fallBackR = other.fallBackR;
    fallBackG = other.fallBackG;
    fallBackB = other.fallBackB;
    std::memcpy(components, other.components, sizeof(components));
    colorCount = other.colorCount;
    colorSpace = other.colorSpace;
    return *this;
}

ICCColor::~ICCColor() = default;

float ICCColor::getColor(uint8_t index) const {
    if (index >= 8) {
        CORE_THROW(Core::IndexOutOfBoundsException(
                       (Core::StringFormatStream("ICC component {0} of 8") << unsigned{index})
                           .getString()),
                   "Color");
    }
    return components[index];
}

void ICCColor::setFallBack(uint8_t r, uint8_t g, uint8_t b) {
    fallBackR = r;
    fallBackG = g;
    fallBackB = b;
    hasFallBack = true;
}

void ICCColor::setColorSpace(const SmartPtr<ColorSpace>& newColorSpace) {
    colorSpace = newColorSpace;
}

SmartPtr<ColorSpace> ICCColor::getColorSpace() const {
    return colorSpace;
}

SmartPtr<Color> ICCColor::clone() const {
    return new ICCColor(*this);
}

SmartPtr<Color> ICCColor::toRGB() const {
    if (hasFallBack) {
        return new RGBColor(fallBackR, fallBackG, fallBackB);
    }
    return new RGBColor(0, 0, 0);
}

// SpotColor
// =========

SpotColor::SpotColor(const String& colorName,
                     float tint,
                     const SmartPtr<SpotColorFunction>& function)
    : colorName(colorName), tint(tint), function(function) {}

SpotColor::SpotColor(const SpotColor& other)
    : Color(other), colorName(other.colorName), tint(other.tint), function(other.function) {}

SpotColor& SpotColor::operator=(const SpotColor& other) {
    Color::operator=(other);
    colorName = other.colorName;
    tint = other.tint;
    function = other.function;
    return *this;
}

SpotColor::~SpotColor() = default;

SmartPtr<SpotColorFunction> SpotColor::getFunction() const {
    return function;
}

String SpotColor::getHashKey() const {
    return colorName + function->getHashKey();
}

SmartPtr<ColorSpace> SpotColor::getColorSpace() const {
    return sharedSpotColorSpace();
}

SmartPtr<Color> SpotColor::clone() const {
    return new SpotColor(colorName, tint, function->clone());
}

SmartPtr<Color> SpotColor::toRGB() const {
    return function->toRGB(tint);
}

}  // namespace Drawing
