#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ImageFilter.h"

#include "CmsTestSupport.h"
#include "TestPicture.h"
#include "cms/ColorManager.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Cms::ColorManager;
using Cms::Profile;
using Cms::TransformOptions;
using Core::SmartPtr;
using Drawing::Bitmap;

const TransformOptions kRelativeBPC{Cms::RenderingIntentRelativeColorimetric, true};

std::size_t differingBytes(const Core::ByteArray& a, const Core::ByteArray& b) {
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differ += a[i] != b[i] ? 1 : 0;
    }
    return differ;
}

TEST(ColorManagerBitmaps, EqualTificc) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    struct Case {
        const char* name;
        bool alpha;
        TransformOptions options;
    };
    const Case kCases[] = {
        {"RGB, relative, BPC", false, kRelativeBPC},
        {"RGB, perceptual", false, TransformOptions{}},
        {"RGB with alpha, relative, BPC", true, kRelativeBPC},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Bitmap> picture = CmsTests::testPicture(c.alpha);
        const std::string in = CmsTests::scratch("picture.tif");
        const std::string out = CmsTests::scratch("picture-cmyk.tif");
        Codecs::ImageWriter::save(*picture, in);
        CmsTests::run("tificc -t" + std::to_string(static_cast<int>(c.options.intent)) +
                      (c.options.blackPointCompensation ? " -b" : "") + " '-i*sRGB' -o" +
                      CmsTests::kPressCMYK + " " + in + " " + out);
        const SmartPtr<Bitmap> tool = Codecs::ImageReader::open(out)->getFrameBitmap();
        ASSERT_EQ(tool->getColorSpaceType(), Drawing::ColorSpaceTypeCMYK);
        const SmartPtr<Bitmap> ours =
            ColorManager(press, c.options).convertBitmap(picture, true, false);
        ASSERT_EQ(ours->getChannelCount(), tool->getChannelCount());
        EXPECT_EQ(differingBytes(ours->getData(), tool->getData()), 0u);
    }
}

// Every layout of the library, to the press: colour bytes as the same colours in RGB or gray
// give, alpha untouched.
TEST(ColorManagerBitmaps, ConvertEveryLayoutKeepingAlpha) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    const ColorManager manager(press, kRelativeBPC);
    const SmartPtr<Drawing::ColorSpace> rgb = Drawing::RGBColor().getColorSpace();
    const SmartPtr<Drawing::ColorSpace> gray = Drawing::GrayScaleColor().getColorSpace();
    const SmartPtr<Drawing::ColorSpace> cmyk = Drawing::CMYKColor().getColorSpace();
    // Two pixels: a skin tone and a blue, or two grays.
    const SmartPtr<Bitmap> rgb3 = new Bitmap(2, 1, 3, rgb, {224, 172, 140, 30, 60, 200});
    const SmartPtr<Bitmap> gray1 = new Bitmap(2, 1, 1, gray, {40, 200});
    const Core::ByteArray fromRGB = manager.convertBitmap(rgb3, true, false)->getData();
    const Core::ByteArray fromGray = manager.convertBitmap(gray1, true, false)->getData();

    Core::Vector<SmartPtr<Drawing::Color>> palette;
    palette.push_back(new Drawing::RGBColor(224, 172, 140));
    palette.push_back(new Drawing::RGBColor(30, 60, 200));
    const SmartPtr<Drawing::ColorSpace> indexed = new Drawing::IndexedColorSpace(palette);
    const SmartPtr<Drawing::ColorSpace> adobe =
        Profile::fromFile(CmsTests::kAdobeRGB)->toColorSpace();
    struct Case {
        const char* name;
        SmartPtr<Bitmap> source;
        Core::ByteArray colors;  // expected colour bytes; empty: the press's own CMYK
        bool alpha;
    };
    const Case kCases[] = {
        {"RGB", rgb3, fromRGB, false},
        {"RGBA", new Bitmap(2, 1, 4, rgb, {224, 172, 140, 7, 30, 60, 200, 250}), fromRGB, true},
        {"gray", gray1, fromGray, false},
        {"gray alpha", new Bitmap(2, 1, 2, gray, {40, 9, 200, 99}), fromGray, true},
        {"CMYK as the press",
         new Bitmap(2, 1, 4, cmyk, {1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 4, 5, 6, 7, 8},
         false},
        {"CMYKA as the press",
         new Bitmap(2, 1, 5, cmyk, {1, 2, 3, 4, 0, 5, 6, 7, 8, 128}),
         {1, 2, 3, 4, 5, 6, 7, 8},
         true},
        {"ICC Adobe RGB", new Bitmap(2, 1, 3, adobe, {224, 172, 140, 30, 60, 200}), {}, false},
        {"indexed", new Bitmap(2, 1, 1, indexed, {0, 1}), {}, false},
        {"indexed alpha", new Bitmap(2, 1, 2, indexed, {0, 3, 1, 4}), {}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Bitmap> result = manager.convertBitmap(c.source, true, false);
        ASSERT_EQ(result->getColorSpaceType(), Drawing::ColorSpaceTypeCMYK);
        ASSERT_EQ(result->getChannelCount(), c.alpha ? 5u : 4u);
        const Core::ByteArray bytes = result->getData();
        for (int x = 0; x < 2; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * result->getChannelCount();
            if (c.alpha) {
                const unsigned sourceChannels = c.source->getChannelCount();
                EXPECT_EQ(bytes[at + 4], c.source->getData()[(x + 1) * sourceChannels - 1]);
            }
            if (!c.colors.empty()) {
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(bytes[at + k], c.colors[x * 4 + k]) << "pixel " << x;
                }
            }
        }
        // Without alpha asked for, the same colours and no alpha byte.
        const SmartPtr<Bitmap> opaque = manager.convertBitmap(c.source, false, false);
        EXPECT_EQ(opaque->getChannelCount(), 4u);
    }
    // Adobe RGB differs from sRGB: the ICC bitmap went through its own profile.
    EXPECT_NE(manager.convertBitmap(kCases[6].source, true, false)->getData(), fromRGB);
    // One bit through gray: with min-is-white a set bit is black, a clear one white.
    const SmartPtr<Bitmap> bits =
        new Bitmap(2, 1, 1, Drawing::MonochromeColor().getColorSpace(), Core::ByteArray{0x80});
    const SmartPtr<Bitmap> blackWhite = new Bitmap(2, 1, 1, gray, {0, 255});
    EXPECT_EQ(manager.convertBitmap(bits, true, true)->getData(),
              manager.convertBitmap(blackWhite, true, false)->getData());
}

