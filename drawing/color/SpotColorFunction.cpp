/*
 * Builds, keys and evaluates functions that turn a tint into a process colour. Table text enters
 * through parseColorFunctionString, which passes the text in the parentheses to the RGB or CMYK
 * parser; both build an exponential function with an all-zero start colour and exponent 1.
 * Evaluation clamps the tint, raises it to the exponent and moves from the start to the end colour
 * by that share. Sampled functions can be cloned and keyed, but their toRGB throws. Copies share
 * the space, colours and samples through reference-counted handles.
 */
#include "drawing/color/SpotColorFunction.h"

#include "core/ByteArray.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/MD5MessageDigest.h"
#include "drawing/color/internal/ColorBytes.h"

#include <cmath>
#include <string>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

// Each value as "{0}" formats it; keys are built as ASCII and converted once, since tables and
// devices ask for them often.
std::string formatted(int value) {
    return std::to_string(value);
}

std::string formatted(float value) {
    return Core::Format::formatNumber(value);
}

std::string formatted(double value) {
    return Core::Format::formatNumber(value);
}

// Tries the colour classes in turn and runs the components together in channel order; a colour of
// another class gives an empty string.
std::string colorKey(const SmartPtr<Color>& color) {
    if (SmartPtr<RGBColor> rgb = Core::dynamicPointerCast<RGBColor>(color)) {
        return formatted(int{rgb->getR()}) + formatted(int{rgb->getG()}) +
               formatted(int{rgb->getB()});
    }
    if (SmartPtr<CMYKColor> cmyk = Core::dynamicPointerCast<CMYKColor>(color)) {
        return formatted(cmyk->getC()) + formatted(cmyk->getM()) + formatted(cmyk->getY()) +
               formatted(cmyk->getK());
    }
    if (SmartPtr<ICCColor> icc = Core::dynamicPointerCast<ICCColor>(color)) {
        std::string key;
        for (uint8_t i = 0; i < icc->getColorCount(); ++i) {
            key += formatted(icc->getColor(i));
        }
        return key;
    }
    return std::string();
}

// tint^exponent in single precision by repeated squaring; a negative exponent gives the
// reciprocal of the positive power.
float integerPower(float base, int exponent) {
    // Widened before the sign changes, because the negative of the smallest int does not fit in an
    // int.
    unsigned long long remaining =
        exponent < 0 ? static_cast<unsigned long long>(-static_cast<long long>(exponent))
                     : static_cast<unsigned long long>(exponent);
    float result = 1.0f;
    float square = base;
    // Each set bit of the exponent multiplies in its power. For 5 (binary 101) the result takes
    // base, skips base^2 and takes base^4; exponent 0 skips the loop and leaves 1, even for base
    // 0.
    while (remaining != 0) {
        if ((remaining & 1u) != 0) {
            result *= square;
        }
        remaining >>= 1;
        if (remaining != 0) {
            square *= square;
        }
    }
    if (exponent < 0) {
        result = 1.0f / result;
    }
    return result;
}

template <class T>
SmartPtr<T> requireEndpoint(const SmartPtr<Color>& color, const char* which) {
    // Tested before the cast, so that a missing colour is reported as null and not as one of the
    // wrong class.
    if (color.isNull()) {
        CORE_THROW(Core::NullPointerException(String("The tint function has no ") + which +
                                              " colour"),
                   "SpotColorFunction");
    }
    SmartPtr<T> typed = Core::dynamicPointerCast<T>(color);
    if (typed.isNull()) {
        CORE_THROW(Core::UnreacheableCodeException(
                       String("The ") + which +
                       " colour is not of the class the function's colour space implies"),
                   "SpotColorFunction");
    }
    return typed;
}

uint8_t rgbChannel(uint8_t start, uint8_t end, float w) {
    // The difference is taken in int, so it may be negative, and the change is cut toward zero:
    // 200 to 100 at w 0.333 moves by -33 and gives 167.
    const float change = (static_cast<int>(end) - static_cast<int>(start)) * w;
    // Summed in 64 bits because truncateToInt32 can return the largest int, to which adding start
    // would overflow.
    const int64_t sum = int64_t{start} + internal::truncateToInt32(change);
    // Modulo 256, so a falling channel (200 to 100) comes out right.
    return static_cast<uint8_t>(static_cast<uint64_t>(sum) & 0xFFu);
}

}  // namespace

// SpotColorFunction
// =================

SpotColorFunction::SpotColorFunction(const SmartPtr<ColorSpace>& colorSpace)
    : colorSpace(colorSpace) {}

SpotColorFunction::SpotColorFunction(const SpotColorFunction& other)
    : Object(other), colorSpace(other.colorSpace) {}

