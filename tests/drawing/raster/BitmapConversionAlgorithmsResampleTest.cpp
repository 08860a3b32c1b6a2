// Tests of resampling: the B-spline kernel, nearest-neighbour columns, B-spline sums and the
// layouts each method handles.
#include "drawing/raster/kernels/RasterReference.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Drawing;
using namespace RasterTest;

namespace {

// Resamples through the public entry point and returns the target's bytes. On the way it checks
// what holds for every handled layout: the target has the requested size and keeps the channel
// count and colour space of the source. The checks are EXPECTs, so a mismatch is reported and the
// bytes are still compared by the caller.
std::vector<uint8_t> resampled(const SmartPtr<Bitmap>& source,
                               int width,
                               int height,
                               ImageResamplingMethod method) {
    const SmartPtr<Bitmap> result =
        BitmapConversionAlgorithms::resample(source, width, height, method);
    EXPECT_EQ(result->getSize().width, width);
    EXPECT_EQ(result->getSize().height, height);
    EXPECT_EQ(result->getChannelCount(), source->getChannelCount());
    EXPECT_EQ(result->getColorSpace(), source->getColorSpace());
    return bytesOf(result->getData());
}

}  // namespace

// The cubic B-spline gives 2/3 at 0 and 1/6 at 1, is even, and vanishes from a distance of 2 on.
// At 0.5 it is 2/3 - 0.25 + 0.0625 = 0.4791667.
TEST(BitmapConversionAlgorithms, KernelBSplineValues) {
    struct Case {
        float x;
        float value;
    };
    const Case kCases[] = {
        {0.0f, 0.6666667f}, {1.0f, 0.16666667f}, {-1.0f, 0.16666667f}, {2.0f, 0.0f},
        {-2.0f, 0.0f},      {2.5f, 0.0f},        {-2.5f, 0.0f},        {0.5f, 0.47916669f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.x);
        // Compares floats exactly, not within a tolerance: the B-spline results are truncated to
        // bytes, so a last-digit change in a weight can move a pixel by one level.
        EXPECT_EQ(internal::reference::kernelBSpline(c.x), c.value);
    }
}

// Requests settled by their arguments: the source's own size hands back the source itself, a zero
// side gives a null bitmap, and a negative side throws.
TEST(BitmapConversionAlgorithms, ResampleShortCuts) {
    const SmartPtr<Bitmap> rgb = bitmapOf(2, 1, 3, rgbSpace(), {1, 2, 3, 4, 5, 6});
    for (ImageResamplingMethod method : {ResamplingNearestNeighbor, ResamplingBSpline}) {
        EXPECT_EQ(BitmapConversionAlgorithms::resample(rgb, 2, 1, method), rgb);
        EXPECT_TRUE(BitmapConversionAlgorithms::resample(rgb, 0, 5, method).isNull());
        EXPECT_TRUE(BitmapConversionAlgorithms::resample(rgb, 5, 0, method).isNull());
        // Zero comes before the source is looked at.
        EXPECT_TRUE(BitmapConversionAlgorithms::resample(nullptr, 0, 0, method).isNull());
        expectThrowFrom<Core::Exception>(
            [&] { BitmapConversionAlgorithms::resample(rgb, -1, 1, method); },
            "BitmapConversionAlgorithms");
        expectThrowFrom<Core::Exception>(
            [&] { BitmapConversionAlgorithms::resample(rgb, 3, -2, method); },
            "BitmapConversionAlgorithms");
    }
    // The 3 x 3 target differs from the 2 x 1 source and has no zero side, so neither short cut
    // can answer before the unknown method is looked at.
    expectThrowFrom<Core::UnreacheableCodeException>(
        [&] {
            BitmapConversionAlgorithms::resample(rgb, 3, 3, static_cast<ImageResamplingMethod>(2));
        },
        "BitmapConversionAlgorithms");
}

// Runs each colour space through both methods. Handled layouts must reproduce the source pixel;
// the others must throw, and the expected source of the exception tells a refusal by the algorithm
// from a failure to build the target.
TEST(BitmapConversionAlgorithms, ResampleLayouts) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        bool handled;
        // Read only when handled is false.
        const char* throwSource;
    };
    const Case kCases[] = {
        {"cmyk 4", bitmapOf(1, 1, 4, cmykSpace(), {1, 2, 3, 4}), true, ""},
        {"cmyk 5", bitmapOf(1, 1, 5, cmykSpace(), {1, 2, 3, 4, 5}), true, ""},
        {"rgb 3", bitmapOf(1, 1, 3, rgbSpace(), {1, 2, 3}), true, ""},
        {"rgb 4", bitmapOf(1, 1, 4, rgbSpace(), {1, 2, 3, 4}), true, ""},
        {"gray 1", bitmapOf(1, 1, 1, graySpace(), {1}), true, ""},
        {"gray 2", bitmapOf(1, 1, 2, graySpace(), {1, 2}), true, ""},
        // Both methods refuse monochrome rather than return a blank bitmap.
        {"monochrome", bitmapOf(8, 1, 1, monoSpace(), {0xF0}), false, "BitmapConversionAlgorithms"},
        // The target bitmap cannot be built for these.
        {"indexed", bitmapOf(1, 1, 1, indexedSpace({{1, 2, 3}}), {0}), false, "Bitmap"},
        {"none", bitmapOf(1, 1, 1, noneSpace(), {0}), false, "BitmapBuffer"},
        {"icc", bitmapOf(1, 1, 3, iccSpace(), {1, 2, 3}), false, "BitmapBuffer"},
    };
    for (ImageResamplingMethod method : {ResamplingNearestNeighbor, ResamplingBSpline}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(method));
            if (c.handled) {
                // A 1 x 1 source: every target pixel is the source pixel, alpha included.
                const std::vector<uint8_t> bytes = resampled(c.bitmap, 2, 1, method);
                // The expected bytes are the source pixel written twice, for a target two pixels
                // wide: gray {1, 2} becomes {1, 2, 1, 2}.
                std::vector<uint8_t> twice = bytesOf(c.bitmap->getData());
                twice.insert(twice.end(), twice.begin(), twice.end());
                if (method == ResamplingNearestNeighbor) {
                    EXPECT_EQ(bytes, twice);
                } else {
                    // The sizes must agree before the loop indexes both vectors, so this one is an
                    // ASSERT.
                    ASSERT_EQ(bytes.size(), twice.size());
                    for (std::size_t i = 0; i < bytes.size(); ++i) {
                        // Both bytes are promoted to int before the subtraction, so the difference
                        // is signed and does not wrap.
                        EXPECT_LE(twice[i] - bytes[i], 1) << i;  // one lower at most
                    }
                }
            } else {
                expectThrowFrom<Core::UnreacheableCodeException>(
                    [&] { BitmapConversionAlgorithms::resample(c.bitmap, 2, 2, method); },
                    c.throwSource);
            }
        }
    }
}

