#include "drawing/render/ImageConversionCache.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ConvertedImage.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ColorManagement.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Core::SmartPtr;
using Drawing::Bitmap;
using Drawing::BitmapConversionAlgorithms;
using Drawing::ConvertedImage;
using Drawing::Image;
using Drawing::ImageConversionCache;
using Drawing::ImageFilter;
using Drawing::RAWImage;

namespace {

SmartPtr<Image> randomImage(std::mt19937& random,
                            int width,
                            int height,
                            int channels,
                            const SmartPtr<Drawing::ColorSpace>& space,
                            float dpi) {
    Core::ByteArray bytes(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(random());
    }
    return new RAWImage(new Bitmap(width, height, channels, space, bytes), false, true, dpi, dpi);
}

// The conversion written out from the bitmap algorithms, as images were converted before there
// was a cache.
std::vector<uint8_t> referencePixels(const ImageFilter& filter, Image& image) {
    SmartPtr<Bitmap> bitmap = image.getBitmap(0);
    const bool alpha = image.hasAlpha();
    switch (filter.type) {
        case ImageFilter::ConvertToGrayscale:
            bitmap =
                alpha ? BitmapConversionAlgorithms::convertToGrayscaleA(bitmap)
                      : BitmapConversionAlgorithms::convertToGrayscale(bitmap, Drawing::BPPDepth8);
            break;
        case ImageFilter::ConvertToRGB:
            bitmap = alpha ? BitmapConversionAlgorithms::convertToRGBA(bitmap)
                           : BitmapConversionAlgorithms::convertToRGB(bitmap, false);
            break;
        case ImageFilter::ConvertToCMYK:
            bitmap = alpha ? BitmapConversionAlgorithms::convertToCMYKA(bitmap)
                           : BitmapConversionAlgorithms::convertToCMYK(bitmap);
            break;
        default: break;
    }
    if (filter.resolution != -1) {
        const Drawing::Size size = image.getSize();
        const int width = static_cast<int>(static_cast<float>(size.width) * filter.resolution /
                                           image.getHorizontalResolution());
        const int height = static_cast<int>(static_cast<float>(size.height) * filter.resolution /
                                            image.getVerticalResolution());
        bitmap =
            BitmapConversionAlgorithms::resample(bitmap, width, height, Drawing::ResamplingBSpline);
    }
    const Core::ByteArray data = bitmap->getData();
    return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

std::vector<uint8_t> pixelsOf(Image& image) {
    const Core::ByteArray data = image.getBitmap(0)->getData();
    return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

ImageFilter filterOf(ImageFilter::Type type, float resolution = -1) {
    ImageFilter filter(type);
    filter.resolution = resolution;
    return filter;
}

// An image the host cannot name: its conversions are never kept.
class UnnamedImage : public RAWImage {
public:
    UnnamedImage() : RAWImage(new Bitmap(4, 4, 3, RenderTest::rgbSpace()), false, false, 72, 72) {}
    Core::String getHashKey() override { return Core::String(); }
};

}  // namespace

TEST(ImageConversionCache, GivesTheSamePixelsAsAConversionWithoutItOnRandomImages) {
    std::mt19937 random(20261231);
    struct Layout {
        int channels;
        SmartPtr<Drawing::ColorSpace> space;
    };
    const Layout kLayouts[] = {{3, RenderTest::rgbSpace()},  {4, RenderTest::rgbSpace()},
                               {1, RenderTest::graySpace()}, {2, RenderTest::graySpace()},
                               {4, RenderTest::cmykSpace()}, {5, RenderTest::cmykSpace()}};
    const ImageFilter::Type kTypes[] = {ImageFilter::ConvertToGrayscale, ImageFilter::ConvertToRGB,
                                        ImageFilter::ConvertToCMYK, ImageFilter::NoConversion};
    SmartPtr<ImageConversionCache> cache = new ImageConversionCache();
    int compared = 0;
    for (int round = 0; round < 120; ++round) {
        const Layout& layout = kLayouts[random() % 6];
        const int width = 1 + static_cast<int>(random() % 40);
        const int height = 1 + static_cast<int>(random() % 30);
        const float dpi = 72.0f + static_cast<float>(random() % 3) * 78.0f;
        const float resolution =
            random() % 2 == 0 ? -1.0f : 30.0f + static_cast<float>(random() % 200);
        const ImageFilter filter = filterOf(kTypes[random() % 4], resolution);
        if (filter.isDefault()) {
            continue;
        }
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " channels " +
                     std::to_string(layout.channels) + " filter " + filter.getKey().toUTF8());
        SmartPtr<Image> source =
            randomImage(random, width, height, layout.channels, layout.space, dpi);
        std::vector<uint8_t> expected;
        try {
            expected = referencePixels(filter, *source);
        } catch (const Core::Exception&) {
            // A pair the conversions refuse (a size that resamples to nothing) is refused
            // through the cache as well.
            EXPECT_THROW(cache->convert(filter, source), Core::Exception);
            continue;
        }
        SmartPtr<Image> first = cache->convert(filter, source);
        SmartPtr<Image> again = cache->convert(filter, source);
        EXPECT_EQ(again.get(), first.get());
        EXPECT_EQ(pixelsOf(*first), expected);
        EXPECT_EQ(pixelsOf(*filter.convertImage(source)), expected);
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

TEST(ImageConversionCache, TheResultIsNamedAfterItsSourceAndTheFilter) {
    std::mt19937 random(7);
    SmartPtr<Image> source = randomImage(random, 6, 4, 3, RenderTest::rgbSpace(), 150);
    const std::string sourceKey = source->getHashKey().toUTF8();
    const ImageFilter cmyk(ImageFilter::ConvertToCMYK);
    SmartPtr<Image> converted = cmyk.convertImage(source);
    const std::string key = converted->getHashKey().toUTF8();
    EXPECT_EQ(key, sourceKey + "|6x4|2t|150,150>cmyk");
    auto* result = dynamic_cast<ConvertedImage*>(converted.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getSourceFormat(), Drawing::ImageFormatRAW);
    EXPECT_EQ(result->getPixelBytes(), 6u * 4u * 4u);

    // Whatever changes the result changes the key: the filter's type and resolution, and the
    // same bytes read at another size or in another space.
    SmartPtr<Image> sameBytesOtherShape =
        new RAWImage(new Bitmap(4, 6, 3, RenderTest::rgbSpace(), source->getBitmap(0)->getData()),
                     false, true, 150, 150);
    SmartPtr<Image> sameBytesGray =
        new RAWImage(new Bitmap(18, 4, 1, RenderTest::graySpace(), source->getBitmap(0)->getData()),
                     false, true, 150, 150);
    ASSERT_EQ(sameBytesOtherShape->getHashKey().toUTF8(), sourceKey);
    const std::string others[] = {
        ImageFilter(ImageFilter::ConvertToRGB).getResultKey(*source).toUTF8(),
        filterOf(ImageFilter::ConvertToCMYK, 75).getResultKey(*source).toUTF8(),
        filterOf(ImageFilter::ConvertToCMYK, 75.0001f).getResultKey(*source).toUTF8(),
        cmyk.getResultKey(*sameBytesOtherShape).toUTF8(),
        cmyk.getResultKey(*sameBytesGray).toUTF8(),
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(others[i]);
        EXPECT_NE(others[i], key);
        for (std::size_t j = i + 1; j < 5; ++j) {
            EXPECT_NE(others[i], others[j]);
        }
    }

    // A source without a key: the result is named by its pixels, as any RAWImage, and the cache
    // converts it every time.
    SmartPtr<Image> unnamed = new UnnamedImage();
    SmartPtr<Image> fromUnnamed = cmyk.convertImage(unnamed);
    SmartPtr<Bitmap> pixels = fromUnnamed->getBitmap(0);
    EXPECT_EQ(fromUnnamed->getHashKey().toUTF8(),
              RAWImage(pixels, false, false, 72, 72).getHashKey().toUTF8());
    SmartPtr<ImageConversionCache> cache = new ImageConversionCache();
    EXPECT_NE(cache->convert(cmyk, unnamed).get(), cache->convert(cmyk, unnamed).get());
    EXPECT_EQ(cache->getCounters().conversions, 2);
    EXPECT_EQ(cache->getCounters().misses, 0);
    EXPECT_EQ(cache->getCounters().entries, 0u);
}

// Gray pixels that carry what a colour engine reads besides the pixels: byte 0 of the
// source's profile, or the cyan of its first palette entry in thousandths.
class SourceByteManagement : public Drawing::ColorManagement {
public:
    Drawing::ColorSpaceType getTargetType() const override {
        return Drawing::ColorSpaceTypeGrayScale;
    }
    Core::String getKey() const override { return "source byte"; }
    SmartPtr<Drawing::Color> convertColor(const SmartPtr<Drawing::Color>& color) const override {
        return color;
    }
    SmartPtr<Bitmap> convertBitmap(const SmartPtr<Bitmap>& bitmap, bool, bool) const override {
        uint8_t value = 0;
        if (const auto* icc =
                dynamic_cast<const Drawing::ICCColorSpace*>(bitmap->getColorSpace().get())) {
            value = icc->getData()[0];
        } else {
            const auto& ink = dynamic_cast<const Drawing::CMYKColor&>(*bitmap->getPalette()[0]);
            value = static_cast<uint8_t>(std::lround(ink.getC() * 1000));
        }
        const Drawing::Size size = bitmap->getSize();
        Core::ByteArray bytes(static_cast<std::size_t>(size.width) * size.height);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = value;
        }
        return new Bitmap(size.width, size.height, 1, RenderTest::graySpace(), bytes);
    }
};

// The same pixel bytes in two profiles, or over two palettes of one RGB form (two inks too close
// for the RGB bytes to tell apart), are two pictures to a colour engine.
TEST(ImageConversionCache, AManagedFilterTellsTheSameBytesInOtherSpacesApart) {
    auto profile = [](uint8_t first) {
        Core::ByteArray header(128);
        header[0] = first;
        const char* rgb = "RGB ";
        for (int i = 0; i < 4; ++i) {
            header[16 + i] = static_cast<uint8_t>(rgb[i]);
        }
        return SmartPtr<Drawing::ColorSpace>(Drawing::ICCColorSpace::loadFormBuffer(header));
    };
    auto palette = [](double cyan) {
        Core::Vector<SmartPtr<Drawing::Color>> entries;
        entries.push_back(SmartPtr<Drawing::Color>(new Drawing::CMYKColor(cyan, 0, 0, 1)));
        return SmartPtr<Drawing::ColorSpace>(new Drawing::IndexedColorSpace(entries));
    };
    struct Case {
        const char* name;
        SmartPtr<Drawing::ColorSpace> first;
        SmartPtr<Drawing::ColorSpace> second;
        int channels;
        uint8_t expected[2];
    };
    const Case kCases[] = {
        {"profiles", profile(1), profile(2), 3, {1, 2}},
        {"palettes", palette(0.001), palette(0.002), 1, {1, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Core::ByteArray pixels(2 * 2 * c.channels);
        SmartPtr<Image> first =
            new RAWImage(new Bitmap(2, 2, c.channels, c.first, pixels), false, true, 72, 72);
        SmartPtr<Image> second =
            new RAWImage(new Bitmap(2, 2, c.channels, c.second, pixels), false, true, 72, 72);
        ASSERT_EQ(first->getHashKey().toUTF8(), second->getHashKey().toUTF8());
        ImageFilter managed(ImageFilter::ConvertToGrayscale);
        managed.setColorManagement(new SourceByteManagement());
        SmartPtr<ImageConversionCache> cache = new ImageConversionCache();
        EXPECT_EQ(pixelsOf(*cache->convert(managed, first)),
                  std::vector<uint8_t>(4, c.expected[0]));
        EXPECT_EQ(pixelsOf(*cache->convert(managed, second)),
                  std::vector<uint8_t>(4, c.expected[1]));
        EXPECT_EQ(cache->getCounters().misses, 2);
    }
}

TEST(ImageConversionCache, KeepsTheMostRecentlyUsedWithinItsByteLimit) {
    std::mt19937 random(3);
    // 10 x 10 RGB to CMYK: 400 pixel bytes each.
    std::vector<SmartPtr<Image>> images;
    for (int i = 0; i < 4; ++i) {
        images.push_back(randomImage(random, 10, 10, 3, RenderTest::rgbSpace(), 72));
    }
    const ImageFilter cmyk(ImageFilter::ConvertToCMYK);
    SmartPtr<ImageConversionCache> cache = new ImageConversionCache();
    cache->setByteLimit(1000);
    SmartPtr<Image> a = cache->convert(cmyk, images[0]);
    cache->convert(cmyk, images[1]);
    EXPECT_EQ(cache->convert(cmyk, images[0]).get(), a.get());  // a is now the most recent
    cache->convert(cmyk, images[2]);                            // drops images[1]
    Drawing::ImageConversionCounters counters = cache->getCounters();
    EXPECT_EQ(counters.hits, 1);
    EXPECT_EQ(counters.misses, 3);
    EXPECT_EQ(counters.conversions, 3);
    EXPECT_EQ(counters.evictions, 1);
    EXPECT_EQ(counters.entries, 2u);
    EXPECT_EQ(counters.bytes, 800u);
    EXPECT_EQ(cache->convert(cmyk, images[0]).get(), a.get());
    cache->convert(cmyk, images[1]);
    EXPECT_EQ(cache->getCounters().misses, 4);

    // Larger than the limit: converted, not kept, and nothing else is dropped for it.
    SmartPtr<Image> large = randomImage(random, 20, 20, 3, RenderTest::rgbSpace(), 72);
    cache->convert(cmyk, large);
    EXPECT_EQ(cache->getCounters().entries, 2u);
    cache->setByteLimit(0);
    EXPECT_EQ(cache->getCounters().entries, 0u);
    EXPECT_EQ(cache->getCounters().bytes, 0u);
}

TEST(ImageConversionCache, AVariableDataJobConvertsItsStaticPhotoOnce) {
    RenderTest::Rig rig{ImageFilter(ImageFilter::ConvertToCMYK)};
    std::mt19937 random(11);
    SmartPtr<Image> photo = randomImage(random, 30, 20, 3, RenderTest::rgbSpace(), 150);
    rig.context->enableVDP(0);
    const int kPages = 40;
    for (int page = 0; page < kPages; ++page) {
        rig.context->startPage(Drawing::SizeF(200, 200));
        {
            Drawing::VDPContextScope scope(rig.context, Drawing::VDPSwitchStatic);
            rig.context->drawImage(photo, 10, 10, 60, 40, 0);
        }
        rig.context->endPage();
    }
    const Drawing::ImageConversionCounters counters = rig.context->getImageConversionCounters();
    EXPECT_EQ(counters.conversions, 1);
    EXPECT_EQ(counters.hits, kPages - 1);
    EXPECT_EQ(rig.context->getStaticLayerCounters().layersBuilt, 1);

    // Render contexts can share one cache, and copies share theirs.
    RenderTest::Rig other{ImageFilter(ImageFilter::ConvertToCMYK)};
    other.context->setImageConversionCache(rig.context->getImageConversionCache());
    other.context->startPage(Drawing::SizeF(200, 200));
    other.context->drawImage(photo, 0, 0, 60, 40, 0);
    EXPECT_EQ(rig.context->getImageConversionCounters().hits, kPages);
    Drawing::RenderContext copy(*rig.context);
    EXPECT_EQ(copy.getImageConversionCache().get(), rig.context->getImageConversionCache().get());
    EXPECT_THROW(other.context->setImageConversionCache(SmartPtr<ImageConversionCache>()),
                 Core::NullPointerException);
}

TEST(ImageConversionCacheConcurrency, ThreadsSharingOneCacheGetEqualPixels) {
    std::mt19937 random(5);
    std::vector<SmartPtr<Image>> images;
    for (int i = 0; i < 6; ++i) {
        images.push_back(randomImage(random, 12, 9, 3, RenderTest::rgbSpace(), 72));
    }
    const ImageFilter gray(ImageFilter::ConvertToGrayscale);
    std::vector<std::vector<uint8_t>> expected;
    for (const SmartPtr<Image>& image : images) {
        expected.push_back(referencePixels(gray, *image));
    }
    SmartPtr<ImageConversionCache> cache = new ImageConversionCache();
    cache->setByteLimit(4 * 12 * 9);  // room for four: threads also evict
    const int kThreads = 4;
    const int kRounds = 60;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t which = static_cast<std::size_t>((round * 7 + t) % 6);
                SmartPtr<Image> converted = cache->convert(gray, images[which]);
                if (pixelsOf(*converted) != expected[which]) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[t], 0);
    }
    const Drawing::ImageConversionCounters counters = cache->getCounters();
    EXPECT_EQ(counters.hits + counters.misses, kThreads * kRounds);
    EXPECT_LE(counters.entries, 4u);
}