SpotColorFunction& SpotColorFunction::operator=(const SpotColorFunction& other) {
    Object::operator=(other);
    colorSpace = other.colorSpace;
    return *this;
}

SpotColorFunction::~SpotColorFunction() = default;

SmartPtr<SpotColorFunction> SpotColorFunction::parseColorFunctionString(const String& text) {
    const String trimmed = text.trim();
    const int open = trimmed.find(u"(");
    const int close = trimmed.rFind(u")");
    // At least one character must stand between the parentheses: in "rgb()" open is 3 and close is
    // 4, below 5, so the result is null. The same test rejects a missing ")" or one that comes
    // before "(".
    if (open < 0 || close < open + 2) {
        return nullptr;
    }
    const String inner = trimmed.subString(open + 1, close - 1);
    if (trimmed.startsWith(u"rgb")) {
        return parseRGBString(inner);
    }
    if (trimmed.startsWith(u"cmyk")) {
        return parseCMYKString(inner);
    }
    return nullptr;
}

SmartPtr<SpotColorFunction> SpotColorFunction::parseRGBString(const String& inner) {
    const Core::Vector<String> parts = inner.split(u",", true);
    if (parts.size() != 3) {
        return nullptr;
    }
    uint8_t channels[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const String part = parts[i].trim();
        // A component that does not parse stays 0; the tables in use rely on that leniency.
        int value = 0;
        // The length is tested first because an empty part has no last character to read. The
        // doubling below goes through uint32_t so that a huge percentage wraps instead of
        // overflowing a signed int.
        if (!part.empty() && part[part.length() - 1] == u'%') {
            Core::Format::parseInt(part.substringBefore(u"%"), value);
            // Doubled, not scaled by 2.55: 100% is 200. Existing tables were written so.
            value = static_cast<int>(static_cast<uint32_t>(value) * 2u);
        } else {
            Core::Format::parseInt(part, value);
        }
        // Keeps the low eight bits rather than clamping: 300 gives 44 and -1 gives 255.
        channels[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
    }
    // With a zero start and exponent 1 the channels grow in proportion to the tint: an end channel
    // of 100 gives 50 at tint 0.5.
    return new ExponentialSpotColorFunction(new RGBColorSpace(), new RGBColor(0, 0, 0),
                                            new RGBColor(channels[0], channels[1], channels[2]),
                                            1);
}

SmartPtr<SpotColorFunction> SpotColorFunction::parseCMYKString(const String& inner) {
    const Core::Vector<String> parts = inner.split(u",", true);
    if (parts.size() != 4) {
        return nullptr;
    }
    double components[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        float value = 0;
        // parseFloat allows the blanks around the number itself.
        Core::Format::parseFloat(parts[i], value);
        // Percent; divided in double so that 10 gives exactly the double 0.1 of the keys.
        components[i] = static_cast<double>(value) / 100.0;
    }
    // Zero ink at the start scales each component by the tint: "cmyk(0, 50, 100, 0)" at tint 0.5
    // mixes 0, 0.25, 0.5, 0 before the conversion to RGB.
    return new ExponentialSpotColorFunction(
        new CMYKColorSpace(), new CMYKColor(0, 0, 0, 0),
        new CMYKColor(components[0], components[1], components[2], components[3]), 1);
}

// ExponentialSpotColorFunction
// ============================

ExponentialSpotColorFunction::ExponentialSpotColorFunction(const SmartPtr<ColorSpace>& colorSpace,
                                                           const SmartPtr<Color>& startColor,
                                                           const SmartPtr<Color>& endColor,
                                                           int exponent)
    : SpotColorFunction(colorSpace),
      exponent(exponent),
      startColor(startColor),
      endColor(endColor) {}

ExponentialSpotColorFunction::ExponentialSpotColorFunction(
    const ExponentialSpotColorFunction& other)
    : SpotColorFunction(other),
      exponent(other.exponent),
      startColor(other.startColor),
      endColor(other.endColor) {}

// Changes this object in place, so everyone who holds a handle to it sees the new colours. Both
// functions then share the colour objects; clone() gives the new function its own.
ExponentialSpotColorFunction& ExponentialSpotColorFunction::operator=(
    const ExponentialSpotColorFunction& other) {
    SpotColorFunction::operator=(other);
    exponent = other.exponent;
    startColor = other.startColor;
    endColor = other.endColor;
    return *this;
}

ExponentialSpotColorFunction::~ExponentialSpotColorFunction() = default;

SmartPtr<SpotColorFunction> ExponentialSpotColorFunction::clone() const {
    return new ExponentialSpotColorFunction(getColorSpace(), startColor->clone(),
                                            endColor->clone(), exponent);
}

// A function parsed from "rgb(255, 128, 0)" has the key "0002551280", the zero start colour coming
// first.
String ExponentialSpotColorFunction::getHashKey() const {
    return String(colorKey(startColor) + colorKey(endColor));
}

SmartPtr<Color> ExponentialSpotColorFunction::toRGB(float tint) const {
    // NaN needs its own test because it compares false with both bounds and would pass the clamp
    // unchanged.
    if (std::isnan(tint) || tint >= 1.0f) {
        tint = 1.0f;
    } else if (tint < 0.0f) {
        tint = 0.0f;
    }
    const SmartPtr<ColorSpace> space = getColorSpace();
    if (space.isNull()) {
        CORE_THROW(Core::NullPointerException("The tint function has no colour space"),
                   "SpotColorFunction");
    }
    // Tint 0.5 with exponent 2 gives 0.25. Exponent 0 gives 1, the end colour, at every tint; a
    // negative exponent can go past the end colour, as 0.5 with -1 gives 2.
    const float w = integerPower(tint, exponent);
    switch (space->getType()) {
        case ColorSpaceTypeRGB: {
            SmartPtr<RGBColor> start = requireEndpoint<RGBColor>(startColor, "start");
            SmartPtr<RGBColor> end = requireEndpoint<RGBColor>(endColor, "end");
            return new RGBColor(rgbChannel(start->getR(), end->getR(), w),
                                rgbChannel(start->getG(), end->getG(), w),
                                rgbChannel(start->getB(), end->getB(), w));
        }
        case ColorSpaceTypeCMYK: {
            SmartPtr<CMYKColor> start = requireEndpoint<CMYKColor>(startColor, "start");
            SmartPtr<CMYKColor> end = requireEndpoint<CMYKColor>(endColor, "end");
            // The mix is made in CMYK and converted afterwards; converting both ends first and
            // mixing in RGB would in general give other bytes.
            const double share = w;
            const CMYKColor mixed(start->getC() + (end->getC() - start->getC()) * share,
                                  start->getM() + (end->getM() - start->getM()) * share,
                                  start->getY() + (end->getY() - start->getY()) * share,
                                  start->getK() + (end->getK() - start->getK()) * share);
            return mixed.toRGB();
        }
        // These types throw together with any value outside the enumeration, so a further space
        // type needs its own case above before it can be evaluated.
        case ColorSpaceTypeNone:
        case ColorSpaceTypeGrayScale:
        case ColorSpaceTypeIndexed:
        case ColorSpaceTypeMonochrome:
        case ColorSpaceTypeICC:
        case ColorSpaceTypeSpot:
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           "Tint functions interpolate in RGB or CMYK spaces only"),
                       "SpotColorFunction");
    }
}