// The source position is the target index times source size / target size, with the fraction
// dropped.
TEST(BitmapConversionAlgorithms, NearestNeighbourTakesTruncatedPositions) {
    const SmartPtr<Bitmap> four = bitmapOf(4, 1, 1, graySpace(), {10, 20, 30, 40});
    // The step is 4 / 2 = 2, so columns 0 and 2 are taken.
    EXPECT_EQ(resampled(four, 2, 1, ResamplingNearestNeighbor), (std::vector<uint8_t>{10, 30}));
    const SmartPtr<Bitmap> two = bitmapOf(2, 1, 1, graySpace(), {10, 20});
    // The step is 2 / 4 = 0.5: positions 0, 0.5, 1 and 1.5 truncate to columns 0, 0, 1 and 1.
    EXPECT_EQ(resampled(two, 4, 1, ResamplingNearestNeighbor),
              (std::vector<uint8_t>{10, 10, 20, 20}));
    // Rows alike; whole pixels, alpha included.
    const SmartPtr<Bitmap> column = bitmapOf(1, 3, 2, graySpace(), {1, 2, 3, 4, 5, 6});
    // Vertically the step is 3 / 2 = 1.5, so target rows 0 and 1 read source rows 0 and 1, and the
    // last row {5, 6} is not used.
    EXPECT_EQ(resampled(column, 2, 2, ResamplingNearestNeighbor),
              (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 3, 4}));
}

TEST(BitmapConversionAlgorithms, BSplineSumsAreTruncatedFloatSums) {
    struct Case {
        const char* name;
        SmartPtr<Bitmap> bitmap;
        int width;
        int height;
        std::vector<uint8_t> bytes;
    };
    // The checkerboard's 10 fits a first sample at -0.5 on both axes. The taps clamped to index 0
    // weigh about 0.979 together and index 1 weighs 0.0208, so the sum is 255 x 2 x 0.979 x 0.0208
    // = 10.4, cut to 10. The next sample, at 1.5, weighs odd and even columns equally: 127.5, cut
    // to 127.
    const Case kCases[] = {
        // Every tap clamps to the one pixel; where the float weights sum to just under 1 the
        // result is one level lower.
        {"1 x 1 to 3 x 3",
         bitmapOf(1, 1, 1, graySpace(), {200}),
         3,
         3,
         {200, 199, 200, 200, 199, 200, 200, 199, 200}},
        {"white 1 x 1 to 3 x 3",
         bitmapOf(1, 1, 1, graySpace(), {255}),
         3,
         3,
         {255, 254, 255, 255, 254, 255, 255, 254, 255}},
        {"gray alpha filtered alike",
         bitmapOf(1, 1, 2, graySpace(), {100, 200}),
         3,
         3,
         {100, 200, 99, 199, 100, 200, 100, 200, 99, 199, 100, 200, 100, 200, 99, 199, 100, 200}},
        {"rgba 2 x 2 to 3 x 3",
         bitmapOf(2, 2, 4, rgbSpace(),
                  {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}),
         3,
         3,
         {12, 22, 32, 42, 22, 32, 42, 52, 41, 51, 61, 71, 31, 41,  51, 61,  41,  51,
          61, 71, 60, 70, 80, 90, 69, 79, 89, 99, 79, 89, 99, 109, 98, 108, 118, 128}},
        {"checkerboard 4 x 4 to 2 x 2",
         bitmapOf(4, 4, 1, graySpace(),
                  {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0}),
         2,
         2,
         {10, 127, 127, 127}},
        {"cmyka keeps its alpha",
         bitmapOf(1, 1, 5, cmykSpace(), {1, 2, 3, 4, 5}),
         2,
         1,
         {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Exact bytes, where the layout test allows one level of loss. Rounding to nearest instead
        // of truncating would turn the checkerboard's 127.5 into 128, and summing the float
        // weights in another order can shift a result by one.
        EXPECT_EQ(resampled(c.bitmap, c.width, c.height, ResamplingBSpline), c.bytes);
    }
}
