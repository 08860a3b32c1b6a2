// Helpers of the raster tests: the shared colour spaces, small bitmaps from literal bytes and a
// check of the exception class and source name a call throws.
#ifndef TESTS_DRAWING_RASTER_RASTERTESTSUPPORT_H
#define TESTS_DRAWING_RASTER_RASTERTESTSUPPORT_H

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace RasterTest {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;
using Drawing::ColorSpace;

inline SmartPtr<ColorSpace> rgbSpace() {
    return Drawing::RGBColor().getColorSpace();
}
inline SmartPtr<ColorSpace> cmykSpace() {
    return Drawing::CMYKColor().getColorSpace();
}
inline SmartPtr<ColorSpace> graySpace() {
    return Drawing::GrayScaleColor().getColorSpace();
}
inline SmartPtr<ColorSpace> monoSpace() {
    return Drawing::MonochromeColor().getColorSpace();
}
inline SmartPtr<ColorSpace> noneSpace() {
    return new Drawing::ColorSpaceNone();
}
inline SmartPtr<ColorSpace> spotSpace() {
    return new Drawing::SpotColorSpace();
}
inline SmartPtr<ColorSpace> iccSpace() {
    return new Drawing::ICCColorSpace(Core::String("profile"));
}
/// A palette of the given RGB colours, in order.
inline SmartPtr<ColorSpace> indexedSpace(std::initializer_list<std::vector<uint8_t>> colours) {
    Core::Vector<SmartPtr<Drawing::Color>> palette;
    for (const std::vector<uint8_t>& c : colours) {
        palette.push_back(new Drawing::RGBColor(c[0], c[1], c[2]));
    }
    return new Drawing::IndexedColorSpace(palette);
}

inline SmartPtr<Bitmap> bitmapOf(int width,
                                 int height,
                                 int channels,
                                 const SmartPtr<ColorSpace>& cs,
                                 std::vector<uint8_t> bytes) {
    return new Bitmap(width, height, channels, cs, ByteArray(bytes.data(), bytes.size()));
}

inline std::vector<uint8_t> bytesOf(const ByteArray& bytes) {
    return std::vector<uint8_t>(bytes.ptr(), bytes.ptr() + bytes.size());
}

/// True when bitmaps of `type` have a layout of `channels` channels; others are refused when
/// they are built.
inline bool hasLayout(Drawing::ColorSpaceType type, int channels) {
    switch (type) {
        case Drawing::ColorSpaceTypeCMYK: return channels == 4 || channels == 5;
        case Drawing::ColorSpaceTypeRGB: return channels == 3 || channels == 4;
        case Drawing::ColorSpaceTypeGrayScale:
        case Drawing::ColorSpaceTypeIndexed: return channels == 1 || channels == 2;
        case Drawing::ColorSpaceTypeMonochrome: return channels == 1;
        default: return channels >= 1;
    }
}

/// Runs `call`; expects an exception of class `E` (exactly, not a subclass of it) raised with
/// source name `source`.
template <class E>
void expectThrowFrom(const std::function<void()>& call, const char* source) {
    try {
        call();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const E& e) {
        EXPECT_EQ(typeid(e), typeid(Core::Thrown<E>)) << e.what();
        EXPECT_EQ(e.getSourceName().toUTF8(), std::string(source)) << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another exception: " << e.what();
    }
}

}  // namespace RasterTest

#endif  // TESTS_DRAWING_RASTER_RASTERTESTSUPPORT_H
