// Colour stops: the hash key devices use to tell gradients apart.
#include "drawing/paint/StopPoint.h"

#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"

#include "tests/drawing/paint/PaintTestSupport.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;

TEST(StopPoint, HashKeyIsOffsetOpacityAndColour) {
    struct Case {
        const char* name;
        StopPoint stop;
        const char* key;
    };
    const Case kCases[] = {
        {"red at 0.5", StopPoint(0.5f, new RGBColor(255, 0, 0), 1.0f), "0.51rgb25500"},
        {"rgb bytes in decimal", StopPoint(0, new RGBColor(10, 200, 7), 0.25f), "00.25rgb102007"},
        {"cmyk doubles", StopPoint(1, new CMYKColor(0.5, 0, 1, 0.25), 0.5f), "10.5cmyk0.5010.25"},
        {"gray byte", StopPoint(0.25f, new GrayScaleColor(128), 0.75f), "0.250.75gray128"},
        {"monochrome adds nothing", StopPoint(1, new MonochromeColor(1), 1), "11"},
        {"spot adds nothing", StopPoint(0.1f, PaintTest::spotInk(), 1), "0.11"},
        {"values unvalidated", StopPoint(-2, new RGBColor(0, 0, 0), 3), "-23rgb000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stop.getHashKey(), String(c.key));
    }
}

// Converting a gradient to grayscale must not make all gradients with the same offsets alike:
// a device writes one shading per key.
TEST(StopPoint, GrayStopsOfDifferentGraysHaveDifferentKeys) {
    EXPECT_NE(StopPoint(0, new GrayScaleColor(0), 1).getHashKey(),
              StopPoint(0, new GrayScaleColor(255), 1).getHashKey());
}

TEST(StopPoint, HashKeyRejectsMissingOrMismatchedColours) {
    EXPECT_THROW(StopPoint(0, nullptr, 1).getHashKey(), Core::NullPointerException);
    EXPECT_THROW(StopPoint().getHashKey(), Core::NullPointerException);
    EXPECT_THROW(StopPoint(0, new IndexedColor(nullptr, 0), 1).getHashKey(),
                 Core::NullPointerException);
    // An indexed colour over an RGB space reports RGB but has no bytes to read.
    EXPECT_THROW(StopPoint(0, new IndexedColor(new RGBColorSpace(), 0), 1).getHashKey(),
                 Core::UnreacheableCodeException);
}

TEST(StopPoint, CopiesShareTheColour) {
    SmartPtr<Color> color(new RGBColor(1, 2, 3));
    StopPoint stop(0.5f, color, 1);
    StopPoint copy = stop;
    EXPECT_EQ(copy.getColor().get(), color.get());
    EXPECT_EQ(copy.getOffset(), 0.5f);
}
