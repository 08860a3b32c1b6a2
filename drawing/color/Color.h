// Color and its classes: one colour in one model (RGB, CMYK, gray, monochrome, palette index,
// ICC profile, named spot ink), with the library's fixed conversion formulas.
#ifndef DRAWING_COLOR_H
#define DRAWING_COLOR_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpace.h"

#include <cstdint>

namespace Drawing {

class SpotColorFunction;

/// One colour. Colours are immutable once shared; the few setters are for the code that
/// builds them.
class DRAWING_API Color : public Core::Object {
public:
    Color() = default;
    ~Color() override;

    /// The space the colour is expressed in.
    virtual Core::SmartPtr<ColorSpace> getColorSpace() const = 0;
    /// A new object equal to this one.
    virtual Core::SmartPtr<Color> clone() const = 0;
    /// An equivalent `RGBColor`.
    virtual Core::SmartPtr<Color> toRGB() const = 0;
    /// (0.7 G + 0.2 R + 0.1 B) / 255 of `toRGB`, in single precision; in [0, 1].
    virtual float getLuminance() const;

    /// c, m, y = 1 - channel / 255 less their minimum k; not divided by 1 - k.
    static void RGBtoCMYK(uint8_t r, uint8_t g, uint8_t b, double& c, double& m, double& y,
                          double& k);
    /// Multilinear interpolation over the 16 corners of the CMYK cube; inputs 255 = full ink.
    static void CMYKtoRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g,
                          uint8_t& b);
    /// (0.587 g + 0.299 r + 0.114 b) / 255, in [0, 1].
    static void RGBtoGRAY(uint8_t r, uint8_t g, uint8_t b, double& gray);
    /// Equality of two colours of the same model (CMYK, RGB, gray, spot). Two nulls are equal,
    /// one null is not; spaces of other types throw `UnreacheableCodeException` ("Color").
    static bool compare(const Core::SmartPtr<Color>& a, const Core::SmartPtr<Color>& b);
    /// `factor` is the share that remains: 1 keeps the colour, 0 gives black. Byte channels
    /// become channel x factor; CMYK components move toward full ink, c + (1 - c)(1 - factor).
    /// Other models come back as a clone. A null colour throws `NullPointerException`.
    static Core::SmartPtr<Color> getDarker(const Core::SmartPtr<Color>& color, float factor);
    /// As `getDarker`, toward white: byte channels become 255 - (255 - channel) x factor;
    /// CMYK components lose ink, c x factor, so 0 gives no ink.
    static Core::SmartPtr<Color> getLighter(const Core::SmartPtr<Color>& color, float factor);
};

