// Tests of the image cache: one scaled copy per image key, replaced by prefix, and the checks
// on the data devices hand in.
#include "drawing/raster/ImageCache.h"

#include "drawing/raster/kernels/RasterReference.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "tests/drawing/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Drawing;
using namespace RasterTest;
using Core::String;

namespace {

// 4 x 4 pixels of 4 bytes, every byte distinct enough to show a change.
ByteArray sourceData(uint8_t seed) {
    ByteArray bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 3);
    }
    return bytes;
}

bool has(const ImageCache& cache, const char* key, int width, int height) {
    ByteArray out;
    return cache.getBGRA(String(key), width, height, out);
}

}  // namespace

TEST(ImageCache, StoresOneScaledCopyPerImage) {
    ImageCache cache;
    const ByteArray stored = cache.storeBGRA("k", 4, 4, 2, 2, sourceData(0));
    EXPECT_EQ(stored.size(), 16u);
    ByteArray out{9};
    EXPECT_TRUE(cache.getBGRA("k", 2, 2, out));
    EXPECT_EQ(out, stored);

    out = ByteArray{9};
    EXPECT_FALSE(cache.getBGRA("k", 3, 3, out));
    EXPECT_EQ(out, ByteArray{9});  // unchanged

    // The next size replaces the last one.
    cache.storeBGRA("k", 4, 4, 3, 3, sourceData(0));
    EXPECT_FALSE(has(cache, "k", 2, 2));
    EXPECT_TRUE(has(cache, "k", 3, 3));

    // The same size again: the walk erases the entry, so the second result is kept.
    const ByteArray second = cache.storeBGRA("k", 4, 4, 3, 3, sourceData(50));
    ASSERT_TRUE(cache.getBGRA("k", 3, 3, out));
    EXPECT_EQ(out, second);
}

TEST(ImageCache, PrefixWalkErasesOneEntryOfAnyImage) {
    ImageCache cache;
    cache.storeBGRA("k-x", 4, 4, 1, 1, sourceData(0));
    cache.storeBGRA("m", 4, 4, 1, 1, sourceData(0));
    // "k-x-1-1" begins with "k-": storing under "k" erases it.
    cache.storeBGRA("k", 4, 4, 2, 2, sourceData(0));
    EXPECT_FALSE(has(cache, "k-x", 1, 1));
    EXPECT_TRUE(has(cache, "k", 2, 2));
    EXPECT_TRUE(has(cache, "m", 1, 1));
}

TEST(ImageCache, InsertionKeepsAPresentValue) {
    ImageCache cache;
    const ByteArray first = cache.storeBGRA("k", 4, 4, 3, 3, sourceData(0));
    cache.storeBGRA("k-2", 4, 4, 2, 2, sourceData(0));  // "k-2-2-2" sorts before "k-3-3"
    // The walk erases "k-2-2-2", so "k-3-3" is still present and keeps its bytes, while the
    // new result is returned.
    const ByteArray returned = cache.storeBGRA("k", 4, 4, 3, 3, sourceData(50));
    EXPECT_NE(returned, first);
    ByteArray out;
    ASSERT_TRUE(cache.getBGRA("k", 3, 3, out));
    EXPECT_EQ(out, first);
    EXPECT_FALSE(has(cache, "k-2", 2, 2));
}

TEST(ImageCache, CopiesAreIndependent) {
    ImageCache cache;
    cache.storeBGRA("k", 4, 4, 2, 2, sourceData(0));
    ImageCache copy(cache);
    EXPECT_TRUE(has(copy, "k", 2, 2));
    copy.storeBGRA("k", 4, 4, 1, 1, sourceData(0));
    EXPECT_TRUE(has(cache, "k", 2, 2));
    EXPECT_FALSE(has(copy, "k", 2, 2));

    ImageCache assigned;
    assigned = cache;
    EXPECT_TRUE(has(assigned, "k", 2, 2));
}

TEST(ImageCache, ResamplesLikeBitmapsWithTheBSpline) {
    // The same filter as the bitmap resampling of 4-channel pixels.
    const ByteArray data = sourceData(7);
    const SmartPtr<Bitmap> bitmap = new Bitmap(4, 4, 4, rgbSpace(), data);
    const struct {
        int width;
        int height;
    } kSizes[] = {{2, 2}, {3, 5}, {7, 1}, {1, 1}};
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.width * 10 + size.height);
        ImageCache cache;
        EXPECT_EQ(
            cache.storeBGRA("k", 4, 4, size.width, size.height, data),
            BitmapConversionAlgorithms::resample(bitmap, size.width, size.height, ResamplingBSpline)
                ->getData());
    }
    // A zero height stores an empty result.
    ImageCache cache;
    EXPECT_EQ(cache.storeBGRA("k", 4, 4, 5, 0, data).size(), 0u);
    EXPECT_TRUE(has(cache, "k", 5, 0));
}

TEST(ImageCache, RefusesDataThatDoesNotCoverTheSource) {
    ImageCache cache;
    try {
        cache.storeBGRA("k", 4, 4, 2, 2, ByteArray(63));
        ADD_FAILURE() << "short data accepted";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getMessageNumber(), 1001);
    }
    EXPECT_THROW(cache.storeBGRA("k", -4, 4, 2, 2, ByteArray(64)), Core::Exception);
    EXPECT_THROW(cache.storeBGRA("k", 4, 4, 2, -2, ByteArray(64)), Core::Exception);
    EXPECT_THROW(cache.storeBGRA("k", 0, 0, 2, 2, ByteArray()), Core::Exception);
    EXPECT_FALSE(has(cache, "k", 2, 2));  // nothing stored by a refused call
}
