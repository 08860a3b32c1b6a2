// Tint functions of spot colours: they map a tint in [0, 1] to a process colour. Exponential
// functions interpolate between two colours; sampled ones are stored and keyed only.
#ifndef DRAWING_SPOTCOLORFUNCTION_H
#define DRAWING_SPOTCOLORFUNCTION_H

#include "core/Object.h"
#include "core/RefVector.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"

namespace Drawing {

/// A tint function over the colour space its colours are given in. Immutable once built, so
/// one function may be shared by many spot colours and by the spot-colour table.
class DRAWING_API SpotColorFunction : public Core::Object {
public:
    explicit SpotColorFunction(const Core::SmartPtr<ColorSpace>& colorSpace);
    SpotColorFunction(const SpotColorFunction& other);
    SpotColorFunction& operator=(const SpotColorFunction& other);
    ~SpotColorFunction() override;

    Core::SmartPtr<ColorSpace> getColorSpace() const { return colorSpace; }

    /// A new function equal to this one.
    virtual Core::SmartPtr<SpotColorFunction> clone() const = 0;
    /// Identity of the ink: functions with equal keys give equal spot colours.
    virtual Core::String getHashKey() const = 0;
    /// The process colour at `tint`.
    virtual Core::SmartPtr<Color> toRGB(float tint) const = 0;

    /// Builds a function from "rgb(r, g, b)" (integers, "n%" read as 2n) or
    /// "cmyk(c, m, y, k)" (percent); null for any other text. Never throws.
    static Core::SmartPtr<SpotColorFunction> parseColorFunctionString(const Core::String& text);

private:
    static Core::SmartPtr<SpotColorFunction> parseRGBString(const Core::String& inner);
    static Core::SmartPtr<SpotColorFunction> parseCMYKString(const Core::String& inner);

    Core::SmartPtr<ColorSpace> colorSpace;
};

/// Interpolates from `startColor` (tint 0) to `endColor` (tint 1) along tint^exponent. The
/// colours are `RGBColor`s over an RGB-type space or `CMYKColor`s over a CMYK-type space.
class DRAWING_API ExponentialSpotColorFunction : public SpotColorFunction {
public:
    ExponentialSpotColorFunction(const Core::SmartPtr<ColorSpace>& colorSpace,
                                 const Core::SmartPtr<Color>& startColor,
                                 const Core::SmartPtr<Color>& endColor,
                                 int exponent);
    ExponentialSpotColorFunction(const ExponentialSpotColorFunction& other);
    ExponentialSpotColorFunction& operator=(const ExponentialSpotColorFunction& other);
    ~ExponentialSpotColorFunction() override;

    Core::SmartPtr<Color> getStartColor() const { return startColor; }
    Core::SmartPtr<Color> getEndColor() const { return endColor; }
    int getExponent() const { return exponent; }

    /// Same space, clones of both colours, same exponent. A null colour throws
    /// `NullPointerException`.
    Core::SmartPtr<SpotColorFunction> clone() const override;
    /// The key of the start colour followed by that of the end colour (RGB bytes, CMYK doubles
    /// or ICC floats, each as "{0}"; other colours add nothing). Exponent and space do not enter.
    Core::String getHashKey() const override;
    /// The tint is clamped to [0, 1] (NaN gives 1). RGB channels move by (end - start) x w,
    /// truncated, modulo 256; CMYK components in double precision, then `CMYKColor::toRGB`.
    /// Throws `NullPointerException` for a null space or colour and `UnreacheableCodeException`
    /// ("SpotColorFunction") for another space type or a colour of the wrong class.
    Core::SmartPtr<Color> toRGB(float tint) const override;

private:
    int exponent;
    Core::SmartPtr<Color> startColor;
    Core::SmartPtr<Color> endColor;
};

/// A sampled tint table. The library stores, shares and keys it but cannot evaluate it.
class DRAWING_API SampledSpotColorFunction : public SpotColorFunction {
public:
    /// One sample: its component values.
    struct Sample {
        Core::Vector<float> values;
    };

    /// Stored unchanged; the samples are shared, not copied.
    SampledSpotColorFunction(const Core::SmartPtr<ColorSpace>& colorSpace,
                             int componentsPerSample,
                             const Core::RefVector<Sample>& samples,
                             int size);
    SampledSpotColorFunction(const SampledSpotColorFunction& other);
    SampledSpotColorFunction& operator=(const SampledSpotColorFunction& other);
    ~SampledSpotColorFunction() override;

    int getComponentsPerSample() const { return componentsPerSample; }
    Core::RefVector<Sample> getSamples() const { return samples; }
    int getSize() const { return size; }

    /// Same space, the same shared samples, components per sample and size.
    Core::SmartPtr<SpotColorFunction> clone() const override;
    /// Base64 of the MD5 of the UTF-8 text: components per sample, then every sample value,
    /// each as "{0}". The size does not enter.
    Core::String getHashKey() const override;
    /// Always throws `NotImplementedException` ("SpotColorFunction").
    Core::SmartPtr<Color> toRGB(float tint) const override;

private:
    int componentsPerSample;
    Core::RefVector<Sample> samples;
    int size;
};

}  // namespace Drawing

#endif  // DRAWING_SPOTCOLORFUNCTION_H
