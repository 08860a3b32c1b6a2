// ColorSpace and the colour spaces around it: each names a colour model and converts colours of
// that model to gray, RGB or CMYK. ICCColorSpace has a header of its own.
#ifndef DRAWING_COLORSPACE_H
#define DRAWING_COLORSPACE_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpaceType.h"

namespace Drawing {

class Color;

/// A colour model. Conversions take a colour of this space and return a colour of the target
/// model; unsupported ones log message 1005 and hand the colour back unchanged.
class DRAWING_API ColorSpace : public Core::Object {
public:
    ColorSpace() = default;
    ~ColorSpace() override;

    virtual ColorSpaceType getType() const = 0;
    /// Number of components of a colour in this space.
    virtual int getComponentsCount() const = 0;
    virtual Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const = 0;
    virtual Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const = 0;
    virtual Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const = 0;

    /// The library's shared space of `type` (RGB, CMYK, GrayScale, Monochrome or spot), the one
    /// its colours report and its bitmap conversions build on; other types throw
    /// `UnreacheableCodeException` ("ColorSpace").
    static Core::SmartPtr<ColorSpace> getShared(ColorSpaceType type);
};

/// No colour model: every conversion throws `UnreacheableCodeException`.
class DRAWING_API ColorSpaceNone : public ColorSpace {
public:
    ColorSpaceNone() = default;

    ColorSpaceType getType() const override;
    /// 0.
    int getComponentsCount() const override;
    /// Throws `UnreacheableCodeException` ("ColorSpace").
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// Throws `UnreacheableCodeException` ("ColorSpace").
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// Throws `UnreacheableCodeException` ("ColorSpace").
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

/// Device RGB, three components. The conversions take `RGBColor`s: a null colour or colour
/// space throws `NullPointerException`, a colour of another model `UnreacheableCodeException`.
class DRAWING_API RGBColorSpace : public ColorSpace {
public:
    RGBColorSpace() = default;

    ColorSpaceType getType() const override;
    /// 3.
    int getComponentsCount() const override;
    /// A new `GrayScaleColor` from the weights of `Color::RGBtoGRAY`, times 255, truncated.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// The colour itself.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// A new `CMYKColor` from `Color::RGBtoCMYK`.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

/// Calibrated RGB. The eighteen values are kept only for the hash key; colours convert exactly
/// as in `RGBColorSpace`.
class DRAWING_API CIERGBColorSpace : public RGBColorSpace {
public:
    /// Stores the nine values and the first nine floats of `matrix`; `matrix` must hold nine.
    CIERGBColorSpace(float whitePointX,
                     float whitePointY,
                     float whitePointZ,
                     float blackPointX,
                     float blackPointY,
                     float blackPointZ,
                     float gammaR,
                     float gammaG,
                     float gammaB,
                     const float* matrix);

    /// "CIE" followed by the nine values and the nine matrix values, each as "{0}".
    Core::String getHashKey() const { return hashKey; }

private:
    float parameters[9];
    float arrayValues[9];
    Core::String hashKey;
};

/// Device CMYK, four components in [0, 1]. Not exported: reach it through `ColorSpace`
/// (`CMYKColor::getColorSpace`). The conversions take `CMYKColor`s, guarded as in RGB.
class CMYKColorSpace : public ColorSpace {
public:
    CMYKColorSpace() = default;

    ColorSpaceType getType() const override;
    /// 4.
    int getComponentsCount() const override;
    /// `toRGB`, then the gray conversion of the RGB space.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// A new `RGBColor` from `Color::CMYKtoRGB`; components are clamped to [0, 1] first.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// The colour itself.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

/// One-bit colours; every conversion warns. Not exported: reach it through `ColorSpace`.
class MonochromeColorSpace : public ColorSpace {
public:
    MonochromeColorSpace() = default;

    ColorSpaceType getType() const override;
    /// 1.
    int getComponentsCount() const override;
    /// Logs message 1005 ("MonochromeColorSpace", "grayscale"); returns the colour.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("MonochromeColorSpace", "rgb"); returns the colour.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("MonochromeColorSpace", "cmyk"); returns the colour.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

/// Gray, one component. Not exported: reach it through `ColorSpace`.
class GrayScaleColorSpace : public ColorSpace {
public:
    GrayScaleColorSpace() = default;

    ColorSpaceType getType() const override;
    /// 1.
    int getComponentsCount() const override;
    /// The colour itself; guarded as in RGB.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("GrayScaleColorSpace", "rgb"); returns the colour.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("GrayScaleColorSpace", "cmyk"); returns the colour.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

/// A palette of colours addressed by index; every conversion warns.
class DRAWING_API IndexedColorSpace : public ColorSpace {
public:
    /// Copies the sequence; the colours themselves are shared.
    explicit IndexedColorSpace(Core::Vector<Core::SmartPtr<Color>> palette);
    IndexedColorSpace(const IndexedColorSpace& other);
    IndexedColorSpace& operator=(const IndexedColorSpace& other);
    ~IndexedColorSpace() override;

    /// The palette, in index order.
    const Core::Vector<Core::SmartPtr<Color>>& getPalette() const { return palette; }

    ColorSpaceType getType() const override;
    /// 1.
    int getComponentsCount() const override;
    /// Logs message 1005 ("IndexedColorSpace", "grayscale"); returns the colour.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("IndexedColorSpace", "rgb"); returns the colour.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("IndexedColorSpace", "cmyk"); returns the colour.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;

private:
    Core::Vector<Core::SmartPtr<Color>> palette;
};

/// The space of named spot colours. It has no conversions of its own: every operation throws
/// `UnreacheableCodeException` ("ColorSpace") and is reached only through `ColorSpace`.
class DRAWING_API SpotColorSpace : public ColorSpace {
public:
    SpotColorSpace() = default;

private:
    ColorSpaceType getType() const override;
    int getComponentsCount() const override;
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;
};

}  // namespace Drawing

#endif  // DRAWING_COLORSPACE_H
