// TestPicture: an sRGB picture of gradients, primaries, skin tones and a gray ramp, by region,
// for the colour-error measurement and the comparisons with tificc.
#ifndef DRAWING_TESTS_TESTPICTURE_H
#define DRAWING_TESTS_TESTPICTURE_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"

#include <cstdint>

namespace CmsTests {

/// Rows of the picture, each band `kBand` rows high.
enum PictureRegion { RegionGrays = 0, RegionSkin = 1, RegionPrimaries = 2, RegionGradients = 3 };
const int kPictureWidth = 256;
const int kBand = 16;
const int kPictureHeight = 4 * kBand;

inline PictureRegion regionOf(int y) {
    return static_cast<PictureRegion>(y / kBand);
}

/// The picture; with `alpha` a fourth byte that varies over it.
inline Core::SmartPtr<Drawing::Bitmap> testPicture(bool alpha = false) {
    // Skin tones from very light to deep.
    static const uint8_t kSkin[8][3] = {{255, 224, 196}, {241, 194, 160}, {224, 172, 140},
                                        {198, 134, 66},  {176, 120, 90},  {141, 85, 36},
                                        {110, 70, 50},   {80, 50, 35}};
    static const uint8_t kPrimaries[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                             {30, 60, 200}, {200, 30, 60}};
    const int channels = alpha ? 4 : 3;
    Core::ByteArray bytes(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * channels);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            uint8_t* p = bytes.ptr() + (static_cast<std::size_t>(y) * kPictureWidth + x) * channels;
            switch (regionOf(y)) {
                case RegionGrays: p[0] = p[1] = p[2] = static_cast<uint8_t>(x); break;
                case RegionSkin:
                    for (int c = 0; c < 3; ++c) {
                        p[c] = kSkin[x / 32][c];
                    }
                    break;
                case RegionPrimaries:
                    for (int c = 0; c < 3; ++c) {
                        p[c] = kPrimaries[x / 32][c];
                    }
                    break;
                case RegionGradients: {
                    const int t = (y - 3 * kBand) * 16;
                    p[0] = static_cast<uint8_t>(x);
                    p[1] = static_cast<uint8_t>(255 - x);
                    p[2] = static_cast<uint8_t>(t);
                    break;
                }
            }
            if (alpha) {
                p[3] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
            }
        }
    }
    return new Drawing::Bitmap(kPictureWidth, kPictureHeight, channels,
                               Drawing::RGBColor().getColorSpace(), bytes);
}

}  // namespace CmsTests

#endif  // DRAWING_TESTS_TESTPICTURE_H