TEST(ColorManagerBitmaps, RefusesLayoutsNoTransformServes) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const ColorManager manager(Profile::fromFile(CmsTests::kPressCMYK), kRelativeBPC);
    const SmartPtr<Drawing::ColorSpace> press =
        Profile::fromFile(CmsTests::kPressCMYK)->toColorSpace();
    struct Case {
        const char* name;
        SmartPtr<Bitmap> source;
        const char* why;
    };
    const Case kCases[] = {
        {"ICC CMYK bitmap of 3 channels", new Bitmap(1, 1, 3, press, {1, 2, 3}),
         "has 4 components"},
        {"ICC bitmap of a Lab profile",
         new Bitmap(1, 1, 3, Profile::labD50()->toColorSpace(), {1, 2, 3}), "no bitmap layout"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            manager.convertBitmap(c.source, true, false);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(manager.convertBitmap(SmartPtr<Bitmap>(), true, false),
                 Core::NullPointerException);
}

TEST(ColorManagerBitmaps, RowsOverThreadsGiveTheSameBytes) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    const int width = 700;
    const int height = 401;  // more pixels than the threaded threshold, rows not a multiple
    Core::ByteArray bytes(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 random(25);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes.ptr()[i] = static_cast<uint8_t>(random());
    }
    const SmartPtr<Bitmap> source =
        new Bitmap(width, height, 4, Drawing::RGBColor().getColorSpace(), bytes);
    ASSERT_GE(static_cast<std::size_t>(width) * height, ColorManager::kThreadedPixels);
    Core::ByteArray first;
    for (unsigned threads : {1u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        ColorManager manager(press, kRelativeBPC);
        manager.setThreadCount(threads);
        const Core::ByteArray result = manager.convertBitmap(source, true, false)->getData();
        if (first.empty()) {
            first = result;
        }
        EXPECT_EQ(differingBytes(result, first), 0u);
    }
}

// The image filter converts images that embed a profile: from that profile with colour
// management, by the device formulas without.
TEST(ColorManagerBitmaps, FilterConvertsImagesWithEmbeddedProfiles) {
    CMS_REQUIRE_FILE(CmsTests::kAdobeRGB);
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Drawing::ColorSpace> adobe =
        Profile::fromFile(CmsTests::kAdobeRGB)->toColorSpace();
    const SmartPtr<Drawing::Image> image = new Drawing::RAWImage(
        new Bitmap(2, 1, 3, adobe, {224, 172, 140, 30, 60, 200}), false, true, 72, 72);
    // Without colour management the profile is set aside: the device formula of the same bytes.
    Drawing::ImageFilter plain(Drawing::ImageFilter::ConvertToCMYK);
    const SmartPtr<Drawing::Image> device = new Drawing::RAWImage(
        new Bitmap(2, 1, 3, Drawing::RGBColor().getColorSpace(), {224, 172, 140, 30, 60, 200}),
        false, true, 72, 72);
    EXPECT_EQ(plain.convertImage(image)->getBitmap(0)->getData(),
              plain.convertImage(device)->getBitmap(0)->getData());

    Drawing::ImageFilter managed(Drawing::ImageFilter::ConvertToCMYK);
    const SmartPtr<ColorManager> manager =
        new ColorManager(Profile::fromFile(CmsTests::kPressCMYK), kRelativeBPC);
    managed.setColorManagement(manager);
    EXPECT_FALSE(managed.isDefault());
    EXPECT_FALSE(managed == plain);
    // Converted images are cached by the filter's key: the colour management is part of it.
    EXPECT_NE(managed.getKey(), plain.getKey());
    const SmartPtr<Drawing::Image> converted = managed.convertImage(image);
    const SmartPtr<Bitmap> bitmap = converted->getBitmap(0);
    EXPECT_EQ(bitmap->getColorSpaceType(), Drawing::ColorSpaceTypeCMYK);
    EXPECT_EQ(bitmap->getData(),
              manager->convertBitmap(image->getBitmap(0), true, false)->getData());
}

}  // namespace
