#include "drawing/paint/StopPoint.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/ColorSpace.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;
using Core::StringFormatStream;

namespace {

template <class T>
SmartPtr<T> colorAs(const SmartPtr<Color>& color) {
    SmartPtr<T> typed = Core::dynamicPointerCast<T>(color);
    if (typed.isNull()) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "The stop colour does not match the type of its colour space"),
                   "StopPoint");
    }
    return typed;
}

}  // namespace

StopPoint::StopPoint() : offset(0.0f), opacity(1.0f) {}

StopPoint::StopPoint(float newOffset, const SmartPtr<Color>& newColor, float newOpacity)
    : offset(newOffset), color(newColor), opacity(newOpacity) {}

// The key format is read by output devices to write each gradient once; keep it byte for byte.
String StopPoint::getHashKey() const {
    String key = (StringFormatStream("{0}{1}") << offset << opacity).getString();
    SmartPtr<ColorSpace> space = color->getColorSpace();
    switch (space->getType()) {
        case ColorSpaceTypeCMYK: {
            SmartPtr<CMYKColor> cmyk = colorAs<CMYKColor>(color);
            key += (StringFormatStream("cmyk{0}{1}{2}{3}")
                    << cmyk->getC() << cmyk->getM() << cmyk->getY() << cmyk->getK())
                       .getString();
            break;
        }
        case ColorSpaceTypeRGB: {
            SmartPtr<RGBColor> rgb = colorAs<RGBColor>(color);
            key += (StringFormatStream("rgb{0}{1}{2}")
                    << static_cast<int>(rgb->getR()) << static_cast<int>(rgb->getG())
                    << static_cast<int>(rgb->getB()))
                       .getString();
            break;
        }
        // Gray stops carry their byte too: converting to grayscale would otherwise give every
        // gradient with the same offsets one key, and a device would reuse the wrong one.
        case ColorSpaceTypeGrayScale: {
            SmartPtr<GrayScaleColor> gray = colorAs<GrayScaleColor>(color);
            key += (StringFormatStream("gray{0}") << static_cast<int>(gray->getG())).getString();
            break;
        }
        // Other models add nothing.
        case ColorSpaceTypeNone:
        case ColorSpaceTypeIndexed:
        case ColorSpaceTypeMonochrome:
        case ColorSpaceTypeICC:
        case ColorSpaceTypeSpot: break;
        default:
            CORE_THROW(Core::UnreacheableCodeException("Unknown colour space type"), "StopPoint");
    }
    return key;
}

}  // namespace Drawing
