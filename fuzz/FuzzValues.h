// Values for the call-sequence fuzz targets, decoded from the input: coordinates that are
// mostly ordinary and now and then any float at all, colours, paths, brushes, strokes, small
// images and matrices. Every read is its own statement, so any compiler decodes alike.
#ifndef FUZZ_FUZZVALUES_H
#define FUZZ_FUZZVALUES_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/PremultipliedAlphaImage.h"
#include "drawing/raster/RAWImage.h"

#include "FuzzSupport.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Fuzz {
namespace Values {

using Core::SmartPtr;
using namespace Drawing;

// Coordinates: a few exact values that hit the policies' tests (0, 1, tiny, negative) and, now
// and then, any float at all.
inline float coordinate(Fuzz::Input& input) {
    static const float kValues[] = {0.0f, 1.0f, -1.0f, 0.5f, 10.0f, 100.0f, 0.000001f, -250.5f};
    const uint8_t pick = input.byte();
    // Picks 0 to 7 give the table exactly; higher ones add a whole offset of up to 24, so 9 gives
    // 1 + 1 = 2 and 199 gives -250.5 + 24 = -226.5. Exhausted input reads as pick 0 and gives 0.
    if (pick < 200) {
        return kValues[pick % 8] + static_cast<float>(pick / 8);
    }
    // Picks 200 to 255 take four more bytes as raw float bits, so NaN, infinities and huge values
    // reach the callers.
    return input.f32();
}

// N coordinates read in order, for calls whose arguments would be evaluated in any order.
template <size_t N>
inline std::array<float, N> coordinates(Fuzz::Input& input) {
    std::array<float, N> values;
    // The loop fixes the reading order, so c[0] is always the first value decoded, whatever order
    // a compiler uses for call arguments.
    for (float& value : values) {
        value = coordinate(input);
    }
    return values;
}

// Mostly a value from 0 to 1 with both ends reachable: 0 gives 0, 127 gives 0.5 and 254 gives 1.
// Pick 255 gives any float, so callers must not rely on the range.
inline float unit(Fuzz::Input& input) {
    const uint8_t pick = input.byte();
    return pick == 255 ? input.f32() : pick / 254.0f;
}

// The result may be null, so brushes, strokes and gradient stops built from it are also tried
// without a colour.
inline SmartPtr<Color> color(Fuzz::Input& input) {
    switch (input.byte() % 5) {
        case 0: return new RGBColor{input.byte(), input.byte(), input.byte()};
        // The elements of a braced list are evaluated left to right, unlike the arguments of a
        // call in parentheses. Changing these braces to parentheses would let compilers decode the
        // same input differently; the same goes for the other braced lists here that read several
        // values.
        case 1: return new CMYKColor{unit(input), unit(input), unit(input), unit(input)};
        case 2: return new GrayScaleColor(input.byte());
        case 3: {
            // The function string is fixed; only the value passed beside it comes from the input.
            SmartPtr<SpotColorFunction> function =
                SpotColorFunction::parseColorFunctionString("cmyk(10, 20, 30, 40)");
            return new SpotColor("Ink", unit(input), function);
        }
        default: return nullptr;
    }
}

// Builds 0 to 7 commands in any order, so a path may start with a line, a curve or a close, or be
// empty. When the input ends partway, the remaining commands read as moves to 0, 0.
inline SmartPtr<Path> path(Fuzz::Input& input) {
    SmartPtr<Path> result(new Path());
    const uint8_t count = input.byte() % 8;
    for (uint8_t i = 0; i < count; ++i) {
        switch (input.byte() % 4) {
            case 0: {
                const auto c = coordinates<2>(input);
                result->add(PathCommand::moveTo(c[0], c[1]));
                break;
            }
            case 1: {
                const auto c = coordinates<2>(input);
                result->add(PathCommand::lineTo(c[0], c[1]));
                break;
            }
            case 2: {
                const auto c = coordinates<6>(input);
                result->add(PathCommand::curveTo(c[0], c[1], c[2], c[3], c[4], c[5]));
                break;
            }
            default: result->add(PathCommand::closePath()); break;
        }
    }
    return result;
}

// A set flag gives a solid brush, a clear one a linear gradient. Exhausted input therefore ends in
// a gradient without stops, its coordinates all 0.
inline SmartPtr<Brush> brush(Fuzz::Input& input) {
    SmartPtr<Brush> result;
    if (input.flag()) {
        result = new SolidColorBrush{color(input), unit(input)};
    } else {
        SmartPtr<LinearGradientBrush> gradient(
            new LinearGradientBrush{coordinate(input), coordinate(input), coordinate(input),
                                    coordinate(input), static_cast<GradientUnits>(input.byte() % 2),
                                    static_cast<GradientSpreadMethod>(input.byte() % 3)});
        const uint8_t stops = input.byte() % 4;
        for (uint8_t i = 0; i < stops; ++i) {
            // Offset and colour are read in statements of their own, leaving a single read in the
            // call below. Offsets are not sorted, may repeat and may fall outside 0 to 1.
            const float offset = unit(input);
            const SmartPtr<Color> stopColor = color(input);
            gradient->addStop(offset, stopColor, unit(input));
        }
        result = gradient;
    }
    // Opacity and overprint are read after the brush's own data for both kinds, so moving these
    // lines changes how existing inputs decode.
    result->setOpacity(unit(input));
    result->setOverprint(input.flag());
    return result;
}

inline SmartPtr<Stroke> stroke(Fuzz::Input& input) {
    // Both ways of making a stroke are covered: from a colour, a unit value and a coordinate, or
    // from a whole brush and a coordinate. Only the chosen branch reads input.
    SmartPtr<Stroke> result = input.flag()
                                  ? new Stroke{color(input), unit(input), coordinate(input)}
                                  : new Stroke{brush(input), coordinate(input)};
    result->setLineJoin(static_cast<LineJoin>(input.byte() % 3));
    result->setStartLineCap(static_cast<LineCap>(input.byte() % 3));
    if (input.flag()) {
        Core::Vector<float> dashes;
        // The two lengths come from coordinate, so zero, negative and non-finite dashes occur.
        dashes.push_back(coordinate(input));
        dashes.push_back(coordinate(input));
        result->setDashArray(dashes);
    }
    return result;
}

// A small image of any layout the raster code knows, at a few resolutions.
inline SmartPtr<Image> image(Fuzz::Input& input) {
    static const float kResolutions[] = {72.0f, 96.0f, 150.0f, 300.0f};
    // Sides of 1 to 6 pixels keep the data small: the largest layout, 6 by 6 with 5 channels,
    // takes 180 bytes.
    const int width = 1 + static_cast<int>(input.byte() % 6);
    const int height = 1 + static_cast<int>(input.byte() % 6);
    SmartPtr<ColorSpace> space;
    int channels = 1;
    // Channels are either the colour space's own component count or one more, as in 3 and 4 for
    // RGB; monochrome has just 1.
    switch (input.byte() % 7) {
        case 0:
            space = RGBColor().getColorSpace();
            channels = 3;
            break;
        case 1:
            space = RGBColor().getColorSpace();
            channels = 4;
            break;
        case 2:
            space = CMYKColor().getColorSpace();
            channels = 4;
            break;
        case 3:
            space = CMYKColor().getColorSpace();
            channels = 5;
            break;
        case 4:
            space = GrayScaleColor().getColorSpace();
            channels = 1;
            break;
        case 5:
            space = GrayScaleColor().getColorSpace();
            channels = 2;
            break;
        default:
            space = MonochromeColor().getColorSpace();
            channels = 1;
            break;
    }
    // Monochrome rows hold one bit per pixel and are rounded up to whole bytes, so a 6 by 3 image
    // takes 3 bytes. The other layouts take one byte per channel.
    const size_t bytes = space->getType() == ColorSpaceTypeMonochrome
                             ? static_cast<size_t>((width + 7) / 8 * height)
                             : static_cast<size_t>(width * height * channels);
    Core::ByteArray pixels(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        // Past the end of the input the rest of the pixels are 0, so a short input still gives a
        // full buffer.
        pixels[i] = input.byte();
    }
    SmartPtr<Bitmap> bitmap(new Bitmap(width, height, channels, space, pixels));
    // The two resolutions are picked separately and may differ from each other.
    const SmartPtr<Image> raw(new RAWImage{bitmap, input.flag(), input.flag(),
                                           kResolutions[input.byte() % 4],
                                           kResolutions[input.byte() % 4]});
    if (input.flag()) {
        // The wrapper is put around the finished raw image, so any of the layouts above can appear
        // inside it.
        return new PremultipliedAlphaImage(raw, unit(input));
    }
    return raw;
}

// A set flag gives six free coordinates, which may make a matrix that cannot be inverted.
// Otherwise the second and third entries are 0 and the first and fourth usually lie between 1 and
// 2; exhausted input gives 1, 0, 0, 1, 0, 0, the identity.
inline Matrix matrix(Fuzz::Input& input) {
    if (input.flag()) {
        return Matrix{coordinate(input), coordinate(input), coordinate(input),
                      coordinate(input), coordinate(input), coordinate(input)};
    }
    return Matrix{1 + unit(input), 0, 0, 1 + unit(input), coordinate(input), coordinate(input)};
}

/// One of the four shapes (`which` 0 to 3: line, rectangle, ellipse, path or none) with decoded
/// arguments, on a render context or a device alike.
template <class Target>
void drawShape(Fuzz::Input& input, Target& target, int which) {
    // The caller picks the shape, so only its arguments are read from the input.
    switch (which) {
        case 0: {
            const auto c = coordinates<4>(input);
            target.drawLine(c[0], c[1], c[2], c[3]);
            break;
        }
        case 1: {
            const auto c = coordinates<6>(input);
            target.drawRectangle(c[0], c[1], c[2], c[3], c[4], c[5]);
            break;
        }
        case 2: {
            const auto c = coordinates<4>(input);
            target.drawEllipse(c[0], c[1], c[2], c[3]);
            break;
        }
        // A clear flag passes a null path and reads nothing more. Any value of which other than 0
        // to 2 ends up here.
        default: target.drawPath(input.flag() ? path(input) : nullptr); break;
    }
}

}  // namespace Values
}  // namespace Fuzz

#endif  // FUZZ_FUZZVALUES_H