// SampledSpotColorFunction
// ========================

SampledSpotColorFunction::SampledSpotColorFunction(const SmartPtr<ColorSpace>& colorSpace,
                                                   int componentsPerSample,
                                                   const Core::RefVector<Sample>& samples,
                                                   int size)
    : SpotColorFunction(colorSpace),
      componentsPerSample(componentsPerSample),
      samples(samples),
      size(size) {}

SampledSpotColorFunction::SampledSpotColorFunction(const SampledSpotColorFunction& other)
    : SpotColorFunction(other),
      componentsPerSample(other.componentsPerSample),
      samples(other.samples),
      size(other.size) {}

SampledSpotColorFunction& SampledSpotColorFunction::operator=(
    const SampledSpotColorFunction& other) {
    SpotColorFunction::operator=(other);
    componentsPerSample = other.componentsPerSample;
    samples = other.samples;
    size = other.size;
    return *this;
}

SampledSpotColorFunction::~SampledSpotColorFunction() = default;

// The new function refers to the same samples, so a change made to one of them would show in both
// functions and alter both keys.
SmartPtr<SpotColorFunction> SampledSpotColorFunction::clone() const {
    return new SampledSpotColorFunction(getColorSpace(), componentsPerSample, samples, size);
}

// Values are appended in table order, so the same samples in another order give another key.
// Hashing keeps the key short: the digest is 16 bytes however many samples there are.
String SampledSpotColorFunction::getHashKey() const {
    std::string utf8 = formatted(componentsPerSample);
    for (const Sample& sample : samples) {
        for (float value : sample.values) {
            utf8 += formatted(value);
        }
    }
    Core::MD5MessageDigest md5;
    md5.update(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    uint8_t digest[16];
    md5.digest(digest);
    return Core::Encoder::encodeBase64(digest, sizeof(digest));
}

// The parameter has no name because the tint is never read. Code that holds just a
// SpotColorFunction must be ready for this throw.
SmartPtr<Color> SampledSpotColorFunction::toRGB(float) const {
    CORE_THROW(Core::NotImplementedException("Sampled tint functions cannot be evaluated"),
               "SpotColorFunction");
}

}  // namespace Drawing
