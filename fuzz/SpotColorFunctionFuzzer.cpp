// Fuzzes the tint-function text ("rgb(...)", "cmyk(...)"): parsing never throws, and what it
// builds is a well-formed exponential function whose ends, clone and hash key agree.
#include "drawing/color/SpotColorFunction.h"

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"

#include "FuzzSupport.h"

#include <limits>

using Core::SmartPtr;
using Drawing::CMYKColor;
using Drawing::Color;
using Drawing::ExponentialSpotColorFunction;
using Drawing::RGBColor;
using Drawing::SpotColorFunction;

namespace {

// Compares components exactly, without a tolerance, so both sides must come out of the same
// arithmetic. A null colour or one of another class fails too, since the cast then gives null.
void checkSameRGB(const SmartPtr<Color>& a, const SmartPtr<Color>& b) {
    const RGBColor* x = dynamic_cast<const RGBColor*>(a.get());
    const RGBColor* y = dynamic_cast<const RGBColor*>(b.get());
    FUZZ_CHECK(x != nullptr && y != nullptr);
    FUZZ_CHECK(x->getR() == y->getR() && x->getG() == y->getG() && x->getB() == y->getB());
}

// Checks one parsed function at the fixed tints and at the fuzzed one, then its clone and a spot
// colour built over it.
void checkFunction(const SpotColorFunction& function, float tint) {
    const auto* exponential = dynamic_cast<const ExponentialSpotColorFunction*>(&function);
    FUZZ_CHECK(exponential != nullptr);
    // An exponent of 1 makes the function a straight line between its two end colours.
    FUZZ_CHECK(exponential->getExponent() == 1);
    const SmartPtr<Color> start = exponential->getStartColor();
    const SmartPtr<Color> end = exponential->getEndColor();
    FUZZ_CHECK(!start.isNull() && !end.isNull());
    // The space fixes the start colour, all components zero in both cases: black for RGB, no ink
    // for CMYK. The end colour comes from the text, so only its class is checked.
    switch (function.getColorSpace()->getType()) {
        case Drawing::ColorSpaceTypeRGB: {
            const auto* black = dynamic_cast<const RGBColor*>(start.get());
            FUZZ_CHECK(black != nullptr);
            FUZZ_CHECK(black->getR() == 0 && black->getG() == 0 && black->getB() == 0);
            FUZZ_CHECK(dynamic_cast<const RGBColor*>(end.get()) != nullptr);
            break;
        }
        case Drawing::ColorSpaceTypeCMYK: {
            const auto* paper = dynamic_cast<const CMYKColor*>(start.get());
            FUZZ_CHECK(paper != nullptr);
            FUZZ_CHECK(paper->getC() == 0 && paper->getM() == 0 && paper->getY() == 0 &&
                       paper->getK() == 0);
            FUZZ_CHECK(dynamic_cast<const CMYKColor*>(end.get()) != nullptr);
            break;
        }
        default: FUZZ_CHECK(!"a parsed function is over an RGB or a CMYK space");
    }

    // The ends of the tint range are the ends of the function; NaN counts as full tint.
    checkSameRGB(function.toRGB(0.0f), start->toRGB());
    checkSameRGB(function.toRGB(1.0f), end->toRGB());
    // Tints outside 0 to 1 are clamped: -1 acts as 0, and infinity below acts as 1.
    checkSameRGB(function.toRGB(-1.0f), start->toRGB());
    checkSameRGB(function.toRGB(std::numeric_limits<float>::quiet_NaN()), end->toRGB());
    checkSameRGB(function.toRGB(std::numeric_limits<float>::infinity()), end->toRGB());
    // The fuzzed tint can be any float, so only the class of the result is known in advance.
    FUZZ_CHECK(dynamic_cast<const RGBColor*>(function.toRGB(tint).get()) != nullptr);

    const Core::String key = function.getHashKey();
    FUZZ_CHECK(!key.empty());
    const SmartPtr<SpotColorFunction> copy = function.clone();
    FUZZ_CHECK(copy.get() != &function);
    FUZZ_CHECK(copy->getHashKey() == key);
    checkSameRGB(copy->toRGB(tint), function.toRGB(tint));

    // A spot colour over the function: its key is the name then the function's key.
    const SmartPtr<SpotColorFunction> shared = function.clone();
    // Gets a clone because the function itself is only borrowed here. The tint is no part of the
    // expected key.
    const SmartPtr<Drawing::SpotColor> spot(new Drawing::SpotColor("Ink", tint, shared));
    FUZZ_CHECK(spot->getHashKey() == Core::String("Ink") + key);
    const SmartPtr<Color> spotCopy = spot->clone();
    checkSameRGB(spotCopy->toRGB(), spot->toRGB());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    // The tint and the flag come first and the text takes the rest. With 7 bytes left, raw units
    // use 7 / 2 = 3 units and leave the odd byte unread.
    const float tint = input.f32();
    const bool rawUnits = input.flag();
    const Core::String text =
        rawUnits ? input.units16(input.remaining() / 2) : Core::String(input.rest());

    SmartPtr<SpotColorFunction> function;
    Fuzz::mustNotThrow("parseColorFunctionString",
                       [&] { function = SpotColorFunction::parseColorFunctionString(text); });
    // Null is how the parser refuses a text, which is a normal outcome.
    if (function.isNull()) {
        return 0;
    }
    Fuzz::mustNotThrow("a parsed function", [&] { checkFunction(*function, tint); });
    return 0;
}