/// Device RGB, one byte per channel; may carry a colour space of its own.
class DRAWING_API RGBColor : public Color {
public:
    explicit RGBColor(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
    RGBColor(const RGBColor& other);
    RGBColor& operator=(const RGBColor& other);
    ~RGBColor() override;

    uint8_t getR() const { return r; }
    uint8_t getG() const { return g; }
    uint8_t getB() const { return b; }
    /// Replaces the own colour space; null brings back the shared RGB space.
    void setColorSpace(const Core::SmartPtr<ColorSpace>& newColorSpace);
    /// True when r, g and b are equal.
    bool isGray() const { return r == g && g == b; }

    /// The own colour space when set, else the shared RGB space.
    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    /// The type of `getColorSpace()`, without taking a reference to the shared space.
    ColorSpaceType getColorSpaceType() const;
    /// Same bytes, same own colour space reference.
    Core::SmartPtr<Color> clone() const override;
    /// This very object.
    Core::SmartPtr<Color> toRGB() const override;

private:
    Core::SmartPtr<ColorSpace> colorSpace;
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

/// Device CMYK; components nominally in [0, 1], 0 = no ink, stored unclamped.
class DRAWING_API CMYKColor : public Color {
public:
    explicit CMYKColor(double c = 0, double m = 0, double y = 0, double k = 0);

    double getC() const { return c; }
    double getM() const { return m; }
    double getY() const { return y; }
    double getK() const { return k; }

    /// The shared CMYK space.
    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    Core::SmartPtr<Color> clone() const override;
    /// `CMYKtoRGB` of each component clamped to [0, 1], times 255, truncated.
    Core::SmartPtr<Color> toRGB() const override;

private:
    double c;
    double m;
    double y;
    double k;
};

/// Gray, one byte: 0 black, 255 white.
class DRAWING_API GrayScaleColor : public Color {
public:
    explicit GrayScaleColor(uint8_t gray = 0);

    uint8_t getG() const { return gray; }

    /// The shared gray space.
    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    Core::SmartPtr<Color> clone() const override;
    /// RGB (gray, gray, gray).
    Core::SmartPtr<Color> toRGB() const override;

private:
    uint8_t gray;
};

/// A one-bit colour kept as a byte.
class DRAWING_API MonochromeColor : public Color {
public:
    explicit MonochromeColor(uint8_t value = 0);

    /// The shared monochrome space.
    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    Core::SmartPtr<Color> clone() const override;
    /// RGB (value, value, value).
    Core::SmartPtr<Color> toRGB() const override;

private:
    uint8_t value;
};

/// An index into the palette of an `IndexedColorSpace`.
class DRAWING_API IndexedColor : public Color {
public:
    /// Neither argument is checked here.
    IndexedColor(const Core::SmartPtr<ColorSpace>& colorSpace, int index);
    IndexedColor(const IndexedColor& other);
    IndexedColor& operator=(const IndexedColor& other);
    ~IndexedColor() override;

    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    /// Same colour space reference and index.
    Core::SmartPtr<Color> clone() const override;
    /// The palette entry's own `toRGB`. Throws `NullPointerException` for a null space or entry,
    /// `UnreacheableCodeException` ("Color") for a space that is not indexed and
    /// `IndexOutOfBoundsException` for an index outside the palette.
    Core::SmartPtr<Color> toRGB() const override;

private:
    Core::SmartPtr<ColorSpace> colorSpace;
    int index;
};

/// Up to eight components in an ICC profile's space, with an optional fallback RGB colour that
/// stands in for it wherever RGB is needed.
class DRAWING_API ICCColor : public Color {
public:
    /// Copies the first `count` values. Throws `IndexOutOfBoundsException` ("Color") for a count
    /// outside [0, 8] and `NullPointerException` for null values with a positive count.
    ICCColor(int count, const float* values, const Core::SmartPtr<ColorSpace>& colorSpace);
    /// As above, each double rounded to float.
    ICCColor(int count, const double* values, const Core::SmartPtr<ColorSpace>& colorSpace);
    ICCColor(const ICCColor& other);
    ICCColor& operator=(const ICCColor& other);
    ~ICCColor() override;

    uint8_t getColorCount() const { return colorCount; }
    /// Component `index`; components past the count read 0. Throws `IndexOutOfBoundsException`
    /// ("Color") for an index of 8 or more.
    float getColor(uint8_t index) const;
    void setFallBack(uint8_t r, uint8_t g, uint8_t b);
    uint8_t getFallBackR() const { return fallBackR; }
    uint8_t getFallBackG() const { return fallBackG; }
    uint8_t getFallBackB() const { return fallBackB; }
    void setColorSpace(const Core::SmartPtr<ColorSpace>& newColorSpace);

    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    /// Every field copied, the colour space shared.
    Core::SmartPtr<Color> clone() const override;
    /// The fallback colour when one was set, else black; no own colour space.
    Core::SmartPtr<Color> toRGB() const override;

private:
    bool hasFallBack;
    uint8_t fallBackR;
    uint8_t fallBackG;
    uint8_t fallBackB;
    float components[8];
    uint8_t colorCount;
    Core::SmartPtr<ColorSpace> colorSpace;
};

/// A named ink at a tint in [0, 1]; its look comes from its tint function.
class DRAWING_API SpotColor : public Color {
public:
    /// Stored unchanged; the function must be set before the colour is converted, cloned,
    /// hashed or compared.
    SpotColor(const Core::String& colorName,
              float tint,
              const Core::SmartPtr<SpotColorFunction>& function);
    SpotColor(const SpotColor& other);
    SpotColor& operator=(const SpotColor& other);
    ~SpotColor() override;

    Core::String getColorName() const { return colorName; }
    float getTint() const { return tint; }
    /// The function object itself.
    Core::SmartPtr<SpotColorFunction> getFunction() const;
    /// The name followed by the function's key. A null function throws `NullPointerException`.
    Core::String getHashKey() const;

    /// The shared spot space.
    Core::SmartPtr<ColorSpace> getColorSpace() const override;
    /// Same name and tint over a clone of the function; a null function throws
    /// `NullPointerException`.
    Core::SmartPtr<Color> clone() const override;
    /// The function applied to the tint; a null function throws `NullPointerException`.
    Core::SmartPtr<Color> toRGB() const override;

private:
    Core::String colorName;
    float tint;
    Core::SmartPtr<SpotColorFunction> function;
};

}  // namespace Drawing

#endif  // DRAWING_COLOR_H
